// Code page 437 <-> Unicode, and the text policy of every reader and writer of text.
//
// Inside the program a character is one of the 256 codes of the PC character set
// (code page 437): one byte, one screen cell, so CHR$, ASC, LEN and MID$ keep their
// meaning. On disk text is UTF-8. A file is judged line by line: a line that is valid
// UTF-8 is decoded, any other line is taken as PC code-page bytes as it stands, so old
// files (and a UTF-8 line appended to one) read right. A character of a UTF-8 line that
// the PC set lacks (À, È, Ì, Ò, Ù, €, an emoji) is never dropped or garbled in silence:
// in data it becomes its visible substitute (pc_substitute), and the readers of sources
// get it reported with its position (MissingChar) to make an error of it.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tola {

char32_t cp437_to_unicode(unsigned char c);
// The CP437 byte for a Unicode code point, or nullopt when CP437 has no such character.
std::optional<unsigned char> unicode_to_cp437(char32_t u);

// For files and plain output: control codes (below 0x20, and 0x7F) stay as they are,
// the upper half becomes its Unicode character. cp437_to_unicode gives the glyph
// the screen shows for every code, control codes included.
std::string cp437_to_utf8(std::string_view cp437);
// The same, added to the end of out.
void cp437_append_utf8(std::string& out, std::string_view cp437);
// Converts UTF-8 (typed text, names) to CP437: what CP437 has no code for becomes its
// substitute; bytes that are not UTF-8 are dropped.
std::string utf8_to_cp437(std::string_view utf8);
// Decodes one UTF-8 character at bytes[i] and advances i; nullopt (i unchanged) when
// the bytes there are not well-formed UTF-8.
std::optional<char32_t> decode_utf8(std::string_view bytes, std::size_t& i);

// The UTF-8 bytes of one character.
std::string utf8_of(char32_t u);

// ---- characters the PC set lacks ----

// A character of a UTF-8 line that CP437 has no code for: its code point, the 1-based
// column in the decoded line where its substitute stands, and its column among the
// characters of the line as an editor counts them (each character one column).
struct MissingChar {
  std::size_t column = 0;
  char32_t code = 0;
  std::size_t char_column = 0;
};

// What stands in the text for a character CP437 lacks: the capital vowel with an
// apostrophe for the accented capitals (À -> A', È -> E', Ì -> I', Ò -> O', Ù -> U',
// and the acute ones alike), "?" for every other. A two-character substitute makes
// the text one longer than the characters on disk.
std::string_view pc_substitute(char32_t u);
// How the character was typed on the PC, in CP437 (È: "E' o É"); empty when the PC
// had no way to write it.
std::string pc_spelling(char32_t u);
// The character's code point as "U+00D9".
std::string code_point_name(char32_t u);

// ---- decoding what was read ----

enum class LineCoding { ascii, utf8, pc_bytes };

// Decodes one line read from disk (without its line end) and appends it to out: valid
// UTF-8 becomes CP437, each character CP437 lacks becomes its substitute (and is
// listed in missing, when given, with its column in the appended line); any other
// line is appended as PC bytes as it stands.
LineCoding decode_disk_line_into(std::string& out, std::string_view bytes,
                                 std::vector<MissingChar>* missing = nullptr);
std::string decode_disk_line(std::string_view bytes);
// Decodes a whole buffer line by line (each line judged by itself) and appends it to
// out; the line ends (CR, LF) are kept as they stand.
void decode_disk_text(std::string& out, std::string_view bytes);

// ---- writing ----

enum class LineEnd : std::uint8_t { crlf, lf, cr };

// How a text file is written: new files are UTF-8 with CR LF; a file that was read
// and is written again keeps the form it had (see TextReader::form).
struct TextForm {
  bool pc_bytes = false;  // the PC code page as it stands instead of UTF-8
  bool bom = false;       // a UTF-8 byte-order mark first
  LineEnd line_end = LineEnd::crlf;
  bool last_line_ended = true;  // the last line has its line end
};

std::string_view line_end_bytes(LineEnd end);
// Appends CP437 text (no line ends in it) to out as the form writes it.
void encode_disk_text(std::string& out, std::string_view cp437, bool pc_bytes);

// The length of text's start of bytes 14..127 (ASCII without the control codes that
// move the cursor or ring), looked at eight bytes at a time.
inline std::size_t plain_ascii_prefix(std::string_view text) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  // a byte >= 0x80, or one below 14 (the borrow of x - 14 reaches its high bit); the
  // borrow can mark bytes after the first such byte, never one before it
  auto marks = [](std::uint64_t x) { return (x | ((x - 14 * ones) & ~x)) & highs; };
  auto first = [](std::uint64_t m) { return static_cast<std::size_t>(std::countr_zero(m) / 8); };
  const std::size_t n = text.size();
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 8) {
      std::uint64_t x;
      for (; i + 8 <= n; i += 8) {
        std::memcpy(&x, text.data() + i, 8);
        if (const std::uint64_t m = marks(x)) return i + first(m);
      }
      if (i == n) return n;
      // the last bytes: the final eight, of which those before i are plain
      std::memcpy(&x, text.data() + n - 8, 8);
      const std::uint64_t m = marks(x);
      return m ? n - 8 + first(m) : n;
    }
  }
  while (i < n && static_cast<unsigned char>(text[i]) >= 14 && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace tola
