/*
 * Cuts a statement into words in one pass over its characters and, in checking mode, tests
 * characters and pairs and counts brackets on the way. Words fill a table from entry 1, and each
 * character joins the word being collected, ends it or stands alone. Errors go to the caller's
 * sink without stopping the scan. A separate function tests one word for the form of a number.
 */
#include "language/scanner.h"

#include "language/compile_errors.h"
#include "language/utilities.h"

namespace tola {

namespace {

bool is_word_char(int c) {
  return c == '.' || c == '#' || c == '$' || c == '%' || is_digit(c) || is_capital(c);
}

// Reports of errors 0 and 11 per statement are limited, so that a long line of
// wrong characters gives a readable listing instead of one report per character.
constexpr int max_scan_reports = 20;

}  // namespace

ScanResult scan_statement(std::string_view text, ScanMode mode, const PairTable* pairs,
                          const ScanErrorSink& on_error) {
  ScanResult result;
  scan_statement(text, mode, pairs, on_error, result);
  return result;
}

void scan_statement(std::string_view text, ScanMode mode, const PairTable* pairs,
                    const ScanErrorSink& on_error, ScanResult& result) {
  auto& words = result.words;
  // The caller may pass the same result again, so words of the previous statement must go first.
  for (long i = 1; i <= max_words; ++i) words[i].clear();
  int& paren_depth = result.paren_depth;
  int& bracket_depth = result.bracket_depth;
  paren_depth = 0;
  bracket_depth = 0;
  long w = 1;
  bool in_string = false;
  long quote_column = 0;  // where the open string began
  int reports = 0;
  const bool checking = mode == ScanMode::checking;
  // The word being collected; a w beyond the table reads as empty (100 words fit).
  const auto current_empty = [&] { return w > max_words || words[w].empty(); };
  // Moves on only if the current word has text, so a run of blanks leaves no empty words.
  const auto close_word = [&] {
    ++w;
    if (words[w - 1].empty()) --w;
  };
  const auto report = [&](int number, long column) {
    if (reports++ < max_scan_reports && on_error) on_error(number, static_cast<int>(column));
  };

  const long length = static_cast<long>(text.size());
  for (long j = 1; j <= length; ++j) {
    const int c = static_cast<unsigned char>(text[static_cast<std::size_t>(j - 1)]);
    bool exponent_sign = false;
    // An opening quote falls through to the string branch and joins the current word; the closing
    // one ends the word. So "A""B" gives two words.
    if (c == '"') {
      in_string = !in_string;
      if (in_string) quote_column = j;
      if (!in_string) {
        words[w].push_back('"');
        ++w;
        continue;
      }
    }
    if (in_string) {
      words[w].push_back(static_cast<char>(c));
      continue;
    }
    if (checking) {
      const int n = char_at(text, j + 1);
      const int row = (c >= 32 && c <= 95) ? c - 31 : 0;
      const bool next_ok = n == 0 || (n >= 32 && n <= 95);
      // A bad character is reported twice, as the next of its neighbour and as itself: "Aa"
      // reports columns 1 and 2.
      if (row == 0 || !next_ok) {
        report(err::bad_character, j);
      } else {
        if (c == '(') ++paren_depth;
        else if (c == ')') --paren_depth;
        else if (c == '[') ++bracket_depth;
        else if (c == ']') --bracket_depth;
        if (pairs && pairs->forbidden(c, n)) report(err::forbidden_pair, j);
      }
    }
    if (c == ' ') {
      close_word();
      continue;
    }
    // Keeps 1E+5 one word, while in A+5 the sign stands alone.
    if ((c == '+' || c == '-') && !current_empty()) {
      const std::string& cur = words[w];
      if (is_digit(static_cast<unsigned char>(cur.front())) && cur.back() == 'E') exponent_sign = true;
    }
    if (is_word_char(c) || exponent_sign) {
      words[w].push_back(static_cast<char>(c));
      continue;
    }
    if (is_arith_operator(c) || is_list_closer(c)) {
      close_word();
      words[w] = std::string(1, static_cast<char>(c));
      ++w;
      continue;
    }
    // The bracket stays with the name before it: "SIN(" is one word.
    if (c == '(' || c == '[') {
      words[w].push_back(static_cast<char>(c));
      ++w;
      continue;
    }
    if (is_relation_char(c)) {
      const std::string& before = words[w - 1];
      // Looks back one word, so "<" and "=" join as "<=" even with blanks between them.
      if (current_empty() && (before == "-" || (!before.empty() && is_relation_char(static_cast<unsigned char>(before.front()))))) {
        words[w - 1].push_back(static_cast<char>(c));
      } else {
        close_word();
        words[w] = std::string(1, static_cast<char>(c));
        ++w;
      }
      continue;
    }
    // Any other character is dropped.
  }
  // A string never closed would carry the rest of the statement as text: error 0 at
  // its opening quote.
  result.unclosed_string = in_string;
  if (in_string && checking) report(err::bad_character, quote_column);
  // A full table counts max_words; otherwise an empty last word is left out.
  if (w > max_words) w = max_words + 1;
  result.word_count = static_cast<int>(current_empty() ? w - 1 : w);
}


// Tests the form, not the size. Digits are required on both sides of a point, so "5." and ".5"
// fail. In "1.5E-3" p goes from 1 to 7, where 0 marks the end.
bool is_number_literal(std::string_view word) {
  long p = 1;
  const auto at = [&](long i) { return char_at(word, i); };
  bool ok = false;
  const auto digits = [&] {
    const long start = p;
    while (is_digit(at(p))) ++p;
    return p > start;
  };
  // Expects p on the "E"; anything after the exponent's digits makes it fail.
  const auto exponent = [&] {
    ++p;  // the "E"
    if (at(p) == '+' || at(p) == '-') ++p;
    return digits() && at(p) == 0;
  };
  if (digits()) {
    const int c = at(p);
    if (c == 0) {
      ok = true;
    } else if (c == '.') {
      ++p;
      if (digits()) {
        const int d = at(p);
        ok = d == 0 || (d == 'E' && exponent());
      }
    } else if (c == 'E') {
      ok = exponent();
    }
  }
  return ok;
}

}  // namespace tola
