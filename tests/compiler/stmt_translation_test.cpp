// What the statement translators emit: sources compiled without errors and the T-Code
// text of selected lines (the line number is the entry index).
#include <gtest/gtest.h>

#include "stmt_helper.h"

namespace tola::test {
namespace {

// Compiles small sources and compares chosen lines of the resulting T-Code, exact to the blank.
// Three tables feed one parameterised test: control structures, then procedures with exception
// blocks and functions, then single statements. Each row holds a source and the texts expected at
// some line numbers, so adding or removing an entry in a source moves the later keys and the jump
// targets inside the texts. The tables are filled during static initialisation and copy this
// marker, which must therefore stay defined above them.
inline const std::string absent = "<line not written>";

struct LinesCase {
  const char* name;
  std::string source;
  // Lines that are not listed are not checked, so a row must name each line it depends on. A line
  // that should be missing has to be listed with the marker; leaving it out proves nothing.
  std::map<int, std::string> lines;  // line -> text, or `absent`
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LinesCase. It keeps failure messages to the case name instead of a dump of the whole structure.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class StmtTranslation : public ::testing::TestWithParam<LinesCase> {};

TEST_P(StmtTranslation, EmitsTheExpectedLines) {
  const LinesCase& c = GetParam();
  const Compiled r = compile_text(c.source);
  // A source with errors ends the test here, since comparing its lines would only add follow-on
  // failures.
  ASSERT_EQ(r.listing, summary(0));
  // The text starts right after the last digit of the number, with no trimming of blanks. This is
  // why a plain EXIT is expected as " GOTO 10" with its leading blank, while END WHILE gives "GOTO
  // 3" without one.
  const auto lines = tcode_by_line(r.tcode);
  for (const auto& [number, text] : c.lines) {
    const auto it = lines.find(number);
    // The marker is recognised by its value, and then the number must not occur in the T-Code at
    // all. A line holding just ":" is a written line and would fail this check.
    if (text == absent) {
      EXPECT_EQ(it, lines.end()) << "line " << number;
    } else {
      // This must be an ASSERT, because the next line dereferences the iterator. The first missing
      // line therefore ends the case, while a wrong text lets the remaining lines be compared.
      ASSERT_NE(it, lines.end()) << "line " << number;
      EXPECT_EQ(it->second, text) << "line " << number;
    }
  }
}

// Shared by the three instantiations. GoogleTest accepts only letters, digits and underscores in
// these names, and they must be unique within one instantiation.
std::string name_of(const ::testing::TestParamInfo<LinesCase>& info) { return info.param.name; }

// main_program: BEGIN is entry 2, the statements start at entry 3.
const LinesCase control_cases[] = {
    {"ForWithoutStepStepsByOne", main_program({"FOR I=1 TO 10", "PRINT(I)", "END FOR"}),
     {{3, "I=1"}, {5, "I=I+1:IF (I<=10 AND 1>=0) OR (I>=10 AND 1<0) GOTO 4"}}},
    {"ForWithExpressions", main_program({"FOR K=A+1 TO B*2 STEP -1", "END FOR"}),
     {{3, "K=A+1"}, {4, "K=K+-1:IF (K<=B*2 AND -1>=0) OR (K>=B*2 AND -1<0) GOTO 4"}}},
    {"IfWithoutElseJumpsPastEndIf", main_program({"IF A>B", "THEN", "M=A", "END IF", "X=1"}),
     {{3, "IF NOT (A>B) GOTO 7"}, {4, ":"}, {6, ":"}}},
    {"NestedIfs", main_program({"IF A", "THEN", "IF B", "THEN", "X=1", "ELSE", "X=2", "END IF", "END IF"}),
     {{3, "IF NOT (A) GOTO 12"}, {5, "IF NOT (B) GOTO 9"}, {8, "GOTO 11"}, {10, ":"}, {11, ":"}}},
    {"ExitLeavesTheInnermostLoop",
     main_program({"WHILE X<10", "FOR I=1 TO 3", "IF I=2", "THEN", "EXIT", "END IF", "END FOR", "X=X+1",
                   "END WHILE"}),
     {{3, "IF NOT (X<10) GOTO 12"}, {7, " GOTO 10"}, {11, "GOTO 3"}}},
    {"TwoExitsShareTheirTarget", main_program({"REPEAT", "EXIT IF X=1", "EXIT IF X=2", "UNTIL X=3", "Y=1"}),
     {{3, ":"}, {4, "IF X=1 GOTO 7"}, {5, "IF X=2 GOTO 7"}, {6, "IF NOT (X=3) GOTO 4"}}},
    {"ExitOfAnOuterLoopSurvivesAnInnerClose", main_program({"WHILE A", "REPEAT", "UNTIL B", "EXIT", "END WHILE"}),
     {{3, "IF NOT (A) GOTO 8"}, {5, "IF NOT (B) GOTO 5"}, {6, " GOTO 8"}, {7, "GOTO 3"}}},
    {"CaseWithoutOtherwise", main_program({"CASE K OF", "1->", "X=1", "END ->", "2,3,4->", "X=2", "END CASE"}),
     {{3, ":"}, {4, "IF 1<>K GOTO 7"}, {6, "GOTO 9"}, {7, "IF 2<>K AND 3<>K AND 4<>K GOTO 9"}, {9, ":"}}},
    {"CaseOnAStringExpression", main_program({"CASE A$+B$ OF", "\"X\"->", "END ->", "END CASE"}),
     {{4, "IF \"X\"<>A$+B$ GOTO 6"}, {5, "GOTO 6"}}},
    {"NestedCaseInALabel",
     main_program({"CASE K OF", "1->", "CASE J OF", "2->", "END ->", "END CASE", "END ->", "END CASE"}),
     {{4, "IF 1<>K GOTO 10"}, {6, "IF 2<>J GOTO 8"}, {7, "GOTO 8"}, {9, "GOTO 10"}}},
    // Only "EXIT" and "EXIT IF " leave a loop.
    {"ExitoIsAnAssignment", main_program({"EXITO=1", "FOR I=1 TO 2", "EXITO=EXITO+1", "END FOR"}),
     {{3, "EXITO=1"}, {5, "EXITO=EXITO+1"}}},
    {"ProcedureWhoseNameBeginsWithExit",
     source_of({"PROGRAM T", "PROCEDURE EXITA", "END PROCEDURE", "BEGIN", "EXITA", "END PROGRAM"}),
     {{5, "GOSUB 3:"}}},
};
INSTANTIATE_TEST_SUITE_P(Control, StmtTranslation, ::testing::ValuesIn(control_cases), name_of);

const LinesCase procedure_cases[] = {
    {"NoParameters", source_of({"PROGRAM T", "PROCEDURE P", "END PROCEDURE", "BEGIN", "P", "END PROGRAM"}),
     {{1, std::string(builtin_line()) + ":GOTO 4"}, {2, ":"}, {3, "RETURN"}, {5, "GOSUB 3:"}}},
    {"OutputsOnly",
     source_of({"PROGRAM T", "PROCEDURE P(->X,Y)", "X=1", "Y=2", "END PROCEDURE", "BEGIN", "P(->A,B)",
                "END PROGRAM"}),
     {{7, "GOSUB 3:A=X:B=Y:"}}},
    {"SelfAssignmentAndExpressions",
     source_of({"PROGRAM T", "PROCEDURE P(A,B->C)", "C=A+B", "END PROCEDURE", "BEGIN", "P(A,B+1->C)",
                "END PROGRAM"}),
     {{6, "A=A:B=B+1:GOSUB 3:C=C:"}}},
    {"LaterDeclarationWins",
     source_of({"PROGRAM T", "PROCEDURE P", "END PROCEDURE", "PROCEDURE P", "END PROCEDURE", "BEGIN", "P",
                "END PROGRAM"}),
     {{2, absent}, {3, absent}, {4, ":"}, {5, "RETURN"}, {7, "GOSUB 5:"}}},
    // The call in Q is completed with the line after P's defining heading; that
    // heading's own list is not read, the FORWARD declaration's stays.
    {"ForwardCallCompleted",
     source_of({"PROGRAM T", "PROCEDURE P(A)", "FORWARD", "PROCEDURE Q", "P(1)", "END PROCEDURE", "PROCEDURE P(B)",
                "PRINT(A)", "END PROCEDURE", "BEGIN", "Q", "END PROGRAM"}),
     {{2, ":"}, {3, ":"}, {5, "A=1:GOSUB 8:"}, {7, ":"}, {8, "PRINT A"}, {11, "GOSUB 5:"}}},
    {"WholeArrayCopies",
     source_of({"PROGRAM T", "DIM A[5],B[10],N%[5],M[2,3],C[2,3,4],D[2,3,4]", "PROCEDURE P(B[])", "END PROCEDURE",
                "PROCEDURE R(M[]->M[])", "END PROCEDURE", "PROCEDURE S(->D[])", "END PROCEDURE", "BEGIN", "P(A[])",
                "P(N%[])", "R(M[]->M[])", "S(->C[])", "END PROGRAM"}),
     {{10, "FOR ZQ=0 TO 5:B(ZQ)=A(ZQ):NEXT:GOSUB 4:"},
      {11, "FOR ZQ=0 TO 5:B(ZQ)=N%(ZQ):NEXT:GOSUB 4:"},
      {12, "FOR ZQ=0 TO 2:FOR ZR=0 TO 3:M(ZQ,ZR)=M(ZQ,ZR):NEXT:NEXT:GOSUB 6:"
           "FOR ZQ=0 TO 2:FOR ZR=0 TO 3:M(ZQ,ZR)=M(ZQ,ZR):NEXT:NEXT:"},
      {13, "GOSUB 8:FOR ZQ=0 TO 2:FOR ZR=0 TO 3:FOR ZS=0 TO 4:C(ZQ,ZR,ZS)=D(ZQ,ZR,ZS):NEXT:NEXT:NEXT:"}}},
    {"StringArrayCopy",
     source_of({"PROGRAM T", "DIM A$[3],B$[3]", "PROCEDURE P(A$[])", "END PROCEDURE", "BEGIN", "P(B$[])",
                "END PROGRAM"}),
     {{6, "FOR ZQ=0 TO 3:A$(ZQ)=B$(ZQ):NEXT:GOSUB 4:"}}},
    // A procedure called only from an uncalled one is still written; the uncalled one
    // is left out up to the next heading.
    {"UncalledProcedureLeftOut",
     source_of({"PROGRAM T", "PROCEDURE A", "PRINT(1)", "END PROCEDURE", "PROCEDURE B", "A", "END PROCEDURE",
                "BEGIN", "END PROGRAM"}),
     {{2, ":"}, {3, "PRINT 1"}, {4, "RETURN"}, {5, absent}, {6, absent}, {7, absent}, {8, ":"}}},
    // The exception block after an uncalled procedure is written all the same: BEGIN's
    // trap names its first line.
    {"ExceptionBlockAfterUncalledProcedureIsWritten",
     source_of({"PROGRAM T", "PROCEDURE P", "PRINT(1)", "END PROCEDURE", "EXCEPTION", "PRINT(ERR)",
                "END EXCEPTION", "BEGIN", "X=1", "END PROGRAM"}),
     {{1, std::string(builtin_line()) + ":GOTO 8"},
      {2, absent},
      {3, absent},
      {4, absent},
      {5, ":"},
      {6, "PRINT ERR"},
      {7, "RESUME NEXT"},
      {8, "ON ERROR GOTO 6"}}},
    {"ExceptionBetweenProcedures",
     source_of({"PROGRAM T", "PROCEDURE P", "END PROCEDURE", "EXCEPTION", "X=0", "END EXCEPTION", "PROCEDURE Q",
                "END PROCEDURE", "BEGIN", "Q", "END PROGRAM"}),
     {{2, absent}, {4, ":"}, {5, "X=0"}, {6, "RESUME NEXT"}, {7, ":"}, {9, "ON ERROR GOTO 5"}, {10, "GOSUB 8:"}}},
    {"EndProcedureClosesTheExceptionBlock",
     source_of({"PROGRAM T", "EXCEPTION", "X=0", "END PROCEDURE", "BEGIN", "END PROGRAM"}),
     {{4, "RETURN"}, {5, "ON ERROR GOTO 3"}}},
    {"Functions",
     source_of({"PROGRAM T", "FUNCTION DOPPIO$(A$)", "DOPPIO$=A$+A$", "END FUNCTION", "FUNCTION F(X,Y)",
                "F=FRC(X)+Y", "END FUNCTION", "BEGIN", "Y$=DOPPIO$(\"A\")", "Z=F(1,2)*F(3,4)", "END PROGRAM"}),
     {{2, ":"},
      {3, "DEF FNDOPPIO$(A$)=A$+A$"},
      {4, ":"},
      {6, "DEF FNF(X,Y)=FNFRC(X)+Y"},
      {7, ":"},
      {9, "Y$=FNDOPPIO$(\"A\")"},
      {10, "Z=FNF(1,2)*FNF(3,4)"}}},
};
// A call assigns the inputs, does the GOSUB, then copies the outputs back, all on one line.
// SelfAssignmentAndExpressions shows that equal names are not skipped: P(A,B+1->C) gives
// "A=A:B=B+1:GOSUB 3:C=C:". In WholeArrayCopies the loop for P(A[]) ends at 5, the size of the
// argument A, although the parameter B is declared with 10.
INSTANTIATE_TEST_SUITE_P(Procedures, StmtTranslation, ::testing::ValuesIn(procedure_cases), name_of);

// One statement at entry 3.
LinesCase one(const char* name, const std::string& statement, const std::string& tcode) {
  return {name, main_program({statement}), {{3, tcode}}};
}

// OpenRandom expects the record length to be stored under its channel number, ZQ%(2)=64, besides
// the OPEN itself. The record transfers in the SEEK rows read the length back from that array,
// which is why no length appears in their text.
const LinesCase statement_cases[] = {
    one("PrintList", "PRINT(A,B;C)", "PRINT A,B;C"),
    one("PrintEmptyList", "PRINT()", "PRINT "),
    one("PrintAlone", "PRINT", "PRINT"),
    one("Data", "DATA(1,2,\"X\")", "DATA 1,2,\"X\""),
    one("Read", "READ(A,B$)", "READ A,B$"),
    one("Input", "INPUT(A,B$)", "INPUT A,B$"),
    one("InputFromChannel", "INPUT(#2,3)", "INPUT #2,3"),
    one("CloseAll", "CLOSE()", "CLOSE "),
    one("CloseChannel", "CLOSE(#1)", "CLOSE #1"),
    one("Poke", "POKE(1000,255)", "POKE 1000,255"),
    one("Chain", "CHAIN(\"PROG2.BAS\")", "CHAIN\"PROG2.BAS\""),
    one("CallWithArguments", "CALL(ROUT,A,B)", "CALL ROUT(A,B)"),
    one("CallWithoutArguments", "CALL(ROUT)", "CALL ROUT"),
    one("OpenInput", "OPEN(\"I\",1,F$)", "OPEN \"I\",1,F$"),
    one("OpenOutput", "OPEN(\"O\",2,\"OUT.TXT\")", "OPEN \"O\",2,\"OUT.TXT\""),
    one("OpenAppend", "OPEN(\"A\",3,F$)", "OPEN \"A\",3,F$"),
    one("OpenRandom", "OPEN(\"R\",2,F$,64)", "OPEN \"R\",2,F$,64:ZQ%(2)=64:FIELD #2,ZQ%(2) AS ZQ$"),
    one("GetWaits", "GET(K$)", "K$=INPUT$(1):"),
    one("GetTwo", "GET(A$,B$)", "A$=INPUT$(1):B$=INPUT$(1):"),
    one("GetFromChannel", "GET(#1,A$,B$)", "A$=INPUT$(1,#1):B$=INPUT$(1,#1):"),
    // A channel and no variable: still a statement on the line.
    one("GetFromChannelWithoutVariable", "GET(#1)", ":"),
    one("Restore", "RESTORE", "RESTORE"),
    one("Clear", "CLEAR", "CLEAR"),
    one("Assignment", "X=1", "X=1"),
    {"KeyboardModeToggles", main_program({"!$K", "GET(K$)", "!$K", "GET(K$)"}),
     {{3, ":"}, {4, "K$=INKEY$:"}, {6, "K$=INPUT$(1):"}}},
    {"SeekRecords", main_program({"SEEK(1,N)", "PRINT(#1,R$)", "SEEK(1,N+1)", "INPUT(#1,R$)"}),
     {{1, std::string("DIM ZQ%(255):") + builtin_line()},
      {3, ":"},
      {4, "FIELD #1,ZQ%(1) AS ZQ$:LSET ZQ$=R$:PUT 1,N"},
      {5, ":"},
      {6, "FIELD #1,ZQ%(1) AS ZQ$:GET 1,N+1:R$=zq$"}}},
    // a channel written with "#" is the same channel
    {"SeekChannelWithHash", main_program({"SEEK(#2,1)", "PRINT(#2,R$)"}),
     {{4, "FIELD #2,ZQ%(2) AS ZQ$:LSET ZQ$=R$:PUT #2,1"}}},
    {"ElementAssignments", main_program({"A$[3]=B$", "M[I,J]=0", "READ(M[1,2])"}, {"DIM A$[5],M[2,2]"}),
     {{4, "A$(3)=B$"}, {5, "M(I,J)=0"}, {6, "READ M(1,2)"}}},
};
INSTANTIATE_TEST_SUITE_P(Statements, StmtTranslation, ::testing::ValuesIn(statement_cases), name_of);

}  // namespace
}  // namespace tola::test
