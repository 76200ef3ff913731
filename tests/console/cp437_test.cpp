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
  EXPECT_EQ(decode_disk_line("a\xE2\x99\xAA"), "a\xE2\x99\xAA");  // kept as bytes
  // Control codes themselves are written and read as they are.
  EXPECT_EQ(cp437_to_utf8("a\tb\x0C"), "a\tb\x0C");
  EXPECT_EQ(decode_disk_line("a\tb"), "a\tb");
}

TEST(Cp437, LinesThatAreNotUtf8OrNotInCp437StayAsBytes) {
  struct Case { std::string disk, memory; } cases[] = {
      {"perch\xC3\xA9", "perch\x82"},         // UTF-8 é
      {"perch\x82", "perch\x82"},             // an old CP437 file
      {"caf\xE9", "caf\xE9"},                 // Latin-1: not UTF-8
      {"\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},   // euro sign: no CP437 code
      {"\xC0\x80", "\xC0\x80"},               // overlong form
      {"ab\xC3", "ab\xC3"},                   // cut sequence
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_disk_line(c.disk), c.memory) << c.disk;
}

TEST(Cp437, TypedTextDropsWhatCp437Lacks) {
  EXPECT_EQ(utf8_to_cp437("\xE2\x82\xAC" "a\xC3\xA0"), "a\x85");
}
