// The line map beside a T-Code program, the compiler's scratch file, and the reasons
// that failures carry.
#include "console/line_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "console/failure.h"
#include "console/files.h"
#include "tests/console/temp_dir.h"

namespace tola {
namespace {

using console_test::TempDir;

TEST(LineMap, NameBesideTheProgram) {
  const struct {
    const char* tcode;
    const char* map;
  } cases[] = {{"PROVA.BAS", "PROVA.MAP"}, {"prova.bas", "prova.map"}, {"dir.x/PROVA", "dir.x/PROVA.MAP"},
               {"out/p.Bas", "out/p.map"}, {"A.B.BAS", "A.B.MAP"}};
  for (const auto& c : cases) EXPECT_EQ(line_map_name(c.tcode), c.map) << c.tcode;
}

// Written and read back; a map of another version of the program, or a damaged one,
// is not used.
TEST(LineMap, ReadBackOnlyForItsOwnProgram) {
  TempDir dir;
  const LineMap map = {{2, {"PROVA.T", 3}}, {7, {"LIB INC.T", 1}}, {12, {"perch\xC3\xA9.T", 40}}};
  const std::string program = "0CLEAR\r\n2X=1\r\n";
  TempDir::put("PROVA.MAP", line_map_text(map, program));
  const auto back = read_line_map("PROVA.MAP", program);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), 3u);
  EXPECT_EQ(back->at(7).file, "LIB INC.T");
  EXPECT_EQ(back->at(12).line, 40);
  EXPECT_FALSE(read_line_map("PROVA.MAP", program + "3Y=2\r\n"));  // the program changed
  EXPECT_FALSE(read_line_map("NONE.MAP", program));
  TempDir::put("BAD.MAP", line_map_text(LineMap{}, program) + "x\t1\tF.T\n");
  EXPECT_FALSE(read_line_map("BAD.MAP", program));
  EXPECT_NE(content_hash("a"), content_hash("b"));
}

// The scratch file never has a name in $TMPDIR (so nothing can outlive it), takes what
// is written, and leaves the other files of that directory alone.
TEST(ScratchFile, NamelessInTheTemporaryDirectory) {
  TempDir dir;
  std::filesystem::create_directory("tmp");
  TempDir::put("tmp/altro", "resta");
  const std::string tmp = (std::filesystem::current_path() / "tmp").string();
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  {
    ScratchFile a("tola-espanso"), b("tola-espanso");
    a.writer().write_line(std::string(100000, 'x'));
    b.writer().write_line("riga");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp)) ++entries;
    EXPECT_EQ(entries, 1);
    a.writer().close();
  }
  // a temporary directory that does not exist: the failure names where it was looked for
  ::setenv("TMPDIR", (tmp + "/manca").c_str(), 1);
  try {
    ScratchFile c("tola-espanso");
    ADD_FAILURE() << "made in a missing directory";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), code::path_not_found);
  }
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(TempDir::get("tmp/altro"), "resta");
}

TEST(FailureReason, OwnReasonFirstThenTheCodesMeaning) {
  EXPECT_EQ(failure_reason(code::path_not_found, "/manca/X.BAS"), "la cartella /manca non esiste");
  EXPECT_EQ(failure_reason(code::path_not_found, "X.BAS"), "percorso non trovato: X.BAS");
  EXPECT_EQ(failure_reason(code::permission_denied, "f"), "permesso negato: f");
  EXPECT_EQ(failure_reason(code::table_bound, {}, "il programma ha troppe istruzioni"), "il programma ha troppe istruzioni");
  EXPECT_EQ(failure_reason(12345), "");
  TempDir dir;
  std::filesystem::create_directory("cartella");
  try {
    TextReader r("cartella");
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(failure_reason(f), reason_is_a_folder);
  }
}

}  // namespace
}  // namespace tola
