// tola with arguments: compile and format without the menus, exit statuses, the
// FILE:LINE: form of compile errors, failures on standard error.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/stream_writer.h"
#include "tests/app/command_line_helper.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

using testing_support::Outcome;
using testing_support::Workspace;
using testing_support::run_tola_command;

const std::string good_source = "PROGRAM A\r\nBEGIN\r\nPRINT(\"CIAO\")\r\nEND PROGRAM\r\n";
const std::string bad_source = "PROGRAM B\r\nBEGIN\r\nX=(1\r\nEND PROGRAM\r\n";
const std::string summary_ok = "\nRisultato della compilazione\n\nNessun errore: il programma è stato tradotto.\n";

TEST(CommandLineCompile, CleanSourceWritesItsBasAndTheSummary) {
  Workspace ws;
  Workspace::write("A.T", good_source);
  const Outcome r = run_tola_command({"compile", "A.T"});
  EXPECT_EQ(r.status, exit_status::ok);
  EXPECT_EQ(r.out, summary_ok);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(Workspace::read("A.BAS").find("PRINT \"CIAO\""), std::string::npos);
  EXPECT_FALSE(Workspace::exists("temp.tmp"));
}

TEST(CommandLineCompile, OutputOptionNamesTheBasFile) {
  Workspace ws;
  Workspace::write("A.T", good_source);
  std::filesystem::create_directory("out");
  EXPECT_EQ(run_tola_command({"compile", "A.T", "-o", "out/prog.bas"}).status, exit_status::ok);
  EXPECT_TRUE(Workspace::exists("out/prog.bas"));
  EXPECT_FALSE(Workspace::exists("A.BAS"));
}

// Errors in the main file, in an included file, and in a statement that goes on over
// two lines (reported at the line where it began); one line each.
TEST(CommandLineCompile, ErrorsPointAtTheirSourceLinesAndIncludeFiles) {
  Workspace ws;
  Workspace::write("T.T",
                   "PROGRAM T\nDIM A[5]\nBEGIN\n!$I=\"PARTE.T\"\nX=1 Y=(2\nFOR K=1\nTO Q[2]\nEND FOR\n"
                   "FOR I$=1 TO 3\nEND FOR\nEND PROGRAM\n");
  Workspace::write("PARTE.T", "PRINT(\"PARTE\")\nA[1]=(3\n");
  Workspace::write("T.BAS", "older");
  const Outcome r = run_tola_command({"compile", "T.T"});
  EXPECT_EQ(r.status, exit_status::compile_errors);
  EXPECT_EQ(r.err,
            "PARTE.T:2: errore 10: Parentesi non bilanciate\n"
            "T.T:5: errore 10: Parentesi non bilanciate\n"
            "T.T:6: errore 14: Funzione o array mai dichiarato : Q[\n"
            "T.T:8: errore 8: Istruzione di chiusura senza la sua apertura\n"
            "T.T:9: errore 13: Variabile di controllo del FOR non valida\n"
            "T.T: Compilazione terminata con errori: il file .BAS non è stato scritto.\n");
  // The listing on standard output is the device's: the same reports and the summary.
  EXPECT_EQ(r.out.rfind(" 5 A[1]=(3\n          ^\nParentesi non bilanciate\n", 0), 0u);
  EXPECT_NE(r.out.find("Totale degli errori 5: il programma non è stato tradotto."), std::string::npos);
  EXPECT_EQ(Workspace::read("T.BAS"), "older");
}

// The end of the entries without END PROGRAM: error 2 at the last statement's line.
TEST(CommandLineCompile, MissingEndPointsAtTheLastStatement) {
  Workspace ws;
  Workspace::write("E.T", "PROGRAM E\nBEGIN\nX=1\n");
  const Outcome r = run_tola_command({"compile", "E.T"});
  EXPECT_EQ(r.status, exit_status::compile_errors);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "E.T:3: errore 2: Struttura del programma errata");
}

TEST(CommandLineCompile, SeveralFilesOneAfterTheOtherWithTheWorstStatus) {
  Workspace ws;
  Workspace::write("B.T", bad_source);
  Workspace::write("A.T", good_source);
  const Outcome r = run_tola_command({"compile", "B.T", "A.T"});
  EXPECT_EQ(r.status, exit_status::compile_errors);
  EXPECT_TRUE(Workspace::exists("A.BAS"));
  EXPECT_FALSE(Workspace::exists("B.BAS"));
  EXPECT_EQ(r.out.find("==> B.T <==\n"), 0u);
  EXPECT_NE(r.out.find("==> A.T <==\n" + summary_ok), std::string::npos);
  // A missing file among them is a failure, and the others are still compiled.
  const Outcome m = run_tola_command({"compile", "NESSUNO.T", "A.T", "-o", "A2.BAS"});
  EXPECT_EQ(m.status, exit_status::failure);
  EXPECT_EQ(m.err, "tola: Il file NESSUNO.T non può essere aperto. (file non trovato)\n");
  EXPECT_TRUE(Workspace::exists("A2.BAS"));
}

TEST(CommandLineCompile, FailuresAreStatusTwoWithTheSystemsMessage) {
  Workspace ws;
  Workspace::write("A.T", good_source);
  Workspace::write("I.T", "PROGRAM I\n!$I=\"MANCA.T\"\nBEGIN\nEND PROGRAM\n");
  const Outcome inc = run_tola_command({"compile", "I.T"});
  EXPECT_EQ(inc.status, exit_status::failure);
  EXPECT_EQ(inc.err, "tola: Il file MANCA.T non può essere aperto. (file non trovato)\n");
  // An output that would replace the source is refused; the source stays whole.
  const Outcome same = run_tola_command({"compile", "A.T", "-o", "./A.T"});
  EXPECT_EQ(same.status, exit_status::failure);
  EXPECT_EQ(Workspace::read("A.T"), good_source);
  // The same file in another case: DOS names are the same in any case.
  const Outcome any_case = run_tola_command({"compile", "A.T", "-o", "a.t"});
  EXPECT_EQ(any_case.status, exit_status::failure);
  EXPECT_EQ(any_case.err, "tola: a.t: il file di uscita sarebbe il sorgente stesso: non lo sovrascrivo.\n");
  EXPECT_EQ(Workspace::read("A.T"), good_source);
  // Nor one that would replace an included file: failure 58, the include stays whole.
  Workspace::write("L.T", "PROGRAM L\n!$I=\"LIB.INC\"\nBEGIN\nEND PROGRAM\n");
  Workspace::write("LIB.INC", "DIM A[2]\n");
  const Outcome inc_out = run_tola_command({"compile", "L.T", "-o", "LIB.INC"});
  EXPECT_EQ(inc_out.status, exit_status::failure);
  EXPECT_EQ(inc_out.err,
            "tola: Uscita rifiutata: LIB.INC è il file LIB.INC, che andrebbe perso. Scegliere un altro nome.\n");
  EXPECT_EQ(Workspace::read("LIB.INC"), "DIM A[2]\n");
  // Unreadable tables (a key.dat of the current directory is read first).
  Workspace::write("key.dat", "");
  const Outcome tables = run_tola_command({"compile", "A.T"});
  EXPECT_EQ(tables.status, exit_status::failure);
  EXPECT_EQ(tables.err, "tola: Impossibile leggere le tabelle del compilatore (key.dat, tavcomp.dat).\n");
  EXPECT_FALSE(Workspace::exists("A.BAS"));
}

// An empty catalogue (tola.msg of the current directory) still names every failure.
TEST(CommandLineCompile, FailuresAreNamedWithoutTheCatalogue) {
  Workspace ws;
  Workspace::write("tola.msg", "");
  EXPECT_EQ(run_tola_command({"compile", "NO.T"}).err, "tola: NO.T: impossibile aprire il file (file non trovato)\n");
  Workspace::write("key.dat", "");
  EXPECT_EQ(run_tola_command({"compile", "NO.T"}).err, "tola: key.dat, tavcomp.dat: tabelle illeggibili\n");
}

TEST(CommandLineFormat, ListingIsTheDevicesTextInUtf8WithLineFeeds) {
  Workspace ws;
  const std::filesystem::path fixtures = TOLA_FIXTURES_DIR;
  std::filesystem::copy_file(fixtures / "format" / "every_form.t", "every_form.t");
  std::string expected = Workspace::read((fixtures / "format" / "every_form.lst").string());
  for (std::size_t p; (p = expected.find("\r\n")) != std::string::npos;) expected.erase(p, 1);
  const Outcome r = run_tola_command({"format", "every_form.t"});
  EXPECT_EQ(r.status, exit_status::ok);
  EXPECT_EQ(r.out, expected);
  const Outcome missing = run_tola_command({"format", "NO.T"});
  EXPECT_EQ(missing.status, exit_status::failure);
  EXPECT_EQ(missing.err, "tola: Il file NO.T non può essere aperto. (file non trovato)\n");
}

// The same table as on a file device (the golden listing), in UTF-8 with line feeds.
TEST(CommandLineXref, ListingIsTheDevicesTextInUtf8WithLineFeeds) {
  Workspace ws;
  const std::filesystem::path fixtures = TOLA_FIXTURES_DIR;
  std::filesystem::copy_file(fixtures / "xref" / "order.t", "order.t");
  std::string expected = Workspace::read((fixtures / "xref" / "order.lst").string());
  for (std::size_t p; (p = expected.find("\r\n")) != std::string::npos;) expected.erase(p, 1);
  const Outcome r = run_tola_command({"xref", "order.t"});
  EXPECT_EQ(r.status, exit_status::ok);
  EXPECT_EQ(r.out, expected);
  const Outcome missing = run_tola_command({"xref", "order.t", "NO.T"});
  EXPECT_EQ(missing.status, exit_status::failure);
  EXPECT_EQ(missing.err, "tola: Il file NO.T non può essere aperto. (file non trovato)\n");
}

TEST(CommandLineUsage, HelpVersionAndWrongCommandLines) {
  Workspace ws;
  const Outcome help = run_tola_command({"--help"});
  EXPECT_EQ(help.status, exit_status::ok);
  EXPECT_EQ(help.out.rfind("Uso: tola", 0), 0u);
  const Outcome version = run_tola_command({"--version"});
  EXPECT_EQ(version.status, exit_status::ok);
  EXPECT_EQ(version.out.rfind("tola ", 0), 0u);
  const std::vector<std::vector<std::string>> wrong = {
      {"compile"}, {"compile", "-o", "X.BAS", "A.T"}, {"compile", "A.T", "-o"},
      {"compile", "A.T", "-o", "X", "-o", "Y"}, {"compile", "-x", "A.T"}, {"compile", "--"}, {"format"}, {"format", "--"}, {"xref"}, {"nessuno"}};
  for (const auto& args : wrong) {
    const Outcome r = run_tola_command(args);
    EXPECT_EQ(r.status, exit_status::failure) << args.back();
    EXPECT_NE(r.err.find("Uso: tola"), std::string::npos) << args.back();
    EXPECT_EQ(r.out, "");
  }
}

// After "--" every word is a file, one whose name begins with "-" too; a hidden file a
// killed compile left beside the output is removed by the next write of it.
TEST(CommandLineCompile, DashesBeforeFilesAndStaleTemporariesOfDeadRuns) {
  Workspace ws;
  Workspace::write("-A.T", good_source);
  const Outcome compiled = run_tola_command({"compile", "--", "-A.T"});
  EXPECT_EQ(compiled.status, exit_status::ok) << compiled.err;
  EXPECT_TRUE(Workspace::exists("-A.BAS"));
  EXPECT_EQ(run_tola_command({"compile", "-A.T"}).status, exit_status::failure);  // without "--", an option
  for (const char* command : {"format", "xref"}) {
    const Outcome listed = run_tola_command({command, "--", "-A.T"});
    EXPECT_EQ(listed.status, exit_status::ok) << command << listed.err;
    EXPECT_FALSE(listed.out.empty()) << command;
  }
  // a process that has ended: its pid is free
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string stale = ".-A.BAS.tola-" + std::to_string(dead) + "-abcdef";
  const std::string alive = ".-A.BAS.tola-" + std::to_string(::getppid()) + "-abcdef";
  Workspace::write(stale, "half");
  Workspace::write(alive, "another run's");
  EXPECT_EQ(run_tola_command({"compile", "--", "-A.T"}).status, exit_status::ok);
  EXPECT_FALSE(Workspace::exists(stale));
  EXPECT_TRUE(Workspace::exists(alive));
}

TEST(StreamWriter, EveryLineEndBecomesOneLineFeedAndCp437BecomesUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {{"A\r\nB\r\n", "A\nB\n"}, {"A\rB\r", "A\nB\n"}, {"A\nB", "A\nB"}, {"\r\r\n\n", "\n\n\n"},
               {"perch\x8a \xc4\xc4", "perchè ──"}};
  for (const auto& c : cases) EXPECT_EQ(to_terminal_text(c.in), c.out) << c.in;
}

// The real program: the arguments reach the command line, and the listing and the
// errors stay on their own streams.
TEST(CommandLineProgram, StatusAndStreamsOfTheRealTola) {
  const std::filesystem::path tola_binary = std::filesystem::path(TOLA_BINARY_DIR) / "tola";
  if (!std::filesystem::exists(tola_binary)) GTEST_SKIP() << "tola is not built";
  Workspace ws;
  Workspace::write("B.T", bad_source);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string path = tola_binary.string();
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("compile"), const_cast<char*>("B.T"), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), &files, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), exit_status::compile_errors);
  EXPECT_EQ(Workspace::read("err.txt").rfind("B.T:3: errore 10: Parentesi non bilanciate\n", 0), 0u);
  EXPECT_EQ(Workspace::read("out.txt").rfind(" 3 X=(1\n", 0), 0u);
}

}  // namespace
}  // namespace tola

