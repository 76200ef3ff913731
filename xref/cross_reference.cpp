#include "xref/cross_reference.h"

#include <algorithm>
#include <limits>

#include "language/source_line.h"

#include "console/box.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/files.h"
#include "language/scanner.h"
#include "language/splitter.h"
#include "language/utilities.h"

namespace tola {

namespace {


// A table row takes 1 + 13 + 1 + 64 + 1 = 80 characters, the same as the box with 1 + 78 + 1, so
// these widths must change together.
constexpr int name_part = 13;       // between the left border and the middle one
constexpr int name_width = 12;      // the name after one blank
constexpr int reference_part = 64;  // 16 fields of 4
constexpr int inner_width = 78;     // a one-column box: 80 less its two borders

// A border row of the two-column table.
std::string rule_row(char left, char middle, char right) {
  std::string s(1, left);
  s.append(name_part, box::double_horizontal);
  s += middle;
  s.append(reference_part, box::double_horizontal);
  s += right;
  return s;
}

std::string table_row(std::string_view name_cell, std::string_view references) {
  std::string s(1, box::double_vertical);
  s += fit_to_width(name_cell, name_part);
  s += box::double_vertical;
  s += fit_to_width(references, reference_part);
  s += box::double_vertical;
  return s;
}

// Rows of the one-column box of the source lines.
std::string box_rule(char left, char right) {
  std::string s(1, left);
  s.append(inner_width, box::double_horizontal);
  s += right;
  return s;
}

std::string box_row(std::string_view text) {
  std::string s(1, box::double_vertical);
  s += fit_to_width(text, inner_width);
  s += box::double_vertical;
  return s;
}

// An include directive as the compiler follows it: "!$I=" at the start of the line, the
// file's name between the quotes after it.
bool is_include(const std::string& line) { return line.starts_with("!$I="); }
std::string include_name(const std::string& line) {
  return substring_between(line, 6, static_cast<long>(line.size()) - 1);
}

}  // namespace

// Keeps the tail of the text, so 12345 gives 2345 with no blank before it. The fixed width lets
// write_listing cut a list at multiples of 64 without splitting a number.
std::string reference_field(int number) {
  const std::string text = "  " + number_text(number);
  return text.substr(text.size() - reference_field_width);
}

CrossReference::CrossReference(const KeywordTable& keywords) : keywords_(keywords) {}

void CrossReference::read(TextReader& source) {
  std::vector<MissingChar> missing;
  while (!source.eof()) {
    add_line(read_source_line(source, missing));
    for (const MissingChar& m : missing) missing_chars_.emplace_back(line_number_, m);
  }
}

void CrossReference::add_line(const std::string& line) {
  ++line_number_;
  line_row_ = SourceLineNumbers{};
  line_row_.line = line_number_;
  piece_count_ = 0;
  pieces_[0].clear();
  PieceTable table(pieces_, piece_count_);
  split_statements(line, SplitMode::listing, table);
  if (!pieces_[0].empty()) {
    // The rest of the statement before: its identifiers take that statement's number.
    int number = last_statement_;
    if (number == 0) {
      number = last_statement_ = next_reference_number();
      note_on_line(number);
    }
    collect(pieces_[0], number);
  }
  for (int p = 1; p <= piece_count_; ++p) {
    const std::string& piece = pieces_[static_cast<std::size_t>(p)];
    const int number = next_reference_number();
    note_on_line(number);
    if (piece.starts_with("!")) continue;
    last_statement_ = number;
    collect(piece, number);
  }
  const bool include = is_include(line);
  if (!include) count_compiled(line, line_row_);
  if (line_row_.first == 0 && line_row_.compiled_first == 0 && !include) return;
  source_lines_.push_back(line_row_);
  if (!include) return;
  // The included file's statements, numbered as the compiler numbers them.
  const std::size_t at = source_lines_.size() - 1;
  const int before = compiled_count_;
  try {
    follow_include(include_name(line), 1);
  } catch (const Failure&) {
    source_lines_[at].unreadable = true;
  }
  if (compiled_count_ > before) {
    source_lines_[at].compiled_first = before + 1;
    source_lines_[at].compiled_last = compiled_count_;
  }
}

// The compiler's pieces of one line (directive mode, the count never reset, so that a
// line beginning with AND continues the statement before it).
void CrossReference::count_compiled(const std::string& line, SourceLineNumbers& row) {
  compiled_piece_.clear();
  const int before = compiled_count_;
  PieceTable table([this](int) -> std::string& { return compiled_piece_; }, std::numeric_limits<int>::max(),
                   compiled_count_);
  split_statements(line, SplitMode::directive, table);
  if (compiled_count_ > before) {
    row.compiled_first = before + 1;
    row.compiled_last = compiled_count_;
  }
}

// An included file, as the compiler reads it: its own include directives are followed
// down to the compiler's deepest level, past which the directive is a statement.
void CrossReference::follow_include(const std::string& name, int level) {
  TextReader reader(resolve_name(name));
  long number = 0;
  do {
    const std::string line = read_source_line(reader);
    ++number;
    SourceLineNumbers row;
    row.line = number;
    row.file = name;
    if (is_include(line) && level < max_include_depth) {
      source_lines_.push_back(row);
      const std::size_t at = source_lines_.size() - 1;
      const int before = compiled_count_;
      try {
        follow_include(include_name(line), level + 1);
      } catch (const Failure&) {
        source_lines_[at].unreadable = true;
      }
      if (compiled_count_ > before) {
        source_lines_[at].compiled_first = before + 1;
        source_lines_[at].compiled_last = compiled_count_;
      }
      continue;
    }
    count_compiled(line, row);
    if (row.compiled_first != 0) source_lines_.push_back(row);
  } while (!reader.eof());
}

int CrossReference::next_reference_number() {
  // Tested before the increment, so 32767 is still given out and the next request fails.
  if (reference_number_ == max_reference_number) fail(code::overflow);
  return ++reference_number_;
}

void CrossReference::note_on_line(int number) {
  if (line_row_.first == 0) line_row_.first = number;
  line_row_.last = number;
}

void CrossReference::collect(const std::string& piece, int number) {
  const ScanResult scan = scan_statement(piece, ScanMode::listing, nullptr);
  for (int w = 1; w <= scan.word_count; ++w) {
    const std::string& word = scan.words[w];
    if (is_capital(char_at(word, 1)) && !is_language_word(word)) enter(word, number);
  }
}

bool CrossReference::is_language_word(const std::string& word) const { return keywords_.number(word) != 0; }

// The names form a list in alphabetical order (by character codes, a name before the
// longer names it begins) over the name table: the walk from the head stops at the
// first name not less than the new one, or at the end marker 0.
void CrossReference::enter(const std::string& name, int number) {
  int current = head_, previous = head_;
  while (current != 0 && names_[current] < name) {
    previous = current;
    current = next_[current];
  }
  if (current != 0 && names_[current] == name) {
    references_[current] += reference_field(number);
    return;
  }
  // Tested only for a new name and before anything is stored: a full table still takes references
  // to names it knows.
  if (node_count_ == max_names) fail(code::table_bound);
  const int node = ++node_count_;
  names_[node] = name;
  references_[node] = reference_field(number);
  next_[node] = current;
  // No step was taken, so the name goes before the head or into an empty list. Otherwise previous
  // is the node to relink: Casa between Beta and Delta hangs on Beta.
  if (current == head_) head_ = node;
  else next_[previous] = node;
}

std::vector<std::pair<std::string, std::string>> CrossReference::names_in_order() const {
  std::vector<std::pair<std::string, std::string>> list;
  for (int node = head_; node != 0; node = next_[node]) list.emplace_back(names_[node], references_[node]);
  return list;
}

void CrossReference::write_listing(TextWriter& out, const std::string& source_name) const {
  out.write_line("");
  out.write_line("");
  out.write_line("  PROGRAMMA   : " + decode_disk_line(source_name));
  out.write_line("");
  out.write_line(rule_row(box::double_top_left, box::double_top_tee, box::double_top_right));
  out.write_line(table_row("IDENTIFICAT. ", " NUMERO DI LINEA"));
  out.write_line(rule_row(box::double_left_tee, box::double_cross, box::double_right_tee));
  out.write_line(table_row("", ""));
  for (int node = head_; node != 0; node = next_[node]) {
    const std::string& references = references_[node];
    out.write_line(table_row(" " + fit_to_width(names_[node], name_width), references.substr(0, reference_part)));
    for (std::size_t at = reference_part; at < references.size(); at += reference_part)
      out.write_line(table_row("", references.substr(at, reference_part)));
  }
  out.write_line(table_row("", ""));
  out.write_line(rule_row(box::double_bottom_left, box::double_bottom_tee, box::double_bottom_right));
  write_source_lines(out);
  if (!missing_chars_.empty()) out.write_line("");
  for (const auto& [line, m] : missing_chars_)
    out.write_line(missing_char_message_ + missing_char_suffix(m, static_cast<int>(line)));
  out.write_line("");
}

void CrossReference::write_source_lines(TextWriter& out) const {
  if (source_lines_.empty()) return;
  const bool both = std::any_of(source_lines_.begin(), source_lines_.end(), [](const SourceLineNumbers& l) {
    return !l.file.empty() || l.unreadable || l.first != l.compiled_first || l.last != l.compiled_last;
  });
  const auto range = [](int first, int last) {
    if (first == 0) return std::string("-");
    return std::to_string(first) + (last != first ? "-" + std::to_string(last) : "");
  };
  out.write_line("");
  out.write_line(box_rule(box::double_top_left, box::double_top_right));
  out.write_line(box_row(both ? " RIGA DEL FILE: NUMERI DI LINEA DELLA TABELLA, ISTRUZIONI DEL COMPILATORE"
                              : " RIGA DEL FILE: NUMERI DI LINEA DELLA TABELLA"));
  out.write_line(box_rule(box::double_left_tee, box::double_right_tee));
  for (const SourceLineNumbers& l : source_lines_) {
    std::string text = l.file.empty() ? " riga " + std::to_string(l.line) + ": " + range(l.first, l.last)
                                      : "   " + l.file + ":" + std::to_string(l.line);
    if (both) {
      text.resize(std::max<std::size_t>(text.size() + 1, 26), ' ');
      text += "compilatore: " + range(l.compiled_first, l.compiled_last);
      if (l.unreadable) text += " (file incluso illeggibile)";
    }
    out.write_line(box_row(text));
  }
  out.write_line(box_rule(box::double_bottom_left, box::double_bottom_right));
}

}  // namespace tola
