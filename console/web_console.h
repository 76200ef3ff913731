// The page's back end (browser build only): the program runs in a Web Worker; the
// screen model goes to the page, which draws the 80 x 25 cells, and the page's keys
// come back through shared memory, where the worker blocks on Atomics.wait (no spin,
// the page stays free). The glue on the JavaScript side is web/worker.js.
//
// In the browser build this file also supplies make_terminal_console() and the other
// functions of console/terminal.h, so that tola's and tcode's start need no change.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"

namespace tola {

class WebConsole : public Console {
 public:
  WebConsole();
  std::optional<Key> poll_key() override;
  std::optional<Key> wait_key_for(int timeout_ms) override;
  void flush() override;
  void resume() override;
  bool interactive() const override { return true; }

 private:
  std::optional<Key> take_key(int timeout_ms);
  std::uint64_t shown_version_ = ~std::uint64_t{0};
  int shown_row_ = 0, shown_col_ = 0;
  bool shown_cursor_ = false;
  double last_sync_ = 0;
};

// Offers text to the user as a file to download (the page's printer), under name.
void offer_download(const std::string& name, std::string_view bytes);

// Copies what changed in the working directory to the browser's storage (also done
// before every wait for a key, and about once a second while a program runs).
void store_files();

}  // namespace tola
