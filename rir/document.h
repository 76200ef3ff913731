// The R.I.R. document: up to 4000 lines of TOLA text with slot markers and phrase
// words, its kind (program or library), the boundary line between its declarations and
// what follows them, the .RIR file it is kept in, and the editor's two data files
// (rir.dat, the menu texts; tavcomp.dat, the forbidden character pairs).
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/cp437.h"

#include "language/tables.h"

namespace tola::rir {

inline constexpr int max_doc_lines = 4000;
// The two template menus (rir/templates.cpp), numbered on from 1: the declarations'
// menu, then the statements' menu. rir.dat holds their texts in this order.
inline constexpr int declaration_menu_items = 5;
inline constexpr int statement_menu_items = 22;
inline constexpr int menu_item_count = declaration_menu_items + statement_menu_items;

inline constexpr std::string_view declaration_slot = "{dichiarazione}";
inline constexpr std::string_view statement_slot = "{istruzione}";
inline constexpr std::string_view case_label_slot = "{case_label}";
// The phrase words, by word index 1-5 (index 0 unused).
inline constexpr std::array<std::string_view, 6> phrase_words = {"", "nome", "lista", "condizione", "var",
                                                                 "espressione"};

enum class DocKind { library, program };

struct Document {
  std::vector<std::string> lines;  // line n is lines[n - 1]
  int decl_boundary = 0;           // the boundary line, 0 when there is none
  DocKind kind = DocKind::library;
  // How its file was written (a new document: UTF-8, CR LF), and the bytes on disk of
  // each line read whose text would be written otherwise (it held a character the PC
  // set lacks, or came in another coding than the file's): a line that is not changed
  // goes back to disk byte for byte. A document saved with all its lines as they were
  // read is written as the bytes read (read_lines, read_bytes).
  TextForm form;
  std::unordered_map<std::string, std::string> disk_lines;
  std::vector<std::string> read_lines;
  std::string read_bytes;

  int line_count() const { return static_cast<int>(lines.size()); }
  // Line n (1-based); an empty text outside 1..line_count.
  const std::string& line(int n) const;
  void set_line(int n, std::string text);
  // Puts texts in after line c (0: before line 1). More than 4000 lines: failure 9,
  // with the document unchanged.
  void insert_after(int c, const std::vector<std::string>& texts);
  // Removes count lines from line first on (clipped to the document).
  void erase(int first, int count);
};

Document program_skeleton();
Document library_skeleton();

// A program when the first line begins with "PROGRAM ", otherwise a library.
DocKind kind_of(const std::vector<std::string>& lines);
// The boundary line of a document read from its file: the first line that, leading
// blanks ignored, begins a block that follows the declarations ("PROCEDURE ",
// "EXCEPTION") or is "BEGIN". A library without one is all declarations, so its
// boundary lies just past its last line, as the editor keeps it while it runs.
int derive_boundary(const std::vector<std::string>& lines, DocKind kind);

// The name rule: ".RIR" is appended unless the name ends in ".rir" or ".RIR"; another
// extension of one to three characters (the source's ".T") is replaced by ".RIR".
std::string document_file_name(const std::string& typed);

// Reads a document file (one line per text line). More than 4000 lines: failure 9.
Document read_document(const std::string& path);
// Writes lines 1..line_count in the document's form (a new one: UTF-8, CR LF),
// replacing the file atomically: a document read and saved unchanged is the same bytes.
void write_document(const Document& doc, const std::string& path);
// Writes lines (the document's or ones made from them) in the document's form, each
// line that came from its file unchanged as its bytes there; the file is replaced
// atomically.
void write_in_document_form(const Document& doc, const std::vector<std::string>& lines,
                            const std::string& path, bool last_line_ended);

// rir.dat: 27 items separated by line ends or commas; blanks before an item are
// skipped; an item that begins with '"' runs to the next '"' and may hold commas.
// Fewer than 27 items: failure 62. Index 0 is unused.
std::array<std::string, menu_item_count + 1> load_menu_texts(const std::string& path);
// tavcomp.dat with the end-of-text bits of "," and ";" cleared, so that a phrase may
// end with either.
PairTable load_editor_pair_table(const std::string& path);

// The first position (1-based) of the first slot marker at or after column from:
// "{dichiarazione}", then "{istruzione}", then "{case_label}". 0 when none.
struct SlotFind {
  int position = 0;
  std::string_view marker;
};
SlotFind find_slot(const std::string& line, int from);
bool holds_slot(const std::string& line);
// Whether the text stands anywhere in the line.
inline bool holds(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// 1-based position of what in s at or after position from; 0 when it is not there.
int find_from(std::string_view s, std::string_view what, int from = 1);

}  // namespace tola::rir
