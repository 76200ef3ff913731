// The cross-referencer's core: the identifiers of a TOLA source in alphabetical order,
// each with the reference numbers of the statement pieces that use it, as a table
// drawn with double-line box characters. It needs no screen: the tool (xref_tool.h)
// loads key.dat, runs the chooser, opens the source and the device and hands them over.
//
// Reference numbers: every piece the splitter makes (listing mode) takes the next
// number, comment pieces included; the first piece of the file is 1. A piece that does
// not begin with "!" is scanned (listing mode) and each word that begins with a capital
// letter and is none of the 67 language words of key.dat is entered with its number,
// as often as it occurs.
//
// Continuation lines: a line that begins with OF, TO, STEP, AND, NOT or OR continues
// the statement before it, and the splitter leaves those words in entry 0 of the
// pieces. That text is scanned too, and its identifiers take the number of the
// statement it continues (the last piece that was not a comment); it takes no number of
// its own unless no statement comes before it in the file.
//
// Source lines: the reference numbers count pieces, not lines, so the listing ends with
// a second table, one row "riga N: first-last" for each source line that holds pieces,
// which leads from a number back to the line of the source where it stands. The
// compiler numbers its statements otherwise: comments take no number, and an include
// directive ("!$I=" at the start of a line) brings in the statements of its file. When
// the two numberings differ anywhere in the file, each row also gives the compiler's
// numbers ("compilatore: first-last", "-" for none), and the lines of an included file
// follow its directive as "FILE:LINE" rows, so that a statement number of the
// compiler's listing finds its line too.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "console/bounded_table.h"
#include "console/files.h"
#include "language/tables.h"

namespace tola {

inline constexpr int xref_pieces = 51;   // pieces 0-50 of one source line
inline constexpr int max_names = 500;    // nodes 1-500; node 0 ends the list
inline constexpr int reference_fields_per_row = 16;
inline constexpr int reference_field_width = 4;
inline constexpr int max_reference_number = 32767;  // a 16-bit integer
inline constexpr int max_include_depth = 8;  // the compiler's include levels 0-8

// The 4-character field of a reference number: right-aligned, and from 10000 on only
// its last four digits.
std::string reference_field(int number);

// One source line that holds numbered pieces: its line number and the first and the
// last reference number on it.
struct SourceLineNumbers {
  long line = 0;
  int first = 0;
  int last = 0;
  int compiled_first = 0;  // the compiler's statement numbers on the line (0: none)
  int compiled_last = 0;
  std::string file;        // an included file's name; empty for the source itself
  bool unreadable = false;  // an include directive whose file cannot be read
};

class CrossReference {
 public:
  explicit CrossReference(const KeywordTable& keywords);

  // Reads the whole source, line by line. Failures (more than 50 pieces on a line, more
  // than 100 words in a piece, more than 500 names: 9; more than 32767 pieces: 6; read
  // errors) are thrown, and the table is then not to be written.
  void read(TextReader& source);
  // One source line (also the unit the tests use).
  void add_line(const std::string& line);

  // Writes the listing, one row per line: the header, a row per name with its
  // reference list (16 numbers to a row, continued on further rows), the closing rows
  // and the table of source lines.
  void write_listing(TextWriter& out, const std::string& source_name) const;

  int reference_number() const { return reference_number_; }
  int node_count() const { return node_count_; }
  // The names from the head along the list, with their reference lists.
  std::vector<std::pair<std::string, std::string>> names_in_order() const;
  const std::vector<SourceLineNumbers>& source_lines() const { return source_lines_; }
  // The text naming a character the PC set lacks (catalogue message 17): each one
  // read is a line at the end of the listing, with its line and column.
  void set_missing_char_message(std::string text) { missing_char_message_ = std::move(text); }

 private:
  void collect(const std::string& piece, int number);
  bool is_language_word(const std::string& word) const;
  void enter(const std::string& name, int number);
  int next_reference_number();
  void note_on_line(int number);
  void count_compiled(const std::string& line, SourceLineNumbers& row);
  void follow_include(const std::string& name, int level);
  void write_source_lines(TextWriter& out) const;

  const KeywordTable& keywords_;
  std::array<std::string, xref_pieces> pieces_{};
  int piece_count_ = 0;
  int reference_number_ = 0;
  int last_statement_ = 0;  // the number of the last piece that was not a comment
  long line_number_ = 0;
  BoundedTable<std::string, max_names + 1> names_;
  BoundedTable<std::string, max_names + 1> references_;
  BoundedTable<int, max_names + 1> next_;
  int head_ = 0;
  int node_count_ = 0;
  std::vector<SourceLineNumbers> source_lines_;
  std::string missing_char_message_ = "Carattere non ammesso";
  std::vector<std::pair<long, MissingChar>> missing_chars_;  // source line, character
  SourceLineNumbers line_row_;  // the row of the line being read
  int compiled_count_ = 0;      // the compiler's statements so far, never reset
  std::string compiled_piece_;  // scratch for the pieces counted
};

}  // namespace tola
