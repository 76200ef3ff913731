// The shared utilities on character codes and texts.
#include <gtest/gtest.h>

#include "language/utilities.h"

namespace tola {
namespace {

// True is -1 and false is 0, so callers must not compare a result with 1. All 256 codes are tried,
// which also catches a range that is one too wide.
TEST(Utilities, PredicatesGiveTruthValuesOnTheirExactRanges) {
  struct Case { int (*predicate)(int); const char* name; std::string_view yes; };
  const Case cases[] = {
      {is_digit, "is_digit", "0123456789"},
      {is_capital, "is_capital", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {is_sign, "is_sign", "+-"},
      {is_type_suffix, "is_type_suffix", "$%"},
      {is_arith_operator, "is_arith_operator", "+-*/^"},
      {is_open_bracket, "is_open_bracket", "(["},
      {is_list_closer, "is_list_closer", "),;]"},
      {is_relation_char, "is_relation_char", "<=>"},
  };
  for (const Case& c : cases) {
    for (int code = 0; code < 256; ++code) {
      // Codes from 128 up match none of the sets, since these hold plain ASCII characters, so 0 is
      // expected for them.
      const bool member = code != 0 && c.yes.find(static_cast<char>(code)) != std::string_view::npos;
      EXPECT_EQ(c.predicate(code), member ? -1 : 0) << c.name << " " << code;
    }
  }
}

TEST(Utilities, CharClassIndex) {
  // The class is the code less 31 for codes 32 to 95: a blank gives 1, "A" (65) gives 34 and "_"
  // (95) gives 64. Code 0 has a class of its own, 65, and the other codes tried here, lower-case
  // letters among them, fall to 0.
  EXPECT_EQ(char_class_index(' '), 1);
  EXPECT_EQ(char_class_index('_'), 64);
  EXPECT_EQ(char_class_index('A'), 34);
  EXPECT_EQ(char_class_index(0), 65);
  EXPECT_EQ(char_class_index(31), 0);
  EXPECT_EQ(char_class_index(96), 0);
  for (int c = 'a'; c <= 'z'; ++c) EXPECT_EQ(char_class_index(c), 0) << c;
}

TEST(Utilities, AttributeOffsetAndNonNegative) {
  EXPECT_EQ(attribute_offset(1, 1), 1);
  EXPECT_EQ(attribute_offset(1, 80), 159);
  EXPECT_EQ(attribute_offset(2, 1), 161);
  // Rows and columns count from 1, with two positions per cell and 160 per row: 24 * 160 + 79 * 2
  // + 1 = 3999.
  EXPECT_EQ(attribute_offset(25, 80), 3999);
  EXPECT_EQ(non_negative(-3), 0);
  EXPECT_EQ(non_negative(0), 0);
  EXPECT_EQ(non_negative(6), 6);
}

TEST(Utilities, SubstringBetweenAndCharAt) {
  // Both ends are inclusive and count from 1. An end past the text is cut back to its length, as
  // in the 5 to 9 case below.
  EXPECT_EQ(substring_between("ABCDEF", 2, 4), "BCD");
  EXPECT_EQ(substring_between("ABCDEF", 3, 2), "");  // b = a - 1
  EXPECT_EQ(substring_between("ABCDEF", 5, 9), "EF");
  EXPECT_EQ(substring_between("ABCDEF", 1, 6), "ABCDEF");
  EXPECT_EQ(char_at("AB", 1), 'A');
  EXPECT_EQ(char_at("AB", 3), 0);
  EXPECT_EQ(char_at("AB", 0), 0);
  EXPECT_EQ(char_at("\xB3", 1), 0xB3);  // CP437 codes are not negative
}

TEST(Utilities, ReplaceCharAt) {
  const std::string s = "0123456789ABCDEF";  // 16 characters
  std::string r = replace_char_at(s, 8, "xyz");
  EXPECT_EQ(r.size(), 18u);
  // One character goes and three come in, so 16 becomes 18. The text is not overwritten in place.
  EXPECT_EQ(r, "0123456xyz89ABCDEF");
  EXPECT_EQ(replace_char_at(s, 1, "--"), "--123456789ABCDEF");
  EXPECT_EQ(replace_char_at(s, 16, "!"), "0123456789ABCDE!");
  // The position just past the end is allowed and appends.
  EXPECT_EQ(replace_char_at(s, 17, "!"), s + "!");
  // The number brings its own leading blank, hence two blanks before 53.
  EXPECT_EQ(replace_char_at("Errore #", 8, number_text(53)), "Errore  53");
}

TEST(Utilities, NumberTextAndFullLine) {
  // A number that is not negative gets a blank where the minus sign would stand.
  EXPECT_EQ(number_text(12), " 12");
  EXPECT_EQ(number_text(0), " 0");
  EXPECT_EQ(number_text(-3), "-3");
  EXPECT_EQ(full_line(""), std::string(80, ' '));
  EXPECT_EQ(full_line("abc"), "abc" + std::string(77, ' '));
  // Longer texts are cut at 80, so the result fills exactly one screen row.
  EXPECT_EQ(full_line(std::string(85, 'q')), std::string(80, 'q'));
  EXPECT_EQ(blank_line, std::string(80, ' '));
}

}  // namespace
}  // namespace tola
