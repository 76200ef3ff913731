/*
 * Turns a program's line and name tables into tab-separated text and back, tied to one exact
 * T-Code file by a hash of its bytes. Writing builds a first line from heading and hash, then the
 * line rows, procedures and symbols; reading recomputes the hash from the bytes the caller passes
 * and accepts the text only if that first line matches exactly. The heading's version decides
 * whether P and S rows are recognised. The overloads for lines alone go through the ones for the
 * whole map, so there is one writer and one parser.
 */
#include "console/line_map.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "console/failure.h"
#include "console/files.h"

namespace tola {

namespace {

// The part both headings share, so a map of either version is recognised as one.
constexpr std::string_view map_mark = "TOLA-MAPPA-RIGHE ";
constexpr std::string_view map_heading = "TOLA-MAPPA-RIGHE 2 ";
constexpr std::string_view old_map_heading = "TOLA-MAPPA-RIGHE 1 ";

// Indexed by the values of SymbolKind and SymbolRole: the order here must follow the enums. The
// empty role is SymbolRole::program.
constexpr std::string_view kind_names[] = {"number", "string", "array", "function"};
constexpr std::string_view role_names[] = {"", "in", "out", "local"};

// The fields of a row, split at its tabs.
std::vector<std::string_view> fields(std::string_view row) {
  // Never empty: an empty row gives one empty field, so f[0] is valid for any row. The views point
  // into the row's text and must not outlive it.
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t tab = row.find('\t');
    out.push_back(row.substr(0, tab));
    if (tab == std::string_view::npos) return out;
    row.remove_prefix(tab + 1);
  }
}

template <typename E, std::size_t N>
bool read_name(std::string_view text, const std::string_view (&names)[N], E& out) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == text) {
      out = static_cast<E>(i);
      return true;
    }
  return false;
}

std::string hash_text(std::uint64_t h) {
  // 16 digits and the terminating zero; the zero padding keeps the width fixed.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool read_int(std::string_view s, int& out) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole field must be a number: "12x" and an empty field are refused.
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string line_map_name(const std::string& tcode_path) {
  const std::size_t slash = tcode_path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = tcode_path.rfind('.');
  // A dot in a directory name or at the start of the file name begins no extension: "a.b/PROVA"
  // becomes "a.b/PROVA.MAP".
  if (dot == std::string::npos || dot <= base) return tcode_path + ".MAP";
  bool lower = false;
  for (std::size_t i = dot + 1; i < tcode_path.size(); ++i)
    if (tcode_path[i] >= 'a' && tcode_path[i] <= 'z') lower = true;
  return tcode_path.substr(0, dot) + (lower ? ".map" : ".MAP");
}

bool may_write_line_map(const std::string& map_path) {
  std::FILE* f = std::fopen(map_path.c_str(), "rb");
  // Only a missing file leaves the path free; one that exists but cannot be opened is refused.
  if (!f) return errno == ENOENT;
  char head[32] = {};
  const std::size_t n = std::fread(head, 1, map_heading.size(), f);
  std::fclose(f);
  return std::string_view(head, n).substr(0, map_mark.size()) == map_mark;
}

std::uint64_t content_hash(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ULL;
  // Unsigned, so that bytes above 127 are not sign-extended before the xor; the product wraps
  // modulo 2^64.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string line_map_text(const LineMap& map, std::string_view tcode_bytes) {
  ProgramMap whole;
  whole.lines = map;
  return line_map_text(whole, tcode_bytes);
}

std::string line_map_text(const ProgramMap& map, std::string_view tcode_bytes) {
  // a map of lines alone is written as the version that holds no names
  std::string text(map.has_symbols ? map_heading : old_map_heading);
  text += hash_text(content_hash(tcode_bytes));
  text += '\n';
  for (const auto& [tcode_line, where] : map.lines) {
    text += std::to_string(tcode_line);
    text += '\t';
    text += std::to_string(where.line);
    text += '\t';
    text += where.file;
    text += '\n';
  }
  for (const MapProcedure& p : map.procedures)
    text += "P\t" + p.name + "\t" + std::to_string(p.first) + "\t" + std::to_string(p.last) + "\n";
  for (const MapSymbol& s : map.symbols) {
    text += "S\t" + s.owner + "\t" + std::string(role_names[static_cast<int>(s.role)]) + "\t" + s.name + "\t" +
            s.tcode + "\t" + std::string(kind_names[static_cast<int>(s.kind)]) + "\t" + s.bounds + "\n";
  }
  return text;
}

std::optional<LineMap> read_line_map(const std::string& map_path, std::string_view tcode_bytes) {
  auto map = read_program_map(map_path, tcode_bytes);
  if (!map) return std::nullopt;
  return std::move(map->lines);
}

std::optional<ProgramMap> read_program_map(const std::string& map_path, std::string_view tcode_bytes) {
  std::string text;
  try {
    text = read_whole_file(map_path);
  } catch (const Failure&) {
    return std::nullopt;
  }
  const std::size_t first_end = text.find('\n');
  if (first_end == std::string::npos) return std::nullopt;
  const std::string_view first = std::string_view(text).substr(0, first_end);
  const std::string hash = hash_text(content_hash(tcode_bytes));
  ProgramMap map;
  if (first == std::string(map_heading) + hash) map.has_symbols = true;
  else if (first != std::string(old_map_heading) + hash) return std::nullopt;
  std::size_t at = first_end + 1;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // The last row may lack its line end.
    if (end == std::string::npos) end = text.size();
    const std::string_view row = std::string_view(text).substr(at, end - at);
    const std::vector<std::string_view> f = fields(row);
    at = end + 1;
    // In a version 1 map a P or S row falls through to the line case, where its letter is no
    // number and the whole map is refused.
    if (map.has_symbols && f[0] == "P" && f.size() == 4) {
      MapProcedure p{std::string(f[1])};
      if (!read_int(f[2], p.first) || !read_int(f[3], p.last)) return std::nullopt;
      map.procedures.push_back(std::move(p));
      continue;
    }
    if (map.has_symbols && f[0] == "S" && f.size() == 7) {
      MapSymbol s{std::string(f[1]), {}, std::string(f[3]), std::string(f[4]), {}, std::string(f[6])};
      if (!read_name(f[2], role_names, s.role) || !read_name(f[5], kind_names, s.kind)) return std::nullopt;
      map.symbols.push_back(std::move(s));
      continue;
    }
    // a line: the file name is the rest of the row, tabs and all
    int tcode_line = 0, line = 0;
    if (f.size() < 3 || !read_int(f[0], tcode_line) || !read_int(f[1], line)) return std::nullopt;
    // For "10", "5", "a", "b" joined by tabs, the name starts at 2 + 1 + 2 = 5 and is "a", tab,
    // "b". A repeated T-Code line keeps the last row.
    map.lines[tcode_line] = {std::string(row.substr(f[0].size() + f[1].size() + 2)), line};
  }
  return map;
}

}  // namespace tola
