// Statement families run through the stream backend: program text, input, expected output.
#include "harness.h"

namespace {

using tcode_test::output_of;

// One row of the tables below: a BASIC program, what it reads, and everything it must write. Error
// messages arrive in the same output, so a failing program is tested by putting its message in the
// expected text. Numbers print with a blank or minus in front and a blank behind, which is why the
// expected strings hold double blanks.
struct Case {
  // Becomes the last part of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  const char* program;
  const char* input;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing parameter is shown by the library's generic printer instead of by name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Statements : public ::testing::TestWithParam<Case> {};

TEST_P(Statements, Output) {
  const Case& c = GetParam();
  // The comparison is exact, down to trailing blanks and the last line end. The program text is
  // added to a failure because the test's name alone doesn't show what ran.
  EXPECT_EQ(output_of(c.program, c.input), c.expected) << c.program;
}

// PRINT and number formatting.
const Case print_cases[] = {
    {"fraction", "10 PRINT .25", "", " .25 \n"},
    {"ten_million", "10 PRINT 1E7", "", " 1E+07 \n"},
    {"seven_digits", "10 PRINT 1234567;12345678!;12345678", "", " 1234567  1.234568E+07  12345678 \n"},
    {"negative", "10 PRINT -3.5;-2", "", "-3.5 -2 \n"},
    {"thirds", "10 PRINT 1/3;2/3", "", " .3333333  .6666667 \n"},
    {"double_thirds", "10 PRINT 1#/3", "", " .3333333333333333 \n"},
    {"double_exponent", "10 PRINT 1D20;1.5D-20", "", " 1D+20  1.5D-20 \n"},
    {"small", "10 PRINT .001;1E-10", "", " .001  1E-10 \n"},
    {"single_rounding_in_loop",
     "10 X=0:I=1\n20 X=X+I*2\n30 I=I+1:IF (I<=20000 AND 1>=0) OR (I>=20000 AND 1<0) GOTO 20\n40 PRINT X", "",
     " 4.000058E+08 \n"},
    {"single_into_double", "10 A#=.1:B#=.1#:PRINT A#;B#", "", " .1000000014901161  .1 \n"},
    {"defdbl", "10 DEFDBL A-Z\n20 A=1/3:B=1#/3:PRINT A;B", "", " .3333333432674408  .3333333333333333 \n"},
    {"integer_loop_sum", "10 S%=0:FOR I%=1 TO 100:S%=S%+I%:NEXT:PRINT S%", "", " 5050 \n"},
    {"semicolon_keeps_line", "10 PRINT \"A\";\n20 PRINT \"B\"", "", "AB\n"},
    {"zones", "10 PRINT 1,\"X\",2", "", " 1            X              2 \n"},
    {"trailing_comma", "10 PRINT \"A\",\n20 PRINT \"B\"", "", "A             B\n"},
    {"tab_spc", "10 PRINT \"A\";TAB(5);\"B\";SPC(2);\"C\"", "", "A   B  C\n"},
    {"tab_backwards", "10 PRINT \"ABCDEF\";TAB(3);\"X\"", "", "ABCDEF\n  X\n"},
    {"items_without_separator", "10 PRINT\"[ Runtime error #\"STR$(11)\"]\"", "", "[ Runtime error # 11]\n"},
    {"empty_print", "10 PRINT:PRINT \"X\"", "", "\nX\n"},
    {"question_mark", "10 ? 1+1", "", " 2 \n"},
    {"using_numbers", "10 PRINT USING \"##.##\";3.14159;-1.5", "", " 3.14-1.50\n"},
    {"using_fields", "10 PRINT USING \"!-\\  \\-&\";\"ABC\";\"DEFGH\";\"IJ\"", "", "A-DEFG-IJ\n"},
    {"using_too_wide", "10 PRINT USING \"##\";123", "", "%123\n"},
    {"using_comma_stars", "10 PRINT USING \"**#,###.#\";1234.5", "", "**1,234.5\n"},
    {"write", "10 WRITE 1,\"A B\",-2.5", "", "1,\"A B\",-2.5\n"},
};
// Print zones are 14 columns wide: in "zones" X lands in column 15. TAB to a column already passed
// starts a new line first, so "ABCDEF" with TAB(3) puts X in column 3 of the next one. A constant
// of eight digits without a suffix is double and prints in full, while 12345678! is single and
// prints as 1.234568E+07. The rounding loop expects 4.000058E+08 although the exact sum is
// 20000*20001 = 400020000: each addition must be rounded to single, and summing in double would
// lose that difference.
INSTANTIATE_TEST_SUITE_P(Print, Statements, ::testing::ValuesIn(print_cases),
                         [](const auto& i) { return std::string(i.param.name); });

// Operators, types and assignments.
const Case expression_cases[] = {
    {"precedence", "10 PRINT 2+3*4;-2^2;2^3^2;7\\2;7 MOD 3;10-4-3", "", " 14 -4  64  3  1  3 \n"},
    {"relations", "10 PRINT 1<2;1>2;2>=2;\"A\"<\"B\";\"AB\"=\"AB\"", "", "-1  0 -1 -1 -1 \n"},
    {"logic", "10 PRINT NOT 0;5 AND 3;5 OR 3;5 XOR 3;0 EQV 0;-1 IMP 0", "", "-1  1  7  6 -1  0 \n"},
    {"not_binds_looser_than_relations", "10 X=5:IF NOT (X<10) GOTO 30\n20 PRINT \"LESS\"\n30 PRINT \"END\"", "",
     "LESS\nEND\n"},
    {"concat", "10 A$=\"AB\":B$=A$+\"CD\"+A$:PRINT B$", "", "ABCDAB\n"},
    {"append_in_place", "10 S$=\"\":FOR I=1 TO 5:S$=S$+CHR$(64+I)+\".\":NEXT:PRINT S$", "", "A.B.C.D.E.\n"},
    {"append_reads_itself", "10 S$=\"AB\":S$=S$+S$:PRINT S$", "", "ABAB\n"},
    {"names_case_insensitive", "10 ZQ$=\"X\":PRINT zq$;Zq$", "", "XX\n"},
    {"integer_rounds", "10 A%=2.5:B%=-2.5:C%=1.4:PRINT A%;B%;C%", "", " 3 -3  1 \n"},
    {"integer_sum_leaves_range", "10 A%=32767:PRINT A%+1", "", " 32768 \n"},
    {"hex_octal", "10 PRINT &HFF;&O17;&HFFFF;&H7FFF", "", " 255  15 -1  32767 \n"},
    {"suffixes", "10 A!=1.5:A#=2.5:A%=3:A$=\"4\":A=5:PRINT A!;A#;A%;A$;A", "", " 5  2.5  3 4 5 \n"},
    {"let", "10 LET X=4:PRINT X", "", " 4 \n"},
    {"keywords_without_blanks", "10 X=1:IF(X=1)THEN20\n15 PRINT \"NO\"\n20 GOTO30\n30 PRINT\"YES\"", "", "YES\n"},
    {"names_holding_keywords", "10 NOTA=1:TOTALE=2:ORA=3:PRINT NOTA+TOTALE+ORA", "", " 6 \n"},
    {"swap", "10 A=1:B=2:SWAP A,B:A$=\"X\":B$=\"Y\":SWAP A$,B$:PRINT A;B;A$;B$", "", " 2  1 YX\n"},
    {"mid_statement", "10 A$=\"ABCDEF\":MID$(A$,2,3)=\"xyzw\":PRINT A$", "", "AxyzEF\n"},
    {"empty_statements", "10 :\n20 ::PRINT \"A\"::\n30 PRINT \"B\" )", "", "A\nErrore di sintassi in 30\n"},
};
INSTANTIATE_TEST_SUITE_P(Expressions, Statements, ::testing::ValuesIn(expression_cases),
                         [](const auto& i) { return std::string(i.param.name); });

// Values that share their bytes after A$=B$ or B$=A$+X never change each other.
const Case sharing_cases[] = {
    {"copy_then_append", "10 B$=\"AB\":A$=B$:B$=B$+\"X\":PRINT A$;\" \";B$:A$=A$+\"Y\":PRINT A$;\" \";B$", "",
     "AB ABX\nABY ABX\n"},
    {"copy_then_prepend", "10 B$=\"AB\":A$=B$:B$=\"X\"+B$:A$=\"Y\"+A$:PRINT A$;\" \";B$", "", "YAB XAB\n"},
    {"copy_then_mid", "10 B$=\"ABC\":A$=B$:MID$(B$,2,1)=\"x\":PRINT A$;B$:MID$(A$,3)=\"y\":PRINT A$;B$", "",
     "ABCAxC\nAByAxC\n"},
    {"copy_then_lset", "10 B$=\"ABC\":A$=B$:LSET B$=\"x\":PRINT A$;\"|\";B$:RSET A$=\"y\":PRINT A$;\"|\";B$", "",
     "ABC|x  \n  y|x  \n"},
    {"two_tails_of_one", "10 A$=\"AB\":B$=A$+\"X\":C$=A$+\"Y\":PRINT A$;\" \";B$;\" \";C$", "", "AB ABX ABY\n"},
    {"copy_back_loop",
     "10 A$=\"\":FOR I=1 TO 5:B$=A$+CHR$(64+I):A$=B$:NEXT\n20 C$=A$+\"!\":B$=B$+\"?\":PRINT A$;\" \";B$;\" \";C$", "",
     "ABCDE ABCDE? ABCDE!\n"},
    {"copy_then_swap", "10 A$=\"AB\":B$=A$+\"C\":SWAP A$,B$:A$=A$+\"D\":PRINT A$;\" \";B$", "", "ABCD AB\n"},
    {"prepend_loop", "10 S$=\"\":FOR I=1 TO 5:S$=CHR$(64+I)+S$:NEXT:PRINT S$", "", "EDCBA\n"},
    {"prepend_reads_itself", "10 S$=\"AB\":S$=MID$(S$,2)+S$:S$=S$+\"-\"+S$:PRINT S$", "", "BAB-BAB\n"},
    {"prepend_too_long", "10 S$=STRING$(32767,\"X\"):ON ERROR GOTO 30\n20 S$=\"Y\"+S$\n30 PRINT ERR;LEN(S$);LEFT$(S$,1):END",
     "", " 15  32767 X\n"},
    {"copy_of_tail_too_long",
     "10 A$=STRING$(32767,\"X\"):B$=\"KEEP\":ON ERROR GOTO 30\n20 B$=A$+\"Y\"\n30 PRINT ERR;B$;LEN(A$):END", "",
     " 15 KEEP 32767 \n"},
    {"parameter_shares", "10 DEF FNF$(A$)=A$+\"!\":A$=\"X\":B$=FNF$(\"Y\"):C$=FNF$(A$):PRINT A$;B$;C$", "", "XY!X!\n"},
};
// Each program changes one of two strings that came from the same value, then prints both, so a
// write that leaks through shared bytes shows up in the other one. For example, A$=B$ with "AB",
// then B$=B$+"X", must leave A$ at "AB" while B$ becomes "ABX". The length limit is 32767: one
// character more raises error 15, and the target must keep its old value, as KEEP does. In
// "parameter_shares" the parameter A$ hides the variable A$, which still holds "X" after both
// calls.
INSTANTIATE_TEST_SUITE_P(Sharing, Statements, ::testing::ValuesIn(sharing_cases),
                         [](const auto& i) { return std::string(i.param.name); });

// Jumps, subroutines and loops, including the forms the compiler emits.
const Case control_cases[] = {
    {"gosub_return", "10 GOSUB 100:PRINT \"B\":END\n100 PRINT \"A\";:RETURN", "", "AB\n"},
    {"compiled_for", "10 I=1\n20 PRINT I;\n30 I=I+2:IF (I<=7 AND 2>=0) OR (I>=7 AND 2<0) GOTO 20\n40 PRINT", "",
     " 1  3  5  7 \n"},
    {"compiled_for_down", "10 I=3\n20 PRINT I;\n30 I=I+-1:IF (I<=1 AND -1>=0) OR (I>=1 AND -1<0) GOTO 20\n40 PRINT", "",
     " 3  2  1 \n"},
    // the compiled step test with a limit expression and with a step variable (both signs)
    {"compiled_for_limit_expression",
     "10 N=4:I=1\n20 PRINT I;\n30 I=I+1:IF (I<=N-1 AND 1>=0) OR (I>=N-1 AND 1<0) GOTO 20\n40 PRINT", "", " 1  2  3 \n"},
    {"compiled_for_step_variable",
     "10 S=1:I=1:N=3:GOSUB 20:S=-1:I=-2:N=-6:GOSUB 20:PRINT:END\n20 PRINT I;\n"
     "30 I=I+S:IF (I<=N AND S>=0) OR (I>=N AND S<0) GOTO 20\n40 RETURN",
     "", " 1  2  3 -2 -3 -4 -5 -6 \n"},
    {"compiled_for_limit_error",  // the limit's error is still raised (the dropped side has it too)
     "10 ON ERROR GOTO 50:Z=0:I=1\n30 I=I+1:IF (I<=1/Z AND 1>=0) OR (I>=1/Z AND 1<0) GOTO 30\n40 END\n"
     "50 PRINT ERR;ERL:END",
     "", " 11  30 \n"},
    {"compiled_for_limit_function",  // a user function is called as often as the test says
     "10 DEF FNL(X)=X+0*FNC(0):DEF FNC(X)=0:I=1\n30 I=I+1:IF (I<=FNL(3) AND 1>=0) OR (I>=FNL(3) AND 1<0) GOTO 30\n"
     "40 PRINT I",
     "", " 4 \n"},
    // the step and the test of a compiled FOR are two statements for RESUME and RESUME NEXT
    {"compiled_for_resume_test",
     "10 ON ERROR GOTO 100:Z=0:I=0\n20 PRINT I;:I=I+1:IF I<=2/Z GOTO 20\n30 PRINT I:END\n100 Z=1:RESUME", "",
     " 0  1  2  3 \n"},
    {"compiled_for_resume_next_step",
     "10 ON ERROR GOTO 100:I%=32767\n20 I%=I%+1:IF I%>0 GOTO 40\n30 PRINT \"NO\":END\n40 PRINT I%:END\n"
     "100 RESUME NEXT",
     "", " 32767 \n"},
    // S=S+X: rounded to single after an addition in X's precision, errors as before
    {"sum_forms", "10 X=1:X=X+CDBL(1)/3:Y=2:Y=Y+Y*.5:PRINT X;Y:X=3E+38:X=X+3E+38", "", " 1.333333  3 \nOverflow in 10\n"},
    {"integer_step_overflow", "10 I%=32766\n20 I%=I%+1:PRINT I%;:GOTO 20", "", " 32767 \nOverflow in 20\n"},
    {"append_to_element", "10 DIM A$(3):I=2\n20 A$(I)=A$(I)+\"AB\":A$(I)=A$(I)+A$(I)+\"C\":PRINT A$(2);LEN(A$(I))", "",
     "ABABC 5 \n"},
    {"append_to_element_too_long",
     "10 A$(1)=STRING$(32767,\"X\"):ON ERROR GOTO 30\n20 A$(1)=A$(1)+\"Y\"\n30 PRINT ERR;LEN(A$(1)):END", "",
     " 15  32767 \n"},
    {"for_next", "10 FOR I=1 TO 3:FOR J=1 TO 2:PRINT I*10+J;:NEXT J,I:PRINT", "", " 11  12  21  22  31  32 \n"},
    {"for_step", "10 FOR X=1 TO 0 STEP -.5:PRINT X;:NEXT:PRINT X", "", " 1  .5  0 -.5 \n"},
    {"for_skipped", "10 FOR I=5 TO 1:PRINT \"NO\":NEXT:PRINT I", "", " 5 \n"},
    {"array_copy_loop", "10 DIM T(3),V(3):T(2)=7\n20 FOR ZQ=0 TO 3:V(ZQ)=T(ZQ):NEXT:PRINT V(2)", "", " 7 \n"},
    {"while_wend", "10 I=0:WHILE I<3:I=I+1:PRINT I;:WEND:PRINT", "", " 1  2  3 \n"},
    {"if_then_else", "10 FOR I=1 TO 2:IF I=1 THEN PRINT \"ONE\"; ELSE PRINT \"TWO\";\n20 NEXT:PRINT", "", "ONETWO\n"},
    {"if_then_statements", "10 IF 1 THEN PRINT \"A\";:PRINT \"B\"\n20 IF 0 THEN PRINT \"C\":PRINT \"D\"", "", "AB\n"},
    {"on_goto", "10 FOR K=0 TO 3:ON K GOTO 20,30:PRINT \"N\";:GOTO 40\n20 PRINT \"A\";:GOTO 40\n30 PRINT \"B\";\n40 NEXT",
     "", "NABN"},
    {"on_gosub", "10 ON 2 GOSUB 100,200:PRINT \"X\":END\n100 PRINT \"A\":RETURN\n200 PRINT \"B\";:RETURN", "", "BX\n"},
    {"end_and_stop", "10 PRINT \"A\":STOP:PRINT \"B\"", "", "A\nInterrotto in 10\n"},
    {"system", "10 PRINT \"A\":SYSTEM\n20 PRINT \"B\"", "", "A\n"},
    {"def_fn", "10 DEF FNM(A,B)=(A+B)/2:A=10\n20 PRINT FNM(3,5);A", "", " 4  10 \n"},
    {"def_fn_string", "10 DEF FNR$(X$)=X$+X$:PRINT FNR$(\"AB\")", "", "ABAB\n"},
    {"compiled_functions",
     "1 DEF FNFRC(X)=-(X>=0)*(X-INT(X))-(X<0)*(X-1-INT(X)):DEF FNASN(X)=ATN(X/SQR(1-X*X)):DEF FNACS(X)=2*ATN(1)-FNASN(X)\n"
     "2 PRINT FNFRC(2.75);FNFRC(-2.25);CINT(FNACS(0)*1000)",
     "", " .75 -.25  1571 \n"},
    {"data_read_restore", "10 READ A,B$,C:PRINT A;B$;C:RESTORE 30:READ D:PRINT D\n20 DATA 1,\"X,Y\",3\n30 DATA 4", "",
     " 1 X,Y 3 \n 4 \n"},
    {"dim_and_default_bound", "10 DIM A(20):A(20)=1:B(10)=2:PRINT A(20)+B(10)", "", " 3 \n"},
    {"two_dimensions", "10 DIM M%(2,3):M%(2,3)=5:PRINT M%(2,3);M%(0,0)", "", " 5  0 \n"},
    {"clear", "10 A=1:DIM B(2):CLEAR:PRINT A:DIM B(2)", "", " 0 \n"},
    {"erase", "10 DIM A(2):ERASE A:DIM A(5):A(5)=1:PRINT A(5)", "", " 1 \n"},
    {"screen_statements_accepted",
     "10 CLS:KEY OFF:WIDTH 80:COLOR 14,1:LOCATE 3,4:BEEP:PRINT CSRLIN;POS(0)", "", " 3  7 \n"},
    {"randomize_repeatable", "10 RANDOMIZE 5:A=RND:RANDOMIZE 5:B=RND:PRINT A=B;RND<1;RND>=0", "", "-1 -1 -1 \n"},
};
INSTANTIATE_TEST_SUITE_P(Control, Statements, ::testing::ValuesIn(control_cases),
                         [](const auto& i) { return std::string(i.param.name); });

// Keyboard input from standard input.
const Case input_cases[] = {
    {"prompt_and_items", "10 INPUT \"NOME\";N$,E:PRINT N$;E", "ADA, 36\n", "NOME? ADA 36 \n"},
    {"plain_prompt", "10 INPUT X:PRINT X*2", "21\n", "?  42 \n"},
    {"comma_prompt", "10 INPUT \"X=\",X:PRINT X", "3\n", "X= 3 \n"},
    {"quoted_item", "10 INPUT A$,B$:PRINT A$;\"|\";B$", "\"A,B\",C\n", "? A,B|C\n"},
    {"redo_on_bad_number", "10 INPUT A:PRINT A", "ABC\n7\n", "? ?Ripetere dall'inizio\n?  7 \n"},
    {"redo_on_item_count", "10 INPUT A,B:PRINT A+B", "1\n1,2\n", "? ?Ripetere dall'inizio\n?  3 \n"},
    {"redo_on_integer_overflow", "10 INPUT A%:PRINT A%", "40000\n4\n", "? ?Ripetere dall'inizio\n?  4 \n"},
    {"line_input", "10 LINE INPUT \"T: \";T$:PRINT T$", "a, \"b\" c\n", "T: a, \"b\" c\n"},
    {"input_past_end", "10 INPUT A", "", "? \nLettura oltre la fine in 10\n"},
    {"input_dollar_keys", "10 A$=INPUT$(3):PRINT A$", "xyz\n", "xyz\n"},
};
// Input read from the stream isn't echoed, so the answer follows the prompt directly: "? " and
// then " 42 ". A semicolon after the prompt text adds "? ", a comma doesn't. A bad number, too few
// items or a value outside the integer range, such as 40000 for A%, discards the whole line,
// writes the retry message and asks again from the first item. Running out of input instead ends
// the program with an error, which starts on a new line after the open prompt.
INSTANTIATE_TEST_SUITE_P(Input, Statements, ::testing::ValuesIn(input_cases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
