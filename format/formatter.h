// The formatter's core: a TOLA source as an indented listing, one statement piece per
// line, and on the printer in pages of 66 lines with a header. It needs no chooser:
// the tool (formatter_tool.h) opens the source and the device and hands them over.
//
// Continuation lines: a source line that begins with OF, TO, STEP, AND, NOT or OR
// continues the statement of the line before; the splitter leaves those words in
// entry 0 of the pieces. They are written as a line of their own, before the line's
// pieces, at the current indentation + 3 (so "TO 10" under "FOR I=1" stands 3 columns
// right of the loop's body, "AND B" under "IF A" 3 columns right of the IF), and count
// as a listing line like a piece.
#pragma once
#include <array>
#include <string>

#include "console/console.h"
#include "console/files.h"

namespace tola {

inline constexpr int formatter_pieces = 51;  // pieces 0-50
inline constexpr int indent_step = 3;
inline constexpr int then_offset = 2;
inline constexpr int page_lines = 58;  // counted lines on a printed page

// Paging and the page header are for exactly these two spellings of the printer.
bool pages_output(const std::string& device);
// The header stamp: the date (mm-dd-yyyy), one blank, the time (hh:mm:ss).
std::string header_stamp(const ClockReading& clock);

class Formatter {
 public:
  enum class Outcome { finished, abandoned };

  // source_name goes into the page headers; unbalanced_message is the last line of a
  // listing whose structures do not close (catalogue message 55). Esc is looked for
  // on the console after every piece.
  Formatter(Console& console, TextWriter& out, std::string source_name, bool printer,
            std::string stamp, std::string unbalanced_message);

  // Writes the whole listing of the source, or up to the piece after which Esc was
  // found. Does not close the output. Failures (a line of more than 50 pieces: 9;
  // the indentation beyond the 16-bit range: 6; read and write errors) are thrown.
  Outcome run(TextReader& source);

  int indent() const { return indent_; }
  int page() const { return page_; }
  // The text naming a character the PC set lacks (catalogue message 17): a line of
  // the listing after the pieces of each source line that holds one.
  void set_missing_char_message(std::string text) { missing_char_message_ = std::move(text); }

 private:
  void write_piece(const std::string& piece);
  void write_at(int column, const std::string& text);
  void empty_line();
  void counted_empty_line();
  void change_indent(int by);
  void page_check();
  void page_header();
  // After each written piece: the page checks around the count, and the Esc poll.
  bool end_of_piece();

  Console& console_;
  TextWriter& out_;
  std::string source_name_;
  bool printer_;
  std::string stamp_;
  std::string unbalanced_message_;
  std::string missing_char_message_ = "Carattere non ammesso";
  std::array<std::string, formatter_pieces> pieces_{};
  int piece_count_ = 0;
  int indent_ = 0;
  int page_ = 0;
  long line_count_ = 0;
};

}  // namespace tola
