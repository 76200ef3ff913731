// Code page 437 <-> Unicode. Inside the program every text is CP437 bytes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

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
// Decodes a line read from disk: valid UTF-8 whose characters all exist in CP437
// becomes CP437; any other line is taken as CP437 bytes as it stands.
std::string decode_disk_line(std::string_view bytes);
// Converts UTF-8 (typed text, names) to CP437, dropping what CP437 has no code for
// and bytes that are not UTF-8.
std::string utf8_to_cp437(std::string_view utf8);
// Decodes one UTF-8 character at bytes[i] and advances i; nullopt (i unchanged) when
// the bytes there are not well-formed UTF-8.
std::optional<char32_t> decode_utf8(std::string_view bytes, std::size_t& i);

}  // namespace tola
