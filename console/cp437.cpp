#include "console/cp437.h"

#include <cstdint>
#include <cstring>

#include <array>

namespace tola {
namespace {

// The glyphs of code page 437 as the PC shows them. 0x00 shows as a blank,
// 0x01-0x1F and 0x7F as the usual symbols.
constexpr std::array<char32_t, 256> glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Unicode -> CP437 for the printable upper half, built once from the glyph table.
struct ReverseTable {
  struct Entry { char32_t u; unsigned char c; };
  std::array<Entry, 128> entries{};
  // Each glyph is paired with its byte before sorting, so the byte survives the reordering: 0x82
  // travels with U+00E9.
  ReverseTable() {
    for (int i = 0; i < 128; ++i) entries[i] = {glyphs[128 + i], static_cast<unsigned char>(128 + i)};
    // Sorted by code point for binary search (insertion sort: runs once).
    for (int i = 1; i < 128; ++i)
      for (int j = i; j > 0 && entries[j].u < entries[j - 1].u; --j) std::swap(entries[j], entries[j - 1]);
  }
};

// Built on the first call; C++ guarantees that a local static is initialised once, even with
// several threads.
const ReverseTable& reverse_table() {
  static const ReverseTable table;
  return table;
}

// The lead byte carries the top bits and each following byte six more: U+00E9 becomes C3 A9,
// U+2588 becomes E2 96 88.
void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

char32_t cp437_to_unicode(unsigned char c) { return glyphs[c]; }

std::optional<unsigned char> unicode_to_cp437(char32_t u) {
  // ASCII, control characters included, is itself. The display symbols of the
  // control codes are not mapped back: a "♪" in a text must not become a CR.
  if (u < 0x80) return static_cast<unsigned char>(u);
  const auto& t = reverse_table().entries;
  // Lower-bound search over [lo, hi): it ends at the first entry not below u, which is the size of
  // the table when u exceeds them all, hence the range test before the comparison.
  std::size_t lo = 0, hi = t.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (t[mid].u < u) lo = mid + 1;
    else hi = mid;
  }
  if (lo < t.size() && t[lo].u == u) return t[lo].c;
  return std::nullopt;
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  // An estimate only: an upper-half character takes two or three bytes in UTF-8, and the string
  // grows if the reserve is too small.
  out.reserve(cp437.size() + cp437.size() / 4);
  cp437_append_utf8(out, cp437);
  return out;
}

void cp437_append_utf8(std::string& out, std::string_view cp437) {
  // runs of ASCII (control codes too: they stay control codes on disk) go in one copy
  std::size_t i = 0;
  while (i < cp437.size()) {
    std::size_t j = i;
    for (; j + 8 <= cp437.size(); j += 8) {  // eight bytes at a time
      std::uint64_t x;
      std::memcpy(&x, cp437.data() + j, 8);
      if (x & 0x8080808080808080u) break;
    }
    while (j < cp437.size() && static_cast<unsigned char>(cp437[j]) < 0x80) ++j;
    out.append(cp437.data() + i, j - i);
    if (j == cp437.size()) break;
    append_utf8(out, glyphs[static_cast<unsigned char>(cp437[j])]);
    i = j + 1;
  }
}

// The caller must pass i below bytes.size(), since the first byte is read unchecked. All the work
// is done on i + k, and i moves only on success, so a caller can decide itself how to go on after
// a failure.
std::optional<char32_t> decode_utf8(std::string_view bytes, std::size_t& i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  unsigned char c = b(i);
  if (c < 0x80) { ++i; return c; }
  int len;
  char32_t u;
  // Lead bytes C0 and C1 are left out because they could only start overlong forms; 80 to BF are
  // continuation bytes and cannot start a character.
  if (c >= 0xC2 && c <= 0xDF) { len = 2; u = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { len = 3; u = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { len = 4; u = c & 0x07; }
  else return std::nullopt;
  // Must precede the loop, which reads len - 1 further bytes without a bounds check.
  if (i + len > bytes.size()) return std::nullopt;
  for (int k = 1; k < len; ++k) {
    unsigned char cc = b(i + k);
    if ((cc & 0xC0) != 0x80) return std::nullopt;
    u = (u << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((len == 3 && u < 0x800) || (len == 4 && (u < 0x10000 || u > 0x10FFFF)) ||
      (u >= 0xD800 && u <= 0xDFFF))
    return std::nullopt;
  i += len;
  return u;
}

std::string utf8_of(char32_t u) {
  std::string out;
  append_utf8(out, u);
  return out;
}

std::string_view pc_substitute(char32_t u) {
  switch (u) {
    case U'À': case U'Á': return "A'";
    case U'È': return "E'";
    case U'Ì': case U'Í': return "I'";
    case U'Ò': case U'Ó': return "O'";
    case U'Ù': case U'Ú': return "U'";
    default: return "?";
  }
}

std::string pc_spelling(char32_t u) {
  switch (u) {
    case U'È': return "E' o \x90";  // É
    case U'‘': case U'’': return "'";
    case U'“': case U'”': case U'„': return "\"";
    case U'–': case U'—': return "-";
    case U'…': return "...";
    case U'€': return "EUR";
    default: break;
  }
  std::string_view s = pc_substitute(u);
  return s == "?" ? std::string() : std::string(s);
}

std::string code_point_name(char32_t u) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t v = u; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), hex[v & 0xF]);
  return "U+" + digits;
}

LineCoding decode_disk_line_into(std::string& out, std::string_view bytes, std::vector<MissingChar>* missing) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {  // the ASCII start eight bytes at a time
    std::uint64_t x;
    std::memcpy(&x, bytes.data() + i, 8);
    if (x & 0x8080808080808080u) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  const std::size_t start = out.size();
  out.append(bytes.data(), i);
  if (i == bytes.size()) return LineCoding::ascii;
  const std::size_t missing_before = missing ? missing->size() : 0;
  std::size_t extra = 0;  // how much longer the substitutes so far made the line
  while (i < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    auto u = decode_utf8(bytes, i);
    if (!u) {  // not UTF-8: the line is PC bytes as it stands
      out.resize(start);
      out.append(bytes);
      if (missing) missing->resize(missing_before);
      return LineCoding::pc_bytes;
    }
    if (auto c = unicode_to_cp437(*u)) {
      out += static_cast<char>(*c);
    } else {
      const std::string_view sub = pc_substitute(*u);
      if (missing) missing->push_back({out.size() - start + 1, *u, out.size() - start + 1 - extra});
      out += sub;
      extra += sub.size() - 1;
    }
  }
  return LineCoding::utf8;
}

std::string decode_disk_line(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  decode_disk_line_into(out, bytes);
  return out;
}

void decode_disk_text(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t e = i;
    while (e < bytes.size() && bytes[e] != '\r' && bytes[e] != '\n') ++e;
    decode_disk_line_into(out, bytes.substr(i, e - i));
    if (e == bytes.size()) break;
    out += bytes[e];
    i = e + 1;
  }
}

std::string utf8_to_cp437(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto u = decode_utf8(utf8, i);
    if (!u) { ++i; continue; }
    if (auto c = unicode_to_cp437(*u)) out += static_cast<char>(*c);
    else out += pc_substitute(*u);
  }
  return out;
}

std::string_view line_end_bytes(LineEnd end) {
  switch (end) {
    case LineEnd::lf: return "\n";
    case LineEnd::cr: return "\r";
    case LineEnd::crlf: break;
  }
  return "\r\n";
}

void encode_disk_text(std::string& out, std::string_view cp437, bool pc_bytes) {
  // Each line is judged by itself when read, so PC bytes that happen to form UTF-8 beyond
  // ASCII (a box character before an accented letter: "\xC5\xB5" is U+0175) would read
  // back as other characters; such a line goes in UTF-8, which reads back as it is.
  if (pc_bytes) {
    std::string read_back;
    if (decode_disk_line_into(read_back, cp437) != LineCoding::utf8) {
      out.append(cp437);
      return;
    }
  }
  cp437_append_utf8(out, cp437);
}

}  // namespace tola
