// Expression rewriting: number literals with the "%" and "$" prefixes, the constants
// TRUE, FALSE and MAXINT, the "FN" prefix of function calls and square brackets.
// The rewritings act only outside string literals; literals, constants and function
// names are replaced only where they stand as whole words, so that ISTRUE, %10 next
// to %1, GF( next to F( and "[" inside a string are left alone.
#include <algorithm>
#include <cmath>

#include "compiler/compiler.h"
#include "language/utilities.h"

namespace tola {

namespace {

// A character that continues a name or a number.
bool continues_word(int c) {
  return is_capital(c) || is_digit(c) || c == '.' || c == '$' || c == '%' || c == '#';
}

// Every occurrence of x outside string literals that is a whole word replaced by y:
// the character before it must not continue a word, nor the character after it
// when x itself ends with a word character.
void replace_word(std::string& e, std::string_view x, std::string_view y) {
  if (x.empty() || e.find(x) == std::string::npos) return;
  const bool check_after = continues_word(static_cast<unsigned char>(x.back()));
  std::string out;
  out.reserve(e.size() + y.size());
  bool in_string = false;
  std::size_t j = 0;
  while (j < e.size()) {
    const char c = e[j];
    if (!in_string && e.compare(j, x.size(), x) == 0) {
      const int before = j > 0 ? static_cast<unsigned char>(e[j - 1]) : 0;
      const int after = j + x.size() < e.size() ? static_cast<unsigned char>(e[j + x.size()]) : 0;
      if (!continues_word(before) && !(check_after && continues_word(after))) {
        out.append(y);
        j += x.size();
        continue;
      }
    }
    if (c == '"') in_string = !in_string;
    out.push_back(c);
    ++j;
  }
  e = std::move(out);
}

// "[" and "]" outside string literals turned into "(" and ")".
void round_brackets(std::string& e) {
  bool in_string = false;
  for (char& c : e) {
    if (c == '"') in_string = !in_string;
    else if (!in_string && c == '[') c = '(';
    else if (!in_string && c == ']') c = ')';
  }
}

}  // namespace

void Compiler::rewrite_literals() {
  const auto convert = [&](std::string& x, int base) {
    const long length = static_cast<long>(x.size());
    if ((base == 2 && length > 17) || (base == 16 && length > 5)) {
      report_error(err::bad_number, 1, " : " + x);
      return;
    }
    const std::string_view digits = hex_digits.substr(0, static_cast<std::size_t>(base));
    long value = 0;
    for (long p = 2; p <= length; ++p) {
      const auto at = digits.find(x[static_cast<std::size_t>(p - 1)]);
      if (at == std::string_view::npos) {
        report_error(err::bad_number, 1, " : " + x);
        return;
      }
      value += static_cast<long>(at) * static_cast<long>(std::pow(base, length - p));
      if (value > 32767) fail(code::overflow);
    }
    const std::string result = std::to_string(value);
    replace_word(entry(), x, result);
    x = result;
  };
  for (long k = 1; k <= word_count; ++k) {
    std::string& word = words[k];
    if (!word.empty() && word.front() == '%') convert(word, 2);
    if (!word.empty() && word.front() == '$') convert(word, 16);
  }
  replace_word(entry(), "TRUE", "-1");
  replace_word(entry(), "FALSE", "0");
  replace_word(entry(), "MAXINT", "32767");
}

void Compiler::classify_words() {
  first_keyword = 0;
  line_array_count = 0;
  line_call_count = 0;
  const int procs = std::min(st.proc_count, max_procedures);
  for (long j = 1; j <= word_count; ++j) {
    const std::string& word = words[j];
    if (word.empty()) continue;
    if (is_digit(static_cast<unsigned char>(word.front()))) {
      check_number(word);
      continue;
    }
    if (const int k = keyword_number(word); k > 0) {
      if (j == 1) first_keyword = k;
      const KeywordGroup group = keyword_group(k);
      if ((group == KeywordGroup::first_word_only && j > 1) || (group == KeywordGroup::first_or_second_word && j > 2) ||
          (group == KeywordGroup::never_first_word && j == 1))
        report_error(err::not_allowed);
      continue;
    }
    if (word.back() == '[') {
      if (line_array_count >= max_line_names) fail(code::table_bound);
      line_arrays[line_array_count++] = word;
      continue;
    }
    bool procedure = false;
    for (int p = 1; p <= procs && !procedure; ++p) procedure = st.proc_names[static_cast<std::size_t>(p)] == word;
    if (procedure) {
      if (!(j == 1 || (j == 2 && words[1] == "PROCEDURE"))) report_error(err::not_allowed);
      continue;
    }
    if (word.back() == '(' && word != "(" && words[j - 1] != "PROCEDURE") {
      bool known = false;
      for (int i = 0; i < line_call_count && !known; ++i) known = line_calls[i] == word;
      if (!known) {
        if (line_call_count >= max_line_names) fail(code::table_bound);
        line_calls[line_call_count++] = word;
      }
    }
  }
}

bool Compiler::resolve_names() {
  const int functions = std::min(function_count, max_functions);
  const auto is_function = [&](const std::string& w) {
    for (int f = 1; f <= functions; ++f)
      if (function_names[f] == w) return true;
    return false;
  };
  for (int i = 0; i < line_call_count; ++i) {
    if (!is_function(line_calls[i])) {
      error_suffix = " : " + line_calls[i];
      return false;
    }
  }
  for (int i = 0; i < line_call_count; ++i) replace_word(entry(), line_calls[i], "FN" + line_calls[i]);
  if (line_array_count == 0) return true;
  const int arrays = std::min(array_count, max_arrays);
  for (int i = 0; i < line_array_count; ++i) {
    bool declared = false;
    for (int m = 1; m <= arrays && !declared; ++m) declared = array_table[m][0] == line_arrays[i];
    if (!declared) {
      error_suffix = " : " + line_arrays[i];
      return false;
    }
  }
  round_brackets(entry());
  return true;
}

int Compiler::keyword_number(std::string_view word) const { return tables.keywords.number(word); }

}  // namespace tola
