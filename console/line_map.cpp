#include "console/line_map.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "console/failure.h"
#include "console/files.h"

namespace tola {

namespace {

constexpr std::string_view map_heading = "TOLA-MAPPA-RIGHE 1 ";

std::string hash_text(std::uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool read_int(std::string_view s, int& out) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string line_map_name(const std::string& tcode_path) {
  const std::size_t slash = tcode_path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = tcode_path.rfind('.');
  if (dot == std::string::npos || dot <= base) return tcode_path + ".MAP";
  bool lower = false;
  for (std::size_t i = dot + 1; i < tcode_path.size(); ++i)
    if (tcode_path[i] >= 'a' && tcode_path[i] <= 'z') lower = true;
  return tcode_path.substr(0, dot) + (lower ? ".map" : ".MAP");
}

bool may_write_line_map(const std::string& map_path) {
  std::FILE* f = std::fopen(map_path.c_str(), "rb");
  if (!f) return errno == ENOENT;
  char head[32] = {};
  const std::size_t n = std::fread(head, 1, map_heading.size(), f);
  std::fclose(f);
  return std::string_view(head, n) == map_heading;
}

std::uint64_t content_hash(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string line_map_text(const LineMap& map, std::string_view tcode_bytes) {
  std::string text(map_heading);
  text += hash_text(content_hash(tcode_bytes));
  text += '\n';
  for (const auto& [tcode_line, where] : map) {
    text += std::to_string(tcode_line);
    text += '\t';
    text += std::to_string(where.line);
    text += '\t';
    text += where.file;
    text += '\n';
  }
  return text;
}

std::optional<LineMap> read_line_map(const std::string& map_path, std::string_view tcode_bytes) {
  std::string text;
  try {
    text = read_whole_file(map_path);
  } catch (const Failure&) {
    return std::nullopt;
  }
  const std::size_t first_end = text.find('\n');
  if (first_end == std::string::npos) return std::nullopt;
  if (std::string_view(text).substr(0, first_end) != std::string(map_heading) + hash_text(content_hash(tcode_bytes)))
    return std::nullopt;
  LineMap map;
  std::size_t at = first_end + 1;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view row = std::string_view(text).substr(at, end - at);
    at = end + 1;
    const std::size_t t1 = row.find('\t');
    const std::size_t t2 = t1 == std::string_view::npos ? t1 : row.find('\t', t1 + 1);
    if (t2 == std::string_view::npos) return std::nullopt;
    int tcode_line = 0, line = 0;
    if (!read_int(row.substr(0, t1), tcode_line) || !read_int(row.substr(t1 + 1, t2 - t1 - 1), line))
      return std::nullopt;
    map[tcode_line] = {std::string(row.substr(t2 + 1)), line};
  }
  return map;
}

}  // namespace tola
