// The file layer under attack: names that reach one file by other roads, readers
// that must not wait or fill the memory, temporary files that must not be followed
// or left behind, and the file-size limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/devices.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/test_console.h"
#include "temp_dir.h"

using namespace tola;
using console_test::failure_code_of;
using console_test::TempDir;
namespace fs = std::filesystem;

namespace {

// The names of the hidden temporary files in the current directory.
std::vector<std::string> hidden_files() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

TEST(SameFile, EveryRoadToTheSameFile) {
  TempDir dir;
  TempDir::put("CIAO.T", "PROGRAM CIAO\r\n");
  TempDir::put("ALTRO.T", "x");
  fs::create_directory("sub");
  fs::create_symlink("CIAO.T", "link.t");
  fs::create_hard_link("CIAO.T", "hard.t");
  fs::create_symlink("NUOVO.BAS", "dangling.lst");
  struct Case { const char* a; const char* b; bool same; } cases[] = {
      {"CIAO.T", "CIAO.T", true},
      {"CIAO.T", "ciao.t", true},        // the file layer finds it in any case
      {"CIAO.T", "./CIAO.T", true},
      {"CIAO.T", "sub/../ciao.T", true},
      {"CIAO.T", "link.t", true},
      {"CIAO.T", "hard.t", true},
      {"CIAO.T", "ALTRO.T", false},
      {"CIAO.T", "CIAO.TT", false},
      {"NUOVO.BAS", "nuovo.bas", true},  // neither exists yet: the same place
      {"NUOVO.BAS", "sub/nuovo.bas", false},
      {"NUOVO.BAS", "dangling.lst", true},  // a link that would create it
      {"CIAO.T", "NUOVO.BAS", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_file(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(same_file(c.b, c.a), c.same) << c.b << " " << c.a;
  }
  // The device check: the screen and the printer name no file.
  EXPECT_EQ(device_names_file("ciao.t", {"X.T", "CIAO.T"}), std::optional<std::string>("CIAO.T"));
  EXPECT_EQ(device_names_file("SCRN:", {"SCRN:"}), std::nullopt);
  EXPECT_EQ(device_names_file("lpt1:", {"LPT1:"}), std::nullopt);
  EXPECT_EQ(device_names_file("out.lst", {"CIAO.T"}), std::nullopt);
}

TEST(TextReader, OnlyRegularFilesAreReadAndNothingIsWaitedOn) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("pipe.t", 0600), 0);
  fs::create_directory("cartella.t");
  for (const char* name : {"pipe.t", "/dev/null", "cartella.t"}) {
    EXPECT_EQ(failure_code_of([&] { TextReader r(name); }), code::path_access_error) << name;
    EXPECT_EQ(failure_code_of([&] { read_whole_file(name); }), code::path_access_error) << name;
  }
  // A link to a regular file is read as the file.
  TempDir::put("vero.t", "riga\r\n");
  fs::create_symlink("vero.t", "link.t");
  TextReader r("link.t");
  EXPECT_EQ(r.read_line(), "riga");
  // The chooser's list (matching_files) shows regular files only.
  EXPECT_EQ(matching_files("*.t"), (std::vector<std::string>{"link.t", "vero.t"}));
}

TEST(TextReader, ALineBeyondTheBoundIsRefusedOrReadInPieces) {
  TempDir dir;
  TempDir::put("long.txt", std::string(40, 'x') + "\r\nfine\r\n");
  {
    TextReader r("long.txt", 16);
    EXPECT_EQ(failure_code_of([&] { r.read_line(); }), code::out_of_text_space);
  }
  {
    TextReader r("long.txt", 16);
    EXPECT_EQ(failure_code_of([&] { r.read_number(); }), code::out_of_text_space);
  }
  {
    // Characters come all and in order, the line end only where the file has one.
    TextReader r("long.txt", 16);
    std::string got;
    while (!r.eof()) got += static_cast<char>(r.read_char());
    EXPECT_EQ(got, std::string(40, 'x') + "\r\nfine\r\n");
  }
  {
    // A cut never splits a UTF-8 letter: 9 "e acute" (2 bytes each) in pieces of 5 bytes.
    std::string word;
    for (int i = 0; i < 9; ++i) word += "\xC3\xA9";
    TempDir::put("utf.txt", word + "\n");
    TextReader r("utf.txt", 5);
    std::string got;
    while (!r.eof()) got += static_cast<char>(r.read_char());
    EXPECT_EQ(got, std::string(9, '\x82') + "\r\n");
  }
  // A line exactly at the bound is a line.
  TempDir::put("edge.txt", std::string(16, 'y') + "\n");
  TextReader r("edge.txt", 16);
  EXPECT_EQ(r.read_line(), std::string(16, 'y'));
}

TEST(FileWriter, AFreshFileNeverWritesThroughWhatStandsThere) {
  TempDir dir;
  fs::create_directory("fuori");
  TempDir::put("fuori/vittima.txt", "da non toccare");
  fs::create_symlink("fuori/vittima.txt", "temp.tmp");
  {
    FileWriter w("temp.tmp", FileWriter::Mode::fresh);
    w.write_line("nuovo");
    w.close();
  }
  EXPECT_EQ(TempDir::get("fuori/vittima.txt"), "da non toccare");
  EXPECT_FALSE(fs::is_symlink("temp.tmp"));
  EXPECT_EQ(TempDir::get("temp.tmp"), "nuovo\r\n");
  // A stale file of that name is replaced, not appended to or truncated in place.
  fs::create_hard_link("temp.tmp", "copia.tmp");
  {
    FileWriter w("temp.tmp", FileWriter::Mode::fresh);
    w.write_line("altro");
    w.close();
  }
  EXPECT_EQ(TempDir::get("copia.tmp"), "nuovo\r\n");
  EXPECT_EQ(TempDir::get("temp.tmp"), "altro\r\n");
}

TEST(OpenOutput, AListingFileIsReplacedOnlyWhenComplete) {
  TempDir dir;
  TestConsole console;
  TempDir::put("out.lst", "vecchio\r\n");
  {
    auto out = open_output(console, "out.lst");
    out->write_line("nuovo");
    EXPECT_EQ(TempDir::get("out.lst"), "vecchio\r\n");  // not touched while written
  }  // never closed (a failure): the old file stays, the temporary goes
  EXPECT_EQ(TempDir::get("out.lst"), "vecchio\r\n");
  EXPECT_TRUE(hidden_files().empty());
  auto out = open_output(console, "out.lst");
  out->write_line("nuovo");
  out->close();
  EXPECT_EQ(TempDir::get("out.lst"), "nuovo\r\n");
  EXPECT_TRUE(hidden_files().empty());
}

TEST(OpenOutput, TemporaryNamesStayWithinTheLimitAndStaleOnesAreRemoved) {
  TempDir dir;
  // The longest name the system takes, beside which a longer temporary name would fail.
  const std::string longest(static_cast<std::size_t>(::pathconf(".", _PC_NAME_MAX)) - 4, 'L');
  write_file_atomically(longest + ".BAS", "10 END\r\n");
  EXPECT_EQ(TempDir::get(longest + ".BAS"), "10 END\r\n");

  // Temporary files of a run that was killed (its process is gone) are removed by the
  // next write in that directory; those of a running process and other hidden files stay.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string stale = ".out.lst.tola-" + std::to_string(child) + "-a1B2c3";
  const std::string alive = ".out.lst.tola-" + std::to_string(::getppid()) + "-a1B2c3";
  TempDir::put(stale, "mezzo");
  TempDir::put(alive, "in corso");
  TempDir::put(".nascosto", "mio");
  write_file_atomically("altro.lst", "x");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(".nascosto"));
}

TEST(FileSizeLimit, AWriteBeyondItIsDiskFullNotADeath) {
  TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ignore_file_size_signal();
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int code = failure_code_of([] {
      FileWriter w("grande.txt");
      w.write(std::string(100000, 'x'));
      w.close();
    });
    ::_exit(code == code::disk_full ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(failure_code_from_errno(EFBIG), code::disk_full);
}

// Names with accented letters: the device and the files are names on disk (UTF-8),
// and the refusal shows them in CP437.
TEST(SameFile, AccentedNamesOnDisk) {
  TempDir dir;
  TempDir::put("perch\xC3\xA9.t", "x");
  EXPECT_EQ(device_names_file("PERCH\xC3\xA9.T", {"perch\xC3\xA9.t"}), std::optional<std::string>("perch\xC3\xA9.t"));
  EXPECT_EQ(device_names_file("citt\xC3\xA0.bas", {"citt\xC3\xA0.BAS"}), std::optional<std::string>("citt\xC3\xA0.BAS"));
  EXPECT_EQ(refused_device_text("perch\xC3\xA9.t", "perch\xC3\xA9.t"),
            "Uscita rifiutata: perch\x82.t \x8a il file perch\x82.t, che andrebbe perso. Scegliere un altro nome.");
}
