/*
 * Checks how an output name picks its destination, the screen, the printer or a file, and what
 * becomes of the text there. The printer tests put a shell script called lp in a temporary
 * directory and point PATH at it, so they need no real spooler. Text goes in as CP437 and reaches
 * files and the spooler as UTF-8. A printer can fail at two moments: on opening when lp is not
 * found, and on close when lp ends with an error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "console/devices.h"
#include "console/failure.h"
#include "console/test_console.h"
#include "temp_dir.h"

using namespace tola;
using console_test::failure_code_of;
using console_test::TempDir;

namespace {

// PATH set to one directory for the length of a test.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& path) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    // Copied before setenv, which may overwrite or move the text that getenv points to.
    if (old) old_ = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() {
    if (had_) ::setenv("PATH", old_.c_str(), 1);
    else ::unsetenv("PATH");
  }

 private:
  // Tells a PATH that was unset from one that was empty, so that the destructor can bring back
  // either.
  bool had_ = false;
  std::string old_;
};

void put_script(const std::string& path, const std::string& body) {
  TempDir::put(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

}  // namespace

TEST(Devices, NamesInAnyCase) {
  for (const char* n : {"SCRN:", "scrn:", "Scrn:"}) EXPECT_TRUE(is_screen_device(n)) << n;
  for (const char* n : {"LPT1:", "lpt1:", "Lpt1:"}) EXPECT_TRUE(is_printer_device(n)) << n;
  for (const char* n : {"SCRN", "scrn:x", "LPT1", "LPT2:", ""}) {
    EXPECT_FALSE(is_screen_device(n)) << n;
    EXPECT_FALSE(is_printer_device(n)) << n;
  }
}

TEST(Devices, ScreenWritesThroughTheConsole) {
  TestConsole con;
  auto out = open_output(con, "scrn:");
  out->write_line("uno");
  out->write("due");
  out->close();
  EXPECT_EQ(con.row(1), "uno");
  EXPECT_EQ(con.row(2), "due");
}

TEST(Devices, AnyOtherNameIsAFile) {
  TempDir dir;
  TestConsole con;
  auto out = open_output(con, "listing.lst");
  out->write_line("riga \x85");
  out->close();
  EXPECT_EQ(TempDir::get("listing.lst"), "riga \xC3\xA0\r\n");
  EXPECT_EQ(con.transcript(), "");
}

// A device named as the listing (here through a link to /dev/null) is written in place:
// putting a new file in its place would replace what the name stands for.
TEST(Devices, ADeviceFileIsWrittenInPlace) {
  TempDir dir;
  std::filesystem::create_symlink("/dev/null", "nulla.lst");
  TestConsole console;
  auto out = open_output(console, "nulla.lst");
  out->write("riga\r\n");
  out->close();
  EXPECT_TRUE(std::filesystem::is_symlink("nulla.lst"));
  EXPECT_EQ(std::filesystem::read_symlink("nulla.lst"), "/dev/null");
}

TEST(Printer, HandsThePrintoutToLp) {
  TempDir dir;
  std::filesystem::create_directory("bin");
  std::string printed = (dir.path() / "printed").string();
  // This lp keeps its arguments in one file and its input in another, then prints a message of its
  // own.
  put_script("bin/lp", "echo \"$@\" > '" + printed + ".args'\ncat > '" + printed + "'\necho request id is x\n");
  // The system directories stay on PATH because the script calls cat.
  ScopedPath path((dir.path() / "bin").string() + ":/usr/bin:/bin");
  TestConsole con;
  auto out = open_output(con, "LPT1:");
  out->write_line("Pagina \x85");
  // The literal is cut in two because the f of "fine" is a hex digit and would be taken into the
  // \x0C escape.
  out->write("\x0C" "fine\r\n");
  EXPECT_FALSE(std::filesystem::exists(printed));  // nothing before close
  out->close();
  // The spooler gets plain LF line ends, where a listing file gets CR LF.
  EXPECT_EQ(TempDir::get(printed), "Pagina \xC3\xA0\n\x0C" "fine\n");
  EXPECT_EQ(TempDir::get(printed + ".args"), "-s\n");
  EXPECT_EQ(con.transcript(), "");  // the spooler's message does not reach the screen
}

TEST(Printer, NoSpoolerOrAFailingOneIsADeviceFailure) {
  TempDir dir;
  std::filesystem::create_directory("bin");
  TestConsole con;
  {
    ScopedPath path((dir.path() / "bin").string());
    try {
      open_output(con, "lpt1:");  // at once, before anything is written
      FAIL();
    } catch (const Failure& f) {
      EXPECT_EQ(f.code(), code::device_unavailable);
      EXPECT_EQ(f.context(), FailureContext::device);
    }
  }
  // Reads all its input before failing, so the error comes from the exit status and not from a
  // broken pipe.
  put_script("bin/lp", "cat > /dev/null\nexit 1\n");
  ScopedPath path((dir.path() / "bin").string() + ":/usr/bin:/bin");
  auto out = open_output(con, "LPT1:");
  out->write_line("x");
  EXPECT_EQ(failure_code_of([&] { out->close(); }), code::device_io_error);
}
