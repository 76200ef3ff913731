// The line map the compiler keeps beside a T-Code program: for each T-Code line made
// from the source, the source file and the line it came from, so that the interpreter
// can name where a run-time error happened in the programmer's terms.
//
// Format (text, UTF-8, LF line ends): a first line
//   TOLA-MAPPA-RIGHE 1 <hash>
// where <hash> is the FNV-1a 64-bit hash of the T-Code file's bytes in 16 lower-case
// hexadecimal digits (a map whose hash does not match the program is not used), then one
// line per T-Code line: its number, a tab, the source line, a tab, the source file name.
// The map of PROVA.BAS is PROVA.MAP (see line_map_name).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tola {

struct MappedLine {
  std::string file;  // as on disk (UTF-8)
  int line = 0;
};

using LineMap = std::map<int, MappedLine>;

// The map's name beside a T-Code file: its extension replaced by ".MAP" (".map" when
// the extension is in lower case), or ".MAP" added when it has none.
std::string line_map_name(const std::string& tcode_path);

std::uint64_t content_hash(std::string_view bytes);

// Whether a map may be written at this path: nothing is there, or a line map is (a file
// of the user's that happens to have the map's name is never replaced).
bool may_write_line_map(const std::string& map_path);

// The map's text for a T-Code file of these bytes.
std::string line_map_text(const LineMap& map, std::string_view tcode_bytes);

// Reads the map of a T-Code file of these bytes: nothing when there is none, when it
// cannot be read or when it belongs to another version of the program.
std::optional<LineMap> read_line_map(const std::string& map_path, std::string_view tcode_bytes);

}  // namespace tola
