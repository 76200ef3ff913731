// Every compile error of the statement translators: (source, expected listing) pairs.
// Each case also checks that no T-Code file is written and that the compilation ends
// normally (no run-time failure from a table overrun).
#include <gtest/gtest.h>

#include "stmt_helper.h"

namespace tola::test {
namespace {

// Compiles whole programs that contain a mistake and compares the full listing with one built from
// the reports in the case. The cases are grouped by kind of statement, and every group is
// instantiated on the same StmtErrors fixture, so one test body serves them all. Helper functions
// wrap the faulty lines in a program of fixed shape, which settles the entry numbers the reports
// must carry. Follow-on errors are listed too, because the compiler goes on after a refused entry
// and the way it recovers is part of the expected result.
struct ErrorCase {
  const char* name;
  std::string source;
  // Entry number, entry text and message number, then a column and a suffix that may be left out;
  // a report with a suffix has to write the column as well. Order counts, because the listing is
  // compared as one string: FOR 2X= TO 3 gives messages 6, 13 and 5 for a single entry, in that
  // order.
  std::vector<Report> reports;
  // Set in the cases whose last report is message 2. That report is in the list like the others,
  // so it is part of the error count.
  bool fatal = false;
};

// GoogleTest finds this function through the namespace of ErrorCase, so the two must stay
// together; without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class StmtErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(StmtErrors, ListingAndNoOutput) {
  const ErrorCase& c = GetParam();
  const Compiled r = compile_text(c.source);
  // This holds for the fatal cases too: a fatal compile error is a listed error, not a run-time
  // failure.
  EXPECT_EQ(r.result.failure, CompileFailure::none);
  EXPECT_EQ(r.listing, listing_of(c.reports, c.fatal));
  EXPECT_EQ(r.errors, static_cast<int>(c.reports.size()));
  EXPECT_EQ(r.tcode, no_file);
}

// The result becomes the last part of the test name, as in
// Control/StmtErrors.ListingAndNoOutput/EndIfAlone. It may therefore hold letters and digits but
// no blanks or hyphens, and two cases of one group must not share a name.
std::string name_of(const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; }

// Statements start at entry 3 in main_program.
const ErrorCase control_cases[] = {
    {"ForWithoutTo", main_program({"FOR I=1", "END FOR"}), {{3, "FOR I=1", 5}}},
    {"ForWithoutEquals", main_program({"FOR I TO 3", "END FOR"}), {{3, "FOR I TO 3", 5}}},
    {"ForStringVariable", main_program({"FOR I$=1 TO 3", "END FOR"}), {{3, "FOR I$=1 TO 3", 13, 5}}},
    {"ForBadVariableAndEmptyStart", main_program({"FOR 2X= TO 3", "END FOR"}),
     {{3, "FOR 2X= TO 3", 6, 1, " : 2X"}, {3, "FOR 2X= TO 3", 13, 5}, {3, "FOR 2X= TO 3", 5}}},
    {"EndForAlone", main_program({"END FOR"}), {{3, "END FOR", 8}}},
    {"EndWhileAlone", main_program({"END WHILE"}), {{3, "END WHILE", 8}}},
    {"UntilAlone", main_program({"UNTIL X=0"}), {{3, "UNTIL X=0", 8}}},
    {"EndIfAlone", main_program({"END IF"}), {{3, "END IF", 8}}},
    {"EndCaseAlone", main_program({"END CASE"}), {{3, "END CASE", 8}}},
    {"LabelEndOutsideCase", main_program({"END ->"}), {{3, "END ->", 5}}},
    {"LabelOutsideCase", main_program({"1->"}), {{3, "1->", 5}}},
    {"OtherwiseOutsideCase", main_program({"OTHERWISE"}), {{3, "OTHERWISE", 5}}},
    {"IfWithoutThen", main_program({"IF A>B", "X=1", "END IF"}), {{3, "IF A>B", 5}}},
    {"ThenOutsideIf", main_program({"THEN"}), {{3, "THEN", 5}}},
    {"ElseOutsideIf", main_program({"ELSE"}), {{3, "ELSE", 5}}},
    {"SecondThen", main_program({"IF A>B", "THEN", "THEN", "END IF"}), {{5, "THEN", 5}}},
    {"SecondElse", main_program({"IF A>B", "THEN", "ELSE", "ELSE", "END IF"}), {{6, "ELSE", 5}}},
    // Without " OF" nothing is pushed, so END CASE then meets an empty stack.
    {"CaseWithoutOf", main_program({"CASE K", "1->", "END ->", "END CASE"}),
     {{3, "CASE K", 5, 6}, {6, "END CASE", 7}}},
    {"CaseWithoutSelector", main_program({"CASE OF", "1->", "END ->", "END CASE"}),
     {{3, "CASE OF", 5, 7}, {6, "END CASE", 7}}},
    {"LabelWithAnEmptyValue", main_program({"CASE K OF", "1,->", "END ->", "END CASE"}), {{4, "1,->", 5}}},
    {"CaseWithoutLabel", main_program({"CASE K OF", "X=1", "END CASE"}), {{3, "CASE K OF", 5}}},
    {"LabelWhileLabelOpen", main_program({"CASE K OF", "1->", "2->", "END ->", "END CASE"}), {{5, "2->", 9}}},
    {"SecondOtherwise", main_program({"CASE K OF", "1->", "END ->", "OTHERWISE", "OTHERWISE", "END CASE"}),
     {{7, "OTHERWISE", 5}}},
    {"OtherwiseInsideLabel", main_program({"CASE K OF", "1->", "OTHERWISE", "END CASE"}), {{5, "OTHERWISE", 5}}},
    {"LabelEndWithoutLabel", main_program({"CASE K OF", "1->", "END ->", "END ->", "END CASE"}),
     {{6, "END ->", 8}}},
    {"ExitOutsideLoops", main_program({"EXIT"}), {{3, "EXIT", 5}}},
    {"ExitInCaseOutsideLoops", main_program({"CASE K OF", "1->", "EXIT IF X=1", "END ->", "END CASE"}),
     {{5, "EXIT IF X=1", 5}}},
    {"ClosingTheWrongStructure", main_program({"WHILE X<1", "FOR I=1 TO 3", "END WHILE", "END FOR"}),
     {{5, "END WHILE", 7}, {6, "END FOR", 7}}},
    {"EndProgramInsideFor", main_program({"FOR I=1 TO 3"}), {{4, "END PROGRAM", 4, 1, " : 1"}}},
};
// A wrong closing still takes the top block off. In ClosingTheWrongStructure END WHILE removes the
// FOR, so END FOR then meets the WHILE; both get message 7, and END PROGRAM finds nothing left
// open. In CaseWithoutLabel the report goes back to the CASE at entry 3, although the mistake
// shows only in the entries after it.
INSTANTIATE_TEST_SUITE_P(Control, StmtErrors, ::testing::ValuesIn(control_cases), name_of);

// A procedure P(A,B->C) and one call at entry 6.
std::string call_program(const std::string& call) {
  // The heading takes two inputs before the arrow and one output after it, so P(1,2->X) would fit.
  // The cases depart from that form: a wrong number of inputs gives message 5, a wrong number of
  // outputs message 3.
  return source_of({"PROGRAM T", "PROCEDURE P(A,B->C)", "C=A+B", "END PROCEDURE", "BEGIN", call, "END PROGRAM"});
}

// Whole-array parameters: B[] (real, 10), Q takes A[] (real, 5), R takes M[] (4 dims);
// one call at entry 12.
std::string array_call_program(const std::string& call) {
  // The sizes make the mismatches: Q(B[]) offers 10 elements where A has 5. R(M[]) passes the very
  // array named in the heading, so type and size agree and the four dimensions alone are left to
  // refuse. The procedures are empty, since only the call is under test.
  return source_of({"PROGRAM T", "DIM A[5],B[10],S$[10],M[2,2,2,2]", "PROCEDURE P(B[])", "END PROCEDURE",
                    "PROCEDURE Q(A[])", "END PROCEDURE", "PROCEDURE R(M[])", "END PROCEDURE",
                    "PROCEDURE W(S$[])", "END PROCEDURE", "BEGIN", call, "END PROGRAM"});
}

// Some mistakes in a heading surface only at a call: P(A+1) passes at entry 2 and is reported at
// entry 5, and a FORWARD that is never defined is reported at the call with message 12. A missing
// section is reported the other way round, at the END PROCEDURE before it. The lists of eleven
// must end as listed errors, which the failure check in the test body confirms.
const ErrorCase procedure_cases[] = {
    {"ProcedureNameWithSuffix", source_of({"PROGRAM T", "PROCEDURE P$", "END PROCEDURE", "BEGIN", "END PROGRAM"}),
     // The failed heading opens no block, so END PROCEDURE finds none and the main
     // program is never entered.
     {{2, "PROCEDURE P$", 1, 10}, {3, "END PROCEDURE", 8}, {5, "END PROGRAM", 2}},
     true},
    {"ProcedureInsideProcedure",
     source_of({"PROGRAM T", "PROCEDURE P", "PROCEDURE Q", "END PROCEDURE", "BEGIN", "P", "END PROGRAM"}),
     {{3, "PROCEDURE Q", 9}}},
    {"EndProcedureWithOpenFor",
     source_of({"PROGRAM T", "PROCEDURE P", "FOR I=1 TO 2", "END PROCEDURE", "BEGIN", "P", "END PROGRAM"}),
     {{4, "END PROCEDURE", 4, 1, " : 1"}, {7, "END PROGRAM", 4, 1, " : 1"}}},
    {"EndProcedureAfterForward",
     source_of({"PROGRAM T", "PROCEDURE P", "FORWARD", "END PROCEDURE", "BEGIN", "END PROGRAM"}),
     {{4, "END PROCEDURE", 8}, {6, "END PROGRAM", 2}},
     true},
    {"NoSectionAfterEndProcedure",
     source_of({"PROGRAM T", "PROCEDURE P", "END PROCEDURE", "X=1", "BEGIN", "END PROGRAM"}),
     {{3, "END PROCEDURE", 2}},
     true},
    {"CallOneInputTooMany", call_program("P(1,2,3->X)"), {{6, "P(1,2,3->X)", 5}}},
    {"CallOneInputTooFew", call_program("P(1->X)"), {{6, "P(1->X)", 5}}},
    {"CallOneOutputTooFew", call_program("P(1,2)"), {{6, "P(1,2)", 3}}},
    {"CallOneOutputTooMany", call_program("P(1,2->X,Y)"), {{6, "P(1,2->X,Y)", 3}}},
    {"CallOutputNotAName", call_program("P(1,2->X+1)"), {{6, "P(1,2->X+1)", 5}}},
    // Declared with a list, called by its bare name: no call, and no assignment either.
    {"CallWithoutItsList", call_program("P"), {{6, "P", 5}}},
    {"FormalInputNotAName",
     source_of({"PROGRAM T", "PROCEDURE P(A+1)", "END PROCEDURE", "BEGIN", "P(2)", "END PROGRAM"}),
     {{5, "P(2)", 5}}},
    {"ArrayIntoSmallerArray", array_call_program("Q(B[])"), {{12, "Q(B[])", 5}}},
    {"StringArrayIntoRealArray", array_call_program("P(S$[])"), {{12, "P(S$[])", 5}}},
    {"RealArrayIntoStringArray", array_call_program("W(B[])"), {{12, "W(B[])", 5}}},
    {"FourDimensionalArray", array_call_program("R(M[])"), {{12, "R(M[])", 5}}},
    {"ScalarForArrayParameter", array_call_program("P(X)"), {{12, "P(X)", 5}}},
    {"ElevenFormalInputs",
     source_of({"PROGRAM T", "PROCEDURE P(A,B,C,D,E,F,G,H,I,J,K)", "END PROCEDURE", "BEGIN", "END PROGRAM"}),
     {{2, "PROCEDURE P(A,B,C,D,E,F,G,H,I,J,K)", 3}}},
    {"ElevenFormalOutputs",
     source_of({"PROGRAM T", "PROCEDURE P(->A,B,C,D,E,F,G,H,I,J,K)", "END PROCEDURE", "BEGIN", "END PROGRAM"}),
     {{2, "PROCEDURE P(->A,B,C,D,E,F,G,H,I,J,K)", 3}}},
    {"ElevenActualInputs",
     source_of({"PROGRAM T", "PROCEDURE P(A)", "END PROCEDURE", "BEGIN", "P(1,2,3,4,5,6,7,8,9,10,11)",
                "END PROGRAM"}),
     {{5, "P(1,2,3,4,5,6,7,8,9,10,11)", 5}}},
    {"ElevenActualOutputs",
     source_of({"PROGRAM T", "PROCEDURE P(->A)", "END PROCEDURE", "BEGIN", "P(->A,B,C,D,E,F,G,H,I,J,K)",
                "END PROGRAM"}),
     {{5, "P(->A,B,C,D,E,F,G,H,I,J,K)", 3}}},
    {"ForwardNeverDefined",
     source_of({"PROGRAM T", "PROCEDURE P(A)", "FORWARD", "PROCEDURE Q", "P(1)", "END PROCEDURE", "BEGIN", "Q",
                "END PROGRAM"}),
     {{5, "P(1)", 12}}},
    {"MisplacedForward", main_program({"FORWARD"}), {{3, "FORWARD", 5}}},
};
INSTANTIATE_TEST_SUITE_P(Procedures, StmtErrors, ::testing::ValuesIn(procedure_cases), name_of);

// A function definition at entries 2-4, then a DIM that closes the declarations.
std::string function_program(const std::vector<std::string>& function) {
  std::vector<std::string> lines{"PROGRAM T"};
  lines.insert(lines.end(), function.begin(), function.end());
  // No case expects a report for this DIM, which shows that the compiler is reading declarations
  // normally again after the faulty function.
  lines.insert(lines.end(), {"DIM Z[1]", "BEGIN", "END PROGRAM"});
  return source_of(lines);
}

// How much follows depends on where the function breaks. A bad heading leaves entries 3 and 4 to
// be refused as well. A bad body, such as G=A inside F, gets its own message at entry 3, and then
// only END FUNCTION is refused. A missing end costs one report, at the entry found in its place.
// The suffix " : Q(" has its bracket because the scanner keeps it in the name.
const ErrorCase function_cases[] = {
    // A heading with an error consumes nothing: its body and end are declarations
    // of no known form.
    {"FunctionWithoutBracket", function_program({"FUNCTION F", "F=1", "END FUNCTION"}),
     {{2, "FUNCTION F", 3}, {3, "F=1", 5}, {4, "END FUNCTION", 5}}},
    {"FunctionWithoutParameters", function_program({"FUNCTION F()", "F=1", "END FUNCTION"}),
     {{2, "FUNCTION F()", 1, 10}, {3, "F=1", 5}, {4, "END FUNCTION", 5}}},
    {"FunctionBadParameter", function_program({"FUNCTION F(A,B+1)", "F=A", "END FUNCTION"}),
     {{2, "FUNCTION F(A,B+1)", 1, 10}, {3, "F=A", 5}, {4, "END FUNCTION", 5}}},
    {"FunctionBadName", function_program({"FUNCTION F%X(A)", "F=A", "END FUNCTION"}),
     {{2, "FUNCTION F%X(A)", 1, 10}, {3, "F=A", 5}, {4, "END FUNCTION", 5}}},
    {"FunctionBodyOfAnotherName", function_program({"FUNCTION F(A)", "G=A", "END FUNCTION"}),
     {{3, "G=A", 1}, {4, "END FUNCTION", 5}}},
    {"FunctionBodyCallsUndeclared", function_program({"FUNCTION F(A)", "F=Q(A)", "END FUNCTION"}),
     {{3, "F=Q(A)", 14, 1, " : Q("}, {4, "END FUNCTION", 5}}},
    {"FunctionWithoutEnd", function_program({"FUNCTION F(A)", "F=A", "X=1"}), {{4, "X=1", 5}}},
};
INSTANTIATE_TEST_SUITE_P(Functions, StmtErrors, ::testing::ValuesIn(function_cases), name_of);

// A declaration passed as second argument to main_program moves the statements down by one, so the
// CALL after DIM A[2] is entry 4; the !$K line takes an entry too. PRINT(A is reported twice,
// first for the bracket at column 8, one past its seven characters, then for the statement. A SEEK
// with a record claims the next entry, so mistakes there are reported at entry 4. In
// SeekBeforeEndProgram that uses up the last entry, and message 2 comes at entry 5, one past the
// end, still showing the text of entry 4.
const ErrorCase statement_cases[] = {
    {"PrintWithoutClosingBracket", main_program({"PRINT(A"}), {{3, "PRINT(A", 10, 8}, {3, "PRINT(A", 5}}},
    {"InputOfAString", main_program({"INPUT(\"X\",A)"}), {{3, "INPUT(\"X\",A)", 5}}},
    {"ReadOfANumber", main_program({"READ(A,1)"}), {{3, "READ(A,1)", 5}}},
    {"CloseOfTwoChannels", main_program({"CLOSE(1,2)"}), {{3, "CLOSE(1,2)", 5}}},
    {"PokeOfOneItem", main_program({"POKE(1)"}), {{3, "POKE(1)", 5}}},
    {"ChainOfTwoItems", main_program({"CHAIN(A$,B$)"}), {{3, "CHAIN(A$,B$)", 5}}},
    {"CallOfAnExpression", main_program({"CALL(R,A+1)"}), {{3, "CALL(R,A+1)", 5}}},
    {"CallOfAnElement", main_program({"CALL(R,A[1])"}, {"DIM A[2]"}), {{4, "CALL(R,A[1])", 5}}},
    {"OpenRandomWithThreeItems", main_program({"OPEN(\"R\",1,F$)"}), {{3, "OPEN(\"R\",1,F$)", 5}}},
    {"OpenInputWithFourItems", main_program({"OPEN(\"I\",1,F$,64)"}), {{3, "OPEN(\"I\",1,F$,64)", 5}}},
    {"OpenLowerCaseMode", main_program({"OPEN(\"o\",1,F$)"}), {{3, "OPEN(\"o\",1,F$)", 5}}},
    {"OpenUnquotedMode", main_program({"OPEN(I,1,F$)"}), {{3, "OPEN(I,1,F$)", 5}}},
    {"GetOfAString", main_program({"GET(\"A\")"}), {{3, "GET(\"A\")", 5}}},
    {"GetFromChannelInKeyboardMode", main_program({"!$K", "GET(#1,A$)"}), {{4, "GET(#1,A$)", 5}}},
    {"SeekWithOneItem", main_program({"SEEK(1)", "PRINT(#1,R$)"}), {{3, "SEEK(1)", 5}}},
    {"SeekFollowedByAssignment", main_program({"SEEK(1,N)", "X=1"}), {{4, "X=1", 5}}},
    {"SeekRecordWithoutChannel", main_program({"SEEK(1,N)", "PRINT(R$)"}), {{4, "PRINT(R$)", 5}}},
    {"SeekRecordWithThreeItems", main_program({"SEEK(1,N)", "INPUT(#1,R$,S$)"}), {{4, "INPUT(#1,R$,S$)", 5}}},
    {"SeekRecordCallsUndeclared", main_program({"SEEK(1,N)", "PRINT(#1,Q(1))"}),
     {{4, "PRINT(#1,Q(1))", 14, 1, " : Q("}}},
    // The record entry of the last SEEK is END PROGRAM, which is then never translated.
    {"SeekBeforeEndProgram", main_program({"SEEK(1,N)"}), {{4, "END PROGRAM", 5}, {5, "END PROGRAM", 2}}, true},
    {"AssignmentToANumber", main_program({"3=X"}), {{3, "3=X", 5}}},
    {"AssignmentToAFunction", main_program({"FNX=1"}), {{3, "FNX=1", 5}}},
    {"AssignmentToErr", main_program({"ERR=0"}), {{3, "ERR=0", 5}}},
    {"StatementWithoutEquals", main_program({"X"}), {{3, "X", 5}}},
    {"UnhandledKeyword", main_program({"CLEAR=0"}), {{3, "CLEAR=0", 5}}},
};
INSTANTIATE_TEST_SUITE_P(Statements, StmtErrors, ::testing::ValuesIn(statement_cases), name_of);

// A refused EXCEPTION leaves the surrounding block as it was: inside procedure P the END PROCEDURE
// still closes P, and one report is all that appears. With no section after END EXCEPTION, the
// report names that entry 3 and not the X=1 at entry 4.
const ErrorCase exception_cases[] = {
    // The refused second block opens nothing, so its END EXCEPTION finds no block.
    {"SecondException",
     source_of({"PROGRAM T", "EXCEPTION", "END EXCEPTION", "EXCEPTION", "END EXCEPTION", "BEGIN", "END PROGRAM"}),
     {{4, "EXCEPTION", 9}, {5, "END EXCEPTION", 8}, {7, "END PROGRAM", 2}},
     true},
    {"ExceptionAfterBegin", main_program({"EXCEPTION"}), {{3, "EXCEPTION", 9}}},
    {"ExceptionInsideProcedure",
     source_of({"PROGRAM T", "PROCEDURE P", "EXCEPTION", "END PROCEDURE", "BEGIN", "P", "END PROGRAM"}),
     {{3, "EXCEPTION", 9}}},
    {"EndExceptionWithoutBlock", main_program({"END EXCEPTION"}), {{3, "END EXCEPTION", 8}}},
    {"NoSectionAfterEndException",
     source_of({"PROGRAM T", "EXCEPTION", "END EXCEPTION", "X=1", "BEGIN", "END PROGRAM"}),
     {{3, "END EXCEPTION", 2}},
     true},
};
INSTANTIATE_TEST_SUITE_P(Exceptions, StmtErrors, ::testing::ValuesIn(exception_cases), name_of);

// Nothing a student writes vanishes: an unclosed quote and a statement written right
// against a comment reach the translation and are reported there.
const ErrorCase written_text_cases[] = {
    {"UnclosedQuote", main_program({"PRINT(\"CIAO)"}), {{3, "PRINT(\"CIAO)", 0, 7}}},
    {"UnclosedQuoteKeepsTheRestOfTheLine", main_program({"X=1 PRINT(\"CIAO) Y=2"}),
     {{4, "PRINT(\"CIAO) Y=2", 0, 7}}},
    // After tabs the carets still point at the wrong characters.
    {"CaretsAfterTabs", main_program({"\tX=1\tY=2a"}), {{4, "Y=2a", 0, 3}, {4, "Y=2a", 0, 4}}},
    {"StatementBeforeBangWithoutEquals", main_program({"Y!=1/3"}), {{3, "Y", 5}}},
};
// Columns count within the entry, not the source line: in CaretsAfterTabs the "a" is the ninth
// character of the line but column 4 of Y=2a, and the character before it is reported too. An
// unclosed quote is reported at the quote itself, column 7, with no second report for the bracket
// it swallowed. In Y!=1/3 the "!" starts a comment, so only Y is left to translate.
INSTANTIATE_TEST_SUITE_P(WrittenText, StmtErrors, ::testing::ValuesIn(written_text_cases), name_of);

}  // namespace
}  // namespace tola::test
