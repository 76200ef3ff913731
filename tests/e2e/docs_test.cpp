// The documents say what the programs do: every option of --help is in the man page,
// and the README's picture of the chooser is what tola draws (a capture in tmux, the
// clock left out).
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

const fs::path source_dir = fs::path(TOLA_EXAMPLES_DIR).parent_path();

// A man page's text with the roff escapes that matter here undone.
std::string man_text(const fs::path& page) {
  std::string t = read_file(page);
  t = std::regex_replace(t, std::regex(R"(\\f[BIRP])"), "");
  t = std::regex_replace(t, std::regex(R"(\\-)"), "-");
  return t;
}

// The options and commands that --help names: words that begin with - or /, and the
// word after the program's name on each "Uso:" line.
std::set<std::string> help_words(const std::string& help, const std::string& program) {
  std::set<std::string> words;
  const std::regex option(R"((^|[\s\[])((--?|/)[A-Za-z][A-Za-z:-]*))");
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) words.insert((*it)[2]);
  const std::regex command("(^|\\n)\\s*(Uso: )?" + program + " ([a-z]+)");
  for (std::sregex_iterator it(help.begin(), help.end(), command), end; it != end; ++it) words.insert((*it)[3]);
  return words;
}

TEST(ManPages, EveryOptionOfHelpIsInTheManPage) {
  for (const std::string program : {"tola", "tcode"}) {
    const std::string help = run({(fs::path(TOLA_BINARY_DIR) / program).string(), "--help"});
    ASSERT_FALSE(help.empty()) << program;
    const std::string page = man_text(source_dir / "doc" / (program + ".1"));
    const std::set<std::string> words = help_words(help, program);
    EXPECT_GE(words.size(), 3u) << help;
    // In the synopsis (before the first section after it) and described somewhere.
    const std::size_t synopsis = page.find(".SH SINTASSI"), description = page.find(".SH DESCRIZIONE");
    ASSERT_NE(synopsis, std::string::npos);
    const std::string head = page.substr(synopsis, description - synopsis);
    for (const std::string& w : words) {
      EXPECT_NE(page.find(w), std::string::npos) << program << " " << w;
      if (w == "--help" || w == "--version") continue;
      const std::string stem = w.substr(0, w.find(':') == std::string::npos ? w.size() : w.find(':') + 1);
      EXPECT_NE(head.find(stem), std::string::npos) << program << " synopsis lacks " << w;
    }
  }
}

TEST(ManPages, RirKeysInTheirOrder) {
  const std::string page = man_text(source_dir / "doc" / "tola.1");
  const std::size_t f7 = page.find(".B F7\ninserisce una riga di direttiva");
  const std::size_t f8 = page.find(".B F8\ninserisce una riga di commento");
  ASSERT_NE(f7, std::string::npos) << page;
  ASSERT_NE(f8, std::string::npos) << page;
  EXPECT_LT(f7, f8);
  for (const char* k : {"Ctrl+Z", "Ctrl+Y", "Ctrl+N", "Ctrl+Q"}) EXPECT_NE(page.find(k), std::string::npos) << k;
}

// The package's copyright file carries the licence of LICENSE, word for word.
TEST(Package, CopyrightFileHoldsTheLicence) {
  const std::vector<std::string> licence = lines_of(read_file(source_dir / "LICENSE"));
  ASSERT_GE(licence.size(), 5u);
  EXPECT_EQ(licence[0], "MIT License");
  EXPECT_EQ(licence[2], "Copyright (c) 2027 The TOLA authors");
  const std::string copyright = read_file(source_dir / "doc" / "copyright");
  EXPECT_NE(copyright.find("Copyright: 2027 The TOLA authors\nLicense: Expat\n"), std::string::npos);
  std::string text;  // the licence paragraph, its leading blanks and " ." undone
  const std::string heading = "\n\nLicense: Expat\n";
  const std::size_t at = copyright.find(heading);
  ASSERT_NE(at, std::string::npos) << copyright;
  for (const std::string& l : lines_of(copyright.substr(at + heading.size()))) text += (l == " ." ? "" : l.substr(1)) + "\n";
  std::string body;
  for (std::size_t i = 4; i < licence.size(); ++i) body += licence[i] + "\n";
  EXPECT_EQ(text, body);
  // The package recommends an editor for Comandi, Edit.
  const std::string config = read_file(fs::path(TOLA_BINARY_DIR) / "CPackConfig.cmake");
  EXPECT_NE(config.find("set(CPACK_DEBIAN_PACKAGE_RECOMMENDS \"nano | editor\")"), std::string::npos);
  EXPECT_EQ(config.find("localhost"), std::string::npos);
}

class ReadmePictures : public TolaScreenTest {};

// The picture under "Comandi → Compil" in the README, row by row.
std::vector<std::string> readme_picture(const std::string& after) {
  const std::string readme = read_file(source_dir / "README.md");
  const std::size_t at = readme.find(after);
  if (at == std::string::npos) return {};
  const std::size_t open = readme.find("```\n", at) + 4;
  const std::size_t close = readme.find("```", open);
  return lines_of(readme.substr(open, close - open));
}

std::string without_clock(std::string row) {
  return std::regex_replace(row, std::regex("[0-9]{2}-[0-9]{2}-[0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2}"),
                            "DD-MM-YYYY  HH:MM:SS");
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(ReadmePictures, TheChooserIsDrawnAsTheReadmeShowsIt) {
  for (const auto& entry : fs::directory_iterator(TOLA_EXAMPLES_DIR)) copy_example(entry.path().filename().string());
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Right", "Enter"});  // Comandi, Compil
  ASSERT_TRUE(tmux.wait_for({"Invio conferma", "CIAO.T"})) << tmux.screen();
  const std::vector<std::string> shown = lines_of(tmux.screen());
  const std::vector<std::string> pictured = readme_picture("Comandi \xE2\x86\x92 Compil, with the examples");
  ASSERT_EQ(pictured.size(), 25u);
  for (std::size_t r = 0; r < 25; ++r)
    EXPECT_EQ(trimmed(without_clock(r < shown.size() ? shown[r] : "")), trimmed(without_clock(pictured[r])))
        << "row " << r + 1 << "\n" << tmux.screen();
}

}  // namespace
}  // namespace tola::e2e
