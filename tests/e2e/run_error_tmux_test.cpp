// A program stopped by a run-time error, in a real terminal (tmux): where it happened is
// on tcode's own screen before its key wait, below what the program printed, so the
// student who runs it from the menus sees it before tola draws its menus again.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

class RunErrorInTmux : public TolaScreenTest {};

const std::string divides_by_zero = "PROGRAM PROVA\r\nBEGIN\r\n  X=0\r\n  PRINT(1/X)\r\nEND PROGRAM\r\n";
const std::string prompt = "Premi un tasto per tornare ...";

// The screen's 25 rows, trailing blanks dropped, the missing ones empty.
std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> rows = lines_of(screen);
  rows.resize(25);
  for (std::string& r : rows) r.erase(r.find_last_not_of(' ') + 1);
  return rows;
}

TEST_F(RunErrorInTmux, EXecuteShowsTheSourceLineUntilTheKey) {
  write("PROVA.T", divides_by_zero);
  run({tola_binary().string(), "compile", "PROVA.T"}, dir);
  ASSERT_TRUE(fs::exists(dir / "PROVA.MAP"));
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Right", "Up", "Enter"});  // Comandi, eXecute
  ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
  tmux.keys({"Escape"});  // the box may hold a program of an earlier compile
  tmux.text("PROVA");
  tmux.keys({"Enter"});
  const std::string where = "PROVA.T:4: errore di esecuzione 11: Divisione per zero";
  ASSERT_TRUE(tmux.wait_for({where, prompt})) << tmux.screen();
  const std::vector<std::string> rows = rows_of(tmux.screen());
  // the program's own lines, then where, then nothing down to the prompt
  const auto at = std::find(rows.begin(), rows.end(), where);
  ASSERT_NE(at, rows.end()) << tmux.screen();
  ASSERT_GE(at - rows.begin(), 2);
  EXPECT_EQ(*(at - 1), "[ Runtime error # 11]");
  EXPECT_EQ(*(at - 2), "");
  for (auto r = at + 1; r != rows.begin() + 24; ++r) EXPECT_EQ(*r, "") << tmux.screen();
  EXPECT_EQ(rows[24], prompt);
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" eXecute ")) << tmux.screen();
  // Left: the line is not said again on the terminal's normal screen, above "Bye".
  tmux.keys({"Right", "Up", "Enter"});  // Utilita', Exit
  ASSERT_TRUE(tmux.wait_for({"Bye ... "}, false, true)) << tmux.screen(true);
  EXPECT_EQ(tmux.screen(true).find("errore di esecuzione"), std::string::npos) << tmux.screen(true);
}

// tcode alone, on T-Code written by hand: the line comes after the output, also when it
// fills the screen; when the program drew on the row after its cursor, the screen
// scrolls rather than write over it; a normal end and a handled error add nothing.
// After the key the same line is on stderr, and the status is 1.
TEST_F(RunErrorInTmux, TcodeAloneShowsItBelowTheProgramsOutput) {
  const std::string where = "PROVA.BAS:30: errore di esecuzione 11: Divisione per zero";
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> last_rows;  // rows 20 to 25
    int status;
  } cases[] = {
      {"untrapped", "10 PRINT \"PRIMA\";\n20 X=0\n30 PRINT 1/X\n",
       {"", "", "", "", "", prompt}, 1},
      {"screen full", "10 FOR I=1 TO 30:PRINT \"RIGA\";I:NEXT\n20 X=0\n30 PRINT 1/X\n",
       {"RIGA 28", "RIGA 29", "RIGA 30", "Divisione per zero in 30", where, prompt}, 1},
      {"drawn below the cursor", "10 LOCATE 24,1:PRINT \"SOTTO\";:LOCATE 23,1\n20 X=0\n30 PRINT 1/X\n",
       {"", "", "Divisione per zero in 30", "SOTTO", where, prompt}, 1},
      {"normal end", "10 PRINT \"FINE\"\n", {"", "", "", "", "", prompt}, 0},
      {"handled", "10 ON ERROR GOTO 40\n20 X=0\n30 PRINT 1/X:SYSTEM\n40 PRINT \"PRESO\":RESUME NEXT\n",
       {"", "", "", "", "", prompt}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("PROVA.BAS", c.program);
    TmuxOptions options;
    options.args = {"PROVA.BAS"};
    TmuxSession tmux(dir, tcode_binary().string(), options);
    ASSERT_TRUE(tmux.wait_for({prompt})) << tmux.screen();
    const std::string screen = tmux.screen();
    const std::vector<std::string> rows = rows_of(screen);
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 19, rows.end()), c.last_rows) << screen;
    if (c.status == 0) {
      EXPECT_EQ(screen.find("errore di esecuzione"), std::string::npos) << screen;
    }
    if (std::string(c.name) == "untrapped") {
      EXPECT_EQ(rows[0], "PRIMA");
      EXPECT_EQ(rows[1], "Divisione per zero in 30");
      EXPECT_EQ(rows[2], where);
    }
    tmux.keys({"x"});
    EXPECT_EQ(tmux.exit_status(), c.status);
    if (c.status) {
      EXPECT_TRUE(tmux.wait_for({where + "\n"}, false, true)) << tmux.screen(true);
    }
  }
}

}  // namespace
}  // namespace tola::e2e
