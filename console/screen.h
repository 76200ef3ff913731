// The 80 x 25 text screen: 2000 cells of (CP437 character, attribute byte).
// Attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tola {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;
inline constexpr int screen_image_size = screen_rows * screen_cols * 2;  // 4000 bytes

using ScreenImage = std::array<unsigned char, screen_image_size>;

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Builds an attribute byte from colour numbers: foreground 0-15 (+16 blinks), background 0-7.
constexpr unsigned char make_attribute(int foreground, int background) {
  int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<unsigned char>(blink | ((background & 7) << 4) | (foreground & 15));
}

// A column moved over n printed characters on rows of width cells, as the screen moves
// its cursor: a character in the last column leaves the column there with a wrap
// pending, and the next one first goes to a new row (new_row() starts it at column 1
// and clears the wrap). The stream console's screen and PRINT's own column model both
// move this way.
template <typename NewRow>
void advance_column(int& col, bool& wrap_pending, std::size_t n, int width, NewRow new_row) {
  while (n > 0) {
    if (wrap_pending) new_row();
    const auto room = static_cast<std::size_t>(width - col + 1);
    if (n < room) {
      col += static_cast<int>(n);
      return;
    }
    n -= room;
    col = width;
    wrap_pending = true;
  }
}

class Screen {
 public:
  Screen();

  // Cursor, 1-based.
  void locate(int row, int col);
  int row() const { return row_; }
  int col() const { return col_; }
  // A character was written in column 80: the next one goes to the next line.
  bool wrap_pending() const { return pending_wrap_; }
  bool cursor_visible() const { return cursor_visible_; }
  void show_cursor(bool on) { cursor_visible_ = on; }

  // Current colour used by write() and clear().
  void set_colour(int foreground, int background) { attr_ = make_attribute(foreground, background); }
  void set_attribute_byte(unsigned char attr) { attr_ = attr; }
  unsigned char attribute() const { return attr_; }

  // Teletype write at the cursor in the current colour: wraps at column 80,
  // scrolls at row 25, CR ends the line (cursor to the next line's start),
  // LF is ignored, BEL rings the bell, BS moves one left, TAB writes blanks up to
  // the next of the tab stops every 8 columns.
  void write(std::string_view text);
  void newline();
  void clear();  // blanks in the current colour, cursor home

  Cell cell(int row, int col) const { return cells_[index(row, col)]; }
  void put(int row, int col, unsigned char ch, unsigned char attr);
  void set_cell_attribute(int row, int col, unsigned char attr);

  ScreenImage save() const;
  void restore(const ScreenImage& image);

  // Row as text (CP437 bytes), for tests and plain output.
  std::string row_text(int row) const;

  // Bell requests since the last take_bells().
  int take_bells() { int n = bells_; bells_ = 0; return n; }
  void ring_bell() { ++bells_; }

  // From now on only the cursor is kept: writes move it (and ring the bell) but no
  // cell changes. For output that is never seen as a screen (tcode's stream mode,
  // where a program can read the cursor but no cell).
  void keep_cursor_only() { cursor_only_ = true; }

  // Change tracking for renderers: bumped on every cell change.
  std::uint64_t version() const { return version_; }
  // Rows changed since the last clear_damage(); bit r-1 for row r.
  std::uint32_t damage() const { return damage_; }
  void clear_damage() { damage_ = 0; }

 private:
  static int index(int row, int col) { return (row - 1) * screen_cols + (col - 1); }
  void put_char(unsigned char ch);
  void write_one(unsigned char ch);
  void advance(std::size_t n);
  void scroll_up();
  void touch(int row) { damage_ |= 1u << (row - 1); ++version_; }

  std::array<Cell, screen_rows * screen_cols> cells_{};
  int row_ = 1, col_ = 1;
  unsigned char attr_ = 7;
  bool cursor_visible_ = true;
  bool pending_wrap_ = false;
  bool cursor_only_ = false;
  int bells_ = 0;
  std::uint64_t version_ = 0;
  std::uint32_t damage_ = 0;
};

}  // namespace tola
