// The compiler under attack: a listing device that names a file of the compilation,
// includes that never end or are no files, a planted temp.tmp, and success told only
// once the output exists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "compile_helper.h"
#include "compiler/compiler_tool.h"
#include "console/test_console.h"

namespace tola {
namespace {

namespace fs = std::filesystem;
const std::string program = "PROGRAM P\r\nBEGIN\r\n!$I=\"INC.T\"\r\nX=1\r\nEND PROGRAM\r\n";

std::string screen_text(const TestConsole& console) {
  std::string s;
  for (int r = 1; r <= screen_rows; ++r) s += console.row(r) + "\n";
  return s;
}

// Compiles source_name in dir, which the test has prepared; the listing in memory.
struct InDirectory {
  CompileResult result;
  std::string listing;
};
InDirectory compile_in(const fs::path& dir, const std::string& source_name = "PROVA.T") {
  test::ScopedDirectory in(dir);
  InDirectory out;
  CompileInput input;
  input.source_path = source_name;
  input.tables = &test::test_tables();
  input.catalogue = &test::test_catalogue();
  input.open_listing = [&] { return std::make_unique<test::StringWriter>(out.listing); };
  out.result = compile(input);
  return out;
}

TEST(CompilerSafety, ADeviceThatNamesAFileOfTheCompilationIsRefused) {
  // The source, the include, the .BAS and its line map in any case or by another road:
  // refused with a message before anything is written; every file as it was.
  for (const char* device : {"PROVA.T", "prova.t", "./Prova.T", "link.lst", "inc.t", "PROVA.MAP", "prova.bas",
                             "PROVA.BAS"}) {
    SCOPED_TRACE(device);
    const auto dir = test::fresh_directory();
    test::write_text_file(dir / "PROVA.T", program);
    test::write_text_file(dir / "INC.T", "Y=2\r\n");
    fs::create_symlink("PROVA.T", dir / "link.lst");
    test::ScopedDirectory in(dir);
    TestConsole console;
    console.idle_polls(100).type("x");
    Session session(console);
    compile_to_device(session, test::test_tables(), "PROVA.T", device);
    EXPECT_NE(screen_text(console).find("Uscita rifiutata: " + std::string(device)), std::string::npos)
        << screen_text(console);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(read_whole_file("PROVA.T"), program);
    EXPECT_EQ(read_whole_file("INC.T"), "Y=2\r\n");
    EXPECT_FALSE(fs::exists("PROVA.BAS"));
    EXPECT_FALSE(fs::exists("PROVA.MAP"));
  }
}

TEST(CompilerSafety, AnotherListingFileIsWrittenAndTheSourceKept) {
  const auto dir = test::fresh_directory();
  test::write_text_file(dir / "PROVA.T", program);
  test::write_text_file(dir / "INC.T", "Y=2\r\n");
  test::ScopedDirectory in(dir);
  TestConsole console;
  console.idle_polls(100).type("x");
  Session session(console);
  compile_to_device(session, test::test_tables(), "PROVA.T", "prova.lst");
  EXPECT_EQ(read_whole_file("PROVA.T"), program);
  EXPECT_TRUE(fs::exists("PROVA.BAS"));
  TextReader listing("prova.lst");
  std::string text;
  while (!listing.eof()) text += listing.read_line() + "\r\n";
  EXPECT_EQ(text, test::summary(0));
}

TEST(CompilerSafety, IncludesThatNeverEndAreStoppedAndCleanedUp) {
  std::string self;
  for (int i = 0; i < 10; ++i) self += "!$I=\"SELF.T\"\r\n";
  // Ten lines that include their own file make 10^8 lines at the deepest level, and
  // files of comment lines included by each other as many lines that make no entry.
  std::string comments = "{ nota }\r\n";
  std::string many;
  for (int i = 0; i < 20; ++i) many += "!$I=\"MANY.T\"\r\n";
  many += comments;
  struct Case { std::string source; std::map<std::string, std::string> files; };
  const Case cases[] = {
      {"PROGRAM P\r\n!$I=\"SELF.T\"\r\n", {{"SELF.T", self}}},
      {self, {}},
      {"PROGRAM P\r\n!$I=\"MANY.T\"\r\n", {{"MANY.T", many}}},
  };
  for (const Case& c : cases) {
    test::CompileOptions o;
    o.files = c.files;
    o.source_name = "SELF.T";
    const auto r = test::compile_text(c.source, o);
    EXPECT_EQ(r.result.failure, CompileFailure::other);
    EXPECT_EQ(r.result.failure_code, code::table_bound);
    EXPECT_FALSE(r.temp_left);
    EXPECT_EQ(r.tcode, test::no_file);
  }
}

TEST(CompilerSafety, ALineBeyondWhatAReaderTakesIsFailure14) {
  test::CompileOptions o;
  o.files["INC.T"] = std::string(max_text_line + 1, 'X');
  const auto r = test::compile_text("PROGRAM P\r\nBEGIN\r\n!$I=\"INC.T\"\r\nEND PROGRAM\r\n", o);
  EXPECT_EQ(r.result.failure, CompileFailure::other);
  EXPECT_EQ(r.result.failure_code, code::out_of_text_space);
  EXPECT_FALSE(r.temp_left);
}

// Esc is looked at while the includes are read too.
class EscAtOnce : public CompileHooks {
 public:
  bool abandon_requested() override { return ++polls >= 2; }
  int polls = 0;
};

TEST(CompilerSafety, EscStopsTheIncludePass) {
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "{ riga }\r\n";
  EscAtOnce hooks;
  test::CompileOptions o;
  o.files["INC.T"] = lines;
  o.hooks = &hooks;
  const auto r = test::compile_text("PROGRAM P\r\n!$I=\"INC.T\"\r\nBEGIN\r\nEND PROGRAM\r\n", o);
  EXPECT_TRUE(r.result.abandoned);
  EXPECT_EQ(hooks.polls, 2);
  EXPECT_EQ(r.listing, "");
  EXPECT_FALSE(r.temp_left);
  EXPECT_EQ(r.tcode, test::no_file);
}

TEST(CompilerSafety, AnIncludeThatIsNoRegularFileIsRefusedAtOnce) {
  for (const char* name : {"PIPE.T", "/dev/zero", "DIR.T"}) {
    SCOPED_TRACE(name);
    const auto dir = test::fresh_directory();
    ASSERT_EQ(::mkfifo((dir / "PIPE.T").c_str(), 0600), 0);
    fs::create_directory(dir / "DIR.T");
    test::write_text_file(dir / "PROVA.T", "PROGRAM P\r\n!$I=\"" + std::string(name) + "\"\r\n");
    const auto r = compile_in(dir);
    EXPECT_EQ(r.result.failure, CompileFailure::source_open);
    EXPECT_EQ(r.result.failure_file, name);
    EXPECT_FALSE(fs::exists(dir / "temp.tmp"));
  }
}

TEST(CompilerSafety, APlantedTempFileIsNotFollowed) {
  const auto dir = test::fresh_directory();
  fs::create_directory(dir / "fuori");
  test::write_text_file(dir / "fuori" / "vittima.txt", "da non toccare");
  fs::create_directory(dir / "lavoro");
  fs::create_symlink("../fuori/vittima.txt", dir / "lavoro" / "temp.tmp");
  test::write_text_file(dir / "lavoro" / "PROVA.T", "PROGRAM P\r\nBEGIN\r\nEND PROGRAM\r\n");
  const auto r = compile_in(dir / "lavoro");
  EXPECT_TRUE(r.result.output_written);
  EXPECT_EQ(read_whole_file((dir / "fuori" / "vittima.txt").string()), "da non toccare");
  // The expanded source is a file of the compiler's own elsewhere: temp.tmp is the
  // user's and stays as it was.
  EXPECT_TRUE(fs::is_symlink(dir / "lavoro" / "temp.tmp"));
}

TEST(CompilerSafety, SuccessIsToldOnlyOnceTheOutputExists) {
  const std::string program_text = "PROGRAM P\r\nBEGIN\r\nEND PROGRAM\r\n";
  {
    // A source name as long as its output may be: the output and its temporary fit.
    const auto dir = test::fresh_directory();
    const auto max = static_cast<std::size_t>(::pathconf(dir.c_str(), _PC_NAME_MAX));
    const std::string name = std::string(max - 4, 'N') + ".T";
    test::write_text_file(dir / name, program_text);
    const auto r = compile_in(dir, name);
    EXPECT_EQ(r.result.failure, CompileFailure::none);
    EXPECT_TRUE(r.result.output_written);
    EXPECT_TRUE(fs::exists(dir / r.result.output_path));
    EXPECT_EQ(r.listing, test::summary(0));
  }
  {
    // An output that cannot be written (PROVA.BAS is a directory): the failure, and
    // no word of success in the listing.
    const auto dir = test::fresh_directory();
    test::write_text_file(dir / "PROVA.T", program_text);
    fs::create_directory(dir / "PROVA.BAS");
    const auto r = compile_in(dir);
    EXPECT_EQ(r.result.failure, CompileFailure::other);
    EXPECT_FALSE(r.result.output_written);
    EXPECT_EQ(r.listing.find(test::test_catalogue()[35]), std::string::npos) << r.listing;
  }
}

}  // namespace
}  // namespace tola
