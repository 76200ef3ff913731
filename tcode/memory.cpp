// The memory a program can address with PEEK, POKE and DEF SEG: the text screen at
// segments B800 and B000 (two bytes a cell: character, attribute), and elsewhere a
// sparse store of bytes that only the program itself writes.
#include <cmath>

#include "tcode/errors.h"
#include "tcode/interpreter.h"

namespace tola::tcode {

namespace {

bool is_screen(long segment, long address) {
  return (segment == 0xB800 || segment == 0xB000) && address < screen_image_size;
}

}  // namespace

int Interpreter::peek(long address) {
  if (is_screen(segment_, address)) {
    Cell c = console_.screen().cell(static_cast<int>(address / 2 / screen_cols) + 1,
                                    static_cast<int>(address / 2 % screen_cols) + 1);
    return address % 2 == 0 ? c.ch : c.attr;
  }
  long seg = segment_ < 0 ? 0x10000 : segment_;
  auto it = memory_.find(seg * 16 + address);
  return it == memory_.end() ? 0 : it->second;
}

void Interpreter::poke(long address, int value) {
  if (is_screen(segment_, address)) {
    Screen& sc = console_.screen();
    int row = static_cast<int>(address / 2 / screen_cols) + 1;
    int col = static_cast<int>(address / 2 % screen_cols) + 1;
    Cell c = sc.cell(row, col);
    if (address % 2 == 0) sc.put(row, col, static_cast<unsigned char>(value), c.attr);
    else sc.set_cell_attribute(row, col, static_cast<unsigned char>(value));
    return;
  }
  long seg = segment_ < 0 ? 0x10000 : segment_;
  const auto [it, added] = memory_.try_emplace(seg * 16 + address, 0);
  if (added) {
    // a byte of its own is an entry of the store: counted in the budget of the data
    constexpr std::size_t entry = 48;
    if (data_memory.left() < entry) {
      memory_.erase(it);
      raise(err::out_of_memory);
    }
    data_memory.poked += entry;
  }
  it->second = static_cast<std::uint8_t>(value);
}

void Interpreter::do_def_seg(const Stmt& s) {
  if (s.a < 0) {
    segment_ = -1;
    return;
  }
  double v = std::round(eval(s.a).v);
  if (v < -32768 || v > 65535) raise(err::illegal_function_call);
  segment_ = v < 0 ? static_cast<long>(v) + 65536 : static_cast<long>(v);
}

void Interpreter::do_poke(const Stmt& s) {
  double a = std::round(eval(s.a).v);
  double v = std::round(eval(s.b).v);
  if (a < -32768 || a > 65535 || v < 0 || v > 255) raise(err::illegal_function_call);
  poke(static_cast<long>(a < 0 ? a + 65536 : a), static_cast<int>(v));
}

}  // namespace tola::tcode
