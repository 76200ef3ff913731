// The real tola in a real 80 x 25 terminal (tmux): Utilità » Help opens a topic,
// scrolls it and leaves the menu screen exactly as it was, with no screen copies left;
// Utilità » Colors chooses both attributes, saves them, and the menus come back in
// the new colours (read from the pane's colour capture) with tola.ini holding them.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

// The menu screen without the running clock (row 1, columns 55-77).
std::string without_clock(const std::string& screen) {
  std::vector<std::string> lines = lines_of(screen);
  if (!lines.empty()) lines[0] = TmuxSession::cells(lines[0], 1, 54);
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

class TolaHelpColours : public TolaScreenTest {
 protected:
  bool screen_copies_left() const { return fs::exists(dir / "screen1.tmp") || fs::exists(dir / "screen2.tmp"); }
};

TEST_F(TolaHelpColours, HelpTopicScrollsAndTheMenuScreenComesBackExactly) {
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for({" Directory"})) << tmux.screen();
  tmux.keys({"Left"});  // Utilità, with Help current
  ASSERT_TRUE(tmux.wait_for_menus(" Colors ")) << tmux.screen();
  const std::string before = without_clock(tmux.screen());
  const std::string before_colours = tmux.colour_screen();

  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"Processore dei comandi"})) << tmux.screen();
  EXPECT_TRUE(fs::exists(dir / "screen1.tmp"));
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"IL PROCESSORE DEI COMANDI"})) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for({"Esc: torna all'elenco"})) << tmux.screen();
  // The first line of the section is empty: one Down brings the title to row 2.
  const auto row2_is_title = [](const std::string& s) {
    std::vector<std::string> lines = lines_of(s);
    return lines.size() > 1 && lines[1].rfind("  IL PROCESSORE DEI COMANDI", 0) == 0;
  };
  EXPECT_FALSE(row2_is_title(tmux.screen()));
  tmux.keys({"Down"});
  EXPECT_TRUE(tmux.wait_until(row2_is_title)) << tmux.screen();

  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.wait_for({"Diagrammi sintattici"})) << tmux.screen();
  tmux.keys({"Escape"});
  EXPECT_TRUE(tmux.wait_until([&](const std::string& s) { return without_clock(s) == before; }))
      << tmux.screen() << "\nexpected:\n" << before;
  EXPECT_EQ(backgrounds(tmux.colour_screen()), backgrounds(before_colours));
  EXPECT_FALSE(screen_copies_left());
}

TEST_F(TolaHelpColours, SavedColoursRedrawTheMenusAndLandInTolaIni) {
  const std::set<std::string> files = file_names(dir);
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  const std::vector<std::vector<int>> shipped = backgrounds(tmux.colour_screen());
  ASSERT_GE(shipped.size(), 2u);
  ASSERT_FALSE(shipped[0].empty());
  EXPECT_EQ(shipped[0][0], 4);  // bar: blue (attribute 31)
  EXPECT_EQ(shipped[1][0], 4);  // work area: blue (attribute 23)

  tmux.keys({"Left", "Down", "Enter"});  // Utilità, Colors
  ASSERT_TRUE(tmux.wait_for({"INSTALLAZIONE  COLORI"})) << tmux.screen();
  tmux.keys({"2", "2", "2", "2", "m"});  // white on red for the menus
  ASSERT_TRUE(tmux.wait_for({"Colore brillante?"})) << tmux.screen();
  tmux.keys({"n", "2", "4", "4", "b"});  // black on green for the bars
  ASSERT_TRUE(tmux.wait_for({"Colore brillante?"})) << tmux.screen();
  tmux.keys({"n", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"Salvare i nuovi colori?"})) << tmux.screen();
  tmux.keys({"S"});
  ASSERT_TRUE(tmux.wait_for({" Exit "})) << tmux.screen();  // the menus, Utilità still open

  // ANSI colours: red is 1, green 2 (the PC's red is 4, its green 2).
  std::vector<std::vector<int>> now;
  const bool recoloured = tmux.wait_until([&](const std::string&) {
    now = backgrounds(tmux.colour_screen());
    return now.size() >= 25 && !now[0].empty() && now[0][0] == 2 && !now[1].empty() && now[1][0] == 1;
  });
  EXPECT_TRUE(recoloured) << tmux.colour_screen();
  if (now.size() >= 25 && !now[24].empty()) {
    EXPECT_EQ(now[24][0], 2);  // the status line is a bar
  }
  std::ifstream ini(dir / "tola.ini", std::ios::binary);
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_EQ(text.str(), " 71 " + std::string(10, ' ') + " 32 \r\n");
  EXPECT_EQ(file_names(dir), files);  // tola.ini replaced in place, nothing left beside it
}

TEST_F(TolaHelpColours, ColoursNotSavedLeaveTolaIniAndTheMenusAsTheyWere) {
  const std::string shipped_ini = read_file(dir / "tola.ini");
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for({" Directory"})) << tmux.screen();
  tmux.keys({"Left", "Down", "Enter"});  // Utilità, Colors
  ASSERT_TRUE(tmux.wait_for({"INSTALLAZIONE  COLORI"})) << tmux.screen();
  tmux.keys({"2", "2", "2", "2", "m"});
  ASSERT_TRUE(tmux.wait_for({"Colore brillante?"})) << tmux.screen();
  tmux.keys({"n", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"Salvare i nuovi colori?"})) << tmux.screen();
  tmux.keys({"N"});
  ASSERT_TRUE(tmux.wait_for_menus(" Exit ")) << tmux.screen();
  const std::vector<std::vector<int>> now = backgrounds(tmux.colour_screen());
  ASSERT_GE(now.size(), 2u);
  ASSERT_FALSE(now[1].empty());
  EXPECT_EQ(now[1][0], 4);  // the work area still blue
  EXPECT_EQ(read_file(dir / "tola.ini"), shipped_ini);
}

}  // namespace
}  // namespace tola::e2e
