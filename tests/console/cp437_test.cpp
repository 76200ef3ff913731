#include <gtest/gtest.h>

#include "console/cp437.h"

using namespace tola;

TEST(Cp437, EveryUpperHalfCodeRoundTripsThroughUtf8) {
  std::string all;
  for (int c = 0x80; c <= 0xFF; ++c) all += static_cast<char>(c);
  std::string utf8 = cp437_to_utf8(all);
  EXPECT_NE(utf8, all);
  EXPECT_EQ(decode_disk_line(utf8), all);
  EXPECT_EQ(utf8_to_cp437(utf8), all);
  for (int c = 0x80; c <= 0xFF; ++c) {
    auto back = unicode_to_cp437(cp437_to_unicode(static_cast<unsigned char>(c)));
    ASSERT_TRUE(back) << c;
    EXPECT_EQ(*back, c);
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case { unsigned char code; char32_t u; } cases[] = {
      {0x85, U'à'}, {0x8A, U'è'}, {0x82, U'é'}, {0x8D, U'ì'}, {0x95, U'ò'}, {0x97, U'ù'},
      {0xB0, U'░'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDB, U'█'},
      {0xE1, U'ß'}, {0xF8, U'°'}, {0xFE, U'■'}, {0x01, U'☺'}, {0x0D, U'♪'}, {0x7F, U'⌂'},
      {'A', U'A'},
  };
  for (auto c : cases) EXPECT_EQ(cp437_to_unicode(c.code), c.u) << int(c.code);
}

TEST(Cp437, ControlSymbolsAreShownButNeverReadBackAsControls) {
  // "♪" is how 0x0D looks; a file holding it must not get a CR in its text.
  EXPECT_FALSE(unicode_to_cp437(U'♪'));
  EXPECT_EQ(decode_disk_line("a\xE2\x99\xAA"), "a?");  // a character CP437 lacks
  // Control codes themselves are written and read as they are.
  EXPECT_EQ(cp437_to_utf8("a\tb\x0C"), "a\tb\x0C");
  EXPECT_EQ(decode_disk_line("a\tb"), "a\tb");
}

TEST(Cp437, LinesThatAreNotUtf8StayAsBytesAndMissingCharactersGetSubstitutes) {
  struct Case { std::string disk, memory; } cases[] = {
      {"perch\xC3\xA9", "perch\x82"},         // UTF-8 é
      {"perch\x82", "perch\x82"},             // an old CP437 file
      {"caf\xE9", "caf\xE9"},                 // Latin-1: not UTF-8, PC bytes
      {"\xC0\x80", "\xC0\x80"},               // overlong form
      {"ab\xC3", "ab\xC3"},                   // cut sequence
      {"", ""},
      // characters the PC set lacks: the capital vowel with an apostrophe, "?" else
      {"CITT\xC3\x80 \xE2\x82\xAC", "CITTA' ?"},
      {"\xC3\x88\xC3\x8C\xC3\x92\xC3\x99\xC3\x81", "E'I'O'U'A'"},
      {"\xF0\x9F\x98\x80!", "?!"},           // an emoji
      {"perch\xC3\xA9 \xC3\x99", "perch\x82 U'"},
      // one byte that is not UTF-8 makes the whole line PC bytes, missing ones too
      {"\xC3\x99 \x82", "\xC3\x99 \x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_disk_line(c.disk), c.memory) << c.disk;
}

TEST(Cp437, MissingCharactersAreReportedWithTheirColumns) {
  std::string out = "x";  // appended after what is there; columns count in the line
  std::vector<MissingChar> missing;
  EXPECT_EQ(decode_disk_line_into(out, "P\xC3\x88 \xC3\xA8 \xE2\x82\xAC\xC3\x99", &missing), LineCoding::utf8);
  EXPECT_EQ(out, "xPE' \x8a ?U'");
  ASSERT_EQ(missing.size(), 3u);
  EXPECT_EQ(missing[0].code, U'È');
  EXPECT_EQ(missing[0].column, 2u);
  EXPECT_EQ(missing[0].char_column, 2u);
  EXPECT_EQ(missing[1].code, U'€');
  EXPECT_EQ(missing[1].column, 7u);  // after the two of E'
  EXPECT_EQ(missing[1].char_column, 6u);
  EXPECT_EQ(missing[2].column, 8u);
  EXPECT_EQ(missing[2].char_column, 7u);
  missing.clear();
  out.clear();
  EXPECT_EQ(decode_disk_line_into(out, "caf\xE9", &missing), LineCoding::pc_bytes);
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(decode_disk_line_into(out, "abc", &missing), LineCoding::ascii);
}

TEST(Cp437, NamesAndPcSpellings) {
  EXPECT_EQ(code_point_name(U'Ù'), "U+00D9");
  EXPECT_EQ(code_point_name(U'€'), "U+20AC");
  EXPECT_EQ(code_point_name(0x1F600), "U+1F600");
  EXPECT_EQ(pc_spelling(U'È'), "E' o \x90");
  EXPECT_EQ(pc_spelling(U'Ù'), "U'");
  EXPECT_EQ(pc_spelling(U'’'), "'");
  EXPECT_EQ(pc_spelling(0x1F600), "");
}

TEST(Cp437, WholeBufferDecodesEachLineByItself) {
  std::string out;
  decode_disk_text(out, "perch\xC3\xA9\r\nold \x82\nPI\xC3\x99\r");
  EXPECT_EQ(out, "perch\x82\r\nold \x82\nPIU'\r");
}

TEST(Cp437, TypedTextGetsSubstitutesForWhatCp437Lacks) {
  EXPECT_EQ(utf8_to_cp437("\xE2\x82\xAC" "a\xC3\xA0\xC3\x80"), "?a\x85" "A'");
}

// Lines made at random from pieces whose decoding is known: the line decodes to the
// pieces' decodings one after the other, each missing character is listed where its
// substitute stands, and one piece that is not UTF-8 makes the line PC bytes as it is.
TEST(Cp437, RandomLinesDecodePieceByPiece) {
  struct Piece { std::string disk, memory; char32_t missing; bool valid; } pieces[] = {
      {"A", "A", 0, true},           {" ", " ", 0, true},
      {"\xC3\xA9", "\x82", 0, true}, {"\xE2\x95\x90", "\xCD", 0, true},  // é ═
      {"\xC3\x88", "E'", U'È', true}, {"\xE2\x82\xAC", "?", U'€', true},
      {"\xF0\x9F\x98\x80", "?", 0x1F600, true},
      {"\xFF", "", 0, false},        {"\xC3", "", 0, false},  // not UTF-8
  };
  unsigned seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 2000; ++round) {
    std::string disk, memory;
    std::vector<std::pair<std::size_t, char32_t>> expected;
    bool valid = true;
    const int n = static_cast<int>(next() % 12);
    for (int k = 0; k < n; ++k) {
      const Piece& p = pieces[next() % std::size(pieces)];
      // (no piece begins with a continuation byte: a lone "\xC3" stays invalid)
      if (p.missing) expected.push_back({memory.size() + 1, p.missing});
      disk += p.disk;
      memory += p.memory;
      valid = valid && p.valid;
    }
    std::string out;
    std::vector<MissingChar> missing;
    const LineCoding coding = decode_disk_line_into(out, disk, &missing);
    if (!valid) {
      EXPECT_EQ(coding, LineCoding::pc_bytes);
      EXPECT_EQ(out, disk);
      EXPECT_TRUE(missing.empty());
      continue;
    }
    EXPECT_EQ(out, memory) << disk;
    ASSERT_EQ(missing.size(), expected.size()) << disk;
    for (std::size_t k = 0; k < missing.size(); ++k) {
      EXPECT_EQ(missing[k].column, expected[k].first);
      EXPECT_EQ(missing[k].code, expected[k].second);
      EXPECT_EQ(out.substr(missing[k].column - 1, pc_substitute(missing[k].code).size()), pc_substitute(missing[k].code));
    }
  }
}

// The word-at-a-time scan against a byte-by-byte one: one code of each kind at every
// place of texts of every length up to three words, and texts with none.
TEST(Cp437, PlainAsciiPrefixFindsTheFirstCodeAnywhere) {
  auto slow = [](std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && static_cast<unsigned char>(t[i]) >= 14 && static_cast<unsigned char>(t[i]) < 0x80) ++i;
    return i;
  };
  const unsigned char codes[] = {0, 7, 8, 9, 10, 13, 14, ' ', 0x7F, 0x80, 0x82, 0xFF};
  for (std::size_t n = 0; n <= 24; ++n) {
    const std::string plain(n, 'x');
    EXPECT_EQ(plain_ascii_prefix(plain), n);
    for (std::size_t at = 0; at < n; ++at) {
      for (unsigned char c : codes) {
        std::string t = plain;
        t[at] = static_cast<char>(c);
        EXPECT_EQ(plain_ascii_prefix(t), slow(t)) << n << " " << at << " " << int(c);
        t.back() = '\r';  // a second code after it, as a line's CR
        EXPECT_EQ(plain_ascii_prefix(t), slow(t)) << n << " " << at << " " << int(c) << " CR";
      }
    }
  }
}

// What a text file is written with reads back as the same CP437 text, in either form: a PC
// line whose bytes happen to be UTF-8 beyond ASCII ("\xC5\xB5", U+0175) must not become
// another character when the file is read again.
TEST(Cp437, EveryTwoHighCodesReadBackInBothForms) {
  for (const bool pc : {true, false}) {
    for (int a = 0x80; a < 0x100; ++a) {
      for (int b = 0x80; b < 0x100; ++b) {
        const std::string line = std::string("X=") + static_cast<char>(a) + static_cast<char>(b) + "!";
        std::string disk;
        encode_disk_text(disk, line, pc);
        ASSERT_EQ(decode_disk_line(disk), line) << (pc ? "pc " : "utf8 ") << a << " " << b;
        if (pc && disk != line) {
          ASSERT_TRUE(a >= 0xC2 && a <= 0xDF && b <= 0xBF) << a << " " << b;
        }
      }
    }
  }
}
