// Run-time errors: their messages, trapping with ON ERROR GOTO, RESUME, and the
// report line of compiled programs.
#include "harness.h"

namespace {

using tcode_test::output_of;
using tcode_test::run_stream;

struct ErrorCase {
  const char* program;
  const char* expected;
};

class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, Message) {
  const auto r = run_stream(GetParam().program);
  EXPECT_EQ(r.out, GetParam().expected) << GetParam().program;
  EXPECT_EQ(r.status, 1);
}

const ErrorCase error_cases[] = {
    {"10 NEXT", "NEXT senza FOR in 10\n"},
    {"10 PRINT \"A\":X=1+*2", "A\nErrore di sintassi in 10\n"},
    {"10 RETURN", "RETURN senza GOSUB in 10\n"},
    {"10 READ A", "DATA esauriti in 10\n"},
    {"10 A%=32767:A%=A%+1", "Overflow in 10\n"},
    {"10 X=1E30*1E30", "Overflow in 10\n"},
    {"10 GOSUB 10", "Memoria esaurita in 10\n"},
    {"10 GOTO 99", "Numero di riga inesistente in 10\n"},
    {"10 DATA 1\n20 RESTORE 99", "Numero di riga inesistente in 20\n"},
    {"10 X=FN5", "Errore di sintassi in 10\n"},
    {"10 DEF FN5(A)=A", "Errore di sintassi in 10\n"},
    {"10 DIM A(5):A(6)=1", "Indice fuori dai limiti in 10\n"},
    {"10 DIM A$(8191,8191)", "Memoria esaurita in 10\n"},           // 2 GB of strings
    {"10 A(1,1,1,1,1,1,1,1,1)=1", "Memoria esaurita in 10\n"},      // 11^9 elements, undimensioned
    // B$ alone takes the whole budget (2048 x 4096 strings), so not after A
    {"10 DIM A(10000):DIM B$(4095,4095)", "Memoria esaurita in 10\n"},
    {"10 A(1)=1:A(1,1)=1", "Indice fuori dai limiti in 10\n"},
    {"10 DIM A(5)\n20 DIM A(5)", "Definizione duplicata in 20\n"},
    {"10 PRINT 1/0", "Divisione per zero in 10\n"},
    {"10 PRINT 5 MOD 0", "Divisione per zero in 10\n"},
    {"10 A$=1", "Tipo non corrispondente in 10\n"},
    {"10 PRINT \"A\"+1", "Tipo non corrispondente in 10\n"},
    {"10 PRINT FNX(1)", "Funzione utente non definita in 10\n"},
    {"10 RESUME NEXT", "RESUME senza errore in 10\n"},
    {"10 WEND", "WEND senza WHILE in 10\n"},
    {"10 WHILE 1", "WHILE senza WEND in 10\n"},
    {"10 CALL ROUT(A,B)", "Chiamata di funzione non valida in 10\n"},
    {"10 X=50000 AND 1", "Overflow in 10\n"},
    {"10 ERROR 57", "Errore di I/O della periferica in 10\n"},
    {"10 PRINT \"A\";\n20 X=1/0", "A\nDivisione per zero in 20\n"},
    {"10 ON ERROR GOTO 100\n20 X=1/0\n30 END\n100 PRINT ERR;:Y=1/0", " 11 \nDivisione per zero in 100\n"},
    {"10 ON ERROR GOTO 100\n20 X=1/0\n100 PRINT ERR", " 11 \nManca RESUME in 100\n"},
    {"10 ON ERROR GOTO 100\n20 X=1/0\n100 ON ERROR GOTO 0", "Divisione per zero in 20\n"},
};
INSTANTIATE_TEST_SUITE_P(Table, Errors, ::testing::ValuesIn(error_cases));

TEST(ErrorTrap, ResumeNextContinuesAfterTheFailingStatement) {
  EXPECT_EQ(output_of("10 ON ERROR GOTO 100\n20 X=1/0:PRINT \"NEXT\";ERR;ERL\n30 END\n"
                      "100 PRINT \"TRAP\";:RESUME NEXT"),
            "TRAPNEXT 11  20 \n");
  // an error in the condition of an IF resumes after the whole IF
  EXPECT_EQ(output_of("10 ON ERROR GOTO 100\n20 IF 1/0 THEN PRINT \"THEN\" ELSE PRINT \"ELSE\"\n30 PRINT \"AFTER\":END\n"
                      "100 RESUME NEXT"),
            "AFTER\n");
}

TEST(ErrorTrap, ResumeAgainAndResumeLine) {
  EXPECT_EQ(output_of("10 ON ERROR GOTO 100:D=0\n20 PRINT 6/D:END\n100 D=2:RESUME"), " 3 \n");
  EXPECT_EQ(output_of("10 ON ERROR GOTO 100\n20 ERROR 200\n30 END\n100 PRINT ERR:RESUME 30"), " 200 \n");
}

// The shape of a compiled program with an exception block: the handler covers the
// main program and every procedure it calls, and ends with RESUME NEXT.
TEST(ErrorTrap, CompiledExceptionBlock) {
  const char* program =
      "0CLEAR ,,2048:ON ERROR GOTO 11\n"
      "1DEF FNFRC(X)=-(X>=0)*(X-INT(X))-(X<0)*(X-1-INT(X)):DEF FNASN(X)=ATN(X/SQR(1-X*X)):GOTO 7\n"
      "2:\n"
      "3PRINT \"ERRORE\";ERR\n"
      "4X=0\n"
      "5RESUME NEXT\n"
      "6PRINT 1/0:RETURN\n"
      "7ON ERROR GOTO 3\n"
      "8X=1/0\n"
      "9GOSUB 6:PRINT X\n"
      "10SYSTEM\n"
      "11PRINT:PRINT\"[ Runtime error #\"STR$(ERR)\"]\":GOTO 10\n";
  EXPECT_EQ(output_of(program), "ERRORE 11 \nERRORE 11 \n 0 \n");
}

// Without an exception block the last line reports the error and ends at SYSTEM.
TEST(ErrorTrap, DefaultReportOfCompiledPrograms) {
  const char* program =
      "0CLEAR ,,2048:ON ERROR GOTO 5\n"
      "1DEF FNFRC(X)=-(X>=0)*(X-INT(X))-(X<0)*(X-1-INT(X))\n"
      "2:\n"
      "3PRINT \"A\";:X=1/0:PRINT \"NO\"\n"
      "4SYSTEM\n"
      "5PRINT:PRINT\"[ Runtime error #\"STR$(ERR)\"]\":GOTO 4\n";
  auto r = run_stream(program);
  EXPECT_EQ(r.out, "A\n[ Runtime error # 11]\n");
  EXPECT_EQ(r.status, 1);  // ended inside the trap, which never resumed: an error stopped it
}

}  // namespace

namespace tola::tcode {
namespace {

// The exit status after a trapped error: 0 when the handler resumed and the program
// went on to its end, 1 when the program ended inside the handler.
TEST(ErrorTrap, StatusTellsWhetherTheHandlerResumed) {
  const struct {
    const char* program;
    int status;
  } cases[] = {
      {"10 ON ERROR GOTO 40\n20 X=1/0\n30 END\n40 RESUME NEXT\n", 0},
      {"10 ON ERROR GOTO 40\n20 X=1/0\n30 END\n40 RESUME 30\n", 0},
      {"10 ON ERROR GOTO 40\n20 X=1/0:Y=1/0\n30 END\n40 RESUME NEXT\n", 0},
      {"10 ON ERROR GOTO 40\n20 X=1/0\n30 END\n40 PRINT ERR:END\n", 1},
      {"10 ON ERROR GOTO 40\n20 X=1/0\n30 END\n40 SYSTEM\n", 1},
      {"10 ON ERROR GOTO 40\n20 X=1/0\n30 X=1/0\n35 END\n40 IF ERL=20 THEN RESUME NEXT ELSE END\n", 1},
      {"10 ON ERROR GOTO 40\n20 PRINT 1\n30 END\n40 RESUME NEXT\n", 0},
  };
  for (const auto& c : cases) {
    const auto r = tcode_test::run_stream(c.program);
    EXPECT_EQ(r.status, c.status) << c.program;
  }
}

}  // namespace
}  // namespace tola::tcode
