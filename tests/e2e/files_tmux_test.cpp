// The Files menu of the real tola in a real 80 x 25 terminal (tmux): Directory with a
// pattern, Rename, Type, Print (to a fake `lp` first on PATH, which keeps what it is
// given) and Delete, each checked on the screen and in the files it leaves; and the
// failures of these commands, which are reported and lose no file.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

const std::string missing_parameter = "Manca un parametro del comando: premere un tasto e sceglierlo di nuovo.";
const std::string command_failed = "Errore durante l'esecuzione del comando.";

class FilesInTmux : public TolaScreenTest {
 protected:
  void SetUp() override {
    TolaScreenTest::SetUp();
    if (IsSkipped()) return;
    const FakeSpooler spooler = fake_spooler();
    printed = spooler.printed;
    options.env = {"PATH=" + spooler.bin.string()};
  }

  // From the entry `from` of the Files menu (1 Directory ... 5 Delete) to `to`, Enter,
  // and the parameters typed in the box.
  static void command(TmuxSession& tmux, int from, int to, const std::string& parameters) {
    for (; from < to; ++from) tmux.keys({"Down"});
    for (; from > to; --from) tmux.keys({"Up"});
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
    if (!parameters.empty()) tmux.text(parameters);
    tmux.keys({"Enter"});
  }

  TmuxOptions options;
  fs::path printed;
};

TEST_F(FilesInTmux, DirectoryRenameTypePrintAndDelete) {
  const std::string source = "PROGRAM SALUTO\r\nBEGIN\r\n  PRINT(\"CIAO\")\r\nEND PROGRAM\r\n";
  write("ciao.t", source);
  write("A.BAS", "10 END\r\n");
  write("B.BAS", "10 END\r\n");
  TmuxSession tmux(dir, tola_binary().string(), options);
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();

  command(tmux, 1, 1, "*.t");  // the source files only
  ASSERT_TRUE(tmux.wait_for_key_wait({"ciao.t", "1 file"})) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("tola.msg"), std::string::npos) << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();

  command(tmux, 1, 2, "ciao.t SALUTO.T");  // Rename: nothing shown, the menus again
  ASSERT_TRUE(wait_for_file(dir / "SALUTO.T"));
  ASSERT_TRUE(tmux.wait_until([](const std::string& s) { return s.find("Parametri:") == std::string::npos; }));
  EXPECT_FALSE(fs::exists(dir / "ciao.t"));
  EXPECT_EQ(read_file(dir / "SALUTO.T"), source);

  command(tmux, 2, 3, "SALUTO.T");  // Type: the file on the screen, line by line
  ASSERT_TRUE(tmux.wait_for_key_wait({"PROGRAM SALUTO\nBEGIN\n  PRINT(\"CIAO\")\nEND PROGRAM\n"})) << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Type ")) << tmux.screen();

  command(tmux, 3, 4, "SALUTO.T");  // Print: the spooler gets the text with its line ends
  ASSERT_TRUE(tmux.wait_for_key_wait()) << tmux.screen();
  EXPECT_EQ(tmux.screen().find(command_failed), std::string::npos) << tmux.screen();
  ASSERT_TRUE(wait_for_file(printed));  // the spooler moves the whole job there at once
  EXPECT_EQ(read_file(printed), "PROGRAM SALUTO\nBEGIN\n  PRINT(\"CIAO\")\nEND PROGRAM\n");
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Print ")) << tmux.screen();

  command(tmux, 4, 5, "*.BAS");  // Delete by pattern: nothing shown
  EXPECT_TRUE(tmux.wait_until([&](const std::string&) {
    return !fs::exists(dir / "A.BAS") && !fs::exists(dir / "B.BAS");
  }));
  EXPECT_EQ(read_file(dir / "SALUTO.T"), source);
  EXPECT_TRUE(fs::exists(dir / "tola.msg"));
  ASSERT_TRUE(tmux.wait_for_menus(" Delete ")) << tmux.screen();
  EXPECT_EQ(tmux.screen().find(command_failed), std::string::npos);

  tmux.keys({"Left", "Up", "Enter"});  // Utilita', Exit
  EXPECT_EQ(tmux.exit_status(), 0) << tmux.screen(true);
  EXPECT_EQ(temporaries_left(dir), "");
}

// Each failure shows its message at row 24 and waits for a key (the listing copies
// wait once more after a missing name); the files stay as they were.
TEST_F(FilesInTmux, FailuresAreReportedAndLoseNothing) {
  write("A.T", "PROGRAM A\r\n");
  write("B.T", "PROGRAM B\r\n");
  write("ROTTO.T", "GUASTO\r\n");
  struct Case {
    int entry;
    std::string parameters, message;
    int keys;  // key waits to leave it
  };
  const Case cases[] = {
      {2, "A.T B.T", command_failed, 1},     // a rename onto an existing file
      {2, "A.T", missing_parameter, 1},      // a rename with one name
      {2, "NIENTE.T C.T", command_failed, 1},
      {3, "NIENTE.T", command_failed, 1},    // type of a file that does not exist
      {3, "", missing_parameter, 2},
      {4, "ROTTO.T", command_failed, 1},     // a printer that fails
      {4, "", missing_parameter, 2},
      {5, "", missing_parameter, 1},
      {5, "*.XYZ", command_failed, 1},       // a pattern that matches nothing
  };
  TmuxSession tmux(dir, tola_binary().string(), options);
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  int entry = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters + " at entry " + std::to_string(c.entry));
    command(tmux, entry, c.entry, c.parameters);
    entry = c.entry;
    ASSERT_TRUE(tmux.wait_for_key_wait({c.message})) << tmux.screen();
    // The second wait leaves the screen as it is: both keys go at once.
    tmux.keys(std::vector<std::string>(static_cast<std::size_t>(c.keys), "x"));
    ASSERT_TRUE(tmux.wait_until([&](const std::string& s) {
      return s.find(c.message) == std::string::npos && s.find(" Files ") != std::string::npos;
    })) << tmux.screen();
  }
  EXPECT_EQ(read_file(dir / "A.T"), "PROGRAM A\r\n");
  EXPECT_EQ(read_file(dir / "B.T"), "PROGRAM B\r\n");
  EXPECT_FALSE(fs::exists(dir / "C.T"));
  EXPECT_FALSE(fs::exists(printed));
  EXPECT_EQ(temporaries_left(dir), "");
}

}  // namespace
}  // namespace tola::e2e
