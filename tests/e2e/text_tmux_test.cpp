// Accented text as an Italian student writes it: a UTF-8 source prints the same under
// tcode in a real terminal (tmux) and through a pipe; one with a character the PC set
// lacks stops at compiling, naming it.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

class TextInTmux : public TolaScreenTest {};

const std::string perche = "perch\xC3\xA9 \xC3\xA8 cos\xC3\xAC";  // perché è così, UTF-8

TEST_F(TextInTmux, AccentedTextPrintsTheSameInATerminalAndThroughAPipe) {
  write("P.T", "PROGRAM P\nBEGIN\n  PRINT(\"" + perche + "\")\nEND PROGRAM\n");
  run({tola_binary().string(), "compile", "P.T"}, dir);
  ASSERT_TRUE(fs::exists(dir / "P.BAS"));
  EXPECT_EQ(run({tcode_binary().string(), "P.BAS"}, dir), perche + "\n");

  TmuxOptions options;
  options.args = {"P.BAS"};
  TmuxSession tmux(dir, tcode_binary().string(), options);
  ASSERT_TRUE(tmux.wait_for({perche})) << tmux.screen();
  EXPECT_EQ(lines_of(tmux.screen()).at(0), perche);
  ASSERT_TRUE(tmux.wait_for({"Premi un tasto"})) << tmux.screen();
  tmux.keys({"x"});
  EXPECT_EQ(tmux.exit_status(), 0);
}

TEST_F(TextInTmux, TypeAndFormatShowTheSourceAsWritten) {
  write("P.T", "PROGRAM P\nBEGIN\n  PRINT(\"" + perche + "\")\nEND PROGRAM\n");
  EXPECT_NE(run({tola_binary().string(), "format", "P.T"}, dir).find("PRINT(\"" + perche + "\")"), std::string::npos);
  EXPECT_NE(run({tola_binary().string(), "xref", "P.T"}, dir).find("PROGRAMMA   : P.T"), std::string::npos);

  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
  tmux.keys({"Down", "Down", "Enter"});  // Files: Directory, Rename, Type
  ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
  tmux.text("P.T");
  tmux.keys({"Enter"});
  EXPECT_TRUE(tmux.wait_for({"PRINT(\"" + perche + "\")"})) << tmux.screen();
}

TEST_F(TextInTmux, ACharacterThePcSetLacksIsNamedAtCompiling) {
  write("P.T", "PROGRAM P\nBEGIN\nPRINT(\"PI\xC3\x99\")\nEND PROGRAM\n");
  run({tola_binary().string(), "compile", "P.T"}, dir);
  EXPECT_FALSE(fs::exists(dir / "P.BAS"));
  const std::string listing = run({tola_binary().string(), "compile", "P.T"}, dir);
  EXPECT_NE(listing.find("Carattere non ammesso : U+00D9 alla colonna 10, sul PC si scrive U'"), std::string::npos)
      << listing;
}

}  // namespace
}  // namespace tola::e2e
