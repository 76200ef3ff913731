// Code page 437 <-> Unicode. Inside the program every text is CP437 bytes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tola {

char32_t cp437_to_unicode(unsigned char c);
// The CP437 byte for a Unicode code point, or nullopt when CP437 has no such character.
std::optional<unsigned char> unicode_to_cp437(char32_t u);

std::string cp437_to_utf8(std::string_view cp437);
// Decodes a line read from disk: valid UTF-8 whose characters all exist in CP437
// becomes CP437; any other line is taken as CP437 bytes as it stands.
std::string decode_disk_line(std::string_view bytes);

}  // namespace tola
