/*
 * Keeps a document as a vector of lines numbered from 1, reads and writes its file, and loads the
 * editor's tables. Reading stores, beside the texts, the bytes they came from; writing looks there
 * first, so that text nobody changed goes back exactly as it was. The line operations change
 * nothing but the lines: a caller that inserts or erases must move decl_boundary itself.
 */
#include "rir/document.h"

#include <algorithm>
#include <cctype>

#include "console/failure.h"
#include "console/files.h"

namespace tola::rir {

const std::string& Document::line(int n) const {
  // The result is a reference, so numbers out of range share one static empty string that outlives
  // the call.
  static const std::string none;
  if (n < 1 || n > line_count()) return none;
  return lines[static_cast<std::size_t>(n - 1)];
}

void Document::set_line(int n, std::string text) {
  if (n < 1 || n > line_count()) fail(code::table_bound);
  lines[static_cast<std::size_t>(n - 1)] = std::move(text);
}

void Document::insert_after(int c, const std::vector<std::string>& texts) {
  if (c < 0 || c > line_count()) fail(code::table_bound);
  if (line_count() + static_cast<long>(texts.size()) > max_doc_lines) fail(code::table_bound);
  lines.insert(lines.begin() + c, texts.begin(), texts.end());
}

void Document::erase(int first, int count) {
  if (first < 1 || count <= 0 || first > line_count()) return;
  const int last = std::min(line_count(), first + count - 1);
  lines.erase(lines.begin() + (first - 1), lines.begin() + last);
}

Document program_skeleton() {
  Document d;
  d.lines = {"PROGRAM nome", "{dichiarazione}", "BEGIN", "  {istruzione}", "END PROGRAM"};
  d.decl_boundary = 3;
  d.kind = DocKind::program;
  return d;
}

Document library_skeleton() {
  Document d;
  d.lines = {"  {dichiarazione}"};
  // One past the single line, as derive_boundary gives for a library without a block.
  d.decl_boundary = 2;
  d.kind = DocKind::library;
  return d;
}

DocKind kind_of(const std::vector<std::string>& lines) {
  return !lines.empty() && lines.front().starts_with("PROGRAM ") ? DocKind::program : DocKind::library;
}

int derive_boundary(const std::vector<std::string>& lines, DocKind kind) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const std::size_t start = l.find_first_not_of(' ');
    const std::string_view text = start == std::string::npos ? std::string_view{} : std::string_view(l).substr(start);
    // BEGIN must be all that is left of the line, while the other two match by their start.
    if (text.starts_with("PROCEDURE ") || text.starts_with("EXCEPTION") || text == "BEGIN")
      return static_cast<int>(i) + 1;
  }
  return kind == DocKind::library ? static_cast<int>(lines.size()) + 1 : 0;
}

std::string document_file_name(const std::string& typed) {
  const bool has_extension =
      typed.size() >= 4 && (typed.ends_with(".rir") || typed.ends_with(".RIR"));
  if (has_extension) return typed;
  // Another extension of one to three characters (NUOVO.T, the source's) is replaced,
  // not doubled: NUOVO.T gives NUOVO.RIR, whose source F5 writes as NUOVO.T. A case
  // variant of .RIR (".Rir") is not another extension and is kept as it stands.
  const std::size_t slash = typed.find_last_of("/\\");
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = typed.rfind('.');
  // The dot must lie inside the file name and not begin it: the dot in "a.b/c" belongs to the
  // directory, and ".abc" has no extension, so both get .RIR appended.
  if (dot != std::string::npos && dot > name_start && typed.size() - dot - 1 >= 1 && typed.size() - dot - 1 <= 3) {
    std::string extension = typed.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension != "RIR") return typed.substr(0, dot) + ".RIR";
  }
  return typed + ".RIR";
}

Document read_document(const std::string& path) {
  Document doc;
  TextReader in(path);
  std::vector<std::string> raw;
  while (!in.eof()) {
    // Checked before each line is taken, so exactly 4000 lines are accepted and the failure comes
    // when a further one is waiting.
    if (doc.line_count() >= max_doc_lines) fail(code::table_bound, path, FailureContext::reading_file);
    doc.lines.push_back(in.read_line());
    raw.push_back(in.disk_line());
    doc.read_bytes += in.disk_line();
    doc.read_bytes += in.disk_line_end();
  }
  // The mark is put back in front of the collected bytes, so that an unchanged save reproduces it.
  if (in.had_bom()) doc.read_bytes.insert(0, "\xEF\xBB\xBF");
  doc.form = in.form();
  doc.read_lines = doc.lines;
  // The bytes of each text whose form would write it otherwise; a text that came from
  // two different lines on disk (PIU' typed, and PIÙ) is written as the form writes it.
  std::unordered_map<std::string, bool> ambiguous;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // The first line with a given text supplies its bytes; a later one with the same text but
    // other bytes marks the text ambiguous, since a lookup by text could not tell the two apart.
    const auto [at, added] = doc.disk_lines.emplace(doc.lines[i], raw[i]);
    if (!added && at->second != raw[i]) ambiguous[doc.lines[i]] = true;
  }
  // What remains are the exceptions: texts with a single disk spelling that encoding in the
  // document's form would not reproduce.
  std::erase_if(doc.disk_lines, [&](const auto& line) {
    std::string written;
    encode_disk_text(written, line.first, doc.form.pc_bytes);
    return written == line.second || ambiguous.contains(line.first);
  });
  doc.kind = kind_of(doc.lines);
  doc.decl_boundary = derive_boundary(doc.lines, doc.kind);
  return doc;
}

void write_document(const Document& doc, const std::string& path) {
  // The whole texts are compared, so a line edited and then put back counts as unchanged. With no
  // lines read, as in a new document, the lines are written one by one instead.
  if (!doc.read_lines.empty() && doc.lines == doc.read_lines) return write_file_atomically(path, doc.read_bytes);
  write_in_document_form(doc, doc.lines, path, doc.form.last_line_ended);
}

void write_in_document_form(const Document& doc, const std::vector<std::string>& lines,
                            const std::string& path, bool last_line_ended) {
  FileWriter out(path, FileWriter::Mode::create, true, doc.form);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The lookup goes by text and not by line number, so a line that has moved or been copied
    // still finds its bytes.
    const auto disk = doc.disk_lines.find(lines[i]);
    if (disk != doc.disk_lines.end()) out.write_disk_bytes(disk->second);
    else out.write(lines[i]);
    if (last_line_ended || i + 1 < lines.size()) out.write("\r\n");
  }
  out.close();
}

std::array<std::string, menu_item_count + 1> load_menu_texts(const std::string& path) {
  std::array<std::string, menu_item_count + 1> texts{};
  TextReader in(path);
  int n = 0;
  while (n < menu_item_count && !in.eof()) {
    const std::string l = in.read_line();
    std::size_t i = 0;
    // One line of the file may hold several items: "a, b", c written with those quotes gives the
    // items a, b and then c.
    while (n < menu_item_count) {
      while (i < l.size() && l[i] == ' ') ++i;
      if (i >= l.size()) break;  // a line end ends the item (an empty line holds none)
      std::string item;
      if (l[i] == '"') {
        const std::size_t close = l.find('"', i + 1);
        item = l.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        // Whatever stands between the closing quote and the next comma is dropped.
        const std::size_t comma = close == std::string::npos ? std::string::npos : l.find(',', close);
        i = comma == std::string::npos ? l.size() : comma + 1;
      } else {
        const std::size_t comma = l.find(',', i);
        item = l.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        i = comma == std::string::npos ? l.size() : comma + 1;
      }
      texts[static_cast<std::size_t>(++n)] = std::move(item);
      // A comma at the end of the line opens no further item, whereas two commas in a row do make
      // an empty one.
      if (i >= l.size()) break;
    }
  }
  if (n < menu_item_count) fail(code::input_past_end, path, FailureContext::reading_file);
  return texts;
}

PairTable load_editor_pair_table(const std::string& path) {
  PairTable t = load_pair_table(path);
  t.cells[13][9] = 0;  // ",": may end a phrase
  t.cells[28][9] = 0;  // ";"
  return t;
}

int find_from(std::string_view s, std::string_view what, int from) {
  if (from < 1) from = 1;
  // A start just past the last character is still valid for the search; anything beyond it is
  // answered here with 0.
  if (static_cast<std::size_t>(from - 1) > s.size()) return 0;
  const std::size_t p = s.find(what, static_cast<std::size_t>(from - 1));
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

SlotFind find_slot(const std::string& line, int from) {
  // The order of the markers decides, not their columns: with {istruzione} at column 1 and
  // {dichiarazione} at column 20, the result is 20.
  for (std::string_view marker : {declaration_slot, statement_slot, case_label_slot})
    if (int p = find_from(line, marker, from)) return {p, marker};
  return {};
}

bool holds_slot(const std::string& line) { return find_slot(line, 1).position != 0; }

}  // namespace tola::rir
