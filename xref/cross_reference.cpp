#include "xref/cross_reference.h"

#include "language/source_line.h"

#include "console/cp437.h"
#include "console/failure.h"
#include "language/scanner.h"
#include "language/splitter.h"
#include "language/utilities.h"

namespace tola {

namespace {

// Box-drawing characters of code page 437, double lines.
constexpr char dbl_horizontal = '\xCD', dbl_vertical = '\xBA';
constexpr char dbl_top_left = '\xC9', dbl_top_right = '\xBB', dbl_top_tee = '\xCB';
constexpr char dbl_left_tee = '\xCC', dbl_right_tee = '\xB9', dbl_cross = '\xCE';
constexpr char dbl_bottom_left = '\xC8', dbl_bottom_right = '\xBC', dbl_bottom_tee = '\xCA';

constexpr int name_part = 13;       // between the left border and the middle one
constexpr int name_width = 12;      // the name after one blank
constexpr int reference_part = 64;  // 16 fields of 4
constexpr int inner_width = 78;     // a one-column box: 80 less its two borders

std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// A border row of the two-column table.
std::string rule_row(char left, char middle, char right) {
  std::string s(1, left);
  s.append(name_part, dbl_horizontal);
  s += middle;
  s.append(reference_part, dbl_horizontal);
  s += right;
  return s;
}

std::string table_row(std::string_view name_cell, std::string_view references) {
  std::string s(1, dbl_vertical);
  s += padded(name_cell, name_part);
  s += dbl_vertical;
  s += padded(references, reference_part);
  s += dbl_vertical;
  return s;
}

// Rows of the one-column box of the source lines.
std::string box_rule(char left, char right) {
  std::string s(1, left);
  s.append(inner_width, dbl_horizontal);
  s += right;
  return s;
}

std::string box_row(std::string_view text) {
  std::string s(1, dbl_vertical);
  s += padded(text, inner_width);
  s += dbl_vertical;
  return s;
}

}  // namespace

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
}

int CrossReference::next_reference_number() {
  if (reference_number_ == max_reference_number) fail(code::overflow);
  return ++reference_number_;
}

void CrossReference::note_on_line(int number) {
  if (source_lines_.empty() || source_lines_.back().line != line_number_)
    source_lines_.push_back({line_number_, number, number});
  else
    source_lines_.back().last = number;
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
  if (node_count_ == max_names) fail(code::table_bound);
  const int node = ++node_count_;
  names_[node] = name;
  references_[node] = reference_field(number);
  next_[node] = current;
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
  out.write_line(rule_row(dbl_top_left, dbl_top_tee, dbl_top_right));
  out.write_line(table_row("IDENTIFICAT. ", " NUMERO DI LINEA"));
  out.write_line(rule_row(dbl_left_tee, dbl_cross, dbl_right_tee));
  out.write_line(table_row("", ""));
  for (int node = head_; node != 0; node = next_[node]) {
    const std::string& references = references_[node];
    out.write_line(table_row(" " + padded(names_[node], name_width), references.substr(0, reference_part)));
    for (std::size_t at = reference_part; at < references.size(); at += reference_part)
      out.write_line(table_row("", references.substr(at, reference_part)));
  }
  out.write_line(table_row("", ""));
  out.write_line(rule_row(dbl_bottom_left, dbl_bottom_tee, dbl_bottom_right));
  write_source_lines(out);
  if (!missing_chars_.empty()) out.write_line("");
  for (const auto& [line, m] : missing_chars_)
    out.write_line(missing_char_message_ + missing_char_suffix(m, static_cast<int>(line)));
  out.write_line("");
}

void CrossReference::write_source_lines(TextWriter& out) const {
  if (source_lines_.empty()) return;
  out.write_line("");
  out.write_line(box_rule(dbl_top_left, dbl_top_right));
  out.write_line(box_row(" RIGA DEL FILE: NUMERI DI LINEA DELLA TABELLA"));
  out.write_line(box_rule(dbl_left_tee, dbl_right_tee));
  for (const SourceLineNumbers& l : source_lines_) {
    std::string text = " riga " + std::to_string(l.line) + ": " + std::to_string(l.first);
    if (l.last != l.first) text += "-" + std::to_string(l.last);
    out.write_line(box_row(text));
  }
  out.write_line(box_rule(dbl_bottom_left, dbl_bottom_right));
}

}  // namespace tola
