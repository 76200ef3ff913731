// Built-in functions: a table of expressions and what PRINT shows for them.
#include <fstream>

#include "harness.h"
#include "tcode/builtins.h"

namespace {

using tcode_test::output_of;

struct FnCase {
  const char* expression;
  const char* expected;  // PRINT output without the line end
};

class Functions : public ::testing::TestWithParam<FnCase> {};

TEST_P(Functions, Value) {
  const FnCase& c = GetParam();
  std::string program = std::string("10 A$=\"HELLO\":PRINT ") + c.expression;
  EXPECT_EQ(output_of(program), std::string(c.expected) + "\n") << c.expression;
}

const FnCase function_cases[] = {
    {"ABS(-3);ABS(2.5)", " 3  2.5 "},
    {"ATN(1)*4", " 3.141593 "},
    {"COS(0);SIN(0);TAN(0)", " 1  0  0 "},
    {"EXP(1);LOG(EXP(2))", " 2.718282  2 "},
    {"SQR(16);SQR(2#)", " 4  1.414213562373095 "},
    {"INT(2.7);INT(-2.7);FIX(-2.7)", " 2 -3 -2 "},
    {"SGN(-4);SGN(0);SGN(9)", "-1  0  1 "},
    {"CINT(2.6);CSNG(1#/3);CDBL(.5)", " 3  .3333333  .5 "},
    {"LEN(A$);ASC(A$);CHR$(65)", " 5  72 A"},
    {"STR$(12);STR$(-1.5);\"|\"", " 12-1.5|"},
    {"VAL(\" 12.5xyz\");VAL(\"&H10\");VAL(\"ABC\")", " 12.5  16  0 "},
    {"LEFT$(A$,2);RIGHT$(A$,3);MID$(A$,2,2);MID$(A$,4);MID$(A$,9)", "HELLOELLO"},
    {"INSTR(A$,\"L\");INSTR(4,A$,\"L\");INSTR(A$,\"Z\");INSTR(A$,\"\")", " 3  4  0  1 "},
    {"SPACE$(3)+\"|\";STRING$(3,\"*\");STRING$(2,66)", "   |***BB"},
    {"HEX$(255);HEX$(-1);OCT$(8)", "FFFFFF10"},
    {"CVI(MKI$(-2));CVS(MKS$(1.5));CVD(MKD$(1#/3))", "-2  1.5  .3333333333333333 "},
    {"LEN(DATE$);LEN(TIME$);LEN(INKEY$)", " 10  8  0 "},
    {"ERR;ERL;FRE(0)>0;TIMER>=0", " 0  0 -1 -1 "},
    // FRE(0) falls by what arrays and string text take (a string's buffer has a small
    // header; a single-precision FRE near 256 MB is exact to 32 bytes)
    {"FRE(0)-FRE(0):DIM A(1):X=FRE(0):DIM B(999):Y=FRE(0):B$=STRING$(1600,\"X\"):PRINT X-Y;Y-FRE(0)>=1600;Y-FRE(0)<1700",
     " 0 \n 8000 -1 -1 "},
    {"PEEK(0);POS(0);CSRLIN", " 0  4  1 "},
};
INSTANTIATE_TEST_SUITE_P(Table, Functions, ::testing::ValuesIn(function_cases));

// Arguments out of range are error 5.
TEST(FunctionErrors, ArgumentsOutOfRange) {
  const char* calls[] = {"LOG(0)", "SQR(-1)", "CHR$(300)", "MID$(A$,0)", "LEFT$(A$,-1)", "ASC(\"\")",
                         "STRING$(-1,65)", "SPACE$(40000)", "INSTR(0,A$,\"L\")", "PEEK(70000)"};
  for (const char* c : calls)
    EXPECT_EQ(output_of(std::string("10 A$=\"X\":PRINT ") + c), "Chiamata di funzione non valida in 10\n") << c;
}

// Every function word of key.dat (lines 32-63, the words ending in "(") is a
// built-in function of the interpreter.
TEST(FunctionTable, CoversKeyDat) {
  std::ifstream f(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/key.dat");
  if (!f) GTEST_SKIP() << "data/key.dat is not there yet";
  std::string line;
  int number = 0, checked = 0;
  while (std::getline(f, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number < 32 || number > 63 || line.size() < 2 || line.back() != '(') continue;
    std::string name = line.substr(0, line.size() - 1);
    if (name == "MOD") continue;  // the operator, written before its bracketed operand
    const auto* b = tola::tcode::find_builtin(name);
    EXPECT_TRUE(b != nullptr) << "key.dat line " << number << ": " << line;
    ++checked;
  }
  EXPECT_GT(number, 0);
  (void)checked;
}

}  // namespace
