// Running the editor on the test backend in a test's own directory.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/test_console.h"
#include "rir/editor.h"
#include "shell/session.h"
#include "tests/support/workspace.h"

namespace tola::rir::testing {

using tola::testing_support::Workspace;

inline std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Whether the text was drawn on the screen at any time of the run.
inline bool shows(const TestConsole& c, const std::string& text) {
  return c.transcript().find(text) != std::string::npos;
}

class EditorTest : public ::testing::Test {
 public:
  Workspace ws;
  TestConsole console;
  int help_calls = 0;

  // Types the name at the prompt (and the answer for a new document, if any).
  EditorTest& open(const std::string& name, int new_doc_key = 0) {
    console.type(name).press(key::enter);
    if (new_doc_key) console.press(new_doc_key);
    return *this;
  }
  EditorTest& ext(int code, int times = 1) {
    for (int i = 0; i < times; ++i) console.press_extended(code);
    return *this;
  }
  EditorTest& keys(const std::string& text) {
    console.type(text);
    return *this;
  }
  // Runs the editor until it ends or the script runs out; true when it ended itself.
  bool run() {
    Session session(console);
    editor = std::make_unique<Editor>(session, [this](Session&) { ++help_calls; });
    try {
      editor->run();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  const Document& doc() const { return editor->document(); }
  std::string row(int r) const { return console.row(r); }
  unsigned char attr(int r, int c) const { return console.screen().cell(r, c).attr; }

  std::unique_ptr<Editor> editor;
};

}  // namespace tola::rir::testing
