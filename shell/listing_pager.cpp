#include "shell/listing_pager.h"

#include <array>

namespace tola {

namespace {

class BorrowedPager : public TextWriter {
 public:
  explicit BorrowedPager(ListingPager& pager) : pager_(pager) {}
  void write(std::string_view text) override { pager_.write(text); }
  void close() override { pager_.close(); }

 private:
  ListingPager& pager_;
};

constexpr int marker_col = 77;
constexpr std::string_view marker = " T ";
// Beside the marker, what the stop waits for.
constexpr std::string_view stop_words = "Un tasto continua, Esc interrompe";
constexpr int stop_col = marker_col - static_cast<int>(stop_words.size());

}  // namespace

ListingPager::ListingPager(Console& console, Abandon on_esc)
    : console_(console), on_esc_(on_esc), col_(console.screen().col()) {}

std::unique_ptr<TextWriter> ListingPager::borrow() { return std::make_unique<BorrowedPager>(*this); }

void ListingPager::row_done() {
  ++rows_;
  col_ = 1;
}

// The counting follows the screen's teletype rules (see Screen::write): a character
// after column 80 starts the next row, CR ends the row, LF and BEL take no room.
void ListingPager::write(std::string_view text) {
  if (abandoned_) {
    if (on_esc_ == Abandon::throws) throw ListingAbandoned();
    return;
  }
  std::size_t done = 0;  // text[0, done) has gone to the screen
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Every code but CR, LF, BEL and BS fills a cell (a tab fills up to the next stop).
    const bool fills_cell = c != '\r' && c != '\n' && c != 7 && c != 8;
    if (fills_cell && col_ > screen_cols) row_done();
    // A full screen has gone by and this would write on a new row: stop first.
    if ((fills_cell || c == '\r') && col_ == 1 && rows_ >= rows_per_screen) {
      console_.write(text.substr(done, i - done));
      done = i;
      pause();
      if (abandoned_) {
        if (on_esc_ == Abandon::throws) throw ListingAbandoned();
        return;
      }
    }
    if (c == '\r') {
      row_done();
    } else if (c == 8) {
      if (col_ > screen_cols) col_ = screen_cols - 1;
      else if (col_ > 1) --col_;
    } else if (c == '\t') {
      do ++col_;
      while (col_ <= screen_cols && (col_ - 1) % 8 != 0);
    } else if (fills_cell) {
      ++col_;
    }
  }
  console_.write(text.substr(done));
}

void ListingPager::pause() {
  Screen& screen = console_.screen();
  const int row = screen.row(), col = screen.col();
  // The cells under the words and the marker come back after the key.
  constexpr std::size_t width = stop_words.size() + marker.size();
  std::array<Cell, width> under{};
  for (std::size_t k = 0; k < width; ++k) under[k] = screen.cell(screen_rows, stop_col + static_cast<int>(k));
  screen.locate(screen_rows, stop_col);
  console_.write(stop_words);
  console_.write(marker);
  const Key k = console_.wait_key();
  for (std::size_t j = 0; j < width; ++j)
    screen.put(screen_rows, stop_col + static_cast<int>(j), under[j].ch, under[j].attr);
  screen.locate(row, col);
  rows_ = 0;
  if (k.is(key::esc)) abandoned_ = true;
}

}  // namespace tola
