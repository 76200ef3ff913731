// Cutting the command line into words, and the T-Code file name rule.
#include <gtest/gtest.h>

#include <vector>

#include "console/failure.h"
#include "shell/command_line.h"

namespace tola {
namespace {

std::vector<std::string> used_words(const CommandWords& w) {
  std::vector<std::string> v(w.begin(), w.end());
  while (!v.empty() && v.back().empty()) v.pop_back();
  return v;
}

TEST(CommandLine, SplitsAtBlanksThatEndAWord) {
  struct Case { std::string line; std::vector<std::string> words; };
  const Case cases[] = {
      {"", {}},
      {"dir ", {"dir"}},
      {"dir *.t", {"dir", "*.t"}},
      {"dir  *.t", {"dir", " *.t"}},         // the second blank starts word 1
      {"ren a b", {"ren", "a", "b"}},
      {"ren a   b", {"ren", "a", " ", "b"}},   // each further blank of a run starts a word
      {" dir", {" dir"}},                    // a leading blank belongs to word 0
      {"  dir x", {" ", "dir", "x"}},
      {"ren a ", {"ren", "a"}},              // a trailing blank leaves the next word empty
      {"a b c d e f g h i j k", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}},
      {"a b c d e f g h i j kappa", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "kappa"}},
  };
  for (const Case& c : cases) EXPECT_EQ(used_words(split_command_line(c.line)), c.words) << '"' << c.line << '"';
}

TEST(CommandLine, ABlankAfterTheEleventhWordIsAFailure) {
  for (const char* line : {"a b c d e f g h i j k ", "a b c d e f g h i j k l", "a b c d e f g h i j k  "}) {
    try {
      split_command_line(line);
      ADD_FAILURE() << "no failure for \"" << line << '"';
    } catch (const Failure& f) {
      EXPECT_EQ(f.code(), code::table_bound);
    }
  }
  // Blanks inside the eleventh word's run are not a twelfth word's start.
  EXPECT_NO_THROW(split_command_line("a b c d e f g h i j  k"));
}

TEST(CommandLine, TcodeFileNameAppendsBasUnlessPresentInOneOfTwoSpellings) {
  const std::pair<std::string, std::string> cases[] = {
      {"prova", "prova.BAS"},          {"prova.bas", "prova.bas"}, {"prova.BAS", "prova.BAS"},
      {"prova.Bas", "prova.Bas.BAS"},  {"", ".BAS"},               {"DIR", "DIR.BAS"},
      {"bas", "bas.BAS"},              {".bas", ".bas"},
  };
  for (const auto& [word, name] : cases) EXPECT_EQ(tcode_file_name(word), name) << word;
}

}  // namespace
}  // namespace tola
