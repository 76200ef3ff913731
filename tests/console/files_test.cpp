#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "console/failure.h"
#include "console/files.h"
#include "temp_dir.h"

using namespace tola;
using console_test::failure_code_of;
using console_test::TempDir;

namespace {

// Asks eof() before each read, because read_line fails with input_past_end once nothing is left.
// An empty file therefore gives an empty list.
std::vector<std::string> all_lines(const std::string& name) {
  TextReader r(name);
  std::vector<std::string> lines;
  while (!r.eof()) lines.push_back(r.read_line());
  return lines;
}

}  // namespace

TEST(TextReader, LineEndsOfEveryKind) {
  TempDir dir;
  using V = std::vector<std::string>;
  struct Case { std::string bytes; V lines; } cases[] = {
      {"a\r\nb\r\n", V{"a", "b"}},
      {"a\nb\n", V{"a", "b"}},
      {"a\rb\r", V{"a", "b"}},
      {"a\r\n\r\nb", V{"a", "", "b"}},  // empty line; last line without an end
      {"a\n\rb", V{"a", "", "b"}},      // LF CR is two ends
      {"", V{}},
      {"\r\n", V{""}},
      {"perch\xC3\xA9\r\nold \x82\r\n", V{"perch\x82", "old \x82"}},
      // a byte order mark opening the file is dropped; one inside a line is a character
      // the PC set lacks, shown by its substitute
      {"\xEF\xBB\xBFperch\xC3\xA9\r\nb\xEF\xBB\xBF\r\n", V{"perch\x82", "b?"}},
      {"\xEF\xBB\xBF", V{}},
  };
  for (const auto& c : cases) {
    TempDir::put("t.txt", c.bytes);
    EXPECT_EQ(all_lines("t.txt"), c.lines);
  }
}

// The form a reader finds is what a writer needs to give the same bytes back.
TEST(TextReader, FormFoundAndWrittenBack) {
  TempDir dir;
  const std::string cases[] = {
      "a\r\nperch\xC3\xA9\r\n", "a\nperch\xC3\xA9\n", "\xEF\xBB\xBF" "a\nb", "perch\x82\rold\r",
      "caf\xE9\r\n", "plain\n",
  };
  for (const std::string& bytes : cases) {
    TempDir::put("t.txt", bytes);
    std::vector<std::string> lines;
    TextForm form;
    {
      TextReader in("t.txt");
      while (!in.eof()) lines.push_back(in.read_line());
      form = in.form();
    }
    FileWriter out("t.txt", FileWriter::Mode::create, true, form);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      out.write(lines[i]);
      if (form.last_line_ended || i + 1 < lines.size()) out.write("\r\n");
    }
    out.close();
    EXPECT_EQ(TempDir::get("t.txt"), bytes);
  }
  // a new file: UTF-8 and CR LF
  FileWriter fresh("n.txt");
  fresh.write_line("perch\x82");
  fresh.close();
  EXPECT_EQ(TempDir::get("n.txt"), "perch\xC3\xA9\r\n");
}

TEST(TextReader, MissingCharactersOfTheLastLineRead) {
  TempDir dir;
  TempDir::put("t.txt", "PI\xC3\x99\r\nok\r\n");
  TextReader in("t.txt");
  EXPECT_EQ(in.read_line(), "PIU'");
  ASSERT_EQ(in.missing().size(), 1u);
  EXPECT_EQ(in.missing()[0].code, U'Ù');
  EXPECT_EQ(in.missing()[0].column, 3u);
  EXPECT_EQ(in.disk_line(), "PI\xC3\x99");
  EXPECT_EQ(in.read_line(), "ok");
  EXPECT_TRUE(in.missing().empty());
}

TEST(DiskName, TypedNamesReachTheirFiles) {
  TempDir dir;
  TempDir::put("perch\xC3\xA9.t", "a");        // perché.t, UTF-8
  TempDir::put("caff\x8a.t", "b");              // an old name in PC bytes
  TempDir::put("CITT\xC3\x80.T", "c");         // CITTÀ.T: À cannot be typed
  TempDir::put("PI\xC3\x99.T", "d");           // two files that read PIU'.T
  TempDir::put("PI\xC3\x9A.T", "e");
  ::mkdir("sub", 0700);
  TempDir::put("sub/CAFF\xC3\x88.T", "f");
  EXPECT_EQ(disk_name("perch\x82.t"), "perch\xC3\xA9.t");
  EXPECT_EQ(disk_name("caff\x8a.t"), "caff\x8a.t");
  EXPECT_EQ(disk_name("CITTA'.T"), "CITT\xC3\x80.T");
  EXPECT_EQ(disk_name("citta'.t"), "CITT\xC3\x80.T");
  EXPECT_EQ(disk_name("sub/CAFFE'.T"), "sub/CAFF\xC3\x88.T");
  EXPECT_EQ(disk_name("PIU'.T"), "PIU'.T");      // which one is not known: as typed
  EXPECT_EQ(disk_name("NUOVO'.T"), "NUOVO'.T");  // no such file
  EXPECT_EQ(disk_name("*'.T"), "*'.T");          // a pattern stays a pattern
  TempDir::put("CITTA'.T", "g");                 // a file of that very name wins
  EXPECT_EQ(disk_name("CITTA'.T"), "CITTA'.T");
}

TEST(TextReader, LinesLongerThanTheReadBuffer) {
  TempDir dir;
  std::string big(200000, 'x');
  TempDir::put("big.txt", big + "\r" + "\n" + "y");
  EXPECT_EQ(all_lines("big.txt"), (std::vector<std::string>{big, "y"}));
  // A CR LF split across the buffer boundary is still one line end.
  std::string edge(65535, 'e');
  // The 65535 letters fill offsets 0 to 65534, so the CR is the last byte of the first 65536 and
  // the LF the first byte after them. A reader that forgot the CR would give an extra empty line.
  TempDir::put("edge.txt", edge + "\r\nz\r\n");
  EXPECT_EQ(all_lines("edge.txt"), (std::vector<std::string>{edge, "z"}));
}

TEST(TextReader, CharactersGiveEveryLineEndAsCrLf) {
  TempDir dir;
  TempDir::put("c.txt", "a\xC3\xA0\nb");
  TextReader r("c.txt");
  std::vector<int> got;
  while (!r.eof()) got.push_back(r.read_char());
  // The two bytes C3 A0 come as the one character 85, and the lone LF as the pair 13, 10. The last
  // line has no end on disk and gets none here.
  EXPECT_EQ(got, (std::vector<int>{'a', 0x85, 13, 10, 'b'}));
  EXPECT_EQ(failure_code_of([&] { r.read_char(); }), code::input_past_end);
}

TEST(TextReader, LineAfterCharactersGivesTheRestOfTheLine) {
  TempDir dir;
  TempDir::put("m.txt", "abc\r\ndef\r\n");
  TextReader r("m.txt");
  EXPECT_EQ(r.read_char(), 'a');
  EXPECT_EQ(r.read_line(), "bc");
  EXPECT_EQ(r.read_line(), "def");
  EXPECT_TRUE(r.eof());
}

TEST(TextReader, NumbersSeparatedByCommasBlanksAndLineEnds) {
  TempDir dir;
  // Blanks, line ends and a comma in a row make one separator: between -4.5 and 7 stand two
  // blanks, a line end and a comma, and no zero is read for them. The line end after 128 must not
  // count as more input, or the loop would ask for a seventh number and fail.
  TempDir::put("n.dat", "  1, 2,3\r\n\r\n   -4.5  \r\n,7\n128\n");
  TextReader r("n.dat");
  std::vector<double> got;
  while (!r.eof()) got.push_back(r.read_number());
  EXPECT_EQ(got, (std::vector<double>{1, 2, 3, -4.5, 7, 128}));
  EXPECT_EQ(failure_code_of([&] { r.read_number(); }), code::input_past_end);
}

TEST(TextReader, NumberThenLineContinuesOnTheNextLine) {
  TempDir dir;
  TempDir::put("n.txt", "12\r\nnext line\r\n  \r\n");
  TextReader r("n.txt");
  EXPECT_EQ(r.read_number(), 12);
  // The line end after 12 is taken together with the number. Otherwise this call would give the
  // empty rest of the first line.
  EXPECT_EQ(r.read_line(), "next line");
  // Only separators remain: the end of the input.
  EXPECT_EQ(failure_code_of([&] { r.read_number(); }), code::input_past_end);
}

TEST(TextReader, ErrorsOfOpeningAndReading) {
  TempDir dir;
  // Caught by hand because failure_code_of gives just the code, and here the name and the context
  // matter too.
  try {
    TextReader r("missing.t");
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), code::file_not_found);
    EXPECT_EQ(f.file(), "missing.t");
    EXPECT_EQ(f.context(), FailureContext::opening_file);
  }
  TempDir::put("one.txt", "x");
  TextReader r("one.txt");
  EXPECT_EQ(r.read_line(), "x");
  EXPECT_TRUE(r.eof());
  EXPECT_EQ(failure_code_of([&] { r.read_line(); }), code::input_past_end);
  // For a reader a missing directory is file_not_found, while a FileWriter reports path_not_found
  // for it.
  EXPECT_EQ(failure_code_of([] { TextReader d("no/such/dir/f.t"); }), code::file_not_found);
}

TEST(TextReader, FindsANameInAnyCase) {
  TempDir dir;
  TempDir::put("Prova.T", "ciao\r\n");
  EXPECT_EQ(all_lines("PROVA.t"), std::vector<std::string>{"ciao"});
}

TEST(FileWriter, WritesUtf8WithCrLf) {
  TempDir dir;
  {
    FileWriter w("out.txt");
    w.write_line("perch\x82");
    w.write("a\rb\nc\r");  // CR, LF and CR LF all become CR LF
    // This LF belongs to the CR that ended the write before it, so the writer has to remember a
    // trailing CR from one call to the next. Treated apart, they would leave an empty line after
    // "c".
    w.write("\n");
    // Two box characters, three bytes each in UTF-8, with no line end after them. The text
    // appended below therefore continues this same line.
    w.write("\xC9\xCD");
    w.close();
  }
  EXPECT_EQ(TempDir::get("out.txt"), "perch\xC3\xA9\r\na\r\nb\r\nc\r\n\xE2\x95\x94\xE2\x95\x90");
  {
    FileWriter w("out.txt", FileWriter::Mode::append);
    w.write_line("more");
    w.close();
  }
  EXPECT_EQ(all_lines("out.txt"), (std::vector<std::string>{"perch\x82", "a", "b", "c", "\xC9\xCD" "more"}));
}

// With the last argument true, the new text gathers in a temporary file and close() puts it in
// place of the old one. A writer destroyed without close() drops the temporary file, so a failure
// halfway costs nothing of the old work.
TEST(FileWriter, AtomicReplacementLeavesTheOldFileWholeWithoutClose) {
  TempDir dir;
  TempDir::put("work.rir", "old work\r\n");
  ::chmod("work.rir", 0640);
  {
    FileWriter w("work.rir", FileWriter::Mode::create, true);
    w.write_line("half of the new");
    // a failure: no close()
  }
  EXPECT_EQ(TempDir::get("work.rir"), "old work\r\n");
  // The iterator leaves out just "." and "..", so a hidden temporary file would be counted here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);  // no temp left
  {
    FileWriter w("work.rir", FileWriter::Mode::create, true);
    w.write_line("new work");
    EXPECT_EQ(TempDir::get("work.rir"), "old work\r\n");
    w.close();
  }
  EXPECT_EQ(TempDir::get("work.rir"), "new work\r\n");
  struct stat st{};
  ::stat("work.rir", &st);
  // The replacement is a new file, so the permissions of the old one have to be carried over to
  // it. The mask 0777 leaves out the bits for the file type.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  {
    // Appending this way has to begin with a copy of the old text, or "added" would end up alone
    // in the file.
    FileWriter w("work.rir", FileWriter::Mode::append, true);
    w.write_line("added");
    w.close();
  }
  EXPECT_EQ(TempDir::get("work.rir"), "new work\r\nadded\r\n");
}

TEST(FileWriter, ReplacesTheFileOfTheSameNameInAnotherCase) {
  TempDir dir;
  TempDir::put("prova.bas", "old");
  FileWriter w("PROVA.BAS");
  w.write("new");
  w.close();
  EXPECT_EQ(TempDir::get("prova.bas"), "new");
  // Holds when one spelling alone exists, and also on a disk that ignores case, where both
  // spellings reach the same file.
  EXPECT_FALSE(std::filesystem::exists("PROVA.BAS") && std::filesystem::exists("prova.bas") &&
               !std::filesystem::equivalent("PROVA.BAS", "prova.bas"));
}

TEST(FileWriter, MissingDirectoryIsPathNotFound) {
  TempDir dir;
  EXPECT_EQ(failure_code_of([] { FileWriter w("nodir/x.txt"); }), code::path_not_found);
  // The same code is expected here, although this way of writing sets out to create a temporary
  // file and not x.txt itself.
  EXPECT_EQ(failure_code_of([] { FileWriter w("nodir/x.txt", FileWriter::Mode::create, true); }),
            code::path_not_found);
}

TEST(WholeFiles, AtomicWriteAndRead) {
  TempDir dir;
  // The length is given because the text opens with a zero byte, where a C string would end. FF is
  // not valid UTF-8, so any conversion on the way would show.
  std::string bytes("\0\x01\xFF\r\n", 5);
  write_file_atomically("screen1.tmp", bytes);
  EXPECT_EQ(read_whole_file("screen1.tmp"), bytes);
  EXPECT_EQ(read_whole_file("SCREEN1.TMP"), bytes);
  EXPECT_EQ(failure_code_of([] { read_whole_file("none"); }), code::file_not_found);
}

TEST(Patterns, StarQuestionMarkAndCase) {
  // "*.*" takes a name without a dot as well, so it cannot be matched as star, dot, star. A "?"
  // needs a character to stand for: "p?ova" refuses "pova", and "?" refuses the empty name.
  struct Case { const char* pattern; const char* name; bool match; } cases[] = {
      {"*.t", "PROVA.T", true},   {"*.T", "prova.t", true},  {"*.t", "prova.txt", false},
      {"p?ova.*", "PROVA.BAS", true}, {"p?ova", "pova", false}, {"*", "anything", true},
      {"*.*", "noext", true},     {"*.*", "a.b", true},      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false}, {"?", "", false},          {"", "", true},
      {"*a", "bbba", true},       {"ab", "abc", false},
      // "?" is one character, also when a UTF-8 name spends two bytes on it
      {"citt?.t", "citt\xC3\xA0.t", true}, {"citt??.t", "citt\xC3\xA0.t", false},
  };
  for (auto c : cases) EXPECT_EQ(matches_pattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Patterns, MatchingFilesSortedWithoutDirectoriesOrHiddenFiles) {
  TempDir dir;
  for (const char* n : {"b.t", "A.T", "c.T", "d.bas", ".hidden.t"}) TempDir::put(n, "");
  std::filesystem::create_directory("dir.t");
  std::filesystem::create_directory("src");
  TempDir::put("src/x.t", "");
  EXPECT_EQ(matching_files("*.t"), (std::vector<std::string>{"A.T", "b.t", "c.T"}));
  // The directory is found in any case too, and the names come back without it. A caller that
  // wants to open them has to put the directory in front again.
  EXPECT_EQ(matching_files("SRC/*.T"), std::vector<std::string>{"x.t"});
  // No match is an empty list here, while delete_files and directory_listing fail with
  // file_not_found.
  EXPECT_TRUE(matching_files("nodir/*").empty());
}

TEST(DeleteAndRename, DeleteByPattern) {
  TempDir dir;
  for (const char* n : {"a.tmp", "B.TMP", "keep.t"}) TempDir::put(n, "");
  delete_files("*.tmp");
  EXPECT_EQ(matching_files("*"), std::vector<std::string>{"keep.t"});
  EXPECT_EQ(failure_code_of([] { delete_files("*.tmp"); }), code::file_not_found);
  delete_file_if_exists("nothing");  // no failure
  delete_file_if_exists("KEEP.T");
  EXPECT_TRUE(matching_files("*").empty());
}

TEST(DeleteAndRename, RenameRules) {
  TempDir dir;
  TempDir::put("old.t", "1");
  TempDir::put("other.t", "2");
  EXPECT_EQ(failure_code_of([] { rename_file("OTHER.T", "old.t"); }), code::file_already_exists);
  // The disk could hold OLD.T beside old.t, but in this layer the two are one name, so the rename
  // has to be refused.
  EXPECT_EQ(failure_code_of([] { rename_file("other.t", "OLD.T"); }), code::file_already_exists);
  EXPECT_EQ(failure_code_of([] { rename_file("missing", "x"); }), code::file_not_found);
  EXPECT_EQ(TempDir::get("old.t"), "1");
  rename_file("OLD.T", "new.t");
  EXPECT_EQ(TempDir::get("new.t"), "1");
  EXPECT_FALSE(std::filesystem::exists("old.t"));
  // NEW.T is found on disk as new.t, the very file being renamed, so the rule against an existing
  // target has to let this case through.
  rename_file("new.t", "NEW.T");  // a change of case of the same file
  EXPECT_EQ(matching_files("*"), (std::vector<std::string>{"NEW.T", "other.t"}));
}

TEST(Names, ResolveFallsBackToAnyCase) {
  TempDir dir;
  std::filesystem::create_directory("Src");
  TempDir::put("Src/Prova.T", "");
  TempDir::put("exact.t", "");
  EXPECT_EQ(resolve_name("exact.t"), "exact.t");
  EXPECT_EQ(resolve_name("EXACT.T"), "exact.t");
  EXPECT_EQ(resolve_name("src/PROVA.t"), "Src/Prova.T");
  EXPECT_EQ(resolve_name("SRC/new.t"), "Src/new.t");  // a new file goes into the existing directory
  // A name with no match comes back as written, ready to be used for a new file.
  EXPECT_EQ(resolve_name("none.t"), "none.t");
  // The file is inside Src, and a lookup does not go down into directories.
  EXPECT_TRUE(file_exists("PROVA.T") == false);
  EXPECT_TRUE(file_exists("src/prova.t"));
  EXPECT_FALSE(file_exists("src"));
}

// The names of a directory are kept between looks: every change made to it after a look,
// by this program or by any other, is seen by the next one.
TEST(Names, ResolveSeesEveryChangeAfterALook) {
  namespace fs = std::filesystem;
  TempDir dir;
  EXPECT_EQ(resolve_name("NEW.T"), "NEW.T");  // the directory has been looked through
  TempDir::put("new.t", "");
  EXPECT_EQ(resolve_name("NEW.T"), "new.t");
  // Two files now match NEW.T. In byte order N (4E) comes before n (6E), so New.t is the one
  // chosen.
  TempDir::put("New.t", "");
  EXPECT_EQ(resolve_name("NEW.T"), "New.t");  // the least of the names
  fs::remove("New.t");
  fs::rename("new.t", "nEw.T");
  EXPECT_EQ(resolve_name("NEW.T"), "nEw.T");
  fs::remove("nEw.T");
  EXPECT_EQ(resolve_name("NEW.T"), "NEW.T");
  // Makes f0.t to f299.t with no look in between. F299.T then shows that the last one was noticed,
  // and F300.T that a name which does not exist is not made up.
  for (int i = 0; i < 300; ++i) TempDir::put("f" + std::to_string(i) + ".t", "");  // many events at once
  EXPECT_EQ(resolve_name("F299.T"), "f299.t");
  EXPECT_EQ(resolve_name("F300.T"), "F300.T");
  // another directory, then this one again after it was replaced by one of the same name
  fs::create_directory("Sub");
  TempDir::put("Sub/Inner.t", "");
  EXPECT_EQ(resolve_name("sub/INNER.T"), "Sub/Inner.t");
  EXPECT_EQ(resolve_name("SUB/other.t"), "Sub/other.t");
  // The new Sub has the old path but is another directory. Names kept by path alone would miss
  // OTHER.t and still turn inner.t into the Inner.t that is gone.
  fs::remove_all("Sub");
  fs::create_directory("Sub");
  TempDir::put("Sub/OTHER.t", "");
  EXPECT_EQ(resolve_name("SUB/other.t"), "Sub/OTHER.t");
  EXPECT_EQ(resolve_name("SUB/inner.t"), "Sub/inner.t");
  // A bare name now refers to Sub, so the names kept for the parent directory must not answer for
  // it, and must be right again after the return.
  fs::current_path("Sub");  // the same name, another directory
  EXPECT_EQ(resolve_name("Other.T"), "OTHER.t");
  fs::current_path("..");
  EXPECT_EQ(resolve_name("F1.T"), "f1.t");
}

// A program that makes and removes thousands of files in one directory: the names kept
// between looks follow every one (those removed are dropped when the table is rebuilt).
TEST(Names, ResolveFollowsManyFilesMadeAndRemoved) {
  namespace fs = std::filesystem;
  TempDir dir;
  EXPECT_EQ(resolve_name("A0.TXT"), "A0.TXT");
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 700; ++i) TempDir::put("a" + std::to_string(i) + ".txt", "");
    EXPECT_EQ(resolve_name("A699.TXT"), "a699.txt") << round;
    for (int i = 0; i < 700; ++i)
      if (i % 7 != 3) fs::remove("a" + std::to_string(i) + ".txt");
    EXPECT_EQ(resolve_name("A3.TXT"), "a3.txt") << round;
    EXPECT_EQ(resolve_name("A4.TXT"), "A4.TXT") << round;
    fs::rename("a10.txt", "A10.txt");  // the same name in another case
    EXPECT_EQ(resolve_name("a10.TXT"), "A10.txt") << round;
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    EXPECT_EQ(resolve_name("A3.TXT"), "A3.TXT") << round;
  }
}

TEST(Listing, HeaderNamesInColumnsAndFreeSpace) {
  TempDir dir;
  for (const char* n : {"a.t", "b.t", "c.t", "d.t", "e.t", "f.t", "a_rather_long_name.t", "x.bas"})
    TempDir::put(n, "");
  // Five lines: the heading, an empty line, two lines of names and the totals. x.bas does not
  // match, which leaves seven names.
  auto lines = directory_listing("*.t");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " Directory di " + std::filesystem::current_path().string());
  EXPECT_EQ(lines[1], "");
  // Columns are 16 wide and a long name takes as many as it needs: 20 characters fill two, or 32
  // places. The names start at 0, 16, 48 and 64, and d.t, due at 80, goes to the next line.
  EXPECT_EQ(lines[2], "a.t             a_rather_long_name.t            b.t             c.t");
  EXPECT_EQ(lines[3], "d.t             e.t             f.t");
  // The line is 12 places for the count, 16 for the free bytes and 12 for the closing words, 40 in
  // all.
  EXPECT_EQ(lines[4].substr(0, 12), "      7 file");
  EXPECT_EQ(lines[4].size(), 40u);
  EXPECT_EQ(lines[4].substr(28), " byte liberi");
  // The free space is whatever the disk holds now, which other processes change at any
  // moment: the field is a number right-aligned in its 16 columns, within the disk's size.
  const std::string field = lines[4].substr(12, 16);
  const std::size_t first_digit = field.find_first_not_of(' ');
  ASSERT_NE(first_digit, std::string::npos);
  EXPECT_EQ(field.find_first_not_of("0123456789", first_digit), std::string::npos) << field;
  EXPECT_LE(std::stoull(field), std::filesystem::space(".").capacity);
  EXPECT_EQ(failure_code_of([] { directory_listing("*.zzz"); }), code::file_not_found);
  // Eight names now, but x.bas goes fourth on the second line of names, so there are still five
  // lines.
  EXPECT_EQ(directory_listing(".").size(), 5u);  // a directory lists all its files
}
