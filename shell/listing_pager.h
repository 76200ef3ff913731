// The screen device of the tools' listings (compile errors, formatter, cross-reference):
// it writes like the plain screen device, counts the screen rows the text fills, and
// when a full screen of rows has gone by since the last stop, before anything more is
// written, it shows the key-wait marker " T " at row 25, column 77, with what it waits
// for in words just before it, and waits for a key.
// Esc at that stop abandons the listing: nothing more is written, abandoned() turns
// true and, when the pager was made with Abandon::throws, the write that found the Esc
// throws ListingAbandoned so that the tool can end the way its own Esc ends it.
#pragma once
#include <memory>
#include <stdexcept>
#include <string_view>

#include "console/console.h"
#include "console/files.h"

namespace tola {

inline constexpr int rows_per_screen = screen_rows - 1;  // row 25 holds the marker

struct ListingAbandoned : std::runtime_error {
  ListingAbandoned() : std::runtime_error("listing abandoned with Esc") {}
};

class ListingPager : public TextWriter {
 public:
  enum class Abandon {
    throws,     // the write that met Esc throws ListingAbandoned
    drops_rest  // later writes are dropped quietly; the caller asks abandoned()
  };

  ListingPager(Console& console, Abandon on_esc);

  void write(std::string_view text) override;
  void close() override { console_.flush(); }

  bool abandoned() const { return abandoned_; }
  // Rows completed since the last stop (or since the start).
  int rows() const { return rows_; }

  // A writer that forwards to this pager, for code that wants to own its listing;
  // the pager must outlive it.
  std::unique_ptr<TextWriter> borrow();

 private:
  void row_done();
  void pause();

  Console& console_;
  Abandon on_esc_;
  int rows_ = 0;
  int col_;  // where the next character goes; screen_cols + 1 = after a full row
  bool abandoned_ = false;
};

}  // namespace tola
