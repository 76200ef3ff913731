/*
 * Turns a source into an indented listing, with page breaks when the printer flag is set. For each
 * source line, run() has the splitter fill pieces_ and piece_count_, writes the pieces through
 * write_piece(), then calls end_of_piece() for paging and the Esc poll. indent_ carries over from
 * piece to piece and line to line, so each piece's column depends on all those before it.
 * line_count_ drives the page breaks, and page_header() sets it back to zero.
 */
#include "format/formatter.h"

#include "console/box.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "language/source_line.h"
#include "language/splitter.h"
#include "language/statement_forms.h"
#include "language/utilities.h"

namespace tola {

bool pages_output(const std::string& device) { return device == "LPT1:" || device == "lpt1:"; }

std::string header_stamp(const ClockReading& clock) { return clock.date + " " + clock.time; }

// The console and the writer are held by reference, so both must outlive the formatter.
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
    // Entry 0 is tested below even when no pieces were found, so an earlier line's continuation
    // must not linger in it.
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
    // These messages stand at column 0 whatever the indentation, and count for paging and the Esc
    // poll as pieces do.
    for (const MissingChar& m : missing) {
      write_at(0, missing_char_message_ + missing_char_suffix(m, line));
      if (end_of_piece()) return Outcome::abandoned;
    }
  }
  // Only the final sum matters: a surplus closing leaves it negative and also brings the message,
  // while a closing before its opening (-3, then +3) cancels out.
  if (indent_ != 0) {
    empty_line();
    out_.write_line(unbalanced_message_);
  }
  // With 10 lines counted this writes 58 - 10 + 1 = 49 empty lines, uncounted, so no further
  // header follows.
  if (printer_ && line_count_ != page_lines)
    for (long n = page_lines - line_count_ + 1; n > 0; --n) empty_line();
  empty_line();
  return Outcome::finished;
}

bool Formatter::end_of_piece() {
  // A counted empty line may already have brought the count to 58; without this check the
  // increment would make it 59 and the equality test would miss the page's end.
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

namespace {

// The form of a piece as the formatter sees it: a piece that ends with "->" is a case
// label whatever it begins with; otherwise the first form of the table that matches.
const StatementForm* form_of_piece(std::string_view piece) {
  for (const StatementForm& form : statement_forms())
    if (form.match == Match::suffix && form.matches(piece)) return &form;
  for (const StatementForm& form : statement_forms())
    if (form.match != Match::suffix && form.matches(piece)) return &form;
  return nullptr;
}

}  // namespace

void Formatter::write_piece(const std::string& p) {
  if (p.starts_with("!")) return write_at(0, p);  // a directive or a comment
  const StatementForm* form = form_of_piece(p);
  // Any other END closes a structure as the known ones do.
  const Layout layout = form ? form->layout : p.starts_with("END ") ? Layout::outdents_before : Layout::plain;
  // From indentation 6, indents_after writes at 6 and leaves 9, while then_branch_indents writes
  // at 8 and leaves 9. From 9, outdents_before writes at 6, but forward_outdents still writes at 9
  // and only then drops to 6.
  switch (layout) {
    case Layout::plain:
      write_at(indent_, p);
      break;
    case Layout::then_empty_line:
      write_at(indent_, p);
      counted_empty_line();
      break;
    case Layout::indents_after:
      write_at(indent_, p);
      change_indent(indent_step);
      break;
    case Layout::then_branch_indents:
      write_at(indent_ + then_offset, p);
      change_indent(indent_step);
      break;
    case Layout::one_left:
      write_at(indent_ - 1, p);
      break;
    case Layout::two_left:
      write_at(indent_ - 2, p);
      break;
    case Layout::outdents_before:
      change_indent(-indent_step);
      write_at(indent_, p);
      break;
    case Layout::outdents_then_empty_line:
      change_indent(-indent_step);
      write_at(indent_, p);
      counted_empty_line();
      break;
    case Layout::forward_outdents:
      write_at(indent_, p);
      change_indent(-indent_step);
      counted_empty_line();
      break;
  }
}

void Formatter::write_at(int column, const std::string& text) {
  // Surplus closings can make the column negative, which the cast alone would turn into a huge
  // length.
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
  // Tested before the store, so a failure leaves indent_ as it was: 32766 + 3 = 32769 is refused.
  if (next > 32767 || next < -32768) fail(code::overflow);
  indent_ = next;
}

void Formatter::page_check() {
  if (printer_ && line_count_ == page_lines) {
    // With 58 listing lines on the page, its 5 header lines and these 3 make 66.
    for (int i = 0; i < 3; ++i) empty_line();
    page_header();
  }
}

void Formatter::page_header() {
  if (!printer_) return;
  ++page_;
  line_count_ = 0;
  std::string name = decode_disk_line(source_name_).substr(0, 32);
  // Cut or padded to exactly 32 characters, the name keeps the rest of the header in fixed
  // columns.
  name.resize(32, ' ');
  out_.write_line(name + "- TOLA SYSTEM - " + stamp_ + " - pag." + number_text(page_) + " ");
  out_.write_line(std::string(80, box::double_horizontal));
  for (int i = 0; i < 3; ++i) empty_line();
}

}  // namespace tola
