#include "format/formatter.h"

#include "console/cp437.h"
#include "console/failure.h"
#include "language/source_line.h"
#include "language/splitter.h"
#include "language/utilities.h"

namespace tola {

bool pages_output(const std::string& device) { return device == "LPT1:" || device == "lpt1:"; }

std::string header_stamp(const ClockReading& clock) { return clock.date + " " + clock.time; }

Formatter::Formatter(Console& console, TextWriter& out, std::string source_name, bool printer,
                     std::string stamp, std::string unbalanced_message)
    : console_(console),
      out_(out),
      source_name_(std::move(source_name)),
      printer_(printer),
      stamp_(std::move(stamp)),
      unbalanced_message_(std::move(unbalanced_message)) {}

Formatter::Outcome Formatter::run(TextReader& source) {
  indent_ = 0;
  page_ = 0;
  line_count_ = 0;
  if (printer_) page_header();
  PieceTable table(pieces_, piece_count_);
  std::vector<MissingChar> missing;
  int line = 0;
  while (!source.eof()) {
    piece_count_ = 0;
    pieces_[0].clear();
    split_statements(read_source_line(source, missing), SplitMode::listing, table);
    ++line;
    if (!pieces_[0].empty()) {
      const std::size_t first = pieces_[0].find_first_not_of(' ');
      write_at(indent_ + indent_step, pieces_[0].substr(first));
      if (end_of_piece()) return Outcome::abandoned;
    }
    for (int p = 1; p <= piece_count_; ++p) {
      write_piece(pieces_[static_cast<std::size_t>(p)]);
      if (end_of_piece()) return Outcome::abandoned;
    }
    for (const MissingChar& m : missing) {
      write_at(0, missing_char_message_ + missing_char_suffix(m, line));
      if (end_of_piece()) return Outcome::abandoned;
    }
  }
  if (indent_ != 0) {
    empty_line();
    out_.write_line(unbalanced_message_);
  }
  if (printer_ && line_count_ != page_lines)
    for (long n = page_lines - line_count_ + 1; n > 0; --n) empty_line();
  empty_line();
  return Outcome::finished;
}

bool Formatter::end_of_piece() {
  page_check();
  ++line_count_;
  page_check();
  const std::optional<Key> k = console_.poll_key();
  if (k && k->is(key::esc)) {
    empty_line();
    return true;
  }
  return false;
}

void Formatter::write_piece(const std::string& p) {
  const auto is = [&](std::string_view text) { return std::string_view(p) == text; };
  const auto begins = [&](std::string_view text) { return p.starts_with(text); };
  if (begins("!")) {
    write_at(0, p);
  } else if (p.ends_with("->") || is("OTHERWISE")) {
    write_at(indent_ - 2, p);
  } else if (begins("PROGRAM ") || begins("DIM ")) {
    write_at(indent_, p);
    counted_empty_line();
  } else if (begins("PROCEDURE ") || is("EXCEPTION") || begins("FUNCTION ") || begins("FOR ") ||
             begins("WHILE ") || is("REPEAT") || is("BEGIN") || begins("CASE ")) {
    write_at(indent_, p);
    change_indent(indent_step);
  } else if (is("THEN")) {
    write_at(indent_ + then_offset, p);
    change_indent(indent_step);
  } else if (is("ELSE")) {
    write_at(indent_ - 1, p);
  } else if (is("END PROCEDURE") || is("END FUNCTION") || is("END PROGRAM") || is("END EXCEPTION")) {
    change_indent(-indent_step);
    write_at(indent_, p);
    counted_empty_line();
  } else if (is("FORWARD")) {
    write_at(indent_, p);
    change_indent(-indent_step);
    counted_empty_line();
  } else if (begins("END ") || begins("UNTIL ")) {
    change_indent(-indent_step);
    write_at(indent_, p);
  } else {
    write_at(indent_, p);
  }
}

void Formatter::write_at(int column, const std::string& text) {
  std::string line(static_cast<std::size_t>(non_negative(column)), ' ');
  line += text;
  out_.write_line(line);
}

void Formatter::empty_line() { out_.write_line(""); }

void Formatter::counted_empty_line() {
  empty_line();
  ++line_count_;
}

// The indentation is a 16-bit integer: beyond its range is an arithmetic overflow.
void Formatter::change_indent(int by) {
  const int next = indent_ + by;
  if (next > 32767 || next < -32768) fail(code::overflow);
  indent_ = next;
}

void Formatter::page_check() {
  if (printer_ && line_count_ == page_lines) {
    for (int i = 0; i < 3; ++i) empty_line();
    page_header();
  }
}

void Formatter::page_header() {
  if (!printer_) return;
  ++page_;
  line_count_ = 0;
  std::string name = decode_disk_line(source_name_).substr(0, 32);
  name.resize(32, ' ');
  out_.write_line(name + "- TOLA SYSTEM - " + stamp_ + " - pag." + number_text(page_) + " ");
  out_.write_line(std::string(80, '\xCD'));
  for (int i = 0; i < 3; ++i) empty_line();
}

}  // namespace tola
