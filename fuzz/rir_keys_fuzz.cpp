// Fuzzes the R.I.R. editor's key loop on the test backend. The input is the document
// DOC.RIR up to its first NUL byte and the key script after it; without a NUL there
// is no document and the whole input is the script (its first key answers the
// question of the new document). The name "DOC" is typed at the prompt.
// Script bytes: below 0x80 a plain character (CR is Enter, ESC Esc, BS Backspace);
// 0x80-0xAD an extended key of the table below; from 0xAE on a plain CP437 character.
// At most max_keys keys, so a run ends when the editor has taken them all.
// The editor works in the fuzzer's own directory, with copies of its data files
// there, so saves (F9, F0) and the source for the compiler (F5) go to scratch files;
// PATH leads to no spooler, so a printout (Shift+F1) is refused like a missing printer.
// Findings besides crashes and sanitizer reports: a cursor outside the window or the
// document, a boundary line outside the document, and a save and exit (F0) whose
// file does not read back as the document.
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "console/failure.h"
#include "console/keys.h"
#include "console/test_console.h"
#include "fuzz/fuzz_support.h"
#include "rir/document.h"
#include "rir/editor.h"
#include "shell/session.h"

namespace {

namespace key = tola::key;

constexpr std::array<int, 23> extended_keys = {
    key::up,     key::down,   key::left,   key::right,  key::home,     key::end,      key::page_up,
    key::page_down, key::insert, key::del, key::fn(1),  key::fn(2),    key::fn(3),    key::fn(4),
    key::fn(5),  key::fn(6),  key::fn(7),  key::fn(8),  key::fn(9),    key::f10,      key::shift_f1,
    key::shift_f2, key::shift_f10};
constexpr std::size_t max_keys = 4096;

void set_up_directory() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* name : {"rir.dat", "tavcomp.dat", "tola.msg", "tola.ini"})
    std::filesystem::copy_file(std::string(TOLA_FUZZ_DATA_DIR) + "/" + name, name,
                               std::filesystem::copy_options::overwrite_existing);
  ::setenv("PATH", std::filesystem::current_path().c_str(), 1);
}

struct Script {
  tola::TestConsole console;
  std::size_t count = 0;
  bool last_is_f10 = false;  // the last key is F10 and the one before is no Esc
};

void decode(std::string_view bytes, Script& script) {
  script.console.type("DOC").press(key::enter);
  int before = -1, last = -1;
  for (std::size_t i = 0; i < bytes.size() && script.count < max_keys; ++i, ++script.count) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    before = last;
    last = b;
    if (b >= 0x80 && b < 0x80 + 2 * extended_keys.size()) {
      const int code = extended_keys[(b - 0x80) % extended_keys.size()];
      script.console.press_extended(code);
      last = 0x100 + code;
    } else {
      script.console.press(b);
    }
  }
  script.last_is_f10 = last == 0x100 + key::f10 && before != key::esc;
}

// A line for the report, with every byte outside printable ASCII as \xNN.
std::string shown(const std::string& line) {
  std::string s;
  for (unsigned char c : line) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    s += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return s;
}

// A broken invariant: said on stderr, then a crash for the fuzzer.
void expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "rir_keys: %s\n", what);
  __builtin_trap();
}

void check(const tola::rir::Editor& editor, bool ended, const Script& script) {
  const tola::rir::Document& doc = editor.document();
  const int n = doc.line_count();
  expect(n <= tola::rir::max_doc_lines, "more than 4000 lines");
  expect(doc.decl_boundary >= 0 && doc.decl_boundary <= n + 1, "boundary line outside the document");
  if (editor.doc_name().empty()) return;  // the editor ended at its entry
  const int line = editor.cur_line(), row = editor.cursor_row(), col = editor.cursor_col();
  expect(line >= 1 && line <= std::max(n, 1), "current line outside the document");
  expect(row >= tola::rir::window_first_row && row <= tola::rir::window_last_row, "cursor row outside the window");
  expect(row - tola::rir::window_first_row <= line - 1, "cursor row below the current line");
  expect(col >= 1 && col <= tola::screen_cols, "cursor column outside the screen");
  if (ended && script.last_is_f10 && script.console.keys_left() == 0) {
    const tola::rir::Document saved = tola::rir::read_document("DOC.RIR");
    if (saved.lines != doc.lines) {
      for (std::size_t i = 0; i < std::max(saved.lines.size(), doc.lines.size()); ++i) {
        const std::string a = i < doc.lines.size() ? doc.lines[i] : "(none)";
        const std::string b = i < saved.lines.size() ? saved.lines[i] : "(none)";
        if (a != b) {
          std::fprintf(stderr, "line %zu: document \"%s\", file \"%s\"\n", i + 1, shown(a).c_str(),
                       shown(b).c_str());
          break;
        }
      }
      expect(false, "F0 saved a file that differs from the document");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tola::fuzz::enter_work_directory();
  set_up_directory();
  std::filesystem::remove("DOC.T");
  std::filesystem::remove("DOC.RIR");
  std::string_view bytes = tola::fuzz::as_text(data, size);
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) {
    tola::fuzz::write_file("DOC.RIR", bytes.substr(0, nul));
    bytes.remove_prefix(nul + 1);
  }
  Script script;
  decode(bytes, script);
  tola::Session session(script.console);
  int help_calls = 0;
  tola::rir::Editor editor(session, [&](tola::Session&) { ++help_calls; });
  bool ended = true;
  try {
    editor.run();
  } catch (const tola::ScriptExhausted&) {
    ended = false;
  }
  check(editor, ended, script);
  return 0;
}
