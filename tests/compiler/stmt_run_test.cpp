// End to end: sample programs compiled and run under the tcode interpreter (plain
// stream mode: stdout not a terminal, input from a file), one per statement family.
#include "stmt_helper.h"

namespace tola::test {
namespace {

std::string example(const std::string& name) {
  return read_file(std::filesystem::path(TOLA_EXAMPLES_DIR) / (name + ".T"));
}

struct RunCase {
  const char* name;
  std::string source;
  std::string input;
  std::string output;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class StmtRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(StmtRun, ProgramPrintsTheExpectedOutput) {
  if (!std::filesystem::exists(tcode_binary)) GTEST_SKIP() << "tcode is not built";
  const RunCase& c = GetParam();
  const Compiled r = compile_text(c.source);
  ASSERT_EQ(r.listing, summary(0));
  EXPECT_EQ(run_tcode(r.dir, "PROVA.BAS", c.input), c.output);
}

const RunCase run_cases[] = {
    {"GreetingAndArithmetic", example("CIAO"), "",
     "CIAO, MONDO!\nSOMMA: 10 \nDIFFERENZA: 4 \nPRODOTTO: 21 \nQUOZIENTE: 2.333333 \nQUADRATO DI 7 = 49 \n\n"
     "IL PIU' GRANDE INTERO: 32767 \n"},
    {"Loops", example("CICLI"), "",
     " 3  6  9  12  15  18  21  24  27  30 \n 5  4  3  2  1 \nPRIMO N CON N*N>50: 8 \nSOMMA DA 1 A 6 = 21 \n"
     "USCITO CON I = 4 \nN E' GRANDE\n"},
    {"ControlStructuresWorkedExample", read_file(statements_fixture("control.T")), "",
     "INIZIO\n 5 \nR\n 0 \nF\n 1 \n 3 \n 5 \n 7 \nI\n 7 \nC\nB\n"},
    {"ProceduresWithParametersAndForward", example("PROCED"), "",
     "----------\nP = 2 Q = 1 \n----------\n 4 PARI\n 3 DISPARI\n 2 PARI\n 1 DISPARI\n----------\n"},
    {"ArraysAndData", example("VETTORI"), "",
     "SOMMA: 23 \nSOMMA DEI DOPPI: 46 \nI PRIMI DUE: 3  1 \nM[2,1] = 7 \n"},
    {"CaseInputAndGet", example("SCELTE"), "12\nX",
     "QUANTI ANNI HAI\n? RAGAZZO\nPREMI UN TASTO\nHAI PREMUTO X\nFINE\n"},
    {"CaseOtherwise", example("SCELTE"), "40\nY", "QUANTI ANNI HAI\n? GRANDE\nPREMI UN TASTO\nHAI PREMUTO Y\nFINE\n"},
    {"NestedLoopsExitIfAndMod", example("PRIMI"), "",
     " 2  3  5  7  11  13  17  19  23  29  31  37  41  43  47 \nTROVATI 15 NUMERI PRIMI FINO A 50\n"},
    {"StringFunctions", example("STRINGHE"), "RADAR\n",
     "SCRIVI UNA PAROLA\n? RADAR HA 5 LETTERE\nAL CONTRARIO: RADAR\nVOCALI: 2 \n"
     "PRIMA LETTERA: R  ULTIMA: R\nE' UN PALINDROMO\n"},
    {"TwoDimensionalArrayParameters", example("MATRICI"), "",
     " 1  2  3 \n 4  5  6 \n 7  8  9 \nTRASPOSTA\n 1  4  7 \n 2  5  8 \n 3  6  9 \n"
     "SOMMA\n 2  8  14 \n 4  10  16 \n 6  12  18 \n"},
    {"SequentialAndRandomFiles", example("ARCHIVIO"), "",
     " 1 ANNA\n 2 BRUNO\n 3 CARLA\nRECORD 2: SCHEDA 2        \nPRIME LETTERE: AN\n"},
    // Two random files open at once: each record transfer uses its own channel's buffer
    // and length, also when copying from one file to the other.
    {"TwoRandomFilesKeepTheirRecords",
     main_program({"OPEN(\"R\",1,\"UNO.DAT\",8)", "OPEN(\"R\",2,\"DUE.DAT\",12)", "SEEK(1,1)",
                   "PRINT(#1,\"ANNA\")", "SEEK(2,1)", "PRINT(#2,\"BRUNO\")", "SEEK(1,2)", "PRINT(#1,\"CARLA\")",
                   "FOR I=1 TO 2", "SEEK(1,I)", "INPUT(#1,R$)", "SEEK(2,I+1)", "PRINT(#2,R$)", "END FOR",
                   "FOR I=1 TO 2", "SEEK(1,I)", "INPUT(#1,R$)", "PRINT(\"[\";R$;\"]\")", "END FOR",
                   "FOR I=1 TO 3", "SEEK(2,I)", "INPUT(#2,R$)", "PRINT(\"[\";R$;\"]\")", "END FOR", "CLOSE()"}),
     "",
     "[ANNA    ]\n[CARLA   ]\n[BRUNO       ]\n[ANNA        ]\n[CARLA       ]\n"},
    // The channel held in a variable, and a procedure compiled before the main
    // program's OPEN: the length comes from the OPEN at run time.
    {"RecordTransferThroughVariableChannelAndProcedure",
     source_of({"PROGRAM T", "PROCEDURE SCRIVI(K,N,S$)", "SEEK(K,N)", "PRINT(#K,S$)", "END PROCEDURE",
                "PROCEDURE LEGGI(K,N->S$)", "SEEK(K,N)", "INPUT(#K,S$)", "END PROCEDURE", "BEGIN",
                "OPEN(\"R\",3,\"TRE.DAT\",4)", "OPEN(\"R\",1,\"UNO.DAT\",6)", "SCRIVI(3,1,\"ABCDEFG\")",
                "SCRIVI(1,1,\"UVWXYZ\")", "C=3", "SCRIVI(C,2,\"XY\")", "LEGGI(3,1->A$)", "LEGGI(1,1->B$)",
                "LEGGI(C,2->D$)", "PRINT(A$;\"/\";B$;\"/\";D$;\"/\")", "CLOSE()", "END PROGRAM"}),
     "", "ABCD/UVWXYZ/XY  /\n"},
    // A statement written right before a comment is compiled.
    {"StatementRightBeforeComment", main_program({"X=1! IMPOSTO X", "PRINT(X)"}), "", " 1 \n"},
    // A source indented with tabs; the tab inside the string is printed as written.
    {"TabIndentedSource", "PROGRAM T\r\nBEGIN\r\n\tFOR I=1 TO 2\r\n\t\tPRINT(I;\"\tX\")\tY=I\r\n\tEND FOR\r\n"
                          "PRINT(Y)\r\nEND PROGRAM\r\n",
     "", " 1 \tX\n 2 \tX\n 2 \n"},
    {"ExceptionBlock", example("ERRORI"), "", "ERRORE NUMERO 11 \nDOPO LA DIVISIONE\nERRORE NUMERO 9 \nFINE\n"},
    {"ExceptionWorkedExample", read_file(statements_fixture("exception.T")), "", " 11 \n 0 \n"},
    // The handler after a procedure that is never called is in the file and catches.
    {"ExceptionAfterUncalledProcedure",
     source_of({"PROGRAM T", "PROCEDURE P", "PRINT(1)", "END PROCEDURE", "EXCEPTION", "PRINT(\"PRESO\";ERR)",
                "END EXCEPTION", "BEGIN", "X=1/0", "PRINT(\"AVANTI\")", "END PROGRAM"}),
     "", "PRESO 11 \nAVANTI\n"},
    // MOD is written between brackets, with no blanks: the statement splitter cuts at blanks.
    {"ModBetweenBrackets", main_program({"A=17", "B=5", "X=(A)MOD(B)", "PRINT(X;(A+3)MOD(7);-(A)MOD(B))"}), "",
     " 2  6 -2 \n"},
    {"NoHandlerEndsWithTheDefaultReport", main_program({"PRINT(\"A\")", "X=1/0", "PRINT(\"B\")"}), "",
     // and tcode names the source line on standard error (merged here)
     "A\n\n[ Runtime error # 11]\nPROVA.T:4: errore di esecuzione 11: Divisione per zero\n"},
};
INSTANTIATE_TEST_SUITE_P(Families, StmtRun, ::testing::ValuesIn(run_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StmtRunChain, ChainRunsTheNamedProgram) {
  if (!std::filesystem::exists(tcode_binary)) GTEST_SKIP() << "tcode is not built";
  CompileOptions ciao;
  ciao.source_name = "CIAO.T";
  const Compiled first = compile_text(example("CIAO"), ciao);
  ASSERT_EQ(first.listing, summary(0));
  const Compiled r = compile_text(example("SISTEMA"), {.files = {{"CIAO.BAS", first.tcode}}});
  ASSERT_EQ(r.listing, summary(0));
  const std::string out = run_tcode(r.dir, "PROVA.BAS", "");
  EXPECT_EQ(out.substr(0, out.find("CIAO, MONDO!")),
            "UN TERZO: .3333333333333333 \n 42 \nORA PARTE CIAO\n");
  EXPECT_NE(out.find("IL PIU' GRANDE INTERO: 32767 \n"), std::string::npos) << out;
}

}  // namespace
}  // namespace tola::test
