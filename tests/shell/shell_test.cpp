// The command loop: every command of the table in a temporary directory, the run
// path's argument vector, and the error handler.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cctype>

#include "console/failure.h"
#include "console/process.h"
#include "console/test_console.h"
#include "shell/shell.h"
#include "language/utilities.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

using testing_support::Workspace;

// A shell whose external programs are recorded instead of started.
class ShellTest : public ::testing::Test {
 protected:
  Workspace ws;
  TestConsole console;
  std::vector<std::vector<std::string>> runs;
  bool programs_start = true;
  std::optional<std::string> tcode_path = "/opt/tola/bin/tcode";
  std::optional<std::string> editor_path = "nano";

  ProgramServices recording_services() {
    ProgramServices p;
    p.run = [this](Console&, const std::vector<std::string>& argv) {
      runs.push_back(argv);
      return RunResult{programs_start, 0};
    };
    p.tcode = [this] { return tcode_path; };
    p.editor = [this] { return editor_path; };
    return p;
  }
  Shell shell{console, recording_services()};

  std::string screen_text() const {
    std::string s;
    for (int r = 1; r <= screen_rows; ++r) s += console.screen().row_text(r) + "\n";
    return s;
  }
  static std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  }
  int failure_code_of(const std::string& line) {
    try {
      shell.execute(line);
    } catch (const Failure& f) {
      return f.code();
    }
    return 0;
  }
};

TEST_F(ShellTest, DirListsThePatternOrEverything) {
  ws.write("uno.t", "x");
  ws.write("due.t", "x");
  ws.write("tre.bas", "x");
  console.type("kk");
  EXPECT_EQ(shell.execute("dir "), std::nullopt);
  std::string all = lower(screen_text());
  EXPECT_NE(all.find("uno"), std::string::npos);
  EXPECT_NE(all.find("tre"), std::string::npos);
  EXPECT_EQ(console.screen().row_text(25).substr(76, 3), " T ");
  EXPECT_EQ(console.keys_left(), 1u);

  shell.execute("dir *.t");
  std::string sources = lower(screen_text());
  EXPECT_NE(sources.find("uno"), std::string::npos);
  EXPECT_NE(sources.find("due"), std::string::npos);
  EXPECT_EQ(sources.find("tre"), std::string::npos);
  EXPECT_EQ(console.keys_left(), 0u);

  EXPECT_EQ(failure_code_of("dir *.xyz"), code::file_not_found);
}

TEST_F(ShellTest, DelRemovesEveryMatchSilently) {
  ws.write("a1.t", "x");
  ws.write("a2.t", "x");
  ws.write("b.t", "x");
  shell.execute("del a?.t");
  EXPECT_FALSE(ws.exists("a1.t"));
  EXPECT_FALSE(ws.exists("a2.t"));
  EXPECT_TRUE(ws.exists("b.t"));
  EXPECT_EQ(console.transcript(), "");  // nothing shown, no key wait
  EXPECT_EQ(failure_code_of("del nessuno.*"), code::file_not_found);
}

TEST_F(ShellTest, MissingParametersNeedOneKeyOrTwoForListings) {
  struct Case { std::string line; std::size_t keys; };
  const Case cases[] = {{"del ", 1}, {"ren ", 1}, {"ren solo.t", 1}, {"type ", 2}, {"print ", 2}};
  for (const Case& c : cases) {
    console.screen().clear();
    console.type("abc");
    EXPECT_EQ(shell.execute(c.line), std::nullopt);
    EXPECT_EQ(console.keys_left(), 3 - c.keys) << c.line;
    EXPECT_EQ(console.screen().row_text(24), full_line(shell.session().message(6))) << c.line;
    while (console.keys_left() > 0) console.wait_key();
  }
}

TEST_F(ShellTest, RenRenamesTheFirstNameToTheSecondAndIgnoresTheRest) {
  ws.write("vecchio.t", "contenuto");
  shell.execute("ren vecchio.t nuovo.t terzo.t");
  EXPECT_FALSE(ws.exists("vecchio.t"));
  EXPECT_TRUE(ws.exists("nuovo.t"));
  EXPECT_FALSE(ws.exists("terzo.t"));
  ws.write("altro.t", "x");
  EXPECT_EQ(failure_code_of("ren altro.t nuovo.t"), code::file_already_exists);
  EXPECT_TRUE(ws.exists("altro.t"));
  EXPECT_EQ(failure_code_of("ren assente.t x.t"), code::file_not_found);
}

// Names are typed in CP437 ("\x85" is "a" with a grave accent); on disk they are UTF-8.
TEST_F(ShellTest, TypedNamesWithAccentedLettersReachTheFilesOnDisk) {
  ws.write("citt\xC3\xA0.t", "PROGRAM CITTA\r\n");
  console.idle_polls(15).type("k");
  shell.execute("type citt\x85.t");
  EXPECT_EQ(console.row(1), "PROGRAM CITTA");
  console.type("k");
  shell.execute("dir citt?.t");
  EXPECT_NE(screen_text().find("citt\x85.t"), std::string::npos);
  shell.execute("ren citt\x85.t perch\x82.t");
  EXPECT_TRUE(ws.exists("perch\xC3\xA9.t"));
  ws.write("perch\xC3\xA9.BAS", "10 END\r\n");
  shell.execute("perch\x82");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0][1], "./perch\xC3\xA9.BAS");
  shell.execute("del perch\x82.*");
  EXPECT_FALSE(ws.exists("perch\xC3\xA9.t"));
  EXPECT_FALSE(ws.exists("perch\xC3\xA9.BAS"));
  // A name on disk that is not UTF-8 shows as its bytes and is found as typed.
  ws.write("vecchio\x85.t", "x");
  shell.execute("del vecchio\x85.t");
  EXPECT_FALSE(ws.exists("vecchio\x85.t"));
  EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(ShellTest, TypeCopiesTheFileToTheScreen) {
  const std::string text = "PROGRAM PROVA\r\n  PRINT 1\r\nEND PROGRAM\r\n";
  ws.write("testo.t", text);
  // The keyboard is looked at once after every character, line feeds included.
  console.idle_polls(static_cast<int>(text.size())).type("k");
  shell.execute("type testo.t");
  EXPECT_EQ(console.row(1), "PROGRAM PROVA");
  EXPECT_EQ(console.row(2), "  PRINT 1");
  EXPECT_EQ(console.row(3), "END PROGRAM");
  EXPECT_EQ(console.screen().row_text(25).substr(76, 3), " T ");
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_EQ(failure_code_of("type nessuno.t"), code::file_not_found);
}

// type reads regular files only: a FIFO or a device is refused at once, never
// waited on or read without end.
TEST_F(ShellTest, TypeRefusesWhatIsNoRegularFile) {
  ASSERT_EQ(::mkfifo((ws.path() / "tubo.t").c_str(), 0600), 0);
  for (const char* line : {"type tubo.t", "type /dev/zero", "print /dev/zero"})
    EXPECT_EQ(failure_code_of(line), code::path_access_error) << line;
}

TEST_F(ShellTest, EscStopsTypeAtOnceAndOtherKeysAreDiscarded) {
  std::string long_text;
  for (int i = 0; i < 500; ++i) long_text += "riga numero " + std::to_string(i) + "\r\n";
  ws.write("lungo.t", long_text);
  // Keys looked at after lines 1-4: nothing, "x" (discarded), nothing, Esc.
  console.idle_polls(1).type("x").idle_polls(1).press(key::esc).type("k");
  shell.execute("type lungo.t");
  EXPECT_EQ(console.row(1), "riga numero 0");
  EXPECT_EQ(console.row(4), "riga numero 3");
  EXPECT_EQ(console.row(5), "");
  EXPECT_EQ(console.keys_left(), 0u);  // the last key went to the key wait
}

// A line that never ends (a file of one long line) is still looked at for Esc every
// 4096 characters.
TEST_F(ShellTest, EscStopsTypeInsideALongLine) {
  ws.write("riga.t", std::string(20000, 'A'));
  console.idle_polls(1).press(key::esc).type("k");
  shell.execute("type riga.t");
  const std::string shown = console.transcript();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 'A'), 2 * 4096);  // two looks: nothing, Esc
  EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(ShellTest, PrintWithoutASpoolerIsAFailure) {
  if (find_on_path("lp")) GTEST_SKIP() << "a print spooler is installed";
  ws.write("testo.t", "riga\r\n");
  EXPECT_NE(failure_code_of("print testo.t"), 0);
}

TEST_F(ShellTest, EditStartsTheEditorWithTheNameAsItsOwnArgument) {
  ws.write("ESISTE.T", "");
  ws.write("citt\xC3\xA0.t", "");
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"edit prova.t", {"nano", "./prova.t"}},
      {"edit esiste.t", {"nano", "./ESISTE.T"}},             // the file that is there, whatever its case
      {"edit CITT\x85.T", {"nano", "./citt\xC3\xA0.t"}},      // typed in CP437, named in UTF-8 on disk
      {"edit ", {"nano"}},
      {"edit a;rm x", {"nano", "./a;rm"}},  // a blank ends the word; nothing goes through a shell
      // Never taken for an option or an editor command; an absolute name as it is.
      {"edit -R", {"nano", "./-R"}},
      {"edit +!touch${IFS}PWN5", {"nano", "./+!touch${IFS}PWN5"}},
      {"edit /tmp/x.t", {"nano", "/tmp/x.t"}},
      {"edit ./y.t", {"nano", "./y.t"}},
  };
  for (const auto& [line, argv] : cases) {
    runs.clear();
    EXPECT_EQ(shell.execute(line), std::nullopt);
    ASSERT_EQ(runs.size(), 1u) << line;
    EXPECT_EQ(runs[0], argv) << line;
  }
  EXPECT_EQ(console.keys_left(), 0u);
}

// After a compilation with errors the file of the first error opens at its line, in
// any spelling that reaches it, with an editor that takes "+LINE"; no other file, and
// nothing after a clean compilation, gets a line.
TEST_F(ShellTest, EditOpensTheFileOfTheLastCompilesFirstErrorAtItsLine) {
  ws.write("SETTE.T", "");
  ws.write("ALTRO.T", "");
  LastCompile last;
  last.outcome = LastCompile::Outcome::errors;
  last.error_file = "SETTE.T";
  last.error_file_text = "SETTE.T";
  last.error_line = 7;
  Shell after(console, recording_services(), &last);
  struct Case {
    std::string editor, line;
    LastCompile::Outcome outcome;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"nano", "edit SETTE.T", LastCompile::Outcome::errors, {"nano", "+7", "./SETTE.T"}},
      {"vim", "edit sette.t", LastCompile::Outcome::errors, {"vim", "+7", "./SETTE.T"}},
      {"emacs -nw", "edit ./SETTE.T", LastCompile::Outcome::errors, {"emacs -nw", "+7", "./SETTE.T"}},
      {"nano", "edit ALTRO.T", LastCompile::Outcome::errors, {"nano", "./ALTRO.T"}},
      {"nano", "edit ", LastCompile::Outcome::errors, {"nano"}},
      {"/usr/bin/code", "edit SETTE.T", LastCompile::Outcome::errors, {"/usr/bin/code", "./SETTE.T"}},
      {"kate", "edit SETTE.T", LastCompile::Outcome::errors, {"kate", "./SETTE.T"}},
      {"nano", "edit SETTE.T", LastCompile::Outcome::clean, {"nano", "./SETTE.T"}},
  };
  for (const Case& c : cases) {
    editor_path = c.editor;
    last.outcome = c.outcome;
    runs.clear();
    after.execute(c.line);
    ASSERT_EQ(runs.size(), 1u) << c.line;
    EXPECT_EQ(runs[0], c.argv) << c.editor << " " << c.line;
  }
}

// An editor is known by the program a link reaches, as Debian's "editor" is a link to
// the one chosen.
TEST_F(ShellTest, AnEditorIsKnownByWhatItsLinkReaches) {
  ws.write("code", "#!/bin/sh\n");
  ws.write("nano", "#!/bin/sh\n");
  ::chmod("code", 0755);
  ::chmod("nano", 0755);
  std::filesystem::create_symlink("code", "editor");
  std::filesystem::create_symlink("nano", "altro");
  const std::string here = std::filesystem::current_path().string();
  EXPECT_FALSE(editor_takes_line(here + "/editor"));
  EXPECT_TRUE(editor_takes_line(here + "/altro"));
  EXPECT_TRUE(editor_takes_line(here + "/altro -w"));
  EXPECT_FALSE(editor_takes_line(here + "/code"));
}

// The parameter boxes start with what the last compilation left: Edit the file of the
// first error, eXecute the program; Esc empties the box.
TEST_F(ShellTest, TheParameterBoxesStartWithWhatTheLastCompileLeft) {
  LastCompile last;
  last.outcome = LastCompile::Outcome::errors;
  last.error_file_text = "PROVA.T";
  MenuSelection selection{2, 5};  // Comandi, Edit
  Menus menus(shell.session(), selection, &last);
  const auto enter_twice = [&] { console.press(key::enter).press(key::enter); };
  enter_twice();
  EXPECT_EQ(menus.menu_step(), "edit PROVA.T");
  selection = {2, 6};  // eXecute: nothing after errors
  enter_twice();
  EXPECT_EQ(menus.menu_step(), "");
  last.outcome = LastCompile::Outcome::clean;
  last.program_text = "PROVA";
  enter_twice();
  EXPECT_EQ(menus.menu_step(), "PROVA");
  console.press(key::enter).press(key::esc).type("X").press(key::enter);
  EXPECT_EQ(menus.menu_step(), "X");
  selection = {2, 5};  // Edit: nothing after a clean compilation
  enter_twice();
  EXPECT_EQ(menus.menu_step(), "edit ");
}

TEST_F(ShellTest, AnEditorThatCannotStartIsReported) {
  for (bool found : {false, true}) {
    editor_path = found ? std::optional<std::string>("nano") : std::nullopt;
    programs_start = false;
    console.type("k");
    shell.execute("edit prova.t");
    EXPECT_EQ(console.screen().row_text(24), full_line(Shell::no_editor));
    EXPECT_EQ(console.keys_left(), 0u);
  }
}

TEST_F(ShellTest, AnyOtherWordRunsItsTcodeFile) {
  ws.write("prova.BAS", "10 END\r\n");
  ws.write("prova.bas", "10 END\r\n");
  ws.write("prova.Bas.BAS", "10 END\r\n");
  ws.write("GIOCO.BAS", "10 END\r\n");
  const std::pair<std::string, std::string> cases[] = {
      {"prova", "prova.BAS"},
      {"prova.bas", "prova.bas"},
      {"prova.Bas", "prova.Bas.BAS"},
      {"prova altre parole", "prova.BAS"},
      {"gioco", "GIOCO.BAS"},  // DOS names: found whatever their case
  };
  for (const auto& [line, file] : cases) {
    runs.clear();
    EXPECT_EQ(shell.execute(line), std::nullopt);
    ASSERT_EQ(runs.size(), 1u) << line;
    EXPECT_EQ(runs[0], (std::vector<std::string>{"/opt/tola/bin/tcode", "./" + file, "/F:10"})) << line;
    EXPECT_EQ(console.row(1), "Carico l'interprete di T-Code ....");
    EXPECT_EQ(console.screen().row(), 2);
  }
  EXPECT_EQ(console.keys_left(), 0u);
}

// In eXecute's box F8 runs the program under the debugger, Enter as before; the box's
// bottom rule says so, and only eXecute's box takes F8.
TEST_F(ShellTest, F8InExecutesBoxRunsTheProgramStepByStep) {
  ws.write("prova.BAS", "10 END\r\n");
  auto to_execute = [&] {
    console.press_extended(key::right);
    for (int i = 0; i < 5; ++i) console.press_extended(key::down);
    console.press(key::enter).type("prova");
  };
  to_execute();
  console.press_extended(key::fn(8));
  EXPECT_EQ(shell.pass(), std::nullopt);
  console.press(key::enter).type("prova").press(key::enter);  // the menus are still on eXecute
  EXPECT_EQ(shell.pass(), std::nullopt);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (std::vector<std::string>{"/opt/tola/bin/tcode", "--debug", "./prova.BAS", "/F:10"}));
  EXPECT_EQ(runs[1], (std::vector<std::string>{"/opt/tola/bin/tcode", "./prova.BAS", "/F:10"}));
  EXPECT_EQ(console.keys_left(), 0u);

  MenuSelection selection;
  Menus menus(shell.session(), selection);
  console.type("x").press_extended(key::fn(8));
  EXPECT_EQ(menus.parameter_box({}, true), "x");
  EXPECT_TRUE(menus.stepped_run());
  const std::string bottom = console.row(menu_definition(1).entry_count + 7);
  EXPECT_NE(bottom.find("Invio esegue, F8 passo passo nel debugger"), std::string::npos) << bottom;
  console.type("y").press_extended(key::fn(8)).press(key::enter);  // another box: F8 is no key there
  EXPECT_EQ(menus.parameter_box(), "y");
  EXPECT_FALSE(menus.stepped_run());
}

TEST_F(ShellTest, AMissingProgramFailsBeforeAnythingRuns) {
  for (const char* line : {"nessuno", "DIR", "", "Dir *.t"}) {
    EXPECT_EQ(failure_code_of(line), code::file_not_found) << line;
  }
  EXPECT_TRUE(runs.empty());
  ws.write(".BAS", "10 END\r\n");
  shell.execute("");  // an empty eXecute line runs ".BAS"
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0][1], "./.BAS");
}

TEST_F(ShellTest, AMissingInterpreterIsReported) {
  ws.write("prova.BAS", "10 END\r\n");
  for (bool found : {false, true}) {
    tcode_path = found ? std::optional<std::string>("/x/tcode") : std::nullopt;
    programs_start = false;
    console.type("k");
    shell.execute("prova");
    EXPECT_EQ(console.row(1), "Carico l'interprete di T-Code ....");
    EXPECT_EQ(console.screen().row_text(24), full_line(Shell::no_tcode));
    EXPECT_EQ(console.keys_left(), 0u);
  }
}

TEST_F(ShellTest, ToolWordsEndTheLoopAndHelpAndColorsReturnToTheMenus) {
  const std::pair<std::string, std::optional<ToolChoice>> cases[] = {
      {"compil", ToolChoice::compiler}, {"format", ToolChoice::formatter}, {"xref", ToolChoice::xref},
      {"rir", ToolChoice::rir},          {"compil extra", ToolChoice::compiler},
      {"help", std::nullopt},           {"colors", std::nullopt},
  };
  console.type("\x1b\x1b");  // Esc leaves the help viewer, then the colour set-up
  for (const auto& [line, choice] : cases) EXPECT_EQ(shell.execute(line), choice) << line;
  EXPECT_TRUE(runs.empty());
  console.screen().write("resto");
  EXPECT_EQ(shell.execute("exit"), ToolChoice::exit);
  EXPECT_EQ(console.row(1), "");
  EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(ShellTest, CommandWordsAreCaseSensitiveAndElevenWordsAreTheLimit) {
  ws.write("a.BAS", "10 END\r\n");
  EXPECT_EQ(failure_code_of("EXIT"), code::file_not_found);  // tries EXIT.BAS
  EXPECT_EQ(failure_code_of("a b c d e f g h i j k l"), code::table_bound);
  EXPECT_EQ(failure_code_of("a b c d e f g h i j k "), code::table_bound);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(failure_code_of("a b c d e f g h i j k"), 0);
  EXPECT_EQ(runs.size(), 1u);
}

// The loop as the user drives it: eXecute (right, up, Enter) then a typed line.
TEST_F(ShellTest, TheErrorHandlerShowsMessage8AndKeepsTheSelection) {
  console.press_extended(key::right).press_extended(key::up).press(key::enter).type("dir *.niente\r");
  console.type("k");  // the handler's key wait
  EXPECT_THROW(shell.run(), ScriptExhausted);  // stopped in the next menu step
  const std::string message8 = full_line(shell.session().message(8));
  EXPECT_NE(console.transcript().find(message8), std::string::npos);
  EXPECT_EQ(shell.selection(), (MenuSelection{2, 6}));
  EXPECT_EQ(console.screen().row_text(3).substr(17, 10), " Compil   ");  // menus drawn again
}

TEST_F(ShellTest, AfterACommandTheMenusComeBackWithTheSameEntry) {
  // Type with no file name: the message and two keys, then the menus again.
  console.press_extended(key::down).press_extended(key::down).press(key::enter).press(key::enter).type("ab");
  EXPECT_THROW(shell.run(), ScriptExhausted);
  EXPECT_EQ(shell.selection(), (MenuSelection{1, 3}));
  EXPECT_EQ(console.row(5).substr(3), "\xB3 Type     \xB3" + std::string(65, '\xB0'));
  EXPECT_EQ(console.screen().cell(5, 5).attr, 0x70);
}

TEST_F(ShellTest, TheLoopEndsWithTheToolChosenInTheMenus) {
  console.press_extended(key::right).press(key::enter);
  EXPECT_EQ(shell.run(), ToolChoice::compiler);
  console.press_extended(key::left).press_extended(key::up).press(key::enter);
  EXPECT_EQ(Shell(console, recording_services()).run(), ToolChoice::exit);
}

TEST(ShellStart, ShowsStartUpProblemsOnceThenGoesOnWithDefaultColours) {
  Workspace ws;
  ws.write("tola.ini", "");
  TestConsole console;
  console.type("k").press_extended(key::left).press_extended(key::up).press(key::enter);
  Shell shell(console);
  EXPECT_EQ(shell.run(), ToolChoice::exit);
  ASSERT_EQ(shell.session().problems().size(), 1u);
  const std::string& problem = shell.session().problems()[0];
  EXPECT_NE(console.transcript().find(full_line(problem)), std::string::npos);
  EXPECT_EQ(console.transcript().find(problem), console.transcript().rfind(problem));
  EXPECT_EQ(shell.session().bar_attribute(), default_bar_attribute);
}

// The restart loop keeps the notices shown: after a tool the shell starts without them.
TEST(ShellStart, StartUpNoticeOncePerRun) {
  Workspace ws;
  ws.write("tola.ini", "");
  TestConsole console;
  console.type("k").press_extended(key::right).press(key::enter);                 // notice, then compil
  console.press_extended(key::left).press_extended(key::up).press(key::enter);   // no notice: exit
  std::vector<std::string> shown;
  EXPECT_EQ(Shell(console).run(&shown), ToolChoice::compiler);
  EXPECT_EQ(Shell(console).run(&shown), ToolChoice::exit);
  EXPECT_EQ(console.keys_left(), 0u);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(console.transcript().find(shown[0]), console.transcript().rfind(shown[0]));
}

}  // namespace
}  // namespace tola
