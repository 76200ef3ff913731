// Comandi, Edit and the eXecute box of the real tola in a real 80 x 25 terminal (tmux):
// the text editor (a fake one, named by VISUAL) gets the file as its own argument and
// the menus come back after it; eXecute takes a whole command line, and a program that
// does not exist is reported.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

const std::string command_failed = "Errore durante l'esecuzione del comando.";

class CommandsInTmux : public TolaScreenTest {
 protected:
  // Comandi, then `ups` entries up from Compil (1: eXecute, 2: Edit), Enter, the text
  // typed in the parameter box.
  static void command(TmuxSession& tmux, int ups, const std::string& parameters) {
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
    tmux.keys({"Right"});
    for (int i = 0; i < ups; ++i) tmux.keys({"Up"});
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
    if (!parameters.empty()) tmux.text(parameters);
    tmux.keys({"Enter"});
  }
};

TEST_F(CommandsInTmux, EditHandsTheFileToTheEditorAndComesBack) {
  // The editor keeps its arguments and adds a line to the file it is given.
  const fs::path bin = testing_support::fresh_directory();
  const fs::path args = bin / "args";
  {
    std::ofstream editor(bin / "editor");
    editor << "#!/bin/sh\n"
              "printf '%s\\n' \"$@\" > '" << args.string() << "'\n"
              "printf 'END PROGRAM\\r\\n' >> \"$1\"\n";
  }
  fs::permissions(bin / "editor", fs::perms::owner_all);
  write("-PROVA.T", "PROGRAM PROVA\r\n");
  TmuxSession tmux(dir, tola_binary().string(), {"", {"VISUAL=" + (bin / "editor").string()}, {}});

  command(tmux, 2, "-PROVA.T");  // a name that looks like an option
  // The menus stay on the screen while this editor runs: its work is seen in the files.
  const fs::path file = dir / "-PROVA.T";
  ASSERT_TRUE(tmux.wait_until([&](const std::string&) {
    return read_file(file) == "PROGRAM PROVA\r\nEND PROGRAM\r\n";
  })) << read_file(file);
  EXPECT_EQ(read_file(args), "./-PROVA.T\n");
  ASSERT_TRUE(tmux.wait_until([](const std::string& s) {
    return s.find("Parametri:") == std::string::npos && s.find(" Edit ") != std::string::npos;
  })) << tmux.screen();
  tmux.keys({"Right", "Up", "Enter"});  // Utilita', Exit
  EXPECT_EQ(tmux.exit_status(), 0) << tmux.screen(true);
}

TEST_F(CommandsInTmux, ExecuteTakesACommandLineAndReportsAMissingProgram) {
  write("A.BAS", "10 END\r\n");
  write("B.T", "PROGRAM B\r\n");
  TmuxSession tmux(dir, tola_binary().string());

  command(tmux, 1, "del A.BAS");  // any command can be typed in the box
  ASSERT_TRUE(tmux.wait_until([&](const std::string&) { return !fs::exists(dir / "A.BAS"); }));
  ASSERT_TRUE(tmux.wait_for_menus(" eXecute ")) << tmux.screen();

  // Neither NIENTE.BAS nor, for the capitals, DIR.BAS: both are reported, nothing runs.
  for (const std::string program : {"NIENTE", "DIR"}) {
    SCOPED_TRACE(program);
    tmux.keys({"Enter"});  // eXecute is still current
    ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
    tmux.text(program);
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_key_wait({command_failed})) << tmux.screen();
    EXPECT_EQ(tmux.screen().find("Carico l'interprete"), std::string::npos);
    tmux.keys({"x"});
    ASSERT_TRUE(tmux.wait_until([](const std::string& s) {
      return s.find(command_failed) == std::string::npos && s.find(" eXecute ") != std::string::npos;
    })) << tmux.screen();
  }
  EXPECT_EQ(read_file(dir / "B.T"), "PROGRAM B\r\n");
  EXPECT_EQ(temporaries_left(dir), "");
}

}  // namespace
}  // namespace tola::e2e
