// From a compile error to its line in the real tola in a real terminal (tmux): the end
// of the listing names the file and line of the first error (an include's own name and
// line) and how to get there; Comandi, Edit then holds that file and opens it at the
// line; a statement in lower case brings the capitals hint to the menus' screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

class ErrorLineInTmux : public TolaScreenTest {
 protected:
  // An editor that writes its arguments, one a line, to ARGS.TXT and ends.
  TmuxOptions recording_editor() {
    const fs::path script = dir / "registra.sh";
    write("registra.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > ARGS.TXT\n");
    ::chmod(script.c_str(), 0755);
    TmuxOptions options;
    options.env = {"EDITOR=" + script.string(), "VISUAL="};
    return options;
  }
  // Waits until the recording editor has written these arguments.
  bool editor_got(const std::string& args, TmuxSession& tmux) {
    return tmux.wait_until([&](const std::string&) { return read_file(dir / "ARGS.TXT") == args; });
  }
  // Comandi, Compil, the first source of the chooser, the listing on the screen.
  static void compile_first(TmuxSession& tmux, const std::string& source) {
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
    tmux.keys({"Right", "Enter"});
    ASSERT_TRUE(tmux.wait_for({source})) << tmux.screen();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"Device di uscita [SCRN:]"})) << tmux.screen();
    tmux.keys({"Enter"});
  }
  // Comandi, Edit (entry 5) from the menus of a fresh shell.
  static void choose_edit(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
    tmux.keys({"Right", "Down", "Down", "Down", "Down", "Enter"});
  }
};

// The error on line 7, below comments and an include: the listing keeps numbering the
// statement (8), the end of it says line 7, and Edit gets "+7" and the file.
TEST_F(ErrorLineInTmux, TheFirstErrorsLineIsShownAndEditOpensThere) {
  write("COMUNI.INC", "! UNA FUNZIONE COMUNE\r\nFUNCTION DOPPIO(X)\r\nDOPPIO=2*X\r\nEND FUNCTION\r\n");
  write("SETTE.T",
        "! PROVA: UN ERRORE ALLA RIGA 7\r\n"
        "PROGRAM SETTE\r\n"
        "!$I=\"COMUNI.INC\"\r\n"
        "BEGIN\r\n"
        "! UN COMMENTO\r\n"
        "  PRINT(DOPPIO(2))\r\n"
        "  PRINT(\"A\"\r\n"
        "END PROGRAM\r\n");
  TmuxSession tmux(dir, tola_binary().string(), recording_editor());
  compile_first(tmux, "SETTE.T");
  ASSERT_TRUE(tmux.wait_for_key_wait({"Primo errore: SETTE.T, riga 7.",
                                      "Per correggerlo: menu Comandi, voce Edit (apre SETTE.T alla riga 7).",
                                      "Premi un tasto per tornare ai menu T"}))
      << tmux.screen();
  EXPECT_EQ(tmux.screen().find("maiuscolo"), std::string::npos);  // no lower case: no hint
  tmux.keys({"x"});
  choose_edit(tmux);
  ASSERT_TRUE(tmux.wait_for({"Parametri: SETTE.T "})) << tmux.screen();
  tmux.keys({"Enter"});
  EXPECT_TRUE(editor_got("+7\n./SETTE.T\n", tmux)) << read_file(dir / "ARGS.TXT");
  ASSERT_TRUE(tmux.wait_for_menus(" Edit ")) << tmux.screen();

  // Another file typed in the box opens at its top.
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"Parametri: SETTE.T "})) << tmux.screen();
  tmux.keys({"Escape"});
  tmux.text("COMUNI.INC");
  tmux.keys({"Enter"});
  EXPECT_TRUE(editor_got("./COMUNI.INC\n", tmux)) << read_file(dir / "ARGS.TXT");
}

// An error inside the included file is named by the include's own name and line; a
// statement in lower case brings the capitals hint, once.
TEST_F(ErrorLineInTmux, AnIncludesErrorAndTheCapitalsHint) {
  write("ROTTA.INC", "! RIGA 1\r\n! RIGA 2\r\nFUNCTION F(X)\r\nF=X*\r\nEND FUNCTION\r\n");
  write("USA.T", "PROGRAM USA\r\n!$I=\"ROTTA.INC\"\r\nBEGIN\r\n  print(a)\r\n  print(b)\r\nEND PROGRAM\r\n");
  TmuxSession tmux(dir, tola_binary().string(), recording_editor());
  compile_first(tmux, "USA.T");
  // The listing of the lower-case statements fills more than a screen: a key goes on.
  for (int page = 0; page < 4; ++page) {
    ASSERT_TRUE(tmux.wait_for_key_wait()) << tmux.screen();
    const std::string shown = tmux.screen();
    if (shown.find("Premi un tasto per tornare ai menu") != std::string::npos) break;
    tmux.keys({"Space"});
    // the next page drawn before its wait is looked for: the wait of this one is still on
    // the screen until the key is read
    ASSERT_TRUE(tmux.wait_until([&](const std::string& s) { return s != shown; })) << shown;
  }
  ASSERT_TRUE(tmux.wait_for_key_wait({"Primo errore: ROTTA.INC, riga 4.",
                                      "Lettere minuscole: TOLA si scrive in maiuscolo (PRINT, non print)."}))
      << tmux.screen();
  const std::string s = tmux.screen();
  EXPECT_EQ(s.find("maiuscolo"), s.rfind("maiuscolo")) << s;  // once per compile
  tmux.keys({"x"});
  choose_edit(tmux);
  ASSERT_TRUE(tmux.wait_for({"Parametri: ROTTA.INC "})) << tmux.screen();
  tmux.keys({"Enter"});
  EXPECT_TRUE(editor_got("+4\n./ROTTA.INC\n", tmux)) << read_file(dir / "ARGS.TXT");
}

}  // namespace
}  // namespace tola::e2e
