// INPUT's line in a real terminal (tmux): the cursor keys edit within the line as it is
// typed, and Ctrl+C while the program waits there stops it as it does while it runs.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

class InputLineInTmux : public TolaScreenTest {
 protected:
  void SetUp() override {
    TolaScreenTest::SetUp();
    if (IsSkipped()) return;
    write("CHIEDI.T", "PROGRAM CHIEDI\r\nBEGIN\r\n  PRINT(\"NOME\")\r\n  INPUT(N$)\r\n  PRINT(\"<\";N$;\">\")\r\nEND PROGRAM\r\n");
    run({tola_binary().string(), "compile", "CHIEDI.T"}, dir);
    ASSERT_TRUE(fs::exists(dir / "CHIEDI.BAS"));
  }
  TmuxOptions program() {
    TmuxOptions options;
    options.args = {"CHIEDI.BAS"};
    return options;
  }
};

TEST_F(InputLineInTmux, TheCursorKeysEditTheLine) {
  TmuxSession tmux(dir, tcode_binary().string(), program());
  ASSERT_TRUE(tmux.wait_for({"NOME"})) << tmux.screen();
  tmux.text("ARIO");
  tmux.keys({"Home"});
  tmux.text("M");                      // MARIO
  tmux.keys({"End", "Left", "Left"});  // before I
  tmux.keys({"DC"});                   // Del: MARO
  tmux.keys({"IC"});                   // Ins: type over
  tmux.text("C");                      // MARC
  tmux.keys({"IC", "End"});
  tmux.text("O");                      // MARCO
  tmux.keys({"Right", "BSpace"});      // Right at the end: nothing; Backspace: MARC
  tmux.text("O!");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"<MARCO!>", "Premi un tasto per tornare"})) << tmux.screen();
  tmux.keys({"x"});
  EXPECT_EQ(tmux.exit_status(), 0);
}

TEST_F(InputLineInTmux, CtrlCStopsTheProgramWaitingInInput) {
  TmuxSession tmux(dir, tcode_binary().string(), program());
  ASSERT_TRUE(tmux.wait_for({"NOME"})) << tmux.screen();
  tmux.text("MEZZA");
  tmux.keys({"C-c"});
  ASSERT_TRUE(tmux.wait_for({"Interrotto in ", "Premi un tasto per tornare"})) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("<MEZZA>"), std::string::npos) << tmux.screen();
  tmux.keys({"x"});
  EXPECT_EQ(tmux.exit_status(), 1);  // stopped, as by an error
}

}  // namespace
}  // namespace tola::e2e
