/*
 * Shows the program's screen in a web page and brings back its keys, through small JavaScript
 * stubs that call self.tolaWorker. The constructor first sends the CP437 glyph table. Both key
 * requests flush the screen before asking for a key, so the user sees current output. They also
 * store files: a wait does so each time, a poll at most once per store_every_ms.
 */
#include "console/web_console.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

#include "console/cp437.h"
#include "console/terminal.h"

// The functions of the page's side live in web/worker.js as self.tolaWorker.
EM_JS(void, tola_web_charset, (const std::uint32_t* glyphs), {
  self.tolaWorker.charset(HEAPU32.slice(glyphs >> 2, (glyphs >> 2) + 256));
});
// slice copies the cells, so later changes to the program's memory don't reach the page's copy.
// 4000 bytes are 80 x 25 cells of two bytes.
EM_JS(void, tola_web_show, (const unsigned char* cells, int row, int col, int cursor), {
  self.tolaWorker.show(HEAPU8.slice(cells, cells + 4000), row, col, cursor);
});
EM_JS(int, tola_web_key, (int timeout_ms), { return self.tolaWorker.key(timeout_ms); });
EM_JS(void, tola_web_bell, (), { self.tolaWorker.bell(); });
EM_JS(void, tola_web_store, (), { self.tolaWorker.storeFiles(); });
EM_JS(void, tola_web_download, (const char* name, const char* bytes, int length), {
  self.tolaWorker.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});

namespace tola {
namespace {

constexpr int no_key = -1;
constexpr int extended_flag = 0x100;
constexpr double store_every_ms = 1000;

}  // namespace

WebConsole::WebConsole() {
  std::array<std::uint32_t, 256> glyphs{};
  for (int c = 0; c < 256; ++c) glyphs[c] = cp437_to_unicode(static_cast<unsigned char>(c));
  tola_web_charset(glyphs.data());
}

void WebConsole::flush() {
  Screen& s = screen();
  // Bells go out before the unchanged test, so one rung without any screen change still sounds.
  for (int n = s.take_bells(); n > 0; --n) tola_web_bell();
  if (s.version() == shown_version_ && s.row() == shown_row_ && s.col() == shown_col_ &&
      s.cursor_visible() == shown_cursor_)
    return;
  const ScreenImage image = s.save();
  tola_web_show(image.data(), s.row(), s.col(), s.cursor_visible() ? 1 : 0);
  shown_version_ = s.version();
  shown_row_ = s.row();
  shown_col_ = s.col();
  shown_cursor_ = s.cursor_visible();
  s.clear_damage();
}

// The all-ones version makes flush see a difference and send the whole screen again.
void WebConsole::resume() { shown_version_ = ~std::uint64_t{0}; flush(); }

std::optional<Key> WebConsole::take_key(int timeout_ms) {
  const int k = tola_web_key(timeout_ms);
  // Must come before the masks: -1 would decode as extended key 255. For example, 0x148 gives code
  // 0x48, extended.
  if (k == no_key) return std::nullopt;
  return Key{k & 0xff, (k & extended_flag) != 0};
}

std::optional<Key> WebConsole::poll_key() {
  flush();
  // A program that computes without waiting still has its files stored now and then.
  const double now = emscripten_get_now();
  if (now - last_sync_ >= store_every_ms) {
    last_sync_ = now;
    store_files();
  }
  return take_key(0);
}

std::optional<Key> WebConsole::wait_key_for(int timeout_ms) {
  flush();
  store_files();
  // Restarts the poll interval, so polls right after a short wait don't store again.
  last_sync_ = emscripten_get_now();
  return take_key(timeout_ms < 0 ? 0 : timeout_ms);
}

void offer_download(const std::string& name, std::string_view bytes) {
  tola_web_download(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

void store_files() { tola_web_store(); }

// console/terminal.h, for the page: the one console there is.
std::unique_ptr<Console> make_terminal_console() { return std::make_unique<WebConsole>(); }

std::vector<std::string> size_message_lines(int, int) { return {}; }  // the page is always 80 x 25

void on_terminal_lost(void (*)()) {}  // the page does not go away under a running program

void end_terminal() { store_files(); }

}  // namespace tola
