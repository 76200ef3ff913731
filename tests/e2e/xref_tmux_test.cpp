// The cross-referencer in the real tola in a real 80 x 25 terminal (tmux): Comandi,
// Reference, the chooser and the device prompt, the table on the screen with its stop
// at a full screen, back to the menus, and the same table into a file.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

class XrefInTmux : public TolaScreenTest {};

TEST_F(XrefInTmux, ReferenceListingOnTheScreenAndBack) {
  const fs::path tola = tola_binary();
  copy_example("PRIMI.T");
  {
    TmuxSession tmux(dir, tola.string());
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
    tmux.keys({"Right", "Down", "Down", "Enter"});  // Comandi, Reference
    ASSERT_TRUE(tmux.wait_for({"PRIMI.T"})) << tmux.screen();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"Device di uscita [SCRN:]"})) << tmux.screen();
    tmux.keys({"Enter"});
    // The first full screen: the header, the names, and the stop at row 25.
    ASSERT_TRUE(tmux.wait_for({"PROGRAMMA   : PRIMI.T", "\xE2\x95\x91IDENTIFICAT. \xE2\x95\x91",
                               "\xE2\x95\x91 CONTA       \xE2\x95\x91   4  19  19  23", " T\n"}))
        << tmux.screen();
    tmux.keys({"x"});  // on to the source lines; the key wait after the listing
    ASSERT_TRUE(tmux.wait_for({"riga 22: ", " T\n"})) << tmux.screen();
    tmux.keys({"x"});
    ASSERT_TRUE(tmux.wait_for({" Files ", " Directory"})) << tmux.screen();  // the shell again
    EXPECT_EQ(tmux.screen().find("IDENTIFICAT."), std::string::npos);

    tmux.keys({"Right", "Down", "Down", "Enter"});  // the same table into a file
    ASSERT_TRUE(tmux.wait_for({"PRIMI.T"})) << tmux.screen();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"Device di uscita [SCRN:]"})) << tmux.screen();
    tmux.text("PRIMI.REF");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();  // no key wait for a file
    const std::string table = read_file(dir / "PRIMI.REF");
    EXPECT_NE(table.find("PROGRAMMA   : PRIMI.T"), std::string::npos) << table;
    EXPECT_NE(table.find("\xE2\x95\x91 CONTA       \xE2\x95\x91   4  19  19  23"), std::string::npos) << table;
    EXPECT_NE(table.find("riga 22: "), std::string::npos) << table;
    tmux.keys({"Left", "Down", "Down", "Enter"});  // Utilita', Exit
    EXPECT_EQ(tmux.exit_status(), 0) << tmux.screen(true);  // tola ended normally
  }
  EXPECT_EQ(temporaries_left(dir), "");
  EXPECT_EQ(read_file(dir / "PRIMI.T"), read_file(fs::path(TOLA_EXAMPLES_DIR) / "PRIMI.T"));
}

}  // namespace
}  // namespace tola::e2e
