// The menu step: the shell's screen (top bar with titles and clock, shaded work area,
// status line), the three pull-down menus moved through with the arrow keys, and the
// parameter box. It returns the command line that the command loop carries out.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "shell/last_compile.h"
#include "shell/session.h"

namespace tola {

inline constexpr int menu_count = 3;
inline constexpr int max_menu_entries = 6;
inline constexpr int entry_field_width = 10;
inline constexpr unsigned char shade_char = 176;  // fills the work area
inline constexpr int parameter_length = 64;       // characters the parameter box shows
inline constexpr int max_parameter_length = 255;  // characters typed in it (it scrolls)

// The current menu (1-3) and entry (1-n). It survives the passes of the command loop
// and the shell's error handler; a fresh shell starts at menu 1, entry 1.
struct MenuSelection {
  int menu = 1;
  int entry = 1;
  friend bool operator==(const MenuSelection&, const MenuSelection&) = default;
};

struct MenuEntry {
  std::string_view text;     // as shown, before the entry field cuts or pads it
  std::string_view command;  // the start of the command line
  bool parameters;           // the parameter box follows the choice
};

struct MenuDefinition {
  std::string_view title;
  int entry_count;
  std::array<MenuEntry, max_menu_entries> entries;
};

// The built-in menu table, menus 1-3.
const MenuDefinition& menu_definition(int menu);

// The text in the 10-character entry field: cut or padded with blanks.
std::string entry_field(std::string_view text);
// First column of a menu's title and of its pull-down box (4, 17, 30).
constexpr int menu_column(int menu) { return 13 * menu - 9; }
// "  dd-mm-yyyy  hh:mm:ss " from the console clock (date as mm-dd-yyyy).
std::string clock_text(const ClockReading& clock);

class Menus {
 public:
  // Given the last compilation, the parameter boxes of Edit and eXecute start with what
  // it left (the file of its first error, the program it wrote).
  Menus(Session& session, MenuSelection& selection, const LastCompile* last = nullptr)
      : session_(session), selection_(selection), last_(last) {}

  // One menu step: draws the screen, lets the user choose, returns the command line.
  std::string menu_step();

  // The pieces of the menu screen (also used to put the frame behind start-up messages).
  void draw_frame();
  void draw_titles();
  void draw_pull_down();
  void erase_pull_down();
  void draw_clock();
  // Draws the parameter box and reads the user's line at its input position, the line
  // starting with `start` (Esc empties it).
  // In eXecute's box (step_key) F8 ends the line as Enter does and asks for the program
  // to run step by step under the debugger: stepped_run() tells it after the step.
  std::string parameter_box(const std::string& start = {}, bool step_key = false);
  bool stepped_run() const { return stepped_run_; }

  // Milliseconds the menus wait for a key between two looks at the clock.
  static constexpr int clock_poll_ms = 200;

 private:
  Key wait_menu_key();
  void act_on_key(const Key& k);
  Console& console() { return session_.console(); }
  Screen& screen() { return session_.screen(); }
  int entry_count() const { return menu_definition(selection_.menu).entry_count; }

  Session& session_;
  MenuSelection& selection_;
  const LastCompile* last_;
  std::string shown_clock_;  // the clock text now on the screen
  bool stepped_run_ = false;  // the last box was ended with F8
};

}  // namespace tola
