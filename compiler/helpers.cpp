// The shared translation helpers: text replacement, list splitting, character search,
// name check and the structure stack.
#include <algorithm>

#include "compiler/compiler.h"
#include "language/utilities.h"

namespace tola {

// Translators use these helpers to cut up the current entry, test names and track open structures.
// Splits, searches and name checks count positions from 1 and leave their results in members,
// which the next call overwrites, so callers read them first. The constructor fills function rows
// 1 to 3, so a program's own FUNCTION definitions start at row 4.
Compiler::Compiler(const CompilerTables& t, const Catalogue& cat) : tables(t), catalogue(cat) {
  function_names[1] = "FRC(";
  function_names[2] = "ASN(";
  function_names[3] = "ACS(";
  function_count = 3;
}

std::string Compiler::entry_text(int i) const {
  if (i < 1 || i > entry_count || i > max_entries) return {};
  return entries[i];
}

void Compiler::append_number(int i, long n) { entries[i] += number_text(n); }

void Compiler::replace_text(std::string_view x, std::string_view y) {
  std::string& e = entry();
  if (x.empty() || e.size() < x.size()) return;
  if (e.find(x) == std::string::npos) return;
  std::string out;
  out.reserve(e.size() + y.size());
  std::size_t j = 0;
  while (j < e.size()) {
    // Scanning resumes behind the match and never rereads y, so a y that contains x cannot loop.
    // String literals are replaced too.
    if (e.compare(j, x.size(), x) == 0) {
      out.append(y);
      j += x.size();
    } else {
      out.push_back(e[j]);
      ++j;
    }
  }
  e = std::move(out);
}

void Compiler::split_list(int first, int last) {
  const std::string& e = entry();
  // At least one position is looked at; an empty range (first = last + 1) thus
  // gives one item holding the character at first.
  const int stop = std::max(first, last);
  // Commas inside brackets or strings do not split: A(1,2),B gives two items. For A,B->C the items
  // are A, B and C with arrow_index 1, so items above that index are outputs.
  int start = first, n = 0, depth = 0;
  bool in_string = false;
  arrow_index = -1;
  const auto item = [&](int from, int to) { list_items[n] = substring_between(e, from, to); };
  for (int p = first; p <= stop; ++p) {
    const int c = char_at(e, p);
    if (c == '"') in_string = !in_string;
    if (in_string) continue;
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    if (c == '-' && char_at(e, p + 1) == '>' && arrow_index < 0) {
      item(start, p - 1);
      arrow_index = n;
      ++n;
      start = p + 2;
    } else if (c == ',' && depth == 0) {
      item(start, p - 1);
      ++n;
      start = p + 1;
    }
  }
  item(start, stop);
  last_item = n;
}

void Compiler::find_char(int code, int first, int last) {
  const std::string& e = entry();
  bool in_string = false;
  // After a failed search found_position keeps its old value, so test found before using it.
  found = false;
  for (int p = first; p <= last; ++p) {
    const int c = char_at(e, p);
    if (c == '"') {
      in_string = !in_string;
    } else if (!in_string && c == code) {
      found = true;
      found_position = p;
      return;
    }
  }
}

void Compiler::check_name() {
  name_suffix = 0;
  name_ok = true;
  name_has_args = false;
  const std::string& s = name_text;
  if (!is_capital(char_at(s, 1))) {
    name_ok = false;
    return;
  }
  long i = 2;
  for (;; ++i) {
    const int c = char_at(s, i);
    if (c == 0) return;
    if (is_capital(c) || is_digit(c)) continue;
    if (c == '$' || c == '%') {
      name_suffix = c;
      // A suffix must end the name or stand directly before "(": A$ and A$(I) pass, A$B fails.
      const int d = char_at(s, i + 1);
      if (d == 0) return;
      if (d == '(') {
        ++i;
        break;
      }
      name_ok = false;
      return;
    }
    if (c == '(') break;
    name_ok = false;
    return;
  }
  name_has_args = true;
  // Only the closing bracket is checked here; the subscripts themselves are not examined.
  name_ok = s.back() == ')';
}

bool Compiler::check_name(std::string_view text) {
  name_text = std::string(text);
  check_name();
  return name_ok;
}

void Compiler::push_structure(int code) {
  if (nesting_depth < max_nesting) {
    nesting_stack[static_cast<std::size_t>(nesting_depth)] = code;
    ++nesting_depth;
  }
}

void Compiler::pop_structure(int code) {
  // An open level is closed even when its code differs, so later ENDs are compared with the level
  // outside it.
  if (nesting_depth > 0) --nesting_depth;
  if (nesting_stack[static_cast<std::size_t>(nesting_depth)] != code) report_error(err::end_mismatch);
}

bool Compiler::ends_without_bracket() {
  const std::string& e = entry();
  return e.empty() || e.back() != ')';
}

}  // namespace tola
