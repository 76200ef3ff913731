/*
 * Checks how a document's name, lines, kind and declaration boundary come out of its file and go
 * back into it, and how two data files of the editor load. Name and primitive tests work in
 * memory; the others write small files into a workspace and read them back. The save tests go
 * through read_document and then write_document, because the bytes written depend on what was read
 * and on whether the document changed since.
 */
#include "rir/document.h"

#include <gtest/gtest.h>

#include "console/failure.h"
#include "tests/rir/rir_helper.h"

namespace tola::rir {
namespace {

using testing::crlf;
using testing_support::Workspace;

// A short extension gives way to .RIR, a long one (ESTESO) is kept and added to. RIR itself counts
// only in one case throughout, so "prova.Rir" gets a second extension. A dot in a directory name
// or at the very start of the name begins no extension.
TEST(DocumentName, ExtensionRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"prova", "prova.RIR"},         {"PROVA.rir", "PROVA.rir"}, {"PROVA.RIR", "PROVA.RIR"},
      {"prova.Rir", "prova.Rir.RIR"}, {"rir", "rir.RIR"},         {"caff\x8a", "caff\x8a.RIR"},
      // an extension typed is replaced, not doubled
      {"NUOVO.T", "NUOVO.RIR"},       {"nuovo.t", "nuovo.RIR"},   {"A.TXT", "A.RIR"},
      {"../B.T", "../B.RIR"},         {"DIR.X/NOME", "DIR.X/NOME.RIR"}, {".T", ".T.RIR"},
      {"LUNGO.ESTESO", "LUNGO.ESTESO.RIR"}};
  for (const auto& [typed, name] : cases) EXPECT_EQ(document_file_name(typed), name) << typed;
}

TEST(DocumentPrimitives, InsertAndDeleteKeepOrder) {
  Document d = program_skeleton();
  d.insert_after(2, {"A", "B"});
  EXPECT_EQ(d.lines, (std::vector<std::string>{"PROGRAM nome", "{dichiarazione}", "A", "B", "BEGIN",
                                               "  {istruzione}", "END PROGRAM"}));
  d.erase(3, 2);
  EXPECT_EQ(d.lines, program_skeleton().lines);
  d.insert_after(0, {"TOP"});
  EXPECT_EQ(d.line(1), "TOP");
  EXPECT_EQ(d.line(99), "");
}

TEST(DocumentPrimitives, PastFourThousandLinesChangesNothing) {
  Document d;
  d.lines.assign(3999, "X");
  d.insert_after(3999, {"LAST"});
  EXPECT_EQ(d.line_count(), 4000);
  try {
    d.insert_after(10, {"A"});
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), code::table_bound);
  }
  EXPECT_EQ(d.line_count(), 4000);
  EXPECT_EQ(d.line(11), "X");
  EXPECT_EQ(d.line(4000), "LAST");
}

// Kind and boundary as derived when a document file is read.
TEST(DocumentRead, KindAndBoundary) {
  struct Case {
    std::vector<std::string> lines;
    DocKind kind;
    int boundary;
  };
  // The boundary is the number of the first BEGIN, PROCEDURE or EXCEPTION line, or one past the
  // last line when there is none: "!PROCEDURE X" and "BEGINS" are no headers, so two lines give 3.
  // Indentation is ignored for the boundary but not for the kind: "  PROGRAM X" makes a library.
  const Case cases[] = {
      {{"PROGRAM X", "DIM A", "{dichiarazione}", "BEGIN", "END PROGRAM"}, DocKind::program, 4},
      {{"PROGRAM X", "PROCEDURE P", "END PROCEDURE", "BEGIN"}, DocKind::program, 2},
      {{"  PROGRAM X", "BEGIN"}, DocKind::library, 2},
      {{"PROGRAMX"}, DocKind::library, 2},
      // a library as the editor saves it: indented headers still mark the boundary
      {{"  {dichiarazione}", "  DIM A", "  {dichiarazione}", "  PROCEDURE P(lista)", "     {istruzione}",
        "  END PROCEDURE", "  {dichiarazione}"},
       DocKind::library, 4},
      {{"  {dichiarazione}", "  EXCEPTION", "     {istruzione}"}, DocKind::library, 2},
      // only declarations: all of it lies above the boundary
      {{"  {dichiarazione}", "  DIM A", "  {dichiarazione}"}, DocKind::library, 4},
      {{"!PROCEDURE X", "BEGINS"}, DocKind::library, 3},
  };
  for (const Case& c : cases) {
    Workspace ws;
    Workspace::write("d.RIR", crlf(c.lines));
    const Document d = read_document("d.RIR");
    EXPECT_EQ(d.lines, c.lines);
    EXPECT_EQ(d.kind, c.kind) << c.lines[0];
    EXPECT_EQ(d.decl_boundary, c.boundary) << c.lines[0];
  }
}

TEST(DocumentRead, EmptyLongAndOddFiles) {
  Workspace ws;
  Workspace::write("e.RIR", "");
  EXPECT_EQ(read_document("e.RIR").line_count(), 0);
  EXPECT_EQ(read_document("e.RIR").kind, DocKind::library);

  const std::string long_line(200, 'A');
  Workspace::write("l.RIR", long_line + "\nB\rC");  // LF, lone CR, no final line end
  EXPECT_EQ(read_document("l.RIR").lines, (std::vector<std::string>{long_line, "B", "C"}));

  // The explicit length 5 keeps the zero byte and the Z after it, where a plain literal would end
  // at the zero.
  Workspace::write("b.RIR", std::string("\x01\xff\xfe\x00Z", 5) + "\r\n");  // not text: kept as bytes
  EXPECT_EQ(read_document("b.RIR").line(1).size(), 5u);

  std::string big;
  for (int i = 0; i < 4001; ++i) big += "X\r\n";
  Workspace::write("big.RIR", big);
  try {
    read_document("big.RIR");
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), code::table_bound);
  }
  // Dropping one "X\r\n", three bytes, leaves exactly the 4000 lines that are still accepted.
  big.resize(big.size() - 3);
  Workspace::write("max.RIR", big);
  EXPECT_EQ(read_document("max.RIR").line_count(), 4000);
}

// A document opened and saved again unchanged is the same bytes, whatever its form.
TEST(DocumentSave, UnchangedDocumentsComeBackByteForByte) {
  Workspace ws;
  const std::string cases[] = {
      "PROGRAM A\r\nPRINT(\"perch\xC3\xA9\")\r\nEND PROGRAM\r\n",   // UTF-8, CR LF
      "PROGRAM A\nPRINT(\"perch\xC3\xA9\")\nEND PROGRAM\n",             // UTF-8, LF
      "\xEF\xBB\xBFPROGRAM A\r\nPRINT(\"\xC3\xA8\")\r\n",              // with a BOM
      "PROGRAM A\r\nPRINT(\"perch\x82 \x8a\")\r\nEND PROGRAM\r\n",      // PC code page
      "PROGRAM A\r\nPRINT(\"caf\xE9\")\r\n",                             // Latin-1
      "PROGRAM A\r\nPRINT(\"PI\xC3\x99 \xE2\x82\xAC\")\r\nEND PROGRAM",  // Ù €, no last end
      "PROGRAM A\r\nA$=\"\x82\"\r\nB$=\"\xC3\xA9\"\r\n",              // mixed lines
      "PROGRAM A\rEND PROGRAM\r",                                        // CR alone
      "PROGRAM A\r\nB=1\nC=2\rEND PROGRAM\n",                             // mixed line ends
      "X$=\"PIU'\"\r\nY$=\"PI\xC3\x99\"\r\n",                            // one text, two lines
      "",
  };
  // In memory é is one PC character whether the file had \x82 or \xC3\xA9, so the text alone can't
  // give the bytes back; line ends differ within one file too.
  for (const std::string& bytes : cases) {
    Workspace::write("D.RIR", bytes);
    const Document d = read_document("D.RIR");
    write_document(d, "D.RIR");
    EXPECT_EQ(Workspace::read("D.RIR"), bytes);
  }
}

TEST(DocumentSave, ChangedLinesKeepTheFilesCodingAndNewDocumentsAreUtf8) {
  Workspace ws;
  Workspace::write("D.RIR", "PROGRAM A\nX$=\"\x82\"\nEND PROGRAM\n");
  Document d = read_document("D.RIR");
  d.set_line(2, "X$=\"\x8a\"");  // è, typed in the editor
  write_document(d, "D.RIR");
  EXPECT_EQ(Workspace::read("D.RIR"), "PROGRAM A\nX$=\"\x8a\"\nEND PROGRAM\n");

  // the substitute of a character the PC set lacks, changed: written as it now reads
  Workspace::write("E.RIR", "X$=\"PI\xC3\x99\"\r\nY=1\r\n");
  d = read_document("E.RIR");
  EXPECT_EQ(d.line(1), "X$=\"PIU'\"");
  d.set_line(1, d.line(1) + "!");
  write_document(d, "E.RIR");
  EXPECT_EQ(Workspace::read("E.RIR"), "X$=\"PIU'\"!\r\nY=1\r\n");

  // a text that came from two lines (PIU' typed, PIÙ) is written as it reads once
  // the document changed: PIU' never turns into PIÙ
  Workspace::write("F.RIR", "X$=\"PIU'\"\r\nX$=\"PI\xC3\x99\"\r\nZ=\"\xC3\x88\"\r\n");
  d = read_document("F.RIR");
  d.insert_after(3, {"W=1"});
  write_document(d, "F.RIR");
  EXPECT_EQ(Workspace::read("F.RIR"), "X$=\"PIU'\"\r\nX$=\"PIU'\"\r\nZ=\"\xC3\x88\"\r\nW=1\r\n");

  Document fresh = program_skeleton();
  fresh.set_line(1, "PROGRAM perch\x82");
  write_document(fresh, "N.RIR");
  EXPECT_EQ(Workspace::read("N.RIR").substr(0, 18), "PROGRAM perch\xC3\xA9\r\n{");
}

TEST(MenuTexts, ItemsByLinesCommasAndQuotes) {
  Workspace ws;
  std::string s = "  UNO, DUE ,\"TRE, E QUATTRO\"  ,CINQUE\r\n\r\n\"SEI\"\r\n";
  // Five items stand before the loop, the empty line counting for none, so T7 is item 6 and T28
  // item 27. Odd numbers end with a comma, even ones with a line end, to mix both separators.
  for (int i = 7; i <= 28; ++i) s += "T" + std::to_string(i) + (i % 2 ? "," : "\r\n");
  Workspace::write("rir.dat", s);
  const auto t = load_menu_texts("rir.dat");
  EXPECT_EQ(t[1], "UNO");
  EXPECT_EQ(t[2], "DUE");
  EXPECT_EQ(t[3], "TRE, E QUATTRO");
  EXPECT_EQ(t[4], "CINQUE");
  EXPECT_EQ(t[5], "SEI");
  EXPECT_EQ(t[6], "T7");
  EXPECT_EQ(t[27], "T28");
}

TEST(MenuTexts, ShortOrMissingFileFails) {
  Workspace ws;
  Workspace::write("rir.dat", "A\r\nB\r\n");
  EXPECT_THROW(load_menu_texts("rir.dat"), Failure);
  EXPECT_THROW(load_menu_texts("none.dat"), Failure);
}

TEST(MenuTexts, ShippedFileFitsTheMenus) {
  const auto t = load_menu_texts(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/rir.dat");
  EXPECT_EQ(t[1], "DIM");
  EXPECT_EQ(t[27], "RESTORE");
  // Items count from 1; the first five may be 10 characters wide, the rest 8.
  for (int i = 1; i <= 27; ++i) {
    EXPECT_FALSE(t[i].empty()) << i;
    EXPECT_LE(t[i].size(), i <= 5 ? 10u : 8u) << t[i];
  }
}

TEST(PairTable, EndBitsOfCommaAndSemicolonCleared) {
  Workspace ws;
  std::string all;
  for (int r = 1; r <= 64; ++r) all += "255,255,255,255,255,255,255,255,255\r\n";
  Workspace::write("tavcomp.dat", all);
  const PairTable editor = load_editor_pair_table("tavcomp.dat");
  EXPECT_FALSE(editor.forbidden(',', 0));
  EXPECT_FALSE(editor.forbidden(';', 0));
  EXPECT_TRUE(editor.forbidden('.', 0));
  // Rows 13 and 28 are the comma and the semicolon (codes 44 and 59, less 31), and column 9 holds
  // the end bits. Starting from 255 everywhere shows that no other cell is touched.
  for (int r = 1; r <= 64; ++r)
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(editor.cells[r][c], (r == 13 || r == 28) && c == 9 ? 0 : 255);
}

}  // namespace
}  // namespace tola::rir
