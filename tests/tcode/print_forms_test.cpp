// PRINT forms against their exact output, worked out by hand. Each program runs four
// ways: the screen model kept in full or only its cursor, and with or without POS in
// the program (with it, every item goes to the console as it comes; without it, the
// statement's text is gathered and written once).
#include "harness.h"

namespace {

struct Form {
  const char* name;
  const char* program;  // lines from 10 on
  std::string expected;
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

std::string run(const std::string& program, bool cursor_only) {
  std::FILE* in = tola::testing_support::temp_input("");
  std::FILE* out = std::tmpfile();
  {
    tola::StreamConsole console(in, out);
    if (cursor_only) console.screen().keep_cursor_only();
    tola::tcode::Interpreter interpreter(console, {});
    interpreter.run(tola::tcode::load_program_text(program));
  }
  std::string s = tola::testing_support::drain(out);
  std::fclose(in);
  return s;
}

class PrintForms : public ::testing::TestWithParam<Form> {};

TEST_P(PrintForms, ExactOutputEveryWay) {
  const Form& f = GetParam();
  const std::string with_pos = std::string("1 Q=POS(0)\n") + f.program;
  for (bool cursor_only : {false, true}) {
    EXPECT_EQ(run(f.program, cursor_only), f.expected) << f.program << " cursor only " << cursor_only;
    EXPECT_EQ(run(with_pos, cursor_only), f.expected) << with_pos << " cursor only " << cursor_only;
  }
}

const std::string a80(80, 'A');

const Form forms[] = {
    // a full row leaves the next character for the next row, also across statements
    {"full_row_then_zone", "10 PRINT STRING$(80,\"A\");\n20 PRINT \"X\",1", a80 + "X" + std::string(13, ' ') + " 1 \n"},
    {"number_after_full_row", "10 PRINT STRING$(80,\"A\");5", a80 + "\n 5 \n"},
    {"full_row_then_line_end", "10 PRINT STRING$(80,\"A\")\n20 PRINT \"B\"", a80 + "\nB\n"},
    // a number that does not fit in the row starts the next one
    {"number_ends_in_column_80", "10 PRINT STRING$(73,\"-\");12345", std::string(73, '-') + " 12345 \n"},
    {"number_one_past_the_row", "10 PRINT STRING$(74,\"-\");12345", std::string(74, '-') + "\n 12345 \n"},
    // zones: the last one starts in column 57, past it the line ends
    {"last_zone", "10 PRINT STRING$(55,\"-\"),\"X\"", std::string(55, '-') + " X\n"},
    {"past_the_last_zone", "10 PRINT STRING$(56,\"-\"),\"X\"", std::string(56, '-') + "\nX\n"},
    {"tab_and_spc_past_the_row", "10 PRINT \"A\";TAB(85);\"B\";SPC(83);\"C\"", "A   B   C\n"},
    // control characters in a text move the cursor as the screen does
    {"backspace_then_tab", "10 PRINT \"ABC\";CHR$(8);TAB(5);\"X\"", "ABC  X\n"},
    {"carriage_return_then_tab", "10 PRINT \"AB\";CHR$(13);\"C\";TAB(5);\"X\"", "AB\nC   X\n"},
    {"code_page_text", "10 PRINT \"A\";CHR$(130);\"B\";TAB(5);\"C\"", "A\xC3\xA9" "B C\n"},
    // whole numbers up to the largest each type shows without an exponent
    {"whole_number_digits", "10 PRINT 0;7;10;99;100;1000;12345", " 0  7  10  99  100  1000  12345 \n"},
    {"whole_number_limits", "10 A%=-32768:B%=32767:PRINT A%;B%;9999999;-9999999;999999999999999#;-999999999999999#",
     "-32768  32767  9999999 -9999999  999999999999999 -999999999999999 \n"},
    {"negative_zero", "10 X=0:PRINT -X", " 0 \n"},
    {"item_lengths", "10 PRINT \"ABCDEFGH\";\"|\";\"ABCDEFGHIJKLMNOP\";\"|\";\"ABCDEFGHIJKLMNOPQ\";\"\";\"ABC\"",
     "ABCDEFGH|ABCDEFGHIJKLMNOP|ABCDEFGHIJKLMNOPQABC\n"},
    // an error in an item leaves what the statement printed before it
    {"error_keeps_what_was_printed", "10 ON ERROR GOTO 30\n20 PRINT \"AB\";TAB(40000);\"C\"\n30 PRINT \"D\":END",
     "ABD\n"},
};
INSTANTIATE_TEST_SUITE_P(Screen, PrintForms, ::testing::ValuesIn(forms),
                         [](const auto& i) { return std::string(i.param.name); });

class PrintToFile : public tcode_test::InTempDir {};

// A file has no row to wrap: SPC and TAB count from the line's start as they are.
TEST_F(PrintToFile, SpcAndTabAreNotCutToTheRow) {
  tcode_test::output_of("10 OPEN \"O\",1,\"F.TXT\"\n20 PRINT #1,\"A\";SPC(100);\"B\";TAB(120);\"C\";12345\n30 CLOSE 1");
  EXPECT_EQ(read_file("F.TXT"), "A" + std::string(100, ' ') + "B" + std::string(17, ' ') + "C 12345 \r\n");
}

// The file's text is gathered up to the line end, but what an item reads of the file
// (its length here) counts all the statement wrote before it; an error in an item keeps
// what came before it.
TEST_F(PrintToFile, AnItemSeesWhatCameBeforeIt) {
  tcode_test::output_of(
      "10 OPEN \"O\",1,\"F.TXT\"\n20 ON ERROR GOTO 40\n30 PRINT #1,\"ABC\";LOF(1);TAB(LOF(1));\"D\";SPC(LOF(1)-7);\"E\";TAB(1E6)\n"
      "40 CLOSE 1:END");
  // LOF 3, then 6: TAB(6) from column 7 goes to the next line; then 14: SPC(7)
  EXPECT_EQ(read_file("F.TXT"), "ABC 3 \r\n     D       E");
}

}  // namespace
