// Programs that are broken, huge or not programs at all.
#include <sys/wait.h>

#include <random>

#include "harness.h"

namespace {

using tcode_test::InTempDir;
using tcode_test::output_of;
using tcode_test::run_stream;

TEST(BadInput, VeryLongLines) {
  // a literal longer than any string is refused at load; the longest one is taken
  EXPECT_THROW(tola::tcode::load_program_text("10 A$=\"" + std::string(200000, 'x') + "\":PRINT LEN(A$)"),
               tola::tcode::NotTCode);
  std::string text(20000, 'x');
  EXPECT_EQ(output_of("10 A$=\"" + text + "\":PRINT LEN(A$)"), " 20000 \n");
  // Doubling the accepted 20000 characters would give 40000, so the error comes from the
  // concatenation at run time, not from loading the literal.
  EXPECT_EQ(output_of("10 A$=\"" + text + "\":A$=A$+A$"), "Stringa troppo lunga in 10\n");
  // One line holding 20001 assignments: length alone is no error as long as each statement is
  // small.
  std::string sum = "10 X=0";
  for (int i = 0; i < 20000; ++i) sum += ":X=X+1";
  EXPECT_EQ(output_of(sum + ":PRINT X"), " 20000 \n");
}

TEST(BadInput, DeepExpressionsAreSyntaxErrorsNotCrashes) {
  std::string deep = "10 X=" + std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_EQ(output_of(deep), "Errore di sintassi in 10\n");
  // No brackets here: a flat sum of 100001 terms is refused just as deep nesting is.
  std::string chain = "10 X=A";
  for (int i = 0; i < 100000; ++i) chain += "+A";
  EXPECT_EQ(output_of(chain), "Errore di sintassi in 10\n");
  std::string minus = "10 X=" + std::string(100000, '-') + "1";
  EXPECT_EQ(output_of(minus), "Errore di sintassi in 10\n");
  // moderate nesting still runs
  EXPECT_EQ(output_of("10 PRINT " + std::string(50, '(') + "2" + std::string(50, ')') + "*3"), " 6 \n");
}

TEST(BadInput, DeepGosubAndRecursiveFunctionsEndWithOutOfMemory) {
  // No RETURN is ever reached, so each pass leaves one more pending GOSUB until memory runs out.
  auto r = run_stream("10 N=N+1:GOSUB 10");
  EXPECT_EQ(r.out, "Memoria esaurita in 10\n");
  EXPECT_EQ(output_of("10 DEF FNF(X)=FNF(X+1):PRINT FNF(1)"), "Memoria esaurita in 10\n");
  // RETURN leaves the J loop unfinished. It must be dropped with the subroutine, so that the bare
  // NEXT steps I, which ends at 3.
  EXPECT_EQ(output_of("10 FOR I=1 TO 2:GOSUB 20:NEXT:PRINT I:END\n20 FOR J=1 TO 3:RETURN"), " 3 \n");
}

TEST(BadInput, SyntaxErrorIsReportedWhenTheLineRuns) {
  EXPECT_EQ(output_of("10 PRINT \"A\":GOTO 30\n20 PRINT +*\n30 PRINT \"B\";:PRINT 1 2 3 )"), "A\nB\nErrore di sintassi in 30\n");
  EXPECT_EQ(output_of("10 ON ERROR GOTO 100\n20 FOO BAR\n30 END\n100 PRINT ERR;ERL:RESUME NEXT"), " 2  20 \n");
}

TEST(BadInput, BinaryGarbageAfterLineNumbers) {
  // The fixed seed gives the same 200 programs on every run, so a failure can be repeated.
  std::mt19937 gen(42);
  for (int round = 0; round < 200; ++round) {
    std::string program;
    for (int line = 1; line <= 20; ++line) {
      program += std::to_string(line * 10);
      int n = static_cast<int>(gen() % 60);
      for (int i = 0; i < n; ++i) {
        char c = static_cast<char>(gen() % 256);
        // A line break among the random bytes would start a line without a number, and the loader
        // refuses such a text whole, as the last check below shows.
        if (c == '\n' || c == '\r') c = ' ';
        program += c;
      }
      program += '\n';
    }
    program += "999 END\n";
    auto r = run_stream(program, "1\n2\n3\n");
    (void)r;  // anything but a crash or a hang
  }
  EXPECT_THROW(tola::tcode::load_program_text("\x01\x02\xff garbage\n"), tola::tcode::NotTCode);
  EXPECT_THROW(tola::tcode::load_program_text(""), tola::tcode::NotTCode);
  EXPECT_THROW(tola::tcode::load_program_text("10 PRINT\nPRINT 2\n"), tola::tcode::NotTCode);
}

TEST(BadInput, LinesInAnyOrderAndReplaced) {
  EXPECT_EQ(output_of("20 PRINT \"B\"\r\n10 PRINT \"A\"\r\n20 PRINT \"C\"\r\n\x1a"), "A\nC\n");
}

// The tcode program itself: exit status and messages on standard error.
class Command : public InTempDir {
 protected:
  struct Result {
    int status;
    std::string out, err;
  };
  Result run(std::vector<std::string> args, const std::string& input = "") {
    // Written before the fork, so the child finds it complete; the relative names work because the
    // child inherits the current directory.
    write_file("stdin.txt", input);
    pid_t pid = fork();
    if (pid == 0) {
      std::freopen("stdin.txt", "r", stdin);
      std::freopen("stdout.txt", "w", stdout);
      std::freopen("stderr.txt", "w", stderr);
      std::string exe = std::string(TOLA_BINARY_DIR) + "/tcode";
      std::vector<char*> argv{exe.data()};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      // Reached only if execv fails; without it the child would carry on as a second copy of the
      // test process.
      _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // A child ended by a signal gives -1, so a crash can't pass for an expected exit status of 0
    // or 1.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, read_file("stdout.txt"), read_file("stderr.txt")};
  }
};

TEST_F(Command, RunsAProgramAsAStream) {
  write_file("PROVA.BAS", "0CLEAR ,,2048:ON ERROR GOTO 3\r\n1INPUT \"X\";X:PRINT X*X\r\n2SYSTEM\r\n"
                          "3PRINT:PRINT\"[ Runtime error #\"STR$(ERR)\"]\":GOTO 2\r\n");
  // The lower-case name must find PROVA.BAS. The 7 is read from the redirected input and not
  // echoed, so 49 follows the prompt on the same line.
  auto r = run({"prova.bas", "/F:10"}, "7\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "X?  49 \n");
}

TEST_F(Command, MissingFileAndNotTCode) {
  auto missing = run({"NESSUNO.BAS"});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("NESSUNO.BAS"), std::string::npos);
  write_file("TESTO.BAS", "Caro amico,\nti scrivo.\n");
  auto text = run({"TESTO.BAS"});
  EXPECT_NE(text.status, 0);
  EXPECT_NE(text.err.find("non è un programma T-Code"), std::string::npos) << text.err;
  auto usage = run({});
  EXPECT_NE(usage.status, 0);
}

TEST_F(Command, UnhandledErrorGivesStatusOne) {
  write_file("E.BAS", "10 PRINT 1/0\n");
  auto r = run({"E.BAS"});
  // The message for the user goes to standard output, where the program's own printing goes.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Divisione per zero in 10\n");
}

}  // namespace

namespace {

// After CHAIN, a run-time error is the chained program's: its file and line.
TEST_F(Command, AfterChainAnErrorNamesTheRunningProgram) {
  // CHAIN names its target without an extension, and SECONDO.BAS is the file that must be found.
  write_file("PRIMO.BAS", "10 PRINT \"PRIMO\":CHAIN \"SECONDO\"\r\n");
  write_file("SECONDO.BAS", "1 PRINT \"SECONDO\"\r\n5 PRINT 1/0\r\n");
  auto r = run({"PRIMO.BAS"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "PRIMO\nSECONDO\nDivisione per zero in 5\n");
  EXPECT_EQ(r.err, "SECONDO.BAS:5: errore di esecuzione 11: Divisione per zero\n");
}

}  // namespace

namespace {

// IF inside IF is bounded as brackets are: 60,000 deep, or a long ELSE IF chain, is a
// syntax error of its line (when the line runs), never a crash at load; a moderate
// nesting runs.
TEST_F(Command, DeepIfNestingIsASyntaxErrorOfItsLine) {
  std::string deep = "10 ";
  for (int i = 0; i < 60000; ++i) deep += "IF 1 THEN ";
  deep += "PRINT \"X\"\r\n";
  std::string chain = "10 PRINT \"SI\":END\r\n20 IF A=0 THEN PRINT 0";
  for (int i = 1; i < 60000; ++i) chain += " ELSE IF A=" + std::to_string(i) + " THEN PRINT " + std::to_string(i);
  chain += "\r\n";
  std::string moderate = "10 A=7:";
  for (int i = 0; i < 100; ++i) moderate += "IF 1 THEN ";
  // With A=7 the tests for 0 to 6 fall through their ELSE and the eighth prints 7, all inside 100
  // IFs that are true.
  for (int i = 0; i < 10; ++i) moderate += "IF A=" + std::to_string(i) + " THEN PRINT " + std::to_string(i) + " ELSE ";
  moderate += "PRINT \"ALTRO\"\r\n";
  const struct {
    const std::string& program;
    int status;
    const char* out;
  } cases[] = {{deep, 1, "Errore di sintassi in 10\n"}, {chain, 0, "SI\n"}, {moderate, 0, " 7 \n"}};
  for (const auto& c : cases) {
    write_file("P.BAS", c.program);
    auto r = run({"P.BAS"});
    // Only the first 60 characters are shown, since two of these programs run to hundreds of
    // kilobytes.
    EXPECT_EQ(r.status, c.status) << c.program.substr(0, 60) << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.program.substr(0, 60);
  }
}

}  // namespace
