// Characters of a source that the PC set lacks: error 0 at the entry and column where
// each one stands, naming it, and no T-Code file.
#include <gtest/gtest.h>

#include "tests/compiler/compile_helper.h"

using namespace tola;
using namespace tola::test;

TEST(SourceCharacters, AMissingCapitalInAStringIsError0NamingIt) {
  // PRINT("PIÙ") in UTF-8, on line 3
  auto r = compile_text("PROGRAM X\nBEGIN\n  PRINT(\"PI\xC3\x99\")\nEND PROGRAM\n");
  EXPECT_EQ(r.errors, 1);
  EXPECT_EQ(r.tcode, no_file);
  EXPECT_NE(r.listing.find(error_report(3, "PRINT(\"PIU'\")", 0, 10,
                                        " : U+00D9 alla colonna 12, sul PC si scrive U'")),
            std::string::npos)
      << r.listing;
  ASSERT_EQ(r.result.reports.size(), 1u);
  EXPECT_EQ(r.result.reports[0].origin.line, 3);
  EXPECT_EQ(r.result.reports[0].character, U'Ù');
}

TEST(SourceCharacters, EveryOneIsReportedInOrderWithItsOwnLine) {
  // È (with its PC spelling), € (none), an emoji in a comment (shown with its line),
  // then a later statement error keeps its place after them.
  auto r = compile_text(
      "PROGRAM X\nBEGIN\nPRINT(\"CAFF\xC3\x88\") PRINT(\"5 \xE2\x82\xAC\")\n"
      "A=1 ! ok \xF0\x9F\x98\x80\nFOR I$=1 TO 2\nEND FOR\nEND PROGRAM\n");
  const std::string e1 = error_report(3, "PRINT(\"CAFFE'\")", 0, 12, " : U+00C8 alla colonna 12, sul PC si scrive E' o \x90");
  const std::string e2 = error_report(4, "PRINT(\"5 ?\")", 0, 10, " : U+20AC alla colonna 25, sul PC si scrive EUR");
  const std::string e3 = error_report(5, "A=1 ! ok ?", 0, 10, " : U+1F600 alla colonna 10, che il PC non ha");
  const std::size_t p1 = r.listing.find(e1), p2 = r.listing.find(e2), p3 = r.listing.find(e3);
  const std::size_t p4 = r.listing.find(test_catalogue()[17 + 13]);
  ASSERT_NE(p1, std::string::npos) << r.listing;
  ASSERT_NE(p2, std::string::npos) << r.listing;
  ASSERT_NE(p3, std::string::npos) << r.listing;
  ASSERT_NE(p4, std::string::npos) << r.listing;
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, p3);
  EXPECT_LT(p3, p4);
  EXPECT_EQ(r.errors, 4);
  EXPECT_EQ(r.tcode, no_file);
  ASSERT_EQ(r.result.reports.size(), 4u);
  EXPECT_EQ(r.result.reports[0].origin.line, 3);
  EXPECT_EQ(r.result.reports[1].origin.line, 3);
  EXPECT_EQ(r.result.reports[2].origin.line, 4);
}

TEST(SourceCharacters, AnIncludedFileNamesItsOwnLine) {
  CompileOptions o;
  o.files["INC.T"] = "PRINT(\"OK\")\nPRINT(\"\xC3\x80\")\n";
  auto r = compile_text("PROGRAM X\nBEGIN\n!$I=\"INC.T\"\nEND PROGRAM\n", o);
  EXPECT_EQ(r.errors, 1) << r.listing;
  ASSERT_EQ(r.result.reports.size(), 1u);
  EXPECT_EQ(r.result.reports[0].origin.file, "INC.T");
  EXPECT_EQ(r.result.reports[0].origin.line, 2);
  EXPECT_EQ(r.result.reports[0].statement, "PRINT(\"A'\")");
}

TEST(SourceCharacters, WhatThePcSetHasCompilesTheSameInEveryEncoding) {
  // perché è così: UTF-8, PC code page, with a BOM, CR LF or LF: one T-Code text.
  const std::string body = "PROGRAM X\nBEGIN\nPRINT(\"perch\x82 \x8a cos\x8d\")\nEND PROGRAM\n";
  const std::string utf8 = "PROGRAM X\nBEGIN\nPRINT(\"perch\xC3\xA9 \xC3\xA8 cos\xC3\xAC\")\nEND PROGRAM\n";
  std::string crlf;
  for (char c : utf8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto pc = compile_text(body);
  ASSERT_EQ(pc.errors, 0) << pc.listing;
  for (const std::string& source : {utf8, crlf, "\xEF\xBB\xBF" + utf8}) {
    const auto r = compile_text(source);
    EXPECT_EQ(r.errors, 0) << r.listing;
    EXPECT_EQ(r.tcode, pc.tcode);
  }
  EXPECT_NE(pc.tcode.find("perch\xC3\xA9 \xC3\xA8 cos\xC3\xAC"), std::string::npos) << pc.tcode;
}

TEST(SourceCharacters, AnIncludeNamedWithAccentsIsFoundByItsUtf8Name) {
  CompileOptions o;
  o.files["perch\xC3\xA9.inc"] = "PRINT(\"OK\")\n";  // perché.inc as Debian's tools name it
  auto r = compile_text("PROGRAM X\nBEGIN\n!$I=\"perch\xC3\xA9.inc\"\nEND PROGRAM\n", o);
  EXPECT_EQ(r.errors, 0) << r.listing;
  EXPECT_EQ(r.result.failure, CompileFailure::none);
  EXPECT_NE(r.tcode.find("PRINT \"OK\""), std::string::npos) << r.tcode;
}
