// The debugger over a scripted console: a TOLA program compiled by tola, run step by step;
// the screen at every stop is kept, so each test reads where the run was and what the
// variables held after so many keys.
#include "tcode/debugger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/line_map.h"
#include "console/test_console.h"
#include "tests/support/debugged_program.h"
#include "tests/support/file_bytes.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"
#include "tests/support/run_in_dir.h"
#include "tests/support/workspace.h"

namespace tola::tcode {
namespace {

namespace fs = std::filesystem;

// The screen at each wait for a key; interactive, so that Ctrl+C reaches the run.
class RecordingConsole : public TestConsole {
 public:
  std::optional<Key> wait_key_for(int timeout_ms) override {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += row(r) + "\n";
    screens.push_back(s);
    return TestConsole::wait_key_for(timeout_ms);
  }
  bool interactive() const override { return interactive_; }
  std::vector<std::string> screens;
  bool interactive_ = false;
};

const Key f4 = extended_key(key::fn(4)), f5 = extended_key(key::fn(5)), f7 = extended_key(key::fn(7)),
          f8 = extended_key(key::fn(8)), f9 = extended_key(key::fn(9)), f10 = extended_key(key::fn(10)),
          down = extended_key(key::down), esc = plain_key(key::esc), tab = plain_key(key::tab),
          enter = plain_key(key::enter);

// Compiles source as NAME.T in a fresh directory; the path of NAME.BAS.
std::string compiled(const std::string& name, const std::string& source) {
  const fs::path dir = testing_support::fresh_directory();
  std::ofstream(dir / (name + ".T"), std::ios::binary) << source;
  const auto r = testing_support::run_in_dir(dir, {(fs::path(TOLA_BINARY_DIR) / "tola").string(), "compile", name + ".T"},
                                             "/dev/null", dir / ".out", std::chrono::minutes(1));
  EXPECT_EQ(r.status, 0) << r.out;
  return (dir / (name + ".BAS")).string();
}

struct Session {
  int status = 0;
  bool stopped = false;
  std::vector<std::string> screens;
  std::string output;  // what the program wrote
};

Session debug(const std::string& bas, const std::vector<Key>& keys, bool interactive = false) {
  RecordingConsole console;
  console.interactive_ = interactive;
  for (const Key& k : keys) console.press(k);
  Session s;
  Debugger debugger(console, bas);
  Options options;
  options.hook = &debugger;
  Interpreter run(console, options);
  try {
    s.status = run.run(load_program_file(bas));
    if (!debugger.stopped()) debugger.run_ended(run, {});
  } catch (const ScriptExhausted&) {
    s.status = -1;
  }
  s.stopped = debugger.stopped();
  s.screens = console.screens;
  s.output = console.transcript();
  return s;
}

// The source line marked with ► on a debugger screen (-1: none), and a variable's value.
int current_line(const std::string& screen) {
  std::stringstream in(screen);
  for (std::string row; std::getline(in, row);)
    if (row.starts_with("\x10")) return std::stoi(row.substr(2, 5));
  return -1;
}

std::string value_of(const std::string& screen, const std::string& name) {
  std::stringstream in(screen);
  for (std::string row; std::getline(in, row);) {
    if (row.size() < 16 || row.substr(1, 12) != name + std::string(12 - name.size(), ' ')) continue;
    if (row.substr(13, 3) == " = ") return row.substr(16);
  }
  return "(none)";
}

bool changed(const std::string& screen, const std::string& name) {
  return screen.find("\n*" + name + std::string(12 - name.size(), ' ') + " = ") != std::string::npos;
}

using tola::testing_support::passi;  // lines: see debugged_program.h

TEST(Debugger, F8MovesAsTheTraceListsWithTheValuesOfEachStep) {
  const std::string bas = compiled("PASSI", passi);
  std::vector<Key> keys(14, f8);  // the last one from line 12 to the end
  keys.push_back(plain_key('x'));  // the end's key
  const Session s = debug(bas, keys);
  EXPECT_EQ(s.status, 0);
  const std::vector<int> expected = {1, 6, 7, 8, 9, 8, 9, 8, 9, 10, 3, 4, 11, 12};
  ASSERT_GE(s.screens.size(), expected.size() + 1);
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(current_line(s.screens[k]), expected[k]) << k;
  // after six steps: S=S+I twice, at END FOR with I still 2
  EXPECT_EQ(value_of(s.screens[6], "S"), " 3");
  EXPECT_EQ(value_of(s.screens[6], "I"), " 2");
  EXPECT_TRUE(changed(s.screens[6], "S"));  // the step that ran S=S+I
  EXPECT_FALSE(changed(s.screens[6], "I"));
  EXPECT_TRUE(changed(s.screens[5], "I"));   // END FOR's step changed I, not S
  EXPECT_FALSE(changed(s.screens[5], "S"));
  // inside DOPPIO: its parameters first, the call chain through it
  const std::string& inside = s.screens[11];
  EXPECT_EQ(value_of(inside, "Y"), " 12");
  EXPECT_LT(inside.find(" X "), inside.find(" S "));
  EXPECT_NE(inside.find("Chiamate: PASSI > DOPPIO"), std::string::npos);
  EXPECT_NE(s.screens[12].find("Chiamate: PASSI\n"), std::string::npos);
  // the end says so; the program printed what a plain run prints
  EXPECT_NE(s.screens.back().find("Programma terminato"), std::string::npos);
  EXPECT_EQ(s.output, "D = 12 \r");
}

TEST(Debugger, F10StepsOverACallAndF9WithF5StopsAtTheBreakpoint) {
  const std::string bas = compiled("PASSI", passi);
  // to line 10 by its breakpoint (cursor from line 1: rows 1..10), over the call, then Esc
  std::vector<Key> keys(9, down);
  keys.insert(keys.end(), {f9, f5, f10, f4, plain_key(' '), f8, f4, plain_key(' '), esc});
  const Session s = debug(bas, keys);
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.status, 1);
  ASSERT_GE(s.screens.size(), 15u);
  const std::string& at_breakpoint = s.screens[11];  // the first stop and ten keys before it
  EXPECT_EQ(current_line(at_breakpoint), 10);
  EXPECT_NE(at_breakpoint.find("\x10\xFE   10"), std::string::npos);  // marked as a breakpoint too
  EXPECT_EQ(value_of(at_breakpoint, "S"), " 6");
  EXPECT_EQ(current_line(s.screens[12]), 11);  // over DOPPIO
  EXPECT_EQ(value_of(s.screens[12], "D"), " 12");
  // F4: the program's own screen, nothing printed yet; after PRINT its line
  EXPECT_EQ(current_line(s.screens[13]), -1);
  EXPECT_EQ(s.screens[13].find("D ="), std::string::npos);
  EXPECT_EQ(current_line(s.screens[15]), 12);
  EXPECT_EQ(s.screens[16].substr(0, 7), "D = 12\n");
}

TEST(Debugger, F7RunsToTheCursorAndEnterListsAnArraysElements) {
  const std::string bas = compiled("VETT",
                                   "PROGRAM VETT\r\nDIM V[4]\r\nBEGIN\r\nFOR I=0 TO 4\r\nV[I]=I*I\r\nEND FOR\r\n"
                                   "! FATTO\r\nPRINT(V[4])\r\nEND PROGRAM\r\n");
  // the cursor to line 6 (END FOR), F7: there at the loop's first turn; the cursor to
  // line 7, a comment, F7: to the next line that holds a statement, 8; Tab to the
  // variables, to V, Enter lists its elements
  std::vector<Key> keys(5, down);
  keys.insert(keys.end(), {f7, down, f7, tab, enter, esc, esc});
  const Session s = debug(bas, keys);
  ASSERT_GE(s.screens.size(), 11u);
  EXPECT_EQ(current_line(s.screens[6]), 6);
  EXPECT_EQ(value_of(s.screens[6], "I"), " 0");
  EXPECT_EQ(current_line(s.screens[8]), 8);
  EXPECT_EQ(value_of(s.screens[8], "I"), " 5");
  EXPECT_NE(s.screens[8].find("V            = (4)"), std::string::npos) << s.screens[8];
  const std::string& elements = s.screens[10];
  EXPECT_NE(elements.find(" V(3) =  9"), std::string::npos) << elements;
  EXPECT_NE(elements.find(" V(4) =  16"), std::string::npos) << elements;
}

// A map of lines only (an older compiler's) still gives the source, the variables by
// their T-Code names; without a map the T-Code itself is the source.
TEST(Debugger, OlderMapsAndNoMap) {
  const std::string bas = compiled("PASSI", passi);
  const std::string map_path = bas.substr(0, bas.size() - 4) + ".MAP";
  const std::string program = testing_support::read_file(bas);
  const auto full = read_program_map(map_path, program);
  ASSERT_TRUE(full && full->has_symbols);
  std::ofstream(map_path, std::ios::binary) << line_map_text(full->lines, program);
  const Session lines_only = debug(bas, {f8, f8, esc});
  ASSERT_EQ(lines_only.screens.size(), 3u);
  EXPECT_EQ(current_line(lines_only.screens[2]), 7);
  EXPECT_NE(lines_only.screens[2].find("PASSI.T:7"), std::string::npos);
  EXPECT_EQ(value_of(lines_only.screens[2], "S"), " 0") << lines_only.screens[2];
  EXPECT_EQ(value_of(lines_only.screens[2], "X"), " 0");  // every variable, the procedure's too
  fs::remove(map_path);
  const Session no_map = debug(bas, {f8, esc});
  ASSERT_EQ(no_map.screens.size(), 2u);
  // the T-Code lines with their numbers; the first line is the one of CLEAR
  EXPECT_NE(no_map.screens[0].find("CLEAR ,,2048"), std::string::npos) << no_map.screens[0];
  EXPECT_EQ(current_line(no_map.screens[0]), 0);
  EXPECT_NE(no_map.screens[1].find("PASSI.BAS:1"), std::string::npos) << no_map.screens[1];
}

// A run-time error stops at its statement with its text; the program's own handler then
// reports it as without the debugger.
TEST(Debugger, ARunTimeErrorStopsAtItsStatement) {
  const std::string bas = compiled("ERR", "PROGRAM ERR\r\nBEGIN\r\nA=0\r\nB=1/A\r\nPRINT(B)\r\nEND PROGRAM\r\n");
  const Session s = debug(bas, {f5, f5, plain_key(' ')});
  ASSERT_GE(s.screens.size(), 2u);
  EXPECT_EQ(current_line(s.screens[1]), 4);
  EXPECT_NE(s.screens[1].find("Errore 11"), std::string::npos) << s.screens[1];
  EXPECT_NE(s.output.find("[ Runtime error # 11]"), std::string::npos) << s.output << s.screens.back();
}

// Ctrl+C during F5 (the register code at full speed) comes back to the debugger between
// two statements: the loop's invariant holds wherever it stopped, and F8 goes on from there.
TEST(Debugger, CtrlCDuringF5StopsBetweenStatements) {
  const std::string bas = compiled(
      "GIRA",
      "PROGRAM GIRA\r\nBEGIN\r\nI=0 J=0\r\nWHILE TRUE\r\nI=I+1\r\nJ=J+2\r\nIF I>=1000 THEN\r\nI=0\r\nJ=0\r\n"
      "END IF\r\nEND WHILE\r\nEND PROGRAM\r\n");
  // twice: the second F5 runs the register code with its handlers put back
  const Session s = debug(bas, {f5, plain_key(3), f8, f8, f8, f5, plain_key(3), esc}, true);
  EXPECT_TRUE(s.stopped);
  ASSERT_EQ(s.screens.size(), 6u);
  for (std::size_t k = 1; k < s.screens.size(); ++k) {
    const std::string& sc = s.screens[k];
    const double i = std::stod(value_of(sc, "I")), j = std::stod(value_of(sc, "J"));
    const int line = current_line(sc);
    ASSERT_TRUE(line >= 4 && line <= 11 && line != 10) << sc;
    if (line == 9) {  // I=0 has run, J=0 not yet
      EXPECT_EQ(i, 0) << sc;
      EXPECT_EQ(j, 2000) << sc;
    } else {
      EXPECT_EQ(j, line == 6 ? 2 * i - 2 : 2 * i) << sc;
    }
  }
  EXPECT_NE(s.screens[1].find("Ctrl+C"), std::string::npos);
  EXPECT_NE(s.screens[5].find("Ctrl+C"), std::string::npos);
}

// F5 at once under the debugger: every example prints what its plain run prints, with
// the same keys typed, and ends with the same variables (the debugger stops at each
// run-time error, also one the program traps itself: F5 goes on from there).
TEST(Debugger, F5AtOnceChangesNoExamplesResult) {
  const fs::path dir = testing_support::fresh_directory();
  std::vector<std::string> argv = {(fs::path(TOLA_BINARY_DIR) / "tola").string(), "compile"};
  for (const auto& f : fs::directory_iterator(TOLA_EXAMPLES_DIR)) {
    fs::copy_file(f.path(), dir / f.path().filename());
    if (f.path().extension() == ".T") argv.push_back(f.path().filename().string());
  }
  ASSERT_GT(argv.size(), 2u);
  const auto compiled = testing_support::run_in_dir(dir, argv, "/dev/null", dir / ".out", std::chrono::minutes(1));
  ASSERT_EQ(compiled.status, 0) << compiled.out;
  testing_support::ScopedDirectory in(dir);  // CHAIN and the files the examples write
  for (std::size_t i = 2; i < argv.size(); ++i) {
    const std::string name = argv[i].substr(0, argv[i].size() - 2);
    const fs::path input = fs::path(TOLA_FIXTURES_DIR) / "examples" / (name + ".in");
    const std::string typed = fs::exists(input) ? testing_support::read_file(input) : "";
    auto keys_of = [&](TestConsole& c) {
      for (char ch : typed)
        if (ch != '\n') c.type(std::string(1, ch));
    };
    auto outcome = [&](bool debugged) {
      RecordingConsole console;
      if (debugged) console.press(f5);
      keys_of(console);
      // F5 again at each error it stops at (ERRORI traps its own), and the end's key
      if (debugged)
        for (int k = 0; k < 10; ++k) console.press(f5);
      Debugger debugger(console, name + ".BAS");
      Options options;
      if (debugged) options.hook = &debugger;
      Interpreter run(console, options);
      int status = 0;
      try {
        status = run.run(load_program_file(name + ".BAS"));
        if (debugged) debugger.run_ended(run, {});
      } catch (const ScriptExhausted&) {
        status = -1;
      }
      return std::to_string(status) + "\n" + console.transcript() + "\n" + run.variables();
    };
    EXPECT_EQ(outcome(true), outcome(false)) << name;
  }
}

}  // namespace
}  // namespace tola::tcode
