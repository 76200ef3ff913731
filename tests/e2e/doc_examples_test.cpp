// Every TOLA program that the help text (tola.hlp) and the README show compiles: each
// one, from its PROGRAM line to its END PROGRAM line, is compiled by the real tola in a
// folder of its own. A schematic form ("...", "{slot}") is not a program and is left out.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

const fs::path source_dir = fs::path(TOLA_EXAMPLES_DIR).parent_path();

std::string trimmed(const std::string& line) {
  const std::size_t a = line.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return line.substr(a, line.find_last_not_of(" \t\r") - a + 1);
}

struct Example {
  int line = 0;  // where its PROGRAM line stands
  std::string text;
};

// The programs in a text: PROGRAM ... END PROGRAM, their indentation taken off.
std::vector<Example> programs_in(const std::string& text) {
  std::vector<Example> found;
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!trimmed(lines[i]).starts_with("PROGRAM ")) continue;
    Example e{static_cast<int>(i) + 1, {}};
    bool schematic = false, ended = false;
    for (std::size_t j = i; j < lines.size() && j < i + 200; ++j) {
      const std::string t = trimmed(lines[j]);
      if (t.find("...") != std::string::npos || t.find('{') != std::string::npos) schematic = true;
      e.text += t + "\r\n";
      if (t.starts_with("END PROGRAM")) {
        ended = true;
        i = j;
        break;
      }
    }
    if (ended && !schematic) found.push_back(e);
  }
  return found;
}

// A test of its own needs no terminal: tola compile alone.
class DocExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(tola_binary())) GTEST_SKIP() << "tola is not built";
  }
  void expect_all_compile(const fs::path& document, std::size_t at_least) {
    const std::vector<Example> examples = programs_in(read_file(document));
    EXPECT_GE(examples.size(), at_least) << document << ": fewer programs than it shows";
    for (const Example& e : examples) {
      const fs::path dir = data_workspace("esempio");
      std::ofstream(dir / "ESEMPIO.T", std::ios::binary) << e.text;
      const std::string listing = run({tola_binary().string(), "compile", "ESEMPIO.T"}, dir);
      EXPECT_TRUE(fs::exists(dir / "ESEMPIO.BAS"))
          << document.filename() << " line " << e.line << ":\n" << e.text << listing;
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  }
};

TEST_F(DocExamples, TheHelpTextsProgramsCompile) { expect_all_compile(source_dir / "data" / "tola.hlp", 2); }

TEST_F(DocExamples, TheReadmesProgramsCompile) { expect_all_compile(source_dir / "README.md", 1); }

// The extraction itself: a schematic form is left out, a program is found whole.
TEST(DocExamplesExtraction, SchematicFormsAreLeftOut) {
  const std::string text =
      "  Forma:\n     PROGRAM NOME\n     ...\n     END PROGRAM\n"
      "  Scheletro:\n     PROGRAM nome\n     {dichiarazione}\n     END PROGRAM\n"
      "  Esempio:\n     PROGRAM UNO\n     BEGIN\n       PRINT(1)\n     END PROGRAM\n";
  const std::vector<Example> found = programs_in(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 10);
  EXPECT_EQ(found[0].text, "PROGRAM UNO\r\nBEGIN\r\nPRINT(1)\r\nEND PROGRAM\r\n");
}

}  // namespace
}  // namespace tola::e2e
