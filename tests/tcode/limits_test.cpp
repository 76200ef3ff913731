// The limits of a program that is not trusted, on the real tcode binary: the exit
// statuses a grader reads (0 end, 1 error or closed output, 2 not loaded, 3 time, 4
// output), the memory budget that strings and arrays share, the time limit in CPU and
// in real time, the output limit, the file-size limit, and a reader that goes away.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "../support/child_process.h"
#include "../support/workspace.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using namespace tola::testing_support;

const std::string tcode_binary = (fs::path(TOLA_BINARY_DIR) / "tcode").string();

class Limits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(tcode_binary)) GTEST_SKIP() << "tcode is not built";
  }
};

// 20,000 lines: far more than any buffer, so that the output's end comes mid-run.
constexpr const char* printing = "10 FOR I=1 TO 20000:PRINT \"RIGA NUMERO\";I:NEXT\r\n20 END\r\n";

struct StatusCase {
  const char* what;
  const char* program;  // P.BAS
  std::vector<std::string> options;
  int status;
  const char* err;  // a part of what stderr says
  const char* out;  // a part of what stdout has (null: not looked at)
};

TEST_F(Limits, EveryWayARunEndsHasItsStatus) {
  Workspace ws;
  const std::string three_bombs =
      "10 DIM A$(32767),B$(32767),C$(32767)\r\n"
      "20 FOR I=0 TO 32767:A$(I)=STRING$(32767,\"X\"):B$(I)=A$(I)+\"\":C$(I)=A$(I)+\"\":NEXT\r\n"
      "30 PRINT \"FINE\";FRE(0)\r\n";
  const std::string huge = "10 REM " + std::string(2 << 20, 'R') + "\r\n";
  const std::vector<StatusCase> cases = {
      {"an end", "10 PRINT \"CIAO\"\r\n", {}, 0, "", "CIAO\n"},
      {"a run-time error", "10 PRINT 1/0\r\n", {}, 1, "P.BAS:10: errore di esecuzione 11: Divisione per zero", nullptr},
      {"string memory past the budget", three_bombs.c_str(), {"--memory", "64"}, 1,
       "P.BAS:20: errore di esecuzione 7: Memoria esaurita", "Memoria esaurita in 20"},
      {"string memory past the default budget", three_bombs.c_str(), {}, 1, "errore di esecuzione 7", nullptr},
      {"an endless loop", "10 GOTO 10\r\n", {"--time", "1"}, 3, "P.BAS:10: Tempo scaduto", "Tempo scaduto in 10\n"},
      {"an endless loop of GOSUBs and strings", "10 GOSUB 20:GOTO 10\r\n20 A$=A$+\"X\":A$=\"\":RETURN\r\n",
       {"--time=1"}, 3, "Tempo scaduto", "Tempo scaduto in "},
      {"an output flood", printing, {"--output", "4"}, 4, "limite di 4 KB", nullptr},
      {"no such file", nullptr, {}, 2, "file non trovato", nullptr},
      {"a limit whose value is missing", "10 END\r\n", {"--time"}, 2, "valore non valido per --time: P.BAS", nullptr},
      {"a limit that is no number", "10 END\r\n", {"--output", "molto"}, 2, "valore non valido per --output", nullptr},
      {"no memory at all", "10 END\r\n", {"--memory", "0"}, 2, "valore non valido per --memory", nullptr},
      {"a program larger than the memory", huge.c_str(), {"--memory", "1"}, 2, "programma troppo grande", nullptr},
  };
  for (const StatusCase& c : cases) {
    fs::remove("P.BAS");
    if (c.program) Workspace::write("P.BAS", c.program);
    std::vector<std::string> argv = {tcode_binary};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back("P.BAS");
    const ChildEnd end = run_child(argv);
    EXPECT_TRUE(end.exited) << c.what << ": signal " << end.signal;
    EXPECT_EQ(end.status, c.status) << c.what << "\n" << end.err;
    EXPECT_NE(end.err.find(c.err), std::string::npos) << c.what << "\n" << end.err;
    if (c.out) {
      EXPECT_NE(read_file("child.out").find(c.out), std::string::npos) << c.what << "\n" << read_file("child.out");
    }
  }
  // a file whose name begins with "-" comes after "--"
  Workspace::write("-P.BAS", "10 PRINT \"TRATTINO\"\r\n");
  EXPECT_EQ(run_child({tcode_binary, "--time", "5", "--", "-P.BAS"}).status, 0);
  EXPECT_EQ(read_file("child.out"), "TRATTINO\n");
  // the output limit lets exactly its bytes through
  Workspace::write("P.BAS", printing);
  EXPECT_EQ(run_child({tcode_binary, "--output", "4", "P.BAS"}).status, 4);
  EXPECT_EQ(read_file("child.out").size(), 4096u);
  EXPECT_EQ(run_child({tcode_binary, "--output", "0", "P.BAS"}).status, 0);  // 0: no limit
  // a standard output sent to a file is no file of the program's: --file-size leaves it
  EXPECT_EQ(run_child({tcode_binary, "--file-size", "1", "P.BAS"}).status, 0);
  EXPECT_GT(read_file("child.out").size(), 200000u);
  // the output limit cuts no character in two of a character: three bytes, then two-byte letters up to 1,023
  Workspace::write("P.BAS", "10 PRINT \"AAA\";:FOR I=1 TO 5000:PRINT \"\xC3\xA8\";:NEXT\r\n");
  EXPECT_EQ(run_child({tcode_binary, "--output", "1", "P.BAS"}).status, 4);
  std::string cut = "AAA";
  for (int i = 0; i < 510; ++i) cut += "\xC3\xA8";
  EXPECT_EQ(read_file("child.out"), cut);
}

// The files are closed when a limit stops the program: a file written "O" over an old
// one takes its place, and no hidden file is left beside it.
TEST_F(Limits, ALimitClosesTheFilesFirst) {
  Workspace ws;
  Workspace::write("DATI.TXT", "VECCHIO\r\n");
  const std::vector<std::pair<std::vector<std::string>, int>> stops = {
      {{"--time", "1"}, 3}, {{"--output", "1"}, 4}};
  for (const auto& [options, status] : stops) {
    Workspace::write("P.BAS", "10 OPEN \"O\",1,\"DATI.TXT\":PRINT #1,\"NUOVO\"\r\n20 IF " +
                                  std::string(status == 3 ? "0" : "1") + " THEN PRINT \"RIGA\"\r\n30 GOTO 20\r\n");
    std::vector<std::string> argv = {tcode_binary};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("P.BAS");
    const ChildEnd end = run_child(argv);
    EXPECT_EQ(end.status, status) << end.err;
    EXPECT_EQ(read_file("DATI.TXT"), "NUOVO\r\n") << options[0];
    for (const auto& e : fs::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().find(".DATI.TXT.tola-"), std::string::npos) << e.path();
    Workspace::write("DATI.TXT", "VECCHIO\r\n");
  }
}

// A child whose standard input is a pipe that the test holds open and never writes:
// a program that waits on it uses no CPU, so only the real-time limit ends it.
TEST_F(Limits, AProgramThatWaitsForEverIsStoppedByTheRealTimeLimit) {
  Workspace ws;
  Workspace::write("P.BAS", "10 OPEN \"O\",1,\"D.TXT\":PRINT #1,\"SCRITTO\"\r\n20 INPUT A$\r\n30 PRINT \"MAI\"\r\n");
  ChildPipe in;
  ChildSetup setup;
  setup.in_fd = in.read_end;
  const pid_t pid = start_child({tcode_binary, "--time", "1", "P.BAS"}, setup);
  in.close_read();
  const ChildEnd end = wait_child(pid);
  in.close_write();
  ASSERT_TRUE(end.exited) << end.signal;
  EXPECT_EQ(end.status, 3) << end.err;
  EXPECT_NE(end.err.find("P.BAS:20: Tempo scaduto (1 s di CPU o 2 s di tempo vero)"), std::string::npos) << end.err;
  EXPECT_EQ(read_file("D.TXT"), "SCRITTO\r\n");
}

// `tcode P.BAS | head -1`: the reader goes away; the program is stopped as for any lost
// output, its files closed and put in place, the reason said in Italian, status 1.
TEST_F(Limits, AReaderThatGoesAwayIsAClosedOutput) {
  Workspace ws;
  Workspace::write("DATI.TXT", "VECCHIO\r\n");
  Workspace::write("P.BAS", "10 OPEN \"O\",1,\"DATI.TXT\":PRINT #1,\"NUOVO\"\r\n"
                            "20 FOR I=1 TO 200000:PRINT \"RIGA\";I:NEXT\r\n30 CLOSE\r\n");
  ChildPipe out;
  ChildSetup setup;
  setup.out = Stdout::pipe;
  setup.out_fd = out.write_end;
  const pid_t pid = start_child({tcode_binary, "P.BAS"}, setup);
  out.close_write();
  char line[16];
  ASSERT_GT(::read(out.read_end, line, sizeof line), 0);
  out.close_read();  // as head does after its line
  const ChildEnd end = wait_child(pid);
  ASSERT_TRUE(end.exited) << "signal " << end.signal;
  EXPECT_EQ(end.status, 1);
  const std::string& err = end.err;
  EXPECT_NE(err.find("non si può scrivere: chi la leggeva l'ha chiusa"), std::string::npos) << err;
  EXPECT_EQ(err.find("Broken pipe"), std::string::npos) << err;
  EXPECT_EQ(read_file("DATI.TXT"), "NUOVO\r\n");
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".DATI.TXT.tola-"), std::string::npos) << e.path();
}

// --file-size: a file is counted by its size, as the system counts it, so one PUT at a
// far record of a sparse file is past it; PRINT # past it too. Error 61, which the
// program may trap, and the files stay small.
TEST_F(Limits, AFileIsStoppedAtItsSizeLimitHolesCounted) {
  Workspace ws;
  Workspace::write("P.BAS",
                   "10 ON ERROR GOTO 100\r\n"
                   "20 OPEN \"R\",1,\"BUCHI.DAT\",32767:FIELD #1,10 AS A$:LSET A$=\"X\":PUT #1,16777215:CLOSE 1\r\n"
                   "30 OPEN \"R\",1,\"BUCHI.DAT\",32767:FIELD #1,10 AS A$:LSET A$=\"X\":PUT #1,2:CLOSE 1\r\n"
                   "40 OPEN \"O\",2,\"LUNGO.TXT\":B$=STRING$(30000,\"L\"):FOR I=1 TO 5:PRINT #2,B$:NEXT:CLOSE 2\r\n"
                   "50 PRINT \"FINE\":END\r\n"
                   "100 PRINT ERR;ERL:RESUME NEXT\r\n");
  const ChildEnd end = run_child({tcode_binary, "--file-size", "128", "P.BAS"});
  EXPECT_EQ(end.status, 0) << end.err;
  // the far PUT fails; the near one fits (two records, 65,534 bytes); the text file
  // fails when its last 60,000 bytes would take it past 128 KB, at its CLOSE
  EXPECT_EQ(read_file("child.out"), " 61  20 \n 61  40 \nFINE\n");
  EXPECT_EQ(fs::file_size("BUCHI.DAT"), 65534u);
  EXPECT_GT(fs::file_size("LUNGO.TXT"), 64u * 1024);  // what went before stays
  EXPECT_LE(fs::file_size("LUNGO.TXT"), 128u * 1024);
  // the default limit holds a confined run's far PUT (550 GB of holes) as well
  fs::remove("BUCHI.DAT");
  Workspace::write("P.BAS", "10 ON ERROR GOTO 100\r\n"
                            "20 OPEN \"R\",1,\"BUCHI.DAT\",32767:PUT #1,16777215:CLOSE:END\r\n"
                            "100 PRINT ERR;ERL:RESUME NEXT\r\n");
  EXPECT_EQ(run_child({tcode_binary, "--confine", "P.BAS"}).status, 0);
  EXPECT_EQ(read_file("child.out"), " 61  20 \n");
  EXPECT_EQ(fs::file_size("BUCHI.DAT"), 0u);
}

// The budget is one for strings and arrays: FRE(0) tells what is left of it exactly,
// and error 7 comes where a string or an array would pass it; the program may trap it.
TEST(MemoryBudget, StringsAndArraysShareOneBudget) {
  tola::tcode::Options small;
  small.memory_budget = std::size_t{1} << 20;
  // FRE(0) is exact under 16 MB (single precision); a string takes its bytes and a
  // header of its own
  const auto fre = tcode_test::run_stream(
      "10 A=FRE(0):DIM B(999):C=FRE(0):D$=STRING$(10000,\"X\"):E=FRE(0):D$=\"\":F=FRE(0)\r\n"
      "20 PRINT A;A-C;C-E>=10000;C-E<=10100;F=C\r\n",
      "", small);
  EXPECT_EQ(fre.out, " 1048576  8000 -1 -1 -1 \n");
  const auto bomb = tcode_test::run_stream(
      "10 ON ERROR GOTO 100\r\n20 DIM A$(1000)\r\n"
      "30 FOR I=0 TO 1000:A$(I)=STRING$(32767,\"X\"):NEXT\r\n40 END\r\n"
      "100 PRINT ERR;ERL;I;FRE(0)<32767:RESUME 40\r\n",
      "", small);
  EXPECT_EQ(bomb.status, 0);
  EXPECT_EQ(bomb.out, " 7  30  31 -1 \n");  // 31 strings of 32 KB fit in 1 MB with the array
  // an array that does not fit beside the strings; freed strings give their room back
  const auto array = tcode_test::run_stream(
      "10 ON ERROR GOTO 100\r\n20 A$=STRING$(30000,\"X\"):DIM A(360,360)\r\n"
      "30 A$=\"\":DIM A(360,360):PRINT \"FINE\":END\r\n100 PRINT ERR;ERL:RESUME NEXT\r\n",
      "", small);
  EXPECT_EQ(array.out, " 7  20 \nFINE\n");
  // bytes POKEd outside the screen count too
  const auto poked = tcode_test::run_stream(
      "10 ON ERROR GOTO 100\r\n20 DEF SEG=0:FOR I=0 TO 65535:POKE I,1:NEXT:PRINT \"MAI\":END\r\n"
      "100 PRINT ERR;ERL;I>10000;I<30000;PEEK(I-1);PEEK(I):END\r\n",
      "", small);
  EXPECT_EQ(poked.out, " 7  20 -1 -1  1  0 \n");
  // a value that cannot be made as a function's parameters are bound (past the budget,
  // an overflow) leaves every variable as it was
  const auto bound = tcode_test::run_stream(
      "10 ON ERROR GOTO 100\r\n20 DIM S$(40):FOR I=1 TO 40:S$(I)=STRING$(25000,\"S\"):NEXT\r\n"
      "30 X=5:A$=\"A\":DEF FNF(X,A$,B$)=X:PRINT FNF(1,S$(1),S$(2))\r\n"
      "40 DEF FNG%(X,Y%)=X:PRINT FNG%(2,99999)\r\n50 PRINT X;A$:END\r\n100 PRINT ERR;ERL:RESUME NEXT\r\n",
      "", small);
  EXPECT_EQ(bound.out.substr(bound.out.size() - 21), " 7  30 \n 6  40 \n 5 A\n") << bound.out;
  // SWAP needs no room: it works with the budget full, and whole
  const auto swap = tcode_test::run_stream(
      "10 ON ERROR GOTO 100\r\n20 DIM S$(41):FOR I=1 TO 41:S$(I)=STRING$(25000,CHR$(64+I)):NEXT\r\n"
      "30 A$=\"PICCOLA\":SWAP A$,S$(1):SWAP S$(2),S$(3)\r\n"
      "40 PRINT LEN(A$);LEFT$(A$,1);S$(1);LEFT$(S$(2),1);LEFT$(S$(3),1):END\r\n100 PRINT ERR;ERL;:RESUME NEXT\r\n",
      "", small);
  EXPECT_EQ(swap.out, " 25000 APICCOLACB\n");  // 41 strings of 25,000 leave no room for a 42nd
}

}  // namespace

namespace {

// Small faults of hand-edited files and full disks: a byte-order mark before the first
// line, a literal longer than any string, one message for one failure.
TEST_F(Limits, HandEditedFilesAndAFullDisk) {
  Workspace ws;
  Workspace::write("BOM.BAS", "\xEF\xBB\xBF" "10 PRINT \"CON BOM\"\r\n");
  const ChildEnd bom = run_child({tcode_binary, "BOM.BAS"});
  EXPECT_EQ(bom.status, 0) << bom.err;
  EXPECT_EQ(read_file("child.out"), "CON BOM\n");
  for (const std::string& line : {"20 A$=\"" + std::string(40000, 'X') + "\":PRINT LEN(A$)",
                                  "20 DATA " + std::string(40000, 'X')}) {
    Workspace::write("LUNGO.BAS", "10 PRINT \"MAI\"\r\n" + line + "\r\n");
    const ChildEnd end = run_child({tcode_binary, "LUNGO.BAS"});
    EXPECT_EQ(end.status, 2);
    EXPECT_NE(end.err.find("riga 20: una stringa di 40000 caratteri, oltre 32767"), std::string::npos) << end.err;
    EXPECT_EQ(read_file("child.out"), "");
  }
  // the longest string still loads
  Workspace::write("LUNGO.BAS", "10 A$=\"" + std::string(32767, 'X') + "\":PRINT LEN(A$)\r\n");
  EXPECT_EQ(run_child({tcode_binary, "LUNGO.BAS"}).status, 0);
  EXPECT_EQ(read_file("child.out"), " 32767 \n");
  // appending to a file on a full disk (the caller's file-size limit): the failure is
  // said once, though the file's last bytes fail again as it is closed
  Workspace::write("GRANDE.TXT", std::string(9000, 'G'));
  Workspace::write("P.BAS", "10 OPEN \"A\",1,\"GRANDE.TXT\"\r\n"
                            "20 FOR I=1 TO 3:PRINT #1,STRING$(30000,\"X\"):NEXT\r\n30 CLOSE\r\n");
  ChildSetup full;
  full.file_limit = 8192;
  const ChildEnd end = run_child({tcode_binary, "P.BAS"}, full);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(read_file("child.out"), "Disco pieno in 20\n");
  EXPECT_EQ(end.err, "P.BAS:20: errore di esecuzione 61: Disco pieno\n");
  EXPECT_EQ(read_file("GRANDE.TXT"), std::string(9000, 'G'));
}

}  // namespace

namespace {

// A reader that stops reading leaves tcode blocked in a write to its full pipe: SIGTERM
// ends it there all the same, its files closed first, and it ends by that signal.
TEST_F(Limits, SigtermEndsARunBlockedOnAFullPipe) {
  Workspace ws;
  Workspace::write("DATI.TXT", "VECCHIO\r\n");
  Workspace::write("P.BAS", "10 OPEN \"O\",1,\"DATI.TXT\":PRINT #1,\"NUOVO\"\r\n20 PRINT \"RIGA PIENA\":GOTO 20\r\n");
  ChildPipe out;
  ChildSetup setup;
  setup.out = Stdout::pipe;
  setup.out_fd = out.write_end;
  const pid_t pid = start_child({tcode_binary, "P.BAS"}, setup);
  out.close_write();
  char some[4096];
  ASSERT_GT(::read(out.read_end, some, sizeof some), 0);  // it runs; from now on nobody reads
  // the pipe fills within a moment; SIGTERM then, and again should the first come
  // between two writes (the run sees it at its next look)
  int st = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && (ended = ::waitpid(pid, &st, WNOHANG)) == 0; ++i) {
    ::usleep(50000);
    ::kill(pid, SIGTERM);
  }
  if (ended == 0) {  // still there after five seconds: it hangs
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
    FAIL() << "SIGTERM did not end it";
  }
  out.close_read();
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM) << st << " " << read_file("child.err");
  EXPECT_EQ(read_file("DATI.TXT"), "NUOVO\r\n");
}

}  // namespace
