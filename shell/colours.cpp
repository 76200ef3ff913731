/*
 * Lets the user pick menu and bar attributes from a grid of colour pairs and writes them to
 * tola.ini. A key loop draws the cell under the cursor, waits for a key, and then moves, records a
 * choice, asks a question on row 25 or leaves. The cursor's row and column are the only record of
 * the selected pair, and both the drawing and the chosen attribute are computed from them. Choices
 * go straight into the caller's ColourChoice, while the session takes them only after a confirmed
 * save.
 */
#include "shell/colours.h"

#include <array>
#include <string_view>

#include "console/box.h"
#include "console/files.h"
#include "language/utilities.h"
#include "shell/messages.h"

namespace tola {

namespace {

// Indexed by colour number, so the order must follow the colours 0-7. Each name is eight
// characters wide, the width of a grid cell, so that the headings line up with their columns.
constexpr std::array<std::string_view, 8> colour_names = {
    " Nero   ", " Blu    ", " Verde  ", " Azzur. ", " Rosso  ", " Magen. ", " Giallo ", " Bianco "};

// Eight characters, like both cursor forms in draw_cell, so that drawing one over another leaves
// no remains.
constexpr std::string_view sample = "  AaBb  ";
constexpr int print_zone = 14;

using box::bottom_left, box::bottom_right, box::horizontal, box::top_left, box::top_right, box::vertical;
constexpr char cursor_left = '\x10', cursor_right = '\x11';  // the two triangles

// Any other key, Enter and Esc included, counts as a no.
bool is_yes(const Key& k) { return k.is('S') || k.is('s'); }

class ColourSetup {
 public:
  // Both objects are kept by reference and must outlive the set-up; choice is changed in place,
  // even when the user leaves without saving.
  ColourSetup(Session& session, ColourChoice& choice) : session_(session), choice_(choice) {}
  void run();

 private:
  void draw_screen();
  void draw_frame();
  void draw_grid();
  void draw_legend();
  void draw_new();
  void draw_cell(bool as_cursor);
  void move(int rows, int cols);
  // The question on row 25 in white on black; the key that answers it.
  Key ask(int message);
  // Which of the new attributes would hide its text ("menu", "barre"), or null.
  const char* invisible_choice() const {
    // The menu is tested first: if both attributes hide their text, only the menu is named, and
    // the bars are reported at the next attempt to save.
    if (is_invisible_attribute(choice_.menu_attribute)) return "dei menu";
    if (is_invisible_attribute(choice_.bar_attribute)) return "delle barre";
    return nullptr;
  }
  // Says on row 25 why the save was refused, until a key.
  void refuse(const char* what);
  // Packs the pair as 16 * background + foreground, with bright either 0 or 8. At row 12, column
  // 42 the background is 33 / 8 = 4 and the foreground 3, giving 67, or 75 when bright.
  int attribute_at_cursor(int bright) const {
    return 16 * ((col_ - 9) / grid_cell_width) + (row_ - grid_first_row) + bright;
  }
  // The colour stays set and the cursor stays after the text, so a plain write that follows
  // continues the same row; draw_frame builds its title rows this way.
  void at(int row, int col, std::string_view text, int foreground, int background) {
    session_.screen().locate(row, col);
    session_.set_colour(foreground, background);
    session_.console().write(text);
  }
  void at_attribute(int row, int col, std::string_view text, int attribute) {
    session_.screen().locate(row, col);
    session_.set_attribute(attribute);
    session_.console().write(text);
  }
  // A colour name in white on its own colour (black on white for white).
  void colour_name(int row, int col, int colour) {
    // White is the exception because white on white could not be read.
    at(row, col, colour_names[colour], colour == colour::white ? colour::black : colour::white, colour);
  }

  Session& session_;
  ColourChoice& choice_;
  int row_ = 12, col_ = 42;  // foreground 3 on background 4
};

void ColourSetup::run() {
  Screen& screen = session_.screen();
  const bool cursor_was_visible = screen.cursor_visible();
  screen.show_cursor(false);
  draw_screen();
  for (;;) {
    draw_cell(true);
    const Key k = session_.console().wait_key();
    if (k.is('M') || k.is('m') || k.is('B') || k.is('b')) {
      // The question comes before the assignment, and any answer but S or s gives the normal
      // colour; the choice itself cannot be cancelled here.
      const int attribute = attribute_at_cursor(is_yes(ask(msg::colours_bright)) ? 8 : 0);
      (k.is('M') || k.is('m') ? choice_.menu_attribute : choice_.bar_attribute) = attribute;
      draw_new();
    } else if (k.is('C') || k.is('c')) {
      // Menu first, then bars: the values follow the order of the fields in ColourChoice.
      choice_ = {session_.menu_attribute(), session_.bar_attribute()};
      draw_new();
    } else if (k.is(key::esc)) {
      break;
    } else if (k.is(key::enter)) {
      if (is_yes(ask(msg::colours_save))) {
        // Colours that would hide the text are not saved: the user chooses again.
        if (const char* what = invisible_choice()) {
          refuse(what);
          continue;
        }
        // The file first: the session shows the new colours only once they are saved.
        FileWriter out("tola.ini", FileWriter::Mode::create, true);
        out.write_line(settings_line(choice_.menu_attribute, choice_.bar_attribute));
        out.close();
        session_.set_settings(choice_.menu_attribute, choice_.bar_attribute);
      }
      // Reached after a save and also after a no: the latter leaves without writing the file, and
      // the caller's choices stay as picked.
      break;
    } else if (k.is_extended(key::up) || k.is('8')) {
      move(-1, 0);
    } else if (k.is_extended(key::down) || k.is('2')) {
      move(1, 0);
    } else if (k.is_extended(key::left) || k.is('4')) {
      move(0, -grid_cell_width);
    } else if (k.is_extended(key::right) || k.is('6')) {
      move(0, grid_cell_width);
    }
  }
  screen.show_cursor(cursor_was_visible);
}

void ColourSetup::draw_screen() {
  session_.set_colour(colour::white, colour::black);
  session_.screen().clear();
  draw_frame();
  draw_grid();
  draw_legend();
  draw_new();
}

void ColourSetup::draw_frame() {
  const std::string rule(77, horizontal);
  // The top row adds up to 79 columns: corner and 13 rule characters, a title of 50, then 14 more
  // and the corner. A title of another length needs other cuts of the rule.
  at(1, 1, top_left + rule.substr(0, 13), colour::white, colour::black);
  session_.set_colour(colour::black, colour::white);
  session_.console().write("  T O L A   S Y S T E M  -  INSTALLAZIONE  COLORI ");
  session_.set_colour(colour::white, colour::black);
  session_.console().write(rule.substr(0, 14) + top_right);
  at(2, 1, std::string(1, vertical), colour::white, colour::black);
  session_.set_colour(colour::bright_white, colour::black);
  session_.console().write("                    COMBINAZIONI DI COLORI DISPONIBILI                       ");
  session_.set_colour(colour::white, colour::black);
  session_.console().write(std::string(1, vertical));
  at(3, 1, box::side_row(" Si possono scegliere i colori dei menu e delle barre:il lampeggio indica la "),
     colour::white, colour::black);
  at(4, 1, box::side_row(" scelta corrente, usare i tasti cursore per effettuare la nuova scelta.      "),
     colour::white, colour::black);
  at(5, 1, bottom_left + rule + bottom_right, colour::white, colour::black);
}

void ColourSetup::draw_grid() {
  for (int j = 0; j < 8; ++j) colour_name(7, grid_first_col + grid_cell_width * j, j);
  for (int i = 0; i < 8; ++i) {
    colour_name(grid_first_row + i, 1, i);
    at(grid_first_row + i, 9, " ", colour::white, colour::black);
    // The row number i is the foreground and the column number j the background, the same mapping
    // that attribute_at_cursor reverses.
    for (int j = 0; j < 8; ++j) at(grid_first_row + i, grid_first_col + grid_cell_width * j, sample, i, j);
  }
}

void ColourSetup::draw_legend() {
  at(18, 1, "Tasto     Azione" + std::string(33, ' '), colour::bright_white, colour::black);
  at(18, 65, "   VECCHI", colour::bright_white, colour::black);
  at(19, 1, session_.message(msg::colours_legend), colour::white, colour::black);
  at(20, 1, session_.message(msg::colours_legend + 1), colour::white, colour::black);
  at(21, 1, session_.message(msg::colours_legend + 2), colour::white, colour::black);
  at(22, 1, " Esc   Esce", colour::white, colour::black);
  at(23, 1, session_.message(msg::colours_legend_last), colour::white, colour::black);
  // These samples show the session's attributes and are drawn once; a successful save ends the
  // loop, so they need no redrawing.
  at_attribute(19, 66, "  Menu  ", session_.menu_attribute());
  at_attribute(20, 66, "  Barre ", session_.bar_attribute());
}

// Called again after each change of a choice, so it redraws only the part of the legend that can
// change.
void ColourSetup::draw_new() {
  at(18, 52, "NUOVI", colour::bright_white, colour::black);
  at_attribute(19, 50, "  Menu  ", choice_.menu_attribute);
  at_attribute(20, 50, "  Barre ", choice_.bar_attribute);
}

// The cell at the cursor, as a plain sample or as the blinking cursor; on the diagonal
// (foreground = background) the cursor is blinking white on black, or it could not be read.
void ColourSetup::draw_cell(bool as_cursor) {
  // The diagonal test below is this mapping solved for equal colours: on row 12 it gives column 8
  // * 12 - 62 = 34, where the background is 25 / 8 = 3 and the foreground 12 - 9 = 3.
  const int foreground = row_ - grid_first_row, background = (col_ - 9) / grid_cell_width;
  if (!as_cursor)
    at(row_, col_, sample, foreground, background);
  else if (col_ == 8 * row_ - 62)
    at(row_, col_, std::string(1, cursor_left) + "      " + cursor_right, colour::white + colour::blink,
       colour::black);
  else
    at(row_, col_, std::string(1, cursor_left) + " AaBb " + cursor_right, foreground + colour::blink,
       background);
}

// The old cell must become a plain sample before the position changes; the loop in run then draws
// the cursor at the new one. Each edge wraps to the opposite one: from column 66 a step right
// gives 74, which becomes 10.
void ColourSetup::move(int rows, int cols) {
  draw_cell(false);
  row_ += rows;
  if (row_ < grid_first_row) row_ = grid_last_row;
  if (row_ > grid_last_row) row_ = grid_first_row;
  col_ += cols;
  if (col_ < grid_first_col) col_ = grid_last_col;
  if (col_ > grid_last_col) col_ = grid_first_col;
}

void ColourSetup::refuse(const char* what) {
  Screen& screen = session_.screen();
  session_.console().bell();
  session_.set_colour(colour::bright_white, colour::red);
  session_.show_line(25, std::string(" Non salvo: il testo ") + what +
                             " sarebbe invisibile (stesso colore del fondo). Un tasto...");
  screen.show_cursor(true);
  // The key only dismisses the message and is not acted on as a command.
  session_.console().wait_key();
  screen.show_cursor(false);
  session_.set_colour(colour::white, colour::black);
  session_.show_line(25, blank_line);
}

Key ColourSetup::ask(int message) {
  Screen& screen = session_.screen();
  session_.set_colour(colour::white, colour::black);
  screen.locate(25, 1);
  session_.console().write(session_.message(message));
  screen.show_cursor(true);
  const Key k = session_.console().wait_key();
  screen.show_cursor(false);
  // Row 25 is blanked before the key is returned, so the caller finds no question left on the
  // screen.
  session_.show_line(25, blank_line);
  return k;
}

}  // namespace

std::string settings_line(int menu_attribute, int bar_attribute) {
  std::string line = number_text(menu_attribute) + " ";
  // Rounds the length up to a multiple of 14 and pads with blanks. A first part of 5 characters
  // gives (5 + 13) / 14 * 14 = 14, so the second number's text starts at column 15.
  line.resize((line.size() + print_zone - 1) / print_zone * print_zone, ' ');
  return line + number_text(bar_attribute) + " ";
}

void colour_setup(Session& session, ColourChoice& choice) { ColourSetup(session, choice).run(); }

void colour_setup(Session& session) {
  // The choices live only for this call; what was picked but not saved is lost on return.
  ColourChoice fresh;
  colour_setup(session, fresh);
}

}  // namespace tola
