// Sequential and random files, KILL and NAME, CHAIN, in a temporary directory.
#include "harness.h"

namespace {

using tcode_test::InTempDir;
using tcode_test::output_of;
using tcode_test::run_stream;

// Each test gets its own empty directory as the current one, so the programs can use bare file
// names.
class Files : public InTempDir {};

TEST_F(Files, SequentialWriteAppendRead) {
  EXPECT_EQ(output_of("10 OPEN \"O\",#1,\"dati.txt\"\n"
                      "20 PRINT #1,\"ROSSI\";\",\";42\n"
                      "30 WRITE #1,\"A, B\",-1.5\n"
                      "40 CLOSE #1\n"
                      "50 OPEN \"A\",1,\"dati.txt\":PRINT #1,\"ULTIMA\":CLOSE\n"
                      "60 OPEN \"I\",#2,\"dati.txt\"\n"
                      "70 INPUT #2,N$,V,Q$,W:LINE INPUT #2,L$\n"
                      "80 PRINT N$;V;Q$;W;L$;EOF(2)\n"
                      "90 CLOSE 2"),
            "ROSSI 42 A, B-1.5 ULTIMA-1 \n");
  EXPECT_EQ(read_file("dati.txt"), "ROSSI, 42 \r\n\"A, B\",-1.5\r\nULTIMA\r\n");
}

TEST_F(Files, TheColumnOfAFileFollowsACarriageReturnInTheText) {
  // TAB and the print zones count from the last CR written, wherever it stands
  EXPECT_EQ(output_of("10 OPEN \"O\",1,\"col.txt\"\n"
                      "20 PRINT #1,\"AB\";CHR$(13);\"C\";TAB(5);\"X\"\n"
                      "30 PRINT #1,\"ABCDEFGH\";CHR$(13);\"Z\",\"Y\":PRINT #1,\"\";TAB(3);\"W\"\n"
                      "40 CLOSE"),
            "");
  EXPECT_EQ(read_file("col.txt"), "AB\rC   X\r\nABCDEFGH\rZ             Y\r\n  W\r\n");
}

TEST_F(Files, ReadingCharactersAndEndOfFile) {
  write_file("in.txt", "ab\ncd");
  // A bare LF is delivered as CR LF, hence 13 10 between b and c, while LOF still counts the 5
  // bytes on disk.
  EXPECT_EQ(output_of("10 OPEN \"I\",1,\"in.txt\"\n"
                      "20 WHILE NOT EOF(1):C$=INPUT$(1,#1):PRINT ASC(C$);:WEND\n"
                      "30 PRINT LOF(1):INPUT #1,X$"),
            " 97  98  13  10  99  100  5 \nLettura oltre la fine in 30\n");
}

// Records have 16 bytes and LSET pads with blanks to that width. Record 2 is never written, so GET
// finds zero bytes there: length 16, first code 0. LOF is 3 x 16 = 48, and LOC gives 2, the record
// read last. zq$ and ZQ$ are the same variable.
TEST_F(Files, RandomRecordsAsTheCompilerWritesThem) {
  // OPEN("R",2,F$,64) and SEEK with PRINT / INPUT in TOLA
  EXPECT_EQ(output_of("10 F$=\"rec.dat\":OPEN \"R\",2,F$,16:FIELD #2,16 AS ZQ$\n"
                      "20 R$=\"PRIMO\":LSET ZQ$=R$:PUT 2,1\n"
                      "30 R$=\"TERZO\":LSET ZQ$=R$:PUT 2,3\n"
                      "40 GET 2,1:A$=zq$:GET 2,3:B$=zq$:GET 2,2:C$=ZQ$\n"
                      "50 PRINT A$;\"|\";B$;\"|\";LEN(C$);ASC(C$);LOF(2);LOC(2)\n"
                      "60 CLOSE"),
            "PRIMO           |TERZO           | 16  0  48  2 \n");
  EXPECT_EQ(read_file("rec.dat").substr(0, 16), "PRIMO           ");
}

// The accented letter is one character to the program and two bytes on disk, so LEN is 6 but LOF
// is 5 + 2 + 2 = 9. LOC counts in units of 128 bytes, so it is still 0 in so short a file.
TEST_F(Files, AccentedTextIsUtf8OnDiskAndReadsBackTheSame) {
  // CHR$(130) is e acute in code page 437
  EXPECT_EQ(output_of("10 OPEN \"O\",1,\"acc.txt\":PRINT #1,\"perch\";CHR$(130):CLOSE\n"
                      "20 OPEN \"I\",1,\"acc.txt\":LINE INPUT #1,A$:PRINT LEN(A$);ASC(RIGHT$(A$,1));LOF(1):CLOSE\n"
                      "30 OPEN \"I\",1,\"acc.txt\":PRINT ASC(RIGHT$(INPUT$(6,#1),1))\n"
                      "40 C$=INPUT$(1,#1):PRINT ASC(C$);LOC(1)"),
            " 6  130  9 \n 130 \n 13  0 \n");
  EXPECT_EQ(read_file("acc.txt"), "perch\xC3\xA9\r\n");
  // A line that is no UTF-8 is taken as code page 437 bytes.
  write_file("old.txt", "caff\x8A\nperch\xC3\xA9");
  // The encoding is chosen line by line: byte 8A in the first line stays 138, while the two UTF-8
  // bytes in the second become 130.
  EXPECT_EQ(output_of("10 OPEN \"I\",1,\"old.txt\":INPUT #1,A$,B$:PRINT ASC(MID$(A$,5));ASC(MID$(B$,6))"),
            " 138  130 \n");
}

TEST_F(Files, CharactersThePcSetLacksComeAsVisibleSubstitutes) {
  // CITTÀ € and È in UTF-8: À is A', È is E', € is "?": two characters for À, so
  // LEN grows by one for it.
  write_file("dati.txt", "CITT\xC3\x80 \xE2\x82\xAC\r\n\xC3\x88\r\n\xC3\x99!");
  EXPECT_EQ(output_of("10 OPEN \"I\",1,\"dati.txt\":INPUT #1,A$:LINE INPUT #1,B$\n"
                      "20 PRINT A$;LEN(A$);B$;LEN(B$);INPUT$(3,#1)"),
            "CITTA' ? 8 E' 2 U'!\n");
  // the keyboard (standard input) alike
  EXPECT_EQ(output_of("10 INPUT A$:PRINT A$;LEN(A$)", "PI\xC3\x99\n"), "? PIU' 4 \n");
}

TEST_F(Files, RandomRecordsAreBytesNeverConverted) {
  // a record holds bytes as they are: the upper half is never turned into UTF-8
  EXPECT_EQ(output_of("10 OPEN \"R\",1,\"b.dat\",4:FIELD #1,4 AS F$\n"
                      "20 LSET F$=CHR$(200)+CHR$(130)+CHR$(195)+CHR$(128):PUT 1,1:CLOSE\n"
                      "30 OPEN \"R\",1,\"b.dat\",4:FIELD #1,4 AS F$:GET 1,1\n"
                      "40 PRINT ASC(F$);ASC(MID$(F$,2));ASC(MID$(F$,3));ASC(MID$(F$,4));LOF(1)"),
            " 200  130  195  128  4 \n");
  EXPECT_EQ(read_file("b.dat"), "\xC8\x82\xC3\x80");
}

TEST_F(Files, LongFilesAcrossChunkBoundaries) {
  // Lines of 200 bytes, and one placed so that a CR ends the first 64 KiB and its LF
  // starts the next: it is one line end, not two.
  std::string text;
  int lines = 0;
  // This adds 324 lines of 202 bytes, 65,448 in all. The 87 letters added next bring the text to
  // 65,535, which puts the CR at the last index of the chunk.
  while (text.size() + 202 <= 65535) { text += std::string(200, 'b') + "\r\n"; ++lines; }
  text += std::string(65535 - text.size(), 'c') + "\r\n";
  ++lines;
  ASSERT_EQ(text[65535], '\r');
  for (int i = 0; i < 100; ++i, ++lines) text += "d\r\n";
  write_file("long.txt", text);
  // Counting LF characters would show a split CR LF taken as two line ends. The expected values
  // are 324 + 1 + 100 = 425 lines and 65,837 / 128 = 514, rounded down.
  EXPECT_EQ(output_of("10 OPEN \"I\",1,\"long.txt\"\n"
                      "20 WHILE NOT EOF(1):C$=INPUT$(1,#1):IF C$=CHR$(10) THEN N=N+1\n"
                      "30 WEND:PRINT N;LOC(1)"),
            " " + std::to_string(lines) + "  " + std::to_string(text.size() / 128) + " \n");

  // Output goes out in chunks too, and LOF sees all of it before CLOSE.
  EXPECT_EQ(output_of("10 OPEN \"O\",1,\"out.txt\"\n"
                      "20 FOR I=1 TO 9000:PRINT #1,\"RIGA\";I:NEXT\n"
                      "30 PRINT LOF(1);LOC(1):CLOSE"),
            " 106893  835 \n");
  // A line takes 8 bytes plus the digits of I, so LOF is 9000 x 8 + 34,893 = 106,893 and LOC is
  // that over 128, rounded down to 835.
  std::string expected;
  for (int i = 1; i <= 9000; ++i) expected += "RIGA " + std::to_string(i) + " \r\n";
  EXPECT_EQ(read_file("out.txt"), expected);
}

TEST_F(Files, LinesLongerThanAStringAreReadInPieces) {
  // 65,535 letters and an accented one cut by the chunk: LINE INPUT # reads the line in
  // strings of 32,767; the character cut in two comes whole in the last piece.
  write_file("long.txt", std::string(65535, 'a') + "\xC3\xA9z\r\nfine\r\n");
  // The first line has 65,537 characters. Two full strings take 65,534 of them, leaving one a, the
  // accented letter and z: length 3, second code 130. The next LINE INPUT # then starts cleanly at
  // "fine".
  EXPECT_EQ(output_of("10 OPEN \"I\",1,\"long.txt\"\n"
                      "20 WHILE NOT EOF(1):LINE INPUT #1,A$:PRINT LEN(A$);ASC(MID$(A$,2)):WEND"),
            " 32767  97 \n 32767  97 \n 3  130 \n 4  105 \n");
  // INPUT # items too: the rest of a long item is the next one
  write_file("items.txt", std::string(40000, 'b') + ",c\r\n");
  // 40,000 - 32,767 leaves 7,233 letters for B$, so the comma still separates C$.
  EXPECT_EQ(output_of("10 OPEN \"I\",1,\"items.txt\":INPUT #1,A$,B$,C$:PRINT LEN(A$);LEN(B$);C$"),
            " 32767  7233 c\n");
}

TEST_F(Files, AFileThatNeverEndsALineIsReadInBoundedPieces) {
  // The device supplies zero bytes without end, so neither a line end nor end of file can stop the
  // reads; the string limit of 32,767 does.
  EXPECT_EQ(output_of("10 OPEN \"I\",1,\"/dev/zero\":C$=INPUT$(3,#1):LINE INPUT #1,A$\n"
                      "20 INPUT #1,B$:PRINT LEN(C$);LEN(A$);LEN(B$)"),
            " 3  32767  32767 \n");
}

TEST_F(Files, TheFilesAreCompleteWhenTheProgramEnds) {
  // the run returns with its files closed, before whatever comes after it (the key
  // wait of the terminal, where the window may be closed)
  for (const char* end : {"END", "STOP", "X=1/0"}) {
    // The run is set up by hand because run_stream destroys its interpreter before it returns.
    // Here the interpreter and console are still alive when end.txt is read, so its content must
    // come from run() itself and not from a destructor.
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    tola::StreamConsole console(in, out);
    tola::tcode::Interpreter interpreter(console);
    interpreter.run(tola::tcode::load_program_text(std::string("10 OPEN \"O\",1,\"end.txt\":PRINT #1,\"FINE\":") + end));
    EXPECT_EQ(read_file("end.txt"), "FINE\r\n") << end;
    std::fclose(in);
    std::fclose(out);
  }
}

TEST_F(Files, FieldsRsetAndNumbersInRecords) {
  EXPECT_EQ(output_of("10 OPEN \"rnd.dat\" FOR RANDOM AS #1 LEN=10\n"
                      "20 FIELD #1,4 AS A$,6 AS B$\n"
                      "30 RSET A$=\"7\":LSET B$=MKS$(2.5):PUT #1\n"
                      "40 LSET A$=\"\":GET #1,1:PRINT \"[\";A$;\"]\";CVS(B$)\n"
                      "50 A$=\"FREE\":GET #1,1:PRINT A$"),
            "[   7] 2.5 \nFREE\n");
}

TEST_F(Files, FieldVariablesShareNothingWithTheirCopies) {
  EXPECT_EQ(output_of("10 OPEN \"R\",1,\"al.dat\",4:FIELD #1,4 AS F$\n"
                      "20 LSET F$=\"ABCD\":A$=F$:PUT #1,1\n"
                      "30 LSET F$=\"WXYZ\":PRINT A$;F$\n"
                      "40 B$=A$:A$=\"Q\"+A$:GET #1,1:PRINT A$;B$;F$\n"
                      "50 LSET F$=\"1234\":PUT #1,2:A$=F$:GET #1,1:PRINT A$;F$\n"
                      "60 C$=F$+\"\":D$=F$:MID$(F$,1,1)=\"z\":PRINT C$;D$;F$\n"
                      "70 GET #1,2:PRINT C$;D$;F$"),
            "ABCDWXYZ\nQABCDABCDABCD\n1234ABCD\nABCDABCDzBCD\nABCDABCDzBCD\n");
}

TEST_F(Files, Failures) {
  struct Case {
    const char* program;
    const char* expected;
  } cases[] = {
      {"10 OPEN \"I\",1,\"nessuno.txt\"", "File non trovato in 10\n"},
      {"10 PRINT #3,1", "Numero di file errato in 10\n"},
      {"10 OPEN \"O\",1,\"a\":OPEN \"O\",1,\"b\"", "File già aperto in 10\n"},
      {"10 OPEN \"O\",1,\"a\":OPEN \"I\",2,\"a\"", "File già aperto in 10\n"},
      {"10 OPEN \"O\",1,\"a\":INPUT #1,X", "Modo del file errato in 10\n"},
      {"10 OPEN \"X\",1,\"a\"", "Modo del file errato in 10\n"},
      {"10 OPEN \"O\",1,\"a\":OPEN \"O\",2,\"b\":OPEN \"O\",3,\"c\":OPEN \"O\",4,\"d\"", "Troppi file in 10\n"},
      {"10 OPEN \"R\",1,\"r\",8:FIELD #1,5 AS A$,5 AS B$", "FIELD oltre il record in 10\n"},
      {"10 OPEN \"R\",1,\"r\",8:GET 1,0", "Numero di record errato in 10\n"},
      {"10 KILL \"nessuno.*\"", "File non trovato in 10\n"},
      {"10 ON ERROR GOTO 30\n20 OPEN \"I\",1,\"nessuno\":END\n30 PRINT ERR:RESUME NEXT", " 53 \n"},
  };
  // The cases share one directory, where files such as a and b stay from one case to the next.
  // Those that need a missing file use the name nessuno, which no case creates.
  for (const auto& c : cases) EXPECT_EQ(output_of(c.program), c.expected) << c.program;
}

TEST_F(Files, OpenFilesLimitComesFromTheOption) {
  // MID$ drops the leading blank that STR$ gives, so the names are f1 to f10. Under the default
  // options the fourth OPEN fails, as in Failures.
  const char* program = "10 FOR I=1 TO 10:OPEN \"O\",I,\"f\"+MID$(STR$(I),2):NEXT:PRINT \"OK\"";
  tola::tcode::Options ten;
  ten.max_files = 10;
  EXPECT_EQ(run_stream(program, "", ten).out, "OK\n");
  EXPECT_EQ(output_of(program), "Troppi file in 10\n");
}

TEST_F(Files, KillAndName) {
  write_file("uno.txt", "x");
  write_file("due.tmp", "y");
  // The renamed file is opened as TRE.TXT although its name is in lower case, so the lookup must
  // ignore case.
  EXPECT_EQ(output_of("10 NAME \"uno.txt\" AS \"tre.txt\":KILL \"*.tmp\"\n"
                      "20 OPEN \"I\",1,\"TRE.TXT\":LINE INPUT #1,A$:PRINT A$"),
            "x\n");
  EXPECT_FALSE(std::filesystem::exists("due.tmp"));
  EXPECT_FALSE(std::filesystem::exists("uno.txt"));
}

TEST_F(Files, ChainLoadsAndRunsAnotherProgram) {
  write_file("SECONDO.BAS", "10 PRINT \"SECONDO\";A:CLOSE:OPEN \"I\",1,\"f.txt\":INPUT #1,X$:PRINT X$\r\n");
  write_file("f.txt", "");
  EXPECT_EQ(output_of("10 A=5:OPEN \"O\",1,\"f.txt\":PRINT #1,\"DA PRIMO\":CLOSE\n"
                      "20 OPEN \"O\",2,\"g.txt\":CHAIN \"secondo\"\n30 PRINT \"NO\""),
            "SECONDO 0 \nDA PRIMO\n");
  // A missing program is an error that can be trapped, so the calling program must still be in
  // place for its handler to run.
  EXPECT_EQ(output_of("10 ON ERROR GOTO 30\n20 CHAIN \"MANCA.BAS\"\n30 PRINT ERR:END"), " 53 \n");
  write_file("NOTBAS.BAS", "questo non e' un programma\n");
  EXPECT_EQ(output_of("10 CHAIN \"NOTBAS.BAS\""), "Istruzione diretta nel file in 10\n");
}

}  // namespace
