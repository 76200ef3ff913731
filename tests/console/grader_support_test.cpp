// What a grader stands on: copies of a student's folder that bring nothing of the
// outside, a working folder made to hold such a copy again, scratch folders that go
// even when their process was killed, and runs held by a deadline and an output cap.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "console/limited_run.h"
#include "console/scratch_folder.h"
#include "tests/console/temp_dir.h"

namespace tola {
namespace {

namespace fs = std::filesystem;
using console_test::TempDir;

std::set<std::string> tree(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
  return names;
}

TEST(CopyFolder, OnlyPlainFilesAndFoldersOfTheStudent) {
  TempDir dir;
  fs::create_directories("studente/dati/vuota");
  fs::create_directories("esercizio");
  fs::create_directories("copia");
  TempDir::put("studente/P.T", "programma");
  TempDir::put("studente/dati/A.TXT", "dati");
  TempDir::put("fuori.txt", "segreto");
  TempDir::put("esercizio/1.out", "atteso");
  fs::create_symlink(fs::absolute("fuori.txt"), "studente/LINK.TXT");
  fs::create_hard_link("fuori.txt", "studente/HARD.TXT");
  fs::create_hard_link("esercizio/1.out", "studente/RISPOSTA.TXT");
  ASSERT_EQ(::mkfifo("studente/FIFO", 0600), 0);
  const FolderCopy c = copy_folder("studente", "copia", {identity_of("esercizio/1.out")});
  EXPECT_EQ(tree("copia"), (std::set<std::string>{"P.T", "dati/", "dati/A.TXT", "dati/vuota/"}));
  EXPECT_EQ(TempDir::get("copia/dati/A.TXT"), "dati");
  EXPECT_EQ(c.left_out.size(), 4u);
  EXPECT_FALSE(c.over_bounds);
  // a single file, and the bounds
  fs::create_directories("uno");
  copy_folder("studente/P.T", "uno");
  EXPECT_EQ(tree("uno"), std::set<std::string>{"P.T"});
  fs::create_directories("piccola");
  const FolderCopy bounded = copy_folder("studente", "piccola", {}, CopyBounds{12, 10, 8});
  EXPECT_TRUE(bounded.over_bounds);
  EXPECT_EQ(tree("piccola").count("dati/A.TXT") + tree("piccola").count("P.T"), 1u);
}

TEST(MirrorFolder, TheWorkingFolderHoldsTheCopyAgain) {
  TempDir dir;
  fs::create_directories("copia/sotto");
  fs::create_directories("lavoro");
  TempDir::put("copia/P.BAS", "programma");
  TempDir::put("copia/sotto/D.TXT", "dati");
  TempDir::put("fuori.txt", "segreto");
  mirror_folder("copia", "lavoro");
  EXPECT_EQ(tree("lavoro"), tree("copia"));
  // what a run leaves: a changed file, a new file and folder, a link, a removed file
  TempDir::put("lavoro/P.BAS", "rovinato, e più lungo");
  TempDir::put("lavoro/NUOVO.TXT", "x");
  fs::create_directories("lavoro/nuova/più");
  fs::remove("lavoro/sotto/D.TXT");
  fs::create_symlink(fs::absolute("fuori.txt"), "lavoro/sotto/D.TXT");
  mirror_folder("copia", "lavoro");
  EXPECT_EQ(tree("lavoro"), tree("copia"));
  EXPECT_EQ(TempDir::get("lavoro/P.BAS"), "programma");
  EXPECT_EQ(TempDir::get("lavoro/sotto/D.TXT"), "dati");
  EXPECT_FALSE(fs::is_symlink("lavoro/sotto/D.TXT"));
  EXPECT_EQ(TempDir::get("fuori.txt"), "segreto");
}

TEST(ScratchFolder, GoneAfterUseAndAfterItsProcessDied) {
  TempDir dir;
  fs::create_directories("tmp");
  const std::string tmp = fs::absolute("tmp").string();
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  // one left by a process that no longer runs (a child that has been waited for), one
  // of a live process, one of another program
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  fs::create_directories(tmp + "/tola-grade-" + std::to_string(dead) + "-abcdef/w0");
  fs::create_directories(tmp + "/tola-grade-1-abcdef");
  fs::create_directories(tmp + "/tola-grade-altro");
  std::string made;
  {
    ScratchFolder s("grade");
    made = s.path();
    EXPECT_EQ(made.rfind(tmp + "/tola-grade-" + std::to_string(::getpid()) + "-", 0), 0u);
    TempDir::put(made + "/f", "x");
    make_folder(made + "/d");
    EXPECT_FALSE(fs::exists(tmp + "/tola-grade-" + std::to_string(dead) + "-abcdef"));
  }
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(tree(tmp), (std::set<std::string>{"tola-grade-1-abcdef/", "tola-grade-altro/"}));
}

TEST(LimitedRun, HeldByItsDeadlineAndItsOutputCap) {
  TempDir dir;
  TempDir::put("in.txt", "riga\n");
  LimitedRun run;
  run.dir = ".";
  run.input_file = "in.txt";
  run.argv = {"/bin/cat"};
  LimitedEnd end = run_limited(run);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.out, "riga\n");

  // a child that leaves a grandchild holding the output, then sleeps: the whole group dies
  run.argv = {"/bin/sh", "-c", "sleep 30 & sleep 30"};
  run.wall_seconds = 0.3;
  end = run_limited(run);
  EXPECT_TRUE(end.timed_out);
  EXPECT_EQ(end.signal, SIGKILL);

  run.argv = {"/bin/sh", "-c", "yes; sleep 30"};
  run.wall_seconds = 10;
  run.output_cap = 1000;
  end = run_limited(run);
  EXPECT_TRUE(end.output_exceeded);
  EXPECT_EQ(end.out.size(), 1000u);

  run.argv = {"/bin/sh", "-c", "echo errore >&2; exit 3"};
  end = run_limited(run);
  EXPECT_EQ(end.status, 3);
  EXPECT_EQ(end.err, "errore\n");
  EXPECT_FALSE(end.timed_out || end.output_exceeded);

  run.argv = {"/manca/programma"};
  end = run_limited(run);
  EXPECT_FALSE(end.started);
  EXPECT_EQ(end.start_error, ENOENT);

  // an input that is a FIFO is refused at once, never waited on
  ASSERT_EQ(::mkfifo("fifo.in", 0600), 0);
  run.argv = {"/bin/cat"};
  run.input_file = "fifo.in";
  end = run_limited(run);
  EXPECT_FALSE(end.started);
  EXPECT_EQ(end.start_error, EINVAL);
}

}  // namespace
}  // namespace tola
