/*
 * Exercises RecordFile on real files: reads and writes at byte offsets, name lookup, opening
 * modes, failure codes and moves. Each test makes a TempDir before it touches a file, so relative
 * names resolve in that fresh directory. Bytes on disk are compared through TempDir::get once the
 * writing object is gone. Expected failures go through failure_code_of, which gives 0 when nothing
 * was thrown, or through a catch that also checks the name and context.
 */
#include "console/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console/failure.h"
#include "temp_dir.h"

using namespace tola;
using console_test::failure_code_of;
using console_test::TempDir;

TEST(RecordFile, RecordsAtOffsetsWithAGapAndTheEnd) {
  TempDir dir;
  {
    RecordFile f("rec.dat");  // created when missing
    EXPECT_EQ(f.size(), 0u);
    // The explicit length keeps the three trailing NULs; built from the literal alone, the string
    // would stop after PRIMO.
    f.write(0, std::string("PRIMO\0\0\0", 8));
    f.write(16, "TERZO\r\n\x82");  // record 3 of 8 bytes: record 2 stays a gap
    EXPECT_EQ(f.size(), 24u);
    EXPECT_EQ(f.read(16, 8), "TERZO\r\n\x82");
    EXPECT_EQ(f.read(8, 8), std::string(8, '\0'));
    EXPECT_EQ(f.read(20, 8), "O\r\n\x82");  // the file ends inside the record
    // Offset 24 is exactly the size and 1000 lies far past it: both give an empty string, not a
    // failure.
    EXPECT_EQ(f.read(24, 8), "");
    EXPECT_EQ(f.read(1000, 8), "");
    f.write(0, "primo");  // rewriting a record in place
    // Goes to the end (24 + 2 = 26) although the write just before was at offset 0.
    f.append("++");
    EXPECT_EQ(f.size(), 26u);
    f.close();
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(failure_code_of([&] { f.read(0, 1); }), code::bad_file_number);
  }
  // The second write covered only five bytes, so the NULs of the first record are still there.
  EXPECT_EQ(TempDir::get("rec.dat"), std::string("primo\0\0\0", 8) + std::string(8, '\0') + "TERZO\r\n\x82++");

  // Opened again, the records are still there; create empties, append keeps.
  EXPECT_EQ(RecordFile("rec.dat").read(16, 5), "TERZO");
  EXPECT_EQ(RecordFile("rec.dat", RecordFile::Mode::read).size(), 26u);
  {
    RecordFile a("rec.dat", RecordFile::Mode::append);
    a.append("!");
  }
  EXPECT_EQ(TempDir::get("rec.dat").size(), 27u);
  EXPECT_EQ(RecordFile("rec.dat", RecordFile::Mode::create).size(), 0u);
}

TEST(RecordFile, FindsANameInAnyCase) {
  TempDir dir;
  TempDir::put("DATI.DAT", "abcdefgh");
  RecordFile f("dati.dat");
  // path() is the name found on disk, name() the one that was asked for.
  EXPECT_EQ(f.path(), "DATI.DAT");
  EXPECT_EQ(f.name(), "dati.dat");
  EXPECT_EQ(f.read(4, 4), "efgh");  // the existing file, not a new one
}

TEST(RecordFile, FailuresCarryTheCodeAndTheName) {
  TempDir dir;
  TempDir::put("plain", "x");
  ::mkdir("sub", 0755);
  // A missing directory gives file_not_found, but a plain file used as a directory gives
  // path_not_found. A directory opened as a file is refused in all five modes.
  struct Case {
    const char* name;
    RecordFile::Mode mode;
    int code;
  } cases[] = {
      {"nothere.dat", RecordFile::Mode::read, code::file_not_found},
      {"nodir/rec.dat", RecordFile::Mode::update, code::file_not_found},
      {"nodir/rec.dat", RecordFile::Mode::create, code::file_not_found},
      {"plain/rec.dat", RecordFile::Mode::update, code::path_not_found},
      {"sub", RecordFile::Mode::read, code::path_access_error},
      {"sub", RecordFile::Mode::update, code::path_access_error},
      {"sub", RecordFile::Mode::create, code::path_access_error},
      {"sub", RecordFile::Mode::append, code::path_access_error},
      {"sub", RecordFile::Mode::replace, code::path_access_error},
      {"", RecordFile::Mode::update, code::bad_file_name},
  };
  for (const auto& c : cases) {
    try {
      RecordFile f(c.name, c.mode);
      ADD_FAILURE() << c.name << " opened";
    } catch (const Failure& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_EQ(e.file(), c.name);
      EXPECT_EQ(e.context(), FailureContext::opening_file) << c.name;
    }
  }
  // The failed open in read mode must not have created the file.
  EXPECT_FALSE(std::filesystem::exists("nothere.dat"));
}

TEST(RecordFile, ReadOnlyFileIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  TempDir::put("ro.dat", "x");
  ::chmod("ro.dat", 0444);
  EXPECT_EQ(failure_code_of([] { RecordFile f("ro.dat"); }), code::permission_denied);
  // nor is it replaced by a new file beside it
  EXPECT_EQ(failure_code_of([] { RecordFile f("ro.dat", RecordFile::Mode::replace); }), code::permission_denied);
  EXPECT_EQ(RecordFile("ro.dat", RecordFile::Mode::read).read(0, 1), "x");
}

TEST(RecordFile, MovedFileKeepsItsDescriptor) {
  TempDir dir;
  RecordFile a("m.dat");
  a.write(0, "uno");
  RecordFile b = std::move(a);
  // The source must give up the descriptor, so that only one object closes it.
  EXPECT_FALSE(a.is_open());
  EXPECT_EQ(b.read(0, 3), "uno");
  RecordFile c("other.dat");
  c = std::move(b);  // other.dat is closed, m.dat stays open
  EXPECT_EQ(c.read(0, 3), "uno");
}
