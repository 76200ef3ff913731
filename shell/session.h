// What the common initialisation sets up for the shell and for every tool: the
// message catalogue, the two colour settings, the current colour; plus the key wait
// and the full-line messages that every part of the system uses.
// A Session is built fresh at every shell start and tool entry, so the catalogue and
// the settings are read from disk each time.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace tola {

inline constexpr int catalogue_size = 71;  // messages 0-70
inline constexpr int default_menu_attribute = 23;
inline constexpr int default_bar_attribute = 31;

// Colour numbers 0-16 (16 is the blink offset added to a foreground).
namespace colour {
inline constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
                     white = 7, grey = 8, bright_blue = 9, bright_green = 10, bright_cyan = 11,
                     bright_red = 12, bright_magenta = 13, yellow = 14, bright_white = 15,
                     blink = 16;
}

struct Catalogue {
  std::array<std::string, catalogue_size> messages{};
  const std::string& operator[](int n) const;  // empty outside 0-70
};

// Loads tola.msg: line N is message N; lines past 70 are not read. Missing file:
// failure 53 (the caller decides how to go on).
Catalogue load_catalogue(const std::string& path);

struct Settings {
  int menu_attribute = default_menu_attribute;
  int bar_attribute = default_bar_attribute;
};
// Reads the two integers of tola.ini's first line (blanks or a comma between them).
Settings load_settings(const std::string& path);

// What the start shows on row 24 when a data file cannot be read: one full line each.
inline constexpr std::string_view unreadable_catalogue_text =
    "Impossibile leggere il file dei messaggi tola.msg: i messaggi non appariranno.";
inline constexpr std::string_view unreadable_settings_text =
    "Impossibile leggere il file dei colori tola.ini: uso i colori predefiniti.";
inline constexpr std::string_view invisible_settings_text =
    "I colori di tola.ini renderebbero il testo invisibile: uso i colori predefiniti.";

// Said beside the key wait where a tool ends and the menus come back.
inline constexpr std::string_view back_to_menus = "Premi un tasto per tornare ai menu";

// Whether text in this attribute cannot be read: its foreground is its background's
// very colour (black on black, red on red; the blink bit aside).
constexpr bool is_invisible_attribute(int attribute) { return (attribute & 0x0F) == ((attribute >> 4) & 0x07); }

class Session {
 public:
  // The common initialisation. A missing or unreadable tola.msg / tola.ini does not
  // stop it: the catalogue stays empty or the default colours are used, and the
  // problem is kept in problems() (plain Italian) for the shell to show.
  explicit Session(Console& console);

  Console& console() { return console_; }
  Screen& screen() { return console_.screen(); }

  const std::string& message(int n) const { return catalogue_[n]; }
  const Catalogue& catalogue() const { return catalogue_; }
  int menu_attribute() const { return menu_attribute_; }
  int bar_attribute() const { return bar_attribute_; }
  // The colour set-up's saved choice takes effect at once.
  void set_settings(int menu_attribute, int bar_attribute) {
    menu_attribute_ = menu_attribute;
    bar_attribute_ = bar_attribute;
  }

  // Applies an attribute byte as the current colour (bit 7 ignored) and records it.
  void set_attribute(int attribute);
  int current_attribute() const { return current_attribute_; }
  int current_foreground() const { return current_foreground_; }
  int current_background() const { return current_background_; }
  // Sets a fixed colour by colour numbers; the current attribute stays as recorded.
  void set_colour(int foreground, int background);

  // Cursor to row, column 1, text in the full-line field (80 characters).
  void show_line(int row, std::string_view text);
  // " T " at row 25, column 77, then waits for any key and discards it. Given words,
  // they stand on row 25 just before the " T " (a newcomer reads what the wait is for),
  // where that part of the row is blank.
  void key_wait(std::string_view words = {});
  // Catalogue message 6 on row 24, then the key wait.
  void missing_parameter();

  const std::vector<std::string>& problems() const { return problems_; }

 private:
  Console& console_;
  Catalogue catalogue_;
  int menu_attribute_ = default_menu_attribute;
  int bar_attribute_ = default_bar_attribute;
  int current_attribute_ = 7, current_foreground_ = 7, current_background_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace tola
