// Whole programs with procedures and functions, compiled and run under tcode: parameters
// that are numbers, strings and whole arrays, in and out, under the same name in the
// caller as in the procedure (the call then writes self-assignments such as B$=B$) and
// under other names, recursive and not. Every output here was worked out by hand.
#include "stmt_helper.h"

namespace tola::test {
namespace {

struct ProcCase {
  const char* name;
  std::vector<std::string> source;
  std::string input;
  std::string output;
  std::map<std::string, std::string> files = {};  // beside the program
};

void PrintTo(const ProcCase& c, std::ostream* os) { *os << c.name; }

const ProcCase cases[] = {
    // A student's converter: the output B$ has the same name in the call (B$=B$ after
    // the GOSUB), and so has H$.
    {"BinaryAndHexOutputsUnderTheSameName",
     {"PROGRAM CONVERTI", "PROCEDURE BINARIO(N->B$)", "B$=\"\"", "REPEAT", "B$=CHR$(48+(N)MOD(2))+B$", "N=INT(N/2)",
      "UNTIL N=0", "END PROCEDURE", "PROCEDURE ESADECIMALE(N->H$)", "H$=\"\"", "REPEAT",
      "H$=MID$(\"0123456789ABCDEF\",(N)MOD(16)+1,1)+H$", "N=INT(N/16)", "UNTIL N=0", "END PROCEDURE", "BEGIN",
      "V=5", "BINARIO(V->B$)", "ESADECIMALE(V->H$)", "PRINT(V;\"= \";B$;\" = $\";H$)", "V=250", "BINARIO(V->B$)",
      "ESADECIMALE(V->H$)", "PRINT(V;\"= \";B$;\" = $\";H$)", "END PROGRAM"},
     "",
     " 5 = 101 = $5\n 250 = 11111010 = $FA\n"},
    // A class register that asks for its file's name: CARICA(F$) passes F$ in under its
    // own name (F$=F$ before the GOSUB) and must open that file.
    {"FileNameInputUnderTheSameName",
     {"PROGRAM REGISTRO", "DIM N$[10]", "PROCEDURE CARICA(F$)", "OPEN(\"I\",1,F$)", "INPUT(#1,K)", "FOR I=1 TO K",
      "INPUT(#1,N$[I])", "END FOR", "CLOSE(1)", "END PROCEDURE", "BEGIN", "PRINT(\"NOME DEL FILE\")", "INPUT(F$)",
      "CARICA(F$)", "FOR I=1 TO K", "PRINT(I;N$[I])", "END FOR", "END PROGRAM"},
     "CLASSE.TXT\n",
     "NOME DEL FILE\n?  1 ANNA\n 2 BRUNO\n 3 CARLA\n",
     {{"CLASSE.TXT", "3\r\nANNA\r\nBRUNO\r\nCARLA\r\n"}}},
    // Numbers in and out under the same names (A=A:B=B: around the GOSUB), and under others.
    {"NumbersInAndOutSameAndOtherNames",
     {"PROGRAM NUMERI", "PROCEDURE SCAMBIA(A,B->A,B)", "T=A", "A=B", "B=T", "END PROCEDURE", "BEGIN", "A=1 B=2",
      "SCAMBIA(A,B->A,B)", "PRINT(A;B)", "X=7 Y=9", "SCAMBIA(X,Y->Y,X)", "PRINT(X;Y;A;B)", "SCAMBIA(X+1,2*Y->X,Y)",
      "PRINT(X;Y)", "END PROGRAM"},
     "",
     // SCAMBIA(X,Y->Y,X): A=7 B=9, swapped A=9 B=7, then Y=A=9 and X=B=7
     " 2  1 \n 7  9  9  7 \n 18  8 \n"},
    {"IntegerCounterInAndOut",
     {"PROGRAM CONTA", "PROCEDURE PIU(N%->N%)", "N%=N%+1", "END PROCEDURE", "BEGIN", "N%=32765", "PIU(N%->N%)",
      "PIU(N%->N%)", "PRINT(N%)", "PIU(N%->N%)", "PRINT(\"MAI\")", "END PROGRAM"},
     "",
     // the third call overflows the integer: the program's own error report
     " 32767 \n\n[ Runtime error # 6]\nPROVA.T:3: errore di esecuzione 6: Overflow\n"},
    // Strings in and out under the same name, and joined into a variable that is also
    // an input of the same call.
    {"StringsInAndOut",
     {"PROGRAM PAROLE", "PROCEDURE RADDOPPIA(S$->S$)", "S$=S$+S$", "END PROCEDURE", "PROCEDURE UNISCI(A$,B$->C$)",
      "C$=A$+\"-\"+B$", "END PROCEDURE", "BEGIN", "S$=\"AB\"", "RADDOPPIA(S$->S$)", "RADDOPPIA(S$->S$)", "PRINT(S$)",
      "T$=\"X\"", "RADDOPPIA(T$->U$)", "PRINT(T$;\"/\";U$;\"/\";S$)", "C$=\"UNO\"", "UNISCI(C$,C$->C$)",
      "UNISCI(C$,\"\"->C$)", "PRINT(C$)", "E$=\"\"", "RADDOPPIA(E$->E$)", "PRINT(\"[\";E$;\"]\")", "END PROGRAM"},
     "",
     "ABABABAB\nX/XX/XX\nUNO-UNO-\n[]\n"},
    // Recursion through global parameters: the same names on every level (B=B, P=P).
    {"RecursivePowerAndReverse",
     {"PROGRAM RICORSIONE", "PROCEDURE POTENZA(B,E->P)", "IF E=0 THEN", "P=1", "ELSE", "POTENZA(B,E-1->P)", "P=P*B",
      "END IF", "END PROCEDURE", "PROCEDURE ROVESCIA(S$->R$)", "IF S$<>\"\" THEN", "R$=LEFT$(S$,1)+R$",
      "ROVESCIA(MID$(S$,2)->R$)", "END IF", "END PROCEDURE", "PROCEDURE CONTO(N)", "IF N>0 THEN", "PRINT(N;)",
      "CONTO(N-1)", "END IF", "END PROCEDURE", "BEGIN", "POTENZA(2,10->X)", "PRINT(X;B;E)", "R$=\"\"",
      "ROVESCIA(\"ROMA\"->Z$)", "PRINT(Z$;\" \";R$)", "CONTO(3)", "PRINT", "END PROGRAM"},
     "",
     " 1024  2  0 \nAMOR AMOR\n 3  2  1 \n"},
    // Whole arrays in and out: under the same name (copied onto themselves) and others.
    {"WholeArraysInAndOut",
     {"PROGRAM VETTORI", "DIM V[3],A[3],B[3],L$[2],M$[2]", "PROCEDURE DOPPIO(V[]->V[])", "FOR I=0 TO 3",
      "V[I]=V[I]*2", "END FOR", "END PROCEDURE", "PROCEDURE MARCA(L$[]->L$[])", "FOR I=0 TO 2", "L$[I]=L$[I]+\"!\"",
      "END FOR", "END PROCEDURE", "BEGIN", "FOR I=0 TO 3", "V[I]=I A[I]=10+I", "END FOR", "DOPPIO(V[]->V[])",
      "DOPPIO(A[]->B[])", "FOR I=0 TO 3", "PRINT(V[I];A[I];B[I])", "END FOR", "L$[0]=\"A\" L$[1]=\"B\"",
      "MARCA(L$[]->L$[])", "MARCA(L$[]->M$[])", "PRINT(L$[0];L$[1];L$[2];\"/\";M$[0];M$[1];M$[2])", "END PROGRAM"},
     "",
     // DOPPIO(A[]->B[]) copies A into V first: V ends as A doubled; MARCA(L$[]->M$[])
     // marks its formal L$ once more, the caller's own array
     " 20  10  20 \n 22  11  22 \n 24  12  24 \n 26  13  26 \nA!!B!!!!/A!!B!!!!\n"},
    // A function whose parameter has the name of the caller's variable.
    {"StringFunctionOfTheSameName",
     {"PROGRAM FUNZIONI", "FUNCTION DOPPIA$(S$)", "DOPPIA$=S$+S$", "END FUNCTION", "FUNCTION SOMMA(A,B)",
      "SOMMA=A+B", "END FUNCTION", "BEGIN", "S$=\"AB\"", "S$=DOPPIA$(S$)", "PRINT(S$)", "T$=DOPPIA$(S$+\"-\")",
      "PRINT(T$;\" \";S$)", "A=1 B=2", "A=SOMMA(B,A)", "PRINT(A;B;SOMMA(A,A))", "END PROGRAM"},
     "",
     "ABAB\nABAB-ABAB- ABAB\n 3  2  6 \n"},
};

class ProceduresRun : public ::testing::TestWithParam<ProcCase> {};

TEST_P(ProceduresRun, PrintsWhatWasWorkedOutByHand) {
  if (!std::filesystem::exists(tcode_binary)) GTEST_SKIP() << "tcode is not built";
  const ProcCase& c = GetParam();
  const Compiled r = compile_text(source_of(c.source));
  ASSERT_EQ(r.listing, summary(0));
  for (const auto& [name, text] : c.files) write_text_file(r.dir / name, text);
  EXPECT_EQ(run_tcode(r.dir, "PROVA.BAS", c.input), c.output) << r.tcode;
}

INSTANTIATE_TEST_SUITE_P(Calls, ProceduresRun, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tola::test
