// Literal and constant rewriting, the word checks and the name resolution.
#include <gtest/gtest.h>

#include "compile_helper.h"

namespace tola {
namespace {

using test::test_catalogue;
using test::test_tables;

// Puts a single statement in entry 1 and runs either the literal rewriting alone or the whole
// statement preparation on it, then compares the rewritten entry, the listing and the error count.
// The tests declare functions, arrays and procedures directly in the compiler's tables first,
// because names are resolved against them. The compiler holds a pointer to the writer, which fills
// the listing string, so the members must keep their order and an object must not be copied.
struct Prepared {
  std::string listing;
  test::StringWriter writer{listing};
  Compiler c{test_tables(), test_catalogue()};
  Prepared() {
    c.listing = &writer;
    c.entry_index = 1;
    c.entry_count = 1;
  }
  // Tables count from 1, hence the increment before the store. The name is kept with its bracket,
  // "SQ(" for SQ, and arrays likewise with "[".
  void declare_function(const std::string& name) { c.function_names[++c.function_count] = name + "("; }
  void declare_array(const std::string& name) { c.array_table[++c.array_count][0] = name + "["; }
  void declare_procedure(const std::string& name) {
    c.st.proc_names[static_cast<std::size_t>(++c.st.proc_count)] = name;
  }
  // The statement preparation; returns the entry afterwards.
  std::string prepare(const std::string& text, bool* resolved = nullptr) {
    // Sets the entry only. The reports still show the text before rewriting, so the preparation
    // itself keeps that copy.
    c.entries[1] = text;
    const bool ok = c.prepare_statement();
    if (resolved) *resolved = ok;
    return c.entries[1];
  }
  std::string literals(const std::string& text) {
    c.entries[1] = text;
    c.current_text = text;
    // The rewriting works on the words found by this scan, so the scan has to come first and on
    // the same text.
    c.scan_line(text, ScanMode::checking);
    c.rewrite_literals();
    return c.entries[1];
  }
};

TEST(CoreExpressions, LiteralsAndConstantsOnWholeWordsOutsideStrings) {
  struct Case { const char* in; const char* out; };
  // The pairs %1 and %10 in both orders guard against plain text replacement, which would turn %10
  // into 10 instead of 2. A sign without digits counts as 0, and sixteen binary digits pass as
  // long as the value stays within 32767.
  const Case cases[] = {
      {"A=%1010+$1F", "A=10+31"},
      {"OK=TRUE", "OK=-1"},
      {"X=FALSE+MAXINT", "X=0+32767"},
      {"PRINT(\"TRUE\")", "PRINT(\"TRUE\")"},
      {"TRUTH=1", "TRUTH=1"},
      {"ISTRUE=TRUE", "ISTRUE=-1"},
      {"A=%1+%10", "A=1+2"},
      {"A=%10+%1", "A=2+1"},
      {"A=$A+$A", "A=10+10"},
      {"A=%", "A=0"},
      {"A=$", "A=0"},
      {"A=$7FFF", "A=32767"},
      {"A=%0111111111111111", "A=32767"},
      {"B$=\"%1\"+X", "B$=\"%1\"+X"},
      {"A=TRUE.X", "A=TRUE.X"},
      {"M=MAXINT1", "M=MAXINT1"},
  };
  for (const auto& k : cases) {
    Prepared p;
    EXPECT_EQ(p.literals(k.in), k.out) << k.in;
    EXPECT_EQ(p.c.error_count, 0) << k.in;
  }
}

TEST(CoreExpressions, BadLiteralsAreErrorSixOrOverflow) {
  struct Case { const char* in; const char* word; };
  // Either a digit does not belong to the base (2 in binary, G in hexadecimal) or there are too
  // many: five hexadecimal or seventeen binary ones. The entry stays as it was and the report
  // names the word.
  const Case cases[] = {{"B=%102", "%102"}, {"A=$12345", "$12345"}, {"A=%10101010101010101", "%10101010101010101"},
                        {"A=$1G", "$1G"}};
  for (const auto& k : cases) {
    Prepared p;
    EXPECT_EQ(p.literals(k.in), k.in);
    EXPECT_EQ(p.listing, test::error_report(1, k.in, 6, 1, std::string(" : ") + k.word)) << k.in;
  }
  // The number of digits is legal here but the value is not: $8000 and the sixteen-digit binary
  // are both 32768, one above the limit. This throws instead of listing an error.
  for (const char* overflow : {"A=$FFFF", "A=$8000", "A=%1000000000000000"}) {
    Prepared p;
    try {
      p.literals(overflow);
      FAIL() << overflow;
    } catch (const Failure& e) {
      EXPECT_EQ(e.code(), code::overflow) << overflow;
    }
  }
}

TEST(CoreExpressions, FunctionPrefixArraysAndUndeclaredNames) {
  Prepared p;
  p.declare_function("SQ");
  p.declare_function("F");
  // F is also the end of GF. A search for "F(" in plain text would put the prefix inside the other
  // name and give GFNF.
  p.declare_function("GF");
  p.declare_array("V");
  p.declare_array("W");
  bool ok = false;
  EXPECT_EQ(p.prepare("Y=FRC(X)+SQ(2)", &ok), "Y=FNFRC(X)+FNSQ(2)");
  EXPECT_EQ(p.prepare("Y=F(1)+F(2)"), "Y=FNF(1)+FNF(2)");
  EXPECT_EQ(p.prepare("Y=F(1)+GF(2)"), "Y=FNF(1)+FNGF(2)");
  EXPECT_EQ(p.prepare("Y=GF(F(1))"), "Y=FNGF(FNF(1))");
  EXPECT_EQ(p.prepare("V[I]=W[I+1]"), "V(I)=W(I+1)");
  EXPECT_EQ(p.prepare("V[1]=\"[F(]\""), "V(1)=\"[F(]\"");
  EXPECT_EQ(p.prepare("X=SIN(A)+INT(B)"), "X=SIN(A)+INT(B)");  // keywords of group 3
  EXPECT_EQ(p.prepare("X=(A+B)"), "X=(A+B)");
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.c.error_count, 0);

  struct Bad { const char* in; const char* word; };
  // Each name resembles a known one without being it: ACOS ends in the keyword COS. The entry must
  // come back unchanged, with one error 14 that names the word and its bracket.
  const Bad bad[] = {{"Y=G(1)", "G("}, {"Z[1]=0", "Z["}, {"X=ACOS(1)", "ACOS("}};
  for (const auto& k : bad) {
    Prepared q;
    q.declare_array("V");
    EXPECT_EQ(q.prepare(k.in, &ok), k.in);
    EXPECT_FALSE(ok) << k.in;
    EXPECT_EQ(q.listing, test::error_report(1, k.in, 14, 1, std::string(" : ") + k.word)) << k.in;
  }
  // The function rewriting stays done when an array is undeclared.
  Prepared r;
  EXPECT_EQ(r.prepare("Z[1]=FRC(1)", &ok), "Z[1]=FNFRC(1)");
  EXPECT_FALSE(ok);
}

TEST(CoreExpressions, KeywordPositionsAndProcedureNames) {
  // first_keyword is the number of a keyword in first place, or 0 if another word stands there:
  // "X=PRINT(1)" gives 0 although PRINT occurs later. It is set even when the statement is
  // refused, as "OF X" shows.
  struct Case { const char* in; int errors; int first_keyword; };
  const Case cases[] = {
      {"OF X", 1, 37},           // group 3 first
      {"X=(A)MOD(B)", 0, 0},     // MOD before a bracket is the operator, not a call
      {"X=PRINT(1)", 1, 0},      // group 1 third
      {"A END B", 0, 0},         // group 2 second is fine, but
      {"A B END", 1, 0},         // third is not
      {"EXIT IF X=1", 0, 21},
      {"IF NOT A", 0, 25},
      {"DRAW", 0, 0},            // a procedure call
      {"X=DRAW+1", 1, 0},        // a procedure name inside an expression
      {"PROCEDURE DRAW", 0, 29}, // the heading of a FORWARD procedure
      {"X=1.", 1, 0},            // a bad number
  };
  for (const auto& k : cases) {
    Prepared p;
    p.declare_procedure("DRAW");
    p.prepare(k.in);
    EXPECT_EQ(p.c.error_count, k.errors) << k.in;
    EXPECT_EQ(p.c.first_keyword, k.first_keyword) << k.in;
  }
  Prepared q;
  q.prepare("A B END");
  EXPECT_EQ(q.listing, test::error_report(1, "A B END", 5));
}

TEST(CoreExpressions, UnbalancedBracketsAfterRewriting) {
  Prepared p;
  p.prepare("A=(B+1");
  EXPECT_EQ(p.listing, test::error_report(1, "A=(B+1", 10, 7));
  Prepared q;
  q.prepare("A=(%101");  // the column follows the rewritten entry "A=(5"
  // The text shown has seven characters and would end at column 8, but the check runs on "A=(5",
  // four characters long, and points one past its end.
  EXPECT_EQ(q.listing, test::error_report(1, "A=(%101", 10, 5));
}

TEST(CoreExpressions, TooManyCallsOrArraysInOneStatementIsAFailure) {
  Prepared p;
  std::string calls = "X=0";
  for (int i = 1; i <= 21; ++i) calls += "+F" + std::to_string(i) + "(1)";
  // None of F1 to F21 is declared, yet the result is a failure and not a list of errors 14.
  EXPECT_THROW(p.prepare(calls), Failure);
}

}  // namespace
}  // namespace tola
