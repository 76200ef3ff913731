#include "console/screen.h"

#include <algorithm>

#include "console/cp437.h"

namespace tola {

// 25 rows give the mask 0x1FFFFFF, bits 0 to 24, so the first drawing covers the whole screen.
Screen::Screen() { cells_.fill(Cell{' ', 7}); damage_ = (1u << screen_rows) - 1; }

void Screen::locate(int row, int col) {
  row_ = std::clamp(row, 1, screen_rows);
  col_ = std::clamp(col, 1, screen_cols);
  pending_wrap_ = false;
}

void Screen::put(int row, int col, unsigned char ch, unsigned char attr) {
  if (cursor_only_) return;
  if (row < 1 || row > screen_rows || col < 1 || col > screen_cols) return;
  Cell& c = cells_[index(row, col)];
  // An unchanged cell causes no damage, so rewriting the same text costs no redraw.
  if (c.ch == ch && c.attr == attr) return;
  c = Cell{ch, attr};
  touch(row);
}

void Screen::set_cell_attribute(int row, int col, unsigned char attr) {
  // The range is checked here as well because the cell is read before put() can check it.
  if (row < 1 || row > screen_rows || col < 1 || col > screen_cols) return;
  put(row, col, cells_[index(row, col)].ch, attr);
}

void Screen::scroll_up() {
  if (cursor_only_) return;
  std::move(cells_.begin() + screen_cols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - screen_cols, cells_.end(), Cell{' ', attr_});
  damage_ = (1u << screen_rows) - 1;
  ++version_;
}

void Screen::newline() {
  pending_wrap_ = false;
  col_ = 1;
  if (row_ == screen_rows) scroll_up();
  else ++row_;
}

// A character written in column 80 leaves the cursor there with a pending wrap,
// so a full row 25 does not scroll until something more is written.
void Screen::put_char(unsigned char ch) {
  // The 81st character of a line triggers the wrap owed since column 80.
  if (pending_wrap_) newline();
  put(row_, col_, ch, attr_);
  if (col_ == screen_cols) pending_wrap_ = true;
  else ++col_;
}

namespace {
// The characters Screen::write treats apart: CR, LF, BEL, BS, TAB.
constexpr bool is_screen_control(unsigned char ch) { return ch <= 13 && ((0x2780u >> ch) & 1u); }
}  // namespace

// Advances the cursor over n printed characters, as put_char n times would when no
// cell is kept.
void Screen::advance(std::size_t n) {
  advance_column(col_, pending_wrap_, n, screen_cols, [this] { newline(); });
}

void Screen::write(std::string_view text) {
  if (cursor_only_) {
    // runs of printed characters move the cursor at once; the usual text is one run,
    // perhaps ended by the CR of its line
    std::size_t i = plain_ascii_prefix(text);
    if (i + 1 >= text.size()) {
      advance(i);
      if (i < text.size()) write_one(static_cast<unsigned char>(text[i]));
      return;
    }
    i = 0;
    while (i < text.size()) {
      std::size_t j = i + plain_ascii_prefix(text.substr(i));
      while (j < text.size() && !is_screen_control(static_cast<unsigned char>(text[j]))) ++j;
      advance(j - i);
      if (j == text.size()) return;
      write_one(static_cast<unsigned char>(text[j]));
      i = j + 1;
    }
    return;
  }
  for (unsigned char ch : text) write_one(ch);
}

void Screen::write_one(unsigned char ch) {
  switch (ch) {
    case '\r': newline(); break;
    case '\n': break;
    case 7: ring_bell(); break;
    case 8:
      pending_wrap_ = false;
      if (col_ > 1) --col_;
      break;
    case 9:  // blanks up to the next tab stop (columns 9, 17, ..., 73, then the next line)
      do put_char(' ');
      while (!pending_wrap_ && (col_ - 1) % 8 != 0);
      break;
    default: put_char(ch); break;
  }
}

void Screen::clear() {
  cells_.fill(Cell{' ', attr_});
  damage_ = (1u << screen_rows) - 1;
  ++version_;
  locate(1, 1);
}

ScreenImage Screen::save() const {
  ScreenImage image{};
  for (int i = 0; i < screen_rows * screen_cols; ++i) {
    // Cell i takes bytes 2i and 2i + 1; row 2, column 1 is cell 80, at bytes 160 and 161.
    image[2 * i] = cells_[i].ch;
    image[2 * i + 1] = cells_[i].attr;
  }
  return image;
}

void Screen::restore(const ScreenImage& image) {
  // Only cells come back; the cursor and the current colour stay as they are.
  for (int i = 0; i < screen_rows * screen_cols; ++i) cells_[i] = Cell{image[2 * i], image[2 * i + 1]};
  damage_ = (1u << screen_rows) - 1;
  ++version_;
}

std::string Screen::row_text(int row) const {
  std::string s;
  s.reserve(screen_cols);
  for (int c = 1; c <= screen_cols; ++c) s += static_cast<char>(cells_[index(row, c)].ch);
  return s;
}

}  // namespace tola
