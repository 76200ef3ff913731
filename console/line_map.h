// The line map the compiler keeps beside a T-Code program: for each T-Code line made
// from the source, the source file and the line it came from, so that the interpreter
// can name where a run-time error happened in the programmer's terms.
//
// Beside the lines, the program's names in the student's terms (for the debugger): each
// procedure with its T-Code lines, each name the compiler translated with the T-Code
// name it became, its kind and the procedure or function it belongs to.
//
// Format (text, UTF-8, LF line ends): a first line
//   TOLA-MAPPA-RIGHE 2 <hash>
// where <hash> is the FNV-1a 64-bit hash of the T-Code file's bytes in 16 lower-case
// hexadecimal digits (a map whose hash does not match the program is not used), then one
// line per T-Code line: its number, a tab, the source line, a tab, the source file name;
// then, tab-separated,
//   P  name  first  last                       a procedure: heading .. END PROCEDURE
//   S  owner  role  name  tcode  kind  bounds  a name; owner empty for the program's,
//                                              role in/out (parameters), local or empty,
//                                              kind number/string/array/function,
//                                              bounds of an array ("10 20")
// A map of version 1 (the lines only, from an older compiler) is read the same way.
// The map of PROVA.BAS is PROVA.MAP (see line_map_name).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tola {

struct MappedLine {
  std::string file;  // as on disk (UTF-8)
  int line = 0;
};

using LineMap = std::map<int, MappedLine>;

enum class SymbolKind { number, string, array, function };
enum class SymbolRole { program, input, output, local };

struct MapSymbol {
  std::string owner;  // the procedure or function; empty: the program's
  SymbolRole role = SymbolRole::program;
  std::string name;   // as the source writes it (A, T$, V, MEDIA)
  std::string tcode;  // as the T-Code names it (A, T$, V, FNMEDIA)
  SymbolKind kind = SymbolKind::number;
  std::string bounds;  // of an array: one bound per dimension, "10 20"
  friend bool operator==(const MapSymbol&, const MapSymbol&) = default;
};

struct MapProcedure {
  std::string name;
  int first = 0, last = 0;  // T-Code lines of its heading and of its END PROCEDURE
  friend bool operator==(const MapProcedure&, const MapProcedure&) = default;
};

// Everything the map holds. has_symbols is false for a map of version 1.
struct ProgramMap {
  LineMap lines;
  std::vector<MapProcedure> procedures;
  std::vector<MapSymbol> symbols;
  bool has_symbols = false;
};

// The map's name beside a T-Code file: its extension replaced by ".MAP" (".map" when
// the extension is in lower case), or ".MAP" added when it has none.
std::string line_map_name(const std::string& tcode_path);

std::uint64_t content_hash(std::string_view bytes);

// Whether a map may be written at this path: nothing is there, or a line map is (a file
// of the user's that happens to have the map's name is never replaced).
bool may_write_line_map(const std::string& map_path);

// The map's text for a T-Code file of these bytes: of version 2 with its names, of
// version 1 for the lines alone (a ProgramMap without has_symbols).
std::string line_map_text(const LineMap& map, std::string_view tcode_bytes);
std::string line_map_text(const ProgramMap& map, std::string_view tcode_bytes);

// Reads the map of a T-Code file of these bytes: nothing when there is none, when it
// cannot be read or when it belongs to another version of the program.
std::optional<LineMap> read_line_map(const std::string& map_path, std::string_view tcode_bytes);
std::optional<ProgramMap> read_program_map(const std::string& map_path, std::string_view tcode_bytes);

}  // namespace tola
