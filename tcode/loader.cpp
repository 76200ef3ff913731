// Loading a T-Code program: the text is cut into numbered lines (sorted, a later line
// of a number replacing an earlier one), every line is parsed once (statement_parser.cpp),
// and then the fix-ups resolve line numbers to statement indices and pair FOR with NEXT
// and WHILE with WEND.
#include "tcode/loader.h"

#include <algorithm>
#include <cctype>

#include "console/cp437.h"
#include "console/files.h"
#include "tcode/parser.h"

namespace tola::tcode {

std::int32_t Program::find_line(std::int32_t number) const {
  auto it = std::lower_bound(lines.begin(), lines.end(), number,
                             [](const ProgramLine& l, std::int32_t n) { return l.number < n; });
  if (it == lines.end() || it->number != number) return -1;
  return it->first_stmt;
}

std::int32_t Program::data_index_for_line(std::int32_t number) const {
  std::int32_t i = 0;
  while (i < static_cast<std::int32_t>(data.size()) && data[i].line < number) ++i;
  return i;
}

// The fix-ups, once every line is parsed: line numbers become statement indices.
void Parser::finish() {
  for (const Node& n : P.nodes)
    if (n.op == Op::Builtin && (n.fn == Fn::Pos || n.fn == Fn::Csrlin)) P.reads_cursor = true;
  for (const Fixup& f : fixups) {
    std::int32_t target = P.find_line(f.number);
    if (f.stmt < 0) {
      P.args[f.arg] = target;
    } else if (f.field == 0) {
      P.stmts[f.stmt].a = target;
    } else {
      P.stmts[f.stmt].b = target;
    }
  }
  // RESTORE n reads next the first DATA item at or after line n; a line n that does
  // not exist is -1 (error 8 when the RESTORE runs, as for GOTO)
  for (Stmt& s : P.stmts)
    if (s.op == SOp::Restore)
      s.a = !s.flag ? 0 : P.find_line(s.b) < 0 ? -1 : P.data_index_for_line(s.b);
  // pair FOR with NEXT and WHILE with WEND, in program order
  std::vector<std::int32_t> fors, whiles;
  const auto n = static_cast<std::int32_t>(P.stmts.size());
  for (std::int32_t i = 0; i < n; ++i) {
    Stmt& s = P.stmts[i];
    if (s.op == SOp::For) {
      s.d = -1;
      fors.push_back(i);
    } else if (s.op == SOp::Next) {
      while (!fors.empty()) {
        std::int32_t f = fors.back();
        fors.pop_back();
        if (s.a < 0 || P.stmts[f].a == s.a) {
          P.stmts[f].d = i + 1;
          break;
        }
      }
    } else if (s.op == SOp::While) {
      s.b = -1;
      whiles.push_back(i);
    } else if (s.op == SOp::Wend) {
      if (whiles.empty()) {
        s.a = -1;
      } else {
        s.a = whiles.back();
        P.stmts[whiles.back()].b = i + 1;
        whiles.pop_back();
      }
    }
  }
  if (fast()) fuse_for_tails();
}

namespace {

// A line of the text: its number, its text after the number, its place in the file.
struct RawLine {
  std::int32_t number;
  std::string text;
  std::size_t order;
};

}  // namespace

std::unique_ptr<Program> load_program_text(std::string_view text, Paths paths) {
  std::vector<RawLine> raw;
  std::size_t i = 0, order = 0;
  std::size_t physical = 0;
  while (i < text.size()) {
    std::size_t e = i;
    while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
    std::string_view l = text.substr(i, e - i);
    i = e;
    if (i < text.size() && text[i] == '\r') {
      ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    } else if (i < text.size()) {
      ++i;
    }
    ++physical;
    std::size_t k = 0;
    while (k < l.size() && (l[k] == ' ' || l[k] == '\t')) ++k;
    if (k == l.size() || (l.size() - k == 1 && l[k] == '\x1a')) continue;  // blank line, DOS end mark
    std::size_t d = k;
    while (d < l.size() && std::isdigit(static_cast<unsigned char>(l[d]))) ++d;
    if (d == k || d - k > 5)
      throw NotTCode("riga " + std::to_string(physical) + " senza numero di riga");
    long number = std::stol(std::string(l.substr(k, d - k)));
    if (number > 65529) throw NotTCode("riga " + std::to_string(physical) + ": numero di riga oltre 65529");
    std::string body(l.substr(d));
    if (!body.empty() && body.back() == '\x1a') body.pop_back();
    raw.push_back({static_cast<std::int32_t>(number), std::move(body), order++});
  }
  if (raw.empty()) throw NotTCode("nessuna riga di programma");
  std::stable_sort(raw.begin(), raw.end(), [](const RawLine& a, const RawLine& b) { return a.number < b.number; });
  // a later line of the same number replaces the earlier one
  std::vector<RawLine> lines;
  for (auto& r : raw) {
    if (!lines.empty() && lines.back().number == r.number) lines.back() = std::move(r);
    else lines.push_back(std::move(r));
  }
  auto program = std::make_unique<Program>();
  program->paths = paths;
  Parser parser(*program);
  for (const RawLine& r : lines) {
    try {
      parser.parse_line(r.number, r.text);
    } catch (const LiteralTooLong& e) {
      throw NotTCode("riga " + std::to_string(r.number) + ": una stringa di " + std::to_string(e.length) +
                     " caratteri, oltre " + std::to_string(max_literal_length));
    }
  }
  parser.finish();
  Stmt end{SOp::End};
  end.line = lines.back().number;
  end.flag = 1;
  program->stmts.push_back(end);  // running past the last line ends the program
  return program;
}

std::unique_ptr<Program> load_program_file(const std::string& path, Paths paths) {
  std::string bytes = read_whole_file(path);  // a failure (53, ...) goes to the caller
  // a file saved by an editor that marks UTF-8 at its start
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  // each line by itself: UTF-8 becomes CP437 (a character CP437 lacks: its
  // substitute), any other line is taken as PC bytes as it stands
  std::string text;
  decode_disk_text(text, bytes);
  return load_program_text(text, paths);
}

}  // namespace tola::tcode
