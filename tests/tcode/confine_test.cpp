// tcode --confine (or TOLA_CONFINE=1): a program reaches only the files of its own
// directory. Every way out is error 75, which the program can trap; the same program
// unconfined reaches them all. These run the tcode binary.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "../support/child_process.h"
#include "../support/workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace tola::testing_support;

const std::string tcode_binary = (fs::path(TOLA_BINARY_DIR) / "tcode").string();

struct Way {
  const char* what;
  std::string statement;
  const char* confined;    // what the program prints confined: the error, or its result
  const char* unconfined;  // and without the option (null: not run)
};

class Confine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(tcode_binary)) GTEST_SKIP() << "tcode is not built";
  }
};

TEST_F(Confine, EveryWayOutIsRefusedWithAnErrorTheProgramTraps) {
  Workspace ws;
  // the program's directory is ws/prog; beside it, outside, ws/fuori
  fs::create_directories("fuori");
  fs::create_directories("prog/sotto");
  Workspace::write("fuori/SEGRETO.TXT", "SEGRETO\r\n");
  Workspace::write("fuori/ALTRO.BAS", "10 PRINT \"FUORI\"\r\n");
  const std::string outside = fs::absolute("fuori").string();
  fs::current_path("prog");
  fs::create_symlink("../fuori/SEGRETO.TXT", "LINK.TXT");
  fs::create_symlink("../fuori", "SU");
  fs::create_symlink(outside + "/NUOVO.TXT", "VUOTO.TXT");  // leads to no file yet
  Workspace::write("DENTRO.TXT", "DENTRO\r\n");
  const std::string read = ":LINE INPUT #1,A$:CLOSE:PRINT A$;";
  const std::vector<Way> ways = {
      {"absolute name", "OPEN \"I\",1,\"" + outside + "/SEGRETO.TXT\"" + read, " 75  52 ", "SEGRETO"},
      {"..", "OPEN \"I\",1,\"../fuori/SEGRETO.TXT\"" + read, " 75  52 ", "SEGRETO"},
      {"a link that leads outside", "OPEN \"I\",1,\"LINK.TXT\"" + read, " 75  52 ", "SEGRETO"},
      {"a directory link", "OPEN \"O\",1,\"SU/SCRITTO.TXT\":CLOSE:PRINT \"SI\";", " 75 SI", "SI"},
      {"a link that leads to no file", "OPEN \"A\",1,\"VUOTO.TXT\":CLOSE:PRINT \"SI\";", " 75 SI", "SI"},
      {"the printer", "OPEN \"O\",1,\"LPT1:\":PRINT \"SI\";", " 75 SI", nullptr},
      {"KILL with *", "KILL \"*.XYZ\"", " 75 ", " 53 "},
      {"KILL with ?", "KILL \"?.XYZ\"", " 75 ", " 53 "},
      {"KILL of a link outside", "KILL \"SU/NESSUNO.TXT\"", " 75 ", " 53 "},
      {"NAME out", "NAME \"DENTRO.TXT\" AS \"../fuori/PRESO.TXT\":NAME \"../fuori/PRESO.TXT\" AS \"DENTRO.TXT\"", " 75  75 ", ""},
      {"NAME in", "NAME \"SU/SEGRETO.TXT\" AS \"PRESO.TXT\":NAME \"PRESO.TXT\" AS \"SU/SEGRETO.TXT\"", " 75  75 ", ""},
      {"CHAIN", "CHAIN \"../fuori/ALTRO.BAS\"", " 75 ", "FUORI\n"},
      // what stays inside is reached as ever
      {"a file of its own", "OPEN \"I\",1,\"DENTRO.TXT\"" + read, "DENTRO", "DENTRO"},
      {"a file made in a directory under it",
       "OPEN \"O\",1,\"sotto/NUOVO.TXT\":PRINT #1,\"X\":CLOSE:KILL \"sotto/NUOVO.TXT\":PRINT \"SI\";", "SI", "SI"},
      {"the screen", "OPEN \"O\",1,\"SCRN:\":PRINT #1,\"SI\";:CLOSE", "SI", "SI"},
      {"./ and a name in any case", "OPEN \"I\",1,\"./dentro.txt\"" + read, "DENTRO", "DENTRO"},
  };
  for (const Way& w : ways) {
    Workspace::write("P.BAS", "10 ON ERROR GOTO 100\r\n20 " + w.statement + "\r\n30 END\r\n100 PRINT ERR;:RESUME NEXT\r\n");
    for (const bool confined : {true, false}) {
      if (!confined && !w.unconfined) continue;  // never sent to the machine's printer
      std::vector<std::string> argv = {tcode_binary};
      if (confined) argv.push_back("--confine");
      argv.push_back("P.BAS");
      const ChildEnd end = run_child(argv);
      EXPECT_EQ(end.status, 0) << w.what << end.err;
      EXPECT_EQ(read_file("child.out"), confined ? w.confined : w.unconfined) << w.what << (confined ? " (confined)" : "");
    }
    EXPECT_EQ(read_file(outside + "/SEGRETO.TXT"), "SEGRETO\r\n") << w.what;
  }
  // the environment confines as the option does, for the programs the shell starts
  Workspace::write("P.BAS", "10 ON ERROR GOTO 100\r\n20 KILL \"*.*\"\r\n30 END\r\n100 PRINT ERR;:RESUME NEXT\r\n");
  ChildSetup env;
  env.env = {"TOLA_CONFINE=1"};
  EXPECT_EQ(run_child({tcode_binary, "P.BAS"}, env).status, 0);
  EXPECT_EQ(read_file("child.out"), " 75 ");
  EXPECT_TRUE(fs::exists("DENTRO.TXT"));
}

// Confined, the names are still those of the current directory; run from elsewhere, a
// program whose names land outside its own directory is refused there.
TEST_F(Confine, TheDirectoryIsTheProgramsOwn) {
  Workspace ws;
  fs::create_directories("prog");
  Workspace::write("prog/P.BAS", "10 ON ERROR GOTO 100\r\n20 OPEN \"O\",1,\"QUI.TXT\":CLOSE:PRINT \"SI\";\r\n30 END\r\n"
                                 "100 PRINT ERR;:RESUME NEXT\r\n");
  EXPECT_EQ(run_child({tcode_binary, "--confine", "prog/P.BAS"}).status, 0);
  EXPECT_EQ(read_file("child.out"), " 75 SI");
  EXPECT_FALSE(fs::exists("QUI.TXT"));
}

}  // namespace

namespace {

// Confined, a file of the program's directory that is no plain file of one name is
// refused at once, whatever the mode: a hard link planted there (to a file outside), a
// FIFO (which would wait for its other end), a socket. The file outside stays as it
// was. Unconfined, a FIFO never makes the run wait either.
TEST_F(Confine, OnlyPlainFilesOfOneNameAreOpened) {
  Workspace ws;
  fs::create_directories("fuori");
  fs::create_directories("prog");
  Workspace::write("fuori/SEGRETO.TXT", "SEGRETO\r\n");
  fs::create_hard_link("fuori/SEGRETO.TXT", "prog/LINK.TXT");
  ASSERT_EQ(::mkfifo("prog/FIFO", 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "prog/SOCK");
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::current_path("prog");
  const std::vector<std::string> opens = {
      "OPEN \"I\",1,\"{}\":LINE INPUT #1,A$:PRINT A$;", "OPEN \"O\",1,\"{}\":PRINT #1,\"PRESO\":CLOSE",
      "OPEN \"A\",1,\"{}\":PRINT #1,\"PRESO\":CLOSE",
      "OPEN \"R\",1,\"{}\",10:FIELD #1,5 AS A$:LSET A$=\"PRESO\":PUT #1,1:CLOSE",
      "CHAIN \"{}\""};
  for (const char* name : {"LINK.TXT", "FIFO", "SOCK"}) {
    for (std::string open : opens) {
      open.replace(open.find("{}"), 2, name);
      Workspace::write("P.BAS", "10 ON ERROR GOTO 100\r\n20 " + open + "\r\n30 END\r\n100 PRINT ERR;:RESUME NEXT\r\n");
      const ChildEnd end = run_child({tcode_binary, "--time", "5", "--confine", "P.BAS"});
      EXPECT_EQ(end.status, 0) << open << "\n" << end.err;
      EXPECT_EQ(read_file("child.out").substr(0, 4), " 75 ") << open << ": " << read_file("child.out");
    }
  }
  EXPECT_EQ(read_file("../fuori/SEGRETO.TXT"), "SEGRETO\r\n");
  // unconfined: the hard link is the user's own file; a FIFO opens at once (nobody
  // reading it: 68 for writing) and is no file of records or lines (75)
  Workspace::write("P.BAS", "10 ON ERROR GOTO 100\r\n20 OPEN \"O\",1,\"FIFO\"\r\n30 OPEN \"I\",2,\"FIFO\":LINE INPUT #2,A$\r\n"
                            "40 OPEN \"A\",3,\"LINK.TXT\":PRINT #3,\"MIO\":CLOSE:PRINT \"FINE\":END\r\n"
                            "100 PRINT ERR;ERL;:RESUME NEXT\r\n");
  const ChildEnd end = run_child({tcode_binary, "--time", "5", "/F:5", "P.BAS"});
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_EQ(read_file("child.out"), " 68  20  75  30 FINE\n");
  EXPECT_EQ(read_file("../fuori/SEGRETO.TXT"), "SEGRETO\r\nMIO\r\n");
  ::close(sock);
}

}  // namespace
