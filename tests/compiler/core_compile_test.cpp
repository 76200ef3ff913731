// Whole compilations through the core: output file, listings of the structural
// errors, includes, bad input and the rule for lines of uncalled procedures.
#include <gtest/gtest.h>

#include <filesystem>

#include "compile_helper.h"
#include "compiler/structure.h"

namespace tola {
namespace {

using test::compile_text;
using test::error_report;
using test::summary;
using test::tcode_lines;

// Whole sources go through compile_text, which yields the listing, the T-Code text and the result
// of one compilation, and these are compared character for character. Where a whole source is an
// awkward way to reach a rule, a Compiler is filled by hand and a single step is called on it.
// Such tests must set the entries, the entry index and the flags themselves, since no earlier pass
// has done so. Entries count from 1 and give the output line numbers; one fixed line stands before
// them and one after.
const std::string defs = builtin_function_line;
// Text of the last output line without its number and its target. Both change with the program, so
// each test adds them: with ten entries the line is "11", this text and " 10".
const std::string trap = "PRINT:PRINT\"[ Runtime error #\"STR$(ERR)\"]\":GOTO";

TEST(CoreCompile, SkeletonGivesTheFixedFirstAndLastLines) {
  // Seven source lines make ten entries: blanks split "X=%11 Y=TRUE" into two and "RESTORE CLEAR
  // PRINT" into three.
  const auto r = compile_text("PROGRAM P\r\nDIM A[10],B$[5,20]\r\n!$D\r\nBEGIN\r\nX=%11 Y=TRUE\r\nRESTORE CLEAR PRINT\r\nEND PROGRAM\r\n");
  EXPECT_EQ(r.listing, summary(0));
  EXPECT_EQ(r.tcode, tcode_lines({"0CLEAR ,,2048:ON ERROR GOTO 11", "1" + defs, "2DIM A(10),B$(5,20)",
                                  "3DEFDBL A-Z", "4:", "5X=3", "6Y=-1", "7RESTORE", "8CLEAR", "9PRINT",
                                  "10SYSTEM", "11" + trap + " 10"}));
  EXPECT_TRUE(r.result.output_written);
  EXPECT_FALSE(r.temp_left);
}

TEST(CoreCompile, DirectivesAndTheJumpOverTheProcedureSection) {
  // A directive as the last declaration before the procedure section receives the
  // ":GOTO" of the BEGIN line; two !$K bring the keyboard mode back.
  test::CompileOptions o;
  const auto r = compile_text(
      "PROGRAM P\n!$S=&HB800\n!$R=\"PRINT 1\"\n!$F\n!$K\n!$K\nBEGIN\nEND PROGRAM\n");
  EXPECT_EQ(r.tcode, tcode_lines({"0CLEAR ,,2048:ON ERROR GOTO 9", "1" + defs, "2DEF SEG=&HB800", "3PRINT 1",
                                  "4ZQ=FRE(0)", "5:", "6:", "7:", "8SYSTEM", "9" + trap + " 8"}));
}

TEST(CoreCompile, ErrorListings) {
  // The listing is the complete expected text, so an additional report fails a case just as a
  // missing one does.
  struct Case { const char* source; std::string listing; };
  const std::string tail = "BEGIN\nEND PROGRAM\n";
  // The arguments of error_report are entry number, entry text, error code, then column and suffix
  // where they differ from the defaults. When the source ends too early the number is one past the
  // last entry while the text is still that of the last one: "X=1" is entry 3 but is reported as
  // 4. DIM errors point at the place where reading stopped: in "DIM A[N]" the N is column 7, and
  // "DIM A" stops at 6, one past its end.
  const Case cases[] = {
      // Structure (fatal: no summary).
      {"X=1\n", error_report(1, "X=1", 2)},
      {"", error_report(1, "", 2)},
      {"\n  \n", error_report(1, "", 2)},
      {"PROGRAM P\nDIM A[10]\n", error_report(3, "DIM A[10]", 2)},
      {"PROGRAM P\nBEGIN\nX=1\n", error_report(4, "X=1", 2)},
      {"PROGRAM P\nPROGRAM Q\n", error_report(2, "PROGRAM Q", 2)},
      {"PROGRAM P\nBEGIN\nEND PROGRAM\nX=1\n", error_report(3, "END PROGRAM", 2)},
      {"PROGRAM P\nA=1\nBEGIN\nEND PROGRAM\n",
       error_report(2, "A=1", 5) + error_report(3, "BEGIN", 5) + error_report(4, "END PROGRAM", 5) +
           error_report(5, "END PROGRAM", 2)},
      // Declarations and directives.
      {"PROGRAM P\nDIM A[N]\nDIM Z[1]\nBEGIN\nEND PROGRAM\n", error_report(2, "DIM A[N]", 1, 7) + summary(1)},
      {"PROGRAM P\nDIM A[10],A[5]\nDIM Z[1]\nBEGIN\nEND PROGRAM\n", error_report(2, "DIM A[10],A[5]", 1, 13) + summary(1)},
      {"PROGRAM P\nDIM A[10],A$[10],A%[3,4]\nDIM A[1]\nDIM Z[1]\n" "BEGIN\nEND PROGRAM\n",
       error_report(3, "DIM A[1]", 1, 7) + summary(1)},
      {"PROGRAM P\nDIM 1A[5]\nDIM Z[1]\nBEGIN\nEND PROGRAM\n", error_report(2, "DIM 1A[5]", 1, 8) + summary(1)},
      {"PROGRAM P\nDIM A\nDIM Z[1]\nBEGIN\nEND PROGRAM\n", error_report(2, "DIM A", 1, 6) + summary(1)},
      {"PROGRAM P\nDIM A[]\nDIM Z[1]\nBEGIN\nEND PROGRAM\n", error_report(2, "DIM A[]", 1, 7) + summary(1)},
      {"PROGRAM P\nDIM A[5,]\nDIM Z[1]\nBEGIN\nEND PROGRAM\n", error_report(2, "DIM A[5,]", 1, 9) + summary(1)},
      {"PROGRAM P\nDIM A[10]X\nDIM Z[1]\nBEGIN\nEND PROGRAM\n", error_report(2, "DIM A[10]X", 1, 10) + summary(1)},
      {"PROGRAM P\nDIM A[10],\nDIM Z[1]\nBEGIN\nEND PROGRAM\n", error_report(2, "DIM A[10],", 1, 11) + summary(1)},
      {"PROGRAM P\n!$X\n!$D\nBEGIN\nEND PROGRAM\n", error_report(2, "!$X", 5) + summary(1)},
      {"PROGRAM P\n!$D \n!$D\nBEGIN\nEND PROGRAM\n", error_report(2, "!$D ", 5) + summary(1)},
      {"PROGRAM P\nBEGIN\nBEGIN\nEND PROGRAM\n", error_report(3, "BEGIN", 5) + summary(1)},
      // Statement checks in the main program.
      {"PROGRAM P\nBEGIN\nX=PRINT(1)\nEND PROGRAM\n", error_report(3, "X=PRINT(1)", 5) + summary(1)},
      {"PROGRAM P\nBEGIN\nB=%102\nEND PROGRAM\n", error_report(3, "B=%102", 6, 1, " : %102") + summary(1)},
      {"PROGRAM P\nBEGIN\nA=$12345\nEND PROGRAM\n", error_report(3, "A=$12345", 6, 1, " : $12345") + summary(1)},
      {"PROGRAM P\nBEGIN\nX=12A\nEND PROGRAM\n", error_report(3, "X=12A", 6, 1, " : 12A") + summary(1)},
      {"PROGRAM P\nBEGIN\nY=GF(1)\nEND PROGRAM\n", error_report(3, "Y=GF(1)", 14, 1, " : GF(") + summary(1)},
      {"PROGRAM P\nBEGIN\nV[1]=0\nEND PROGRAM\n", error_report(3, "V[1]=0", 14, 1, " : V[") + summary(1)},
      {"PROGRAM P\nBEGIN\nX=(B+1\nEND PROGRAM\n", error_report(3, "X=(B+1", 10, 7) + summary(1)},
      {"PROGRAM P\nBEGIN\nX=1+*2\nEND PROGRAM\n", error_report(3, "X=1+*2", 11, 4) + summary(1)},
      {"PROGRAM P\nBEGIN\nX=a\nEND PROGRAM\n",
       error_report(3, "X=a", 0, 2) + error_report(3, "X=a", 0, 3) + summary(2)},
      {"PROGRAM P\nBEGIN\nX=(B+1 Y=%2\nEND PROGRAM\n",
       error_report(3, "X=(B+1", 10, 7) + error_report(4, "Y=%2", 6, 1, " : %2") + summary(2)},
  };
  // Each case has at least one error, so for all of them there must be no output file and no
  // temporary file, whether the compilation ended early or ran on to the summary.
  for (const auto& k : cases) {
    const auto r = compile_text(k.source);
    EXPECT_EQ(r.listing, k.listing) << k.source;
    EXPECT_EQ(r.tcode, test::no_file) << k.source;
    EXPECT_FALSE(r.temp_left) << k.source;
  }
}

// The table takes 50 arrays. The error leaves the compiler among the declarations, so the BEGIN
// that follows is refused as well and the source runs out with a fatal error 2.
TEST(CoreCompile, FiftyFirstArrayIsErrorThree) {
  std::string dims[3];
  for (int i = 1; i <= 51; ++i) {
    // Seventeen names a line: i = 17 gives index 0, 18 gives 1 and 51 gives 2. The 51st array is
    // thus the last name of the third DIM, which is entry 4 after PROGRAM P.
    std::string& d = dims[(i - 1) / 17];
    d += (d.empty() ? "DIM A" : ",A") + std::to_string(i) + "[1]";
  }
  const auto r = compile_text("PROGRAM P\n" + dims[0] + "\n" + dims[1] + "\n" + dims[2] + "\nDIM Z[1]\nBEGIN\nEND PROGRAM\n");
  // The 51st is error 3; a later DIM finds the counter above the table and is error 3 too.
  EXPECT_EQ(r.listing, error_report(4, dims[2], 3) + error_report(5, "DIM Z[1]", 3) + error_report(6, "BEGIN", 5) +
                           error_report(7, "END PROGRAM", 5) + error_report(8, "END PROGRAM", 2));
}

TEST(CoreCompile, EndProgramWithOpenStructuresIsErrorFour) {
  Compiler c(test::test_tables(), test::test_catalogue());
  std::string listing;
  test::StringWriter w(listing);
  // The compiler keeps a pointer to the writer, and the writer fills the string, so both must live
  // as long as the calls on c.
  c.listing = &w;
  c.entry_count = c.entry_index = 9;
  // The entry and current_text get the same text because they part ways later: the entry becomes
  // "SYSTEM" while the report still shows the source text.
  c.entries[9] = c.current_text = "END PROGRAM";
  c.main_seen = c.main_open = true;
  // Only the depth is set and no structure is pushed: the step reports the number of open
  // structures, here as the suffix " : 2".
  c.nesting_depth = 2;
  translate_end_program(c);
  // The error does not stop the translation: the entry is rewritten and the main program closed as
  // for a correct source.
  EXPECT_EQ(c.entries[9], "SYSTEM");
  EXPECT_FALSE(c.main_open);
  EXPECT_EQ(listing, error_report(9, "END PROGRAM", 4, 1, " : 2"));
}

TEST(CoreCompile, SectionChecksAfterDeclarationsAndBlocks) {
  Compiler c(test::test_tables(), test::test_catalogue());
  std::string listing;
  test::StringWriter w(listing);
  c.listing = &w;
  c.entry_count = 6;
  c.entries[1] = "PROGRAM P";
  c.entries[2] = "PROCEDURE Q";
  c.entries[3] = "END PROCEDURE";
  c.entries[4] = "!$D";
  c.entries[5] = "BEGIN";
  // The checks look at the entry after entry_index. From entry 1 the next one is PROCEDURE, so the
  // declarations end there and the procedure section begins.
  c.entry_index = 1;
  c.after_declaration();
  EXPECT_TRUE(c.procs_seen);
  EXPECT_FALSE(c.main_seen);
  // The GOTO is left without a target, as the line of BEGIN is not known at this point;
  // skip_goto_line remembers which entry has to receive it.
  EXPECT_EQ(c.entries[1], "PROGRAM P:GOTO");
  EXPECT_EQ(c.skip_goto_line, 1);
  c.entry_index = 3;
  // The report takes its text from current_text, not from the entry at entry_index, so a test that
  // moves the index by hand has to set this too.
  c.current_text = "END PROCEDURE";
  EXPECT_THROW(c.after_block(), FatalEnd);  // a directive between the blocks
  EXPECT_EQ(listing, error_report(3, "END PROCEDURE", 2));
  // Now the next entry is BEGIN, which is allowed after a block and opens the main program.
  c.entry_index = 4;
  c.after_block();
  EXPECT_TRUE(c.main_seen);
  c.entries[5] = "EXCEPTION";
  // Same index, but the next entry now reads EXCEPTION: that may follow a block as well.
  c.entry_index = 4;
  EXPECT_NO_THROW(c.after_block());
}

TEST(CoreCompile, IncludesNestAndAreReplacedByTheirLines) {
  test::CompileOptions o;
  o.files["A.T"] = "X=1\r\n!$I=\"B.T\"\r\nX=2\r\n";
  o.files["B.T"] = "Y=1\r\n";
  const auto r = compile_text("PROGRAM P\r\nBEGIN\r\n!$I=\"A.T\"\r\nEND PROGRAM\r\n", o);
  // The lines of an include take the place of its directive, which leaves no entry behind. Y=1
  // from the inner file therefore stands between X=1 and X=2, and the numbers run on from 2 to 6
  // without a gap.
  EXPECT_EQ(r.tcode, tcode_lines({"0CLEAR ,,2048:ON ERROR GOTO 7", "1" + defs, "2:", "3X=1", "4Y=1", "5X=2",
                                  "6SYSTEM", "7" + trap + " 6"}));
}

TEST(CoreCompile, IncludeAtLevelEightIsCopiedAndMeetsTheDirectiveCheck) {
  test::CompileOptions o;
  // The source includes L1, L1 includes L2, ... L8 includes L9: that directive stays.
  for (int i = 1; i <= 8; ++i)
    o.files["L" + std::to_string(i) + ".T"] = "!$I=\"L" + std::to_string(i + 1) + ".T\"\r\n";
  // The ninth file exists, so the error can only come from the depth of the includes and not from
  // a file that cannot be opened.
  o.files["L9.T"] = "X=9\r\n";
  const auto r = compile_text("PROGRAM P\r\nBEGIN\r\n!$I=\"L1.T\"\r\nEND PROGRAM\r\n", o);
  // Each level consists of nothing but its directive, so the one that remains is entry 3, where
  // the first stood. It gets error 5 like any directive inside the main program.
  EXPECT_EQ(r.listing, error_report(3, "!$I=\"L9.T\"", 5) + summary(1));
}

// Unlike the errors of the listings, these end the compilation with a failure in the result. Each
// block starts from a fresh source, and the failure must name its kind, with a file name or a
// code.
TEST(CoreCompile, RunTimeFailures) {
  {
    test::CompileOptions o;
    const auto r = compile_text("PROGRAM P\r\n!$I=\"NONE.T\"\r\n", o);
    EXPECT_EQ(r.result.failure, CompileFailure::source_open);
    EXPECT_EQ(r.result.failure_file, "NONE.T");
    EXPECT_FALSE(r.temp_left);  // temp.tmp goes on every way out
    EXPECT_EQ(r.tcode, test::no_file);
  }
  {
    test::CompileOptions o;
    o.files["EMPTY.T"] = "";
    // An empty include is a failure, while an empty main source is an ordinary error 2 in the
    // listing (see ErrorListings).
    const auto r = compile_text("PROGRAM P\r\n!$I=\"EMPTY.T\"\r\nBEGIN\r\nEND PROGRAM\r\n", o);
    EXPECT_EQ(r.result.failure, CompileFailure::other);
    EXPECT_EQ(r.result.failure_code, code::input_past_end);
    EXPECT_FALSE(r.temp_left);
  }
  {
    // $FFFF is 65535, above the largest integer 32767. It has a legal number of digits, so it is
    // an overflow and not the bad literal of error 6.
    const auto r = compile_text("PROGRAM P\r\nBEGIN\r\nA=$FFFF\r\nEND PROGRAM\r\n");
    EXPECT_EQ(r.result.failure, CompileFailure::other);
    EXPECT_EQ(r.result.failure_code, code::overflow);
    EXPECT_EQ(r.tcode, test::no_file);
  }
  {
    std::string many = "PROGRAM P\r\nBEGIN\r\n";
    // With PROGRAM, BEGIN and END PROGRAM this makes 2603 entries, more than the table of entries
    // takes.
    for (int i = 0; i < 2600; ++i) many += "X=1\r\n";
    const auto r = compile_text(many + "END PROGRAM\r\n");
    EXPECT_EQ(r.result.failure, CompileFailure::other);
    EXPECT_EQ(r.result.failure_code, code::table_bound);
    EXPECT_EQ(r.tcode, test::no_file);
  }
  {
    std::string words = "PROGRAM P\r\nBEGIN\r\nX=1";
    // X, = and 1 followed by sixty pairs of + and 1 make 123 words in one statement. The bound
    // reached here is that of the words, as the program has only four entries.
    for (int i = 0; i < 60; ++i) words += "+1";
    const auto r = compile_text(words + "\r\nEND PROGRAM\r\n");
    EXPECT_EQ(r.result.failure_code, code::table_bound);
  }
  {
    // This first compilation only serves to get a directory; its source is then deleted so that
    // the second one finds nothing to open.
    const auto r = compile_text("PROGRAM P\r\n", {});
    std::filesystem::remove(r.dir / "PROVA.T");
    test::ScopedDirectory in(r.dir);
    CompileInput input;
    input.source_path = "PROVA.T";
    input.tables = &test::test_tables();
    input.catalogue = &test::test_catalogue();
    const CompileResult missing = compile(input);
    // A missing main source is reported the same way as a missing include, with the name as it was
    // given.
    EXPECT_EQ(missing.failure, CompileFailure::source_open);
    EXPECT_EQ(missing.failure_file, "PROVA.T");
  }
}

TEST(CoreCompile, EntryLimitIsTwoThousandFourHundredNinetyNine) {
  // Two headings, entries - 3 assignments and END PROGRAM add up to exactly the number asked for:
  // 2499 gives 2 + 2496 + 1.
  const auto program = [](int entries) {
    std::string s = "PROGRAM P\r\nBEGIN\r\n";
    for (int i = 3; i < entries; ++i) s += "X=1\r\n";
    return s + "END PROGRAM\r\n";
  };
  const auto ok = compile_text(program(2499));
  EXPECT_TRUE(ok.result.output_written);
  EXPECT_EQ(ok.result.entry_count, 2499);
  // The error line comes after the last entry and so may carry the number 2500, although no entry
  // can.
  EXPECT_NE(ok.tcode.find("\r\n2500PRINT:PRINT"), std::string::npos);
  const auto over = compile_text(program(2500));
  EXPECT_EQ(over.result.failure_code, code::table_bound);
  EXPECT_EQ(over.tcode, test::no_file);
}

TEST(CoreCompile, BadInputNeverCrashes) {
  std::string binary;
  // The factor 7919 is odd, so 256 steps in a row give every byte value once; 4096 bytes go
  // through all of them sixteen times, with zero bytes, quotes and line ends among them.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919 + 13) % 256));
  const auto b = compile_text(binary);
  EXPECT_EQ(b.tcode, test::no_file);
  // Which of the two happens is left open: bytes may be listed as errors or end the run with a
  // failure, but they must not pass for a program.
  EXPECT_TRUE(b.errors > 0 || b.result.failure != CompileFailure::none);

  const auto longline = compile_text("PROGRAM P\r\nBEGIN\r\nX=\"" + std::string(100000, 'a') + "\"\r\n" +
                                     std::string(100000, 'y') + "\r\nEND PROGRAM\r\n");
  EXPECT_EQ(longline.tcode, test::no_file);
  EXPECT_GT(longline.errors, 0);
  // The source has about 200000 characters. The bound keeps the reports from repeating a long
  // entry for each of its characters, which would run into thousands of millions.
  EXPECT_LT(longline.listing.size(), 3000000u);
}

TEST(CoreCompile, ErrorsLeaveAnOlderOutputFileUntouched) {
  // Calls compile directly because the older PROVA.BAS must be in the directory before the
  // compilation starts.
  const auto dir = test::fresh_directory();
  test::write_text_file(dir / "PROVA.BAS", "old");
  test::write_text_file(dir / "PROVA.T", "PROGRAM P\r\nBEGIN\r\nX=12A\r\nEND PROGRAM\r\n");
  test::ScopedDirectory in(dir);
  CompileInput input;
  input.source_path = "PROVA.T";
  input.tables = &test::test_tables();
  input.catalogue = &test::test_catalogue();
  const auto r = compile(input);
  EXPECT_EQ(r.error_count, 1);
  EXPECT_EQ(read_whole_file("PROVA.BAS"), "old");
  EXPECT_EQ(output_name_for("DIR/PROVA.T"), "DIR/PROVA.BAS");
  // The name loses its last two characters whatever they are and gets ".BAS": "PROVA.T" becomes
  // "PROVA", but "X.TOL" becomes "X.T".
  EXPECT_EQ(output_name_for("X.TOL"), "X.T.BAS");
}

TEST(CoreCompile, EscAbandonsBetweenEntries) {
  // Asks to stop at the second poll and counts the calls, so that the test can tell how far the
  // compilation came.
  struct EscAfter : CompileHooks {
    int polls = 0, shown = 0, after_split = 0;
    bool abandon_requested() override { return ++polls == 2; }
    void show_progress(int) override { ++shown; }
    void after_splitting() override { ++after_split; }
  } hooks;
  test::CompileOptions o;
  o.hooks = &hooks;
  const auto r = compile_text("PROGRAM P\r\nBEGIN\r\nX=12A\r\nEND PROGRAM\r\n", o);
  EXPECT_TRUE(r.result.abandoned);
  EXPECT_EQ(hooks.polls, 2);
  // The first poll lets one entry through and the second stops the run. The bad literal in entry 3
  // is never reached, which is why the listing stays empty.
  EXPECT_EQ(hooks.shown, 1);
  EXPECT_EQ(hooks.after_split, 1);
  EXPECT_EQ(r.listing, "");  // no summary
  EXPECT_EQ(r.tcode, test::no_file);
  EXPECT_FALSE(r.temp_left);
}

TEST(CoreCompile, LinesOfUncalledProceduresAreLeftOut) {
  Compiler c(test::test_tables(), test::test_catalogue());
  c.entry_count = 12;
  c.st.proc_count = 3;
  // P1 at 3 (called), P2 at 6 (not called), P3 FORWARD never defined, BEGIN at 10.
  c.st.proc_start[1] = 3;
  c.st.proc_used[1] = true;
  c.st.proc_start[2] = 6;
  c.st.proc_start[3] = forward_start;
  c.main_begin_line = 10;
  std::vector<int> written;
  // Runs from 0 to 13 to take in the fixed lines around the twelve entries; both are written
  // whatever the procedures are.
  for (int i = 0; i <= 13; ++i)
    if (c.line_written(i)) written.push_back(i);
  EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 3, 4, 5, 10, 11, 12, 13}));
  // An exception block after an uncalled procedure is written all the same.
  c.begin_text = "ON ERROR GOTO 9";
  written.clear();
  for (int i = 0; i <= 13; ++i)
    if (c.line_written(i)) written.push_back(i);
  EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13}));
  // No procedures: every line.
  Compiler none(test::test_tables(), test::test_catalogue());
  none.main_begin_line = 5;
  EXPECT_TRUE(none.line_written(3));
}

TEST(CoreCompile, CallCompletionUsesTheLineAfterTheHeading) {
  Compiler c(test::test_tables(), test::test_catalogue());
  c.entry_count = 9;
  c.st.proc_count = 1;
  c.st.proc_start[1] = 5;
  // 32767 is the placeholder written while the line of the procedure is still unknown; the text
  // around it must survive the replacement.
  c.entries[3] = "A=1:GOSUB 32767:";
  c.st.call_fixups.push_back({3, 1, "P"});
  c.complete_calls();
  EXPECT_EQ(c.entries[3], "A=1:GOSUB 6:");
}

}  // namespace
}  // namespace tola
