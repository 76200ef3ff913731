/*
 * Draws the menu screen, lets the arrow keys move the selection, and turns the entry chosen with
 * Enter into a command line, followed by typed parameters where the entry asks for them. menu_step
 * drives it: the frame is drawn once, then titles, pull-down and key wait repeat until Enter. The
 * selection is the caller's, held by reference, and the drawing methods take from it what to
 * highlight and where. They also share the screen's current colour, so they set it before they
 * write.
 */
#include "shell/menus.h"

#include <algorithm>
#include <initializer_list>

#include "console/box.h"
#include "language/utilities.h"
#include "shell/input_line.h"
#include "shell/list_chooser.h"
#include "shell/messages.h"

namespace tola {

namespace {

// A menu of its title and its entries, counted.
constexpr MenuDefinition menu(std::string_view title, std::initializer_list<MenuEntry> entries) {
  // menu_table is built at compile time, where reaching this throw stops the build, so a menu that
  // overflows the entries array cannot get into the program.
  if (entries.size() > max_menu_entries) throw "a menu has at most max_menu_entries entries";
  MenuDefinition m{title, static_cast<int>(entries.size()), {}};
  std::copy(entries.begin(), entries.end(), m.entries.begin());
  return m;
}

// The menus. To add an entry: its row here (the text as shown, the start of the command
// line, whether the parameter box follows) and its command in the shell's command table
// (shell/shell.cpp), unless it starts an existing one.
constexpr std::array<MenuDefinition, menu_count> menu_table{{
    menu(" Files ", {{" Directory ", "dir ", true},
                     {" Rename ", "ren ", true},
                     {" Type ", "type ", true},
                     {" Print ", "print ", true},
                     {" Delete ", "del ", true}}),
    menu(" Comandi ", {{" Compil ", "compil", false},
                       {" Format ", "format", false},
                       {" Reference ", "xref", false},
                       {" R.I.R. ", "rir", false},
                       {" Edit ", "edit ", true},
                       {" eXecute ", "", true}}),
    menu(" Utilit\x85 ", {{" Help ", "help", false}, {" Colors ", "colors", false}, {" Exit ", "exit", false}}),
}};

}  // namespace

// Menus count from 1; a number outside the table makes at() throw std::out_of_range.
const MenuDefinition& menu_definition(int menu) { return menu_table.at(menu - 1); }

std::string entry_field(std::string_view text) { return fit_to_width(text, entry_field_width); }

std::string clock_text(const ClockReading& clock) {
  const std::string& d = clock.date;
  // Positions count from 1 and include both ends: in mm-dd-yyyy, 4-5 is the day and 1-2 the month,
  // while the year is the last four characters.
  std::string date = substring_between(d, 4, 5) + "-" + substring_between(d, 1, 2) + "-" +
                     substring_between(d, static_cast<long>(d.size()) - 3, static_cast<long>(d.size()));
  return "  " + date + "  " + clock.time + " ";
}

void Menus::draw_frame() {
  Screen& s = screen();
  s.clear();
  session_.set_attribute(session_.bar_attribute());
  s.locate(1, 1);
  console().write(blank_line);
  session_.show_line(25, session_.message(msg::menu_status));
  session_.set_attribute(session_.menu_attribute());
  const std::string shade(screen_cols, static_cast<char>(shade_char));
  for (int row = 2; row <= 24; ++row) {
    s.locate(row, 1);
    console().write(shade);
  }
  // The clock was wiped with the top row. Forgetting its text makes the next draw_clock paint it
  // even if the time has not changed.
  shown_clock_.clear();
}

void Menus::draw_titles() {
  Screen& s = screen();
  // Every title is repainted, so the one selected before loses its highlight.
  for (int m = 1; m <= menu_count; ++m) {
    if (m == selection_.menu)
      session_.set_colour(colour::white, colour::black);
    else
      session_.set_attribute(session_.bar_attribute());
    s.locate(1, menu_column(m));
    console().write(menu_definition(m).title);
  }
  session_.set_attribute(session_.menu_attribute());
}

void Menus::draw_pull_down() {
  Screen& s = screen();
  const MenuDefinition& menu = menu_definition(selection_.menu);
  const int left = menu_column(selection_.menu);
  session_.set_attribute(session_.menu_attribute());
  s.locate(2, left);
  console().write(box::top_rule(entry_field_width));
  for (int j = 1; j <= menu.entry_count; ++j) {
    // Row 2 holds the top rule, so entry 1 is on row 3; with 5 entries the bottom rule falls on
    // row 8.
    s.locate(j + 2, left);
    console().write(std::string(1, box::vertical));
    if (j == selection_.entry) session_.set_colour(colour::black, colour::white);
    console().write(entry_field(menu.entries[j - 1].text));
    session_.set_attribute(session_.menu_attribute());
    console().write(std::string(1, box::vertical));
  }
  s.locate(menu.entry_count + 3, left);
  console().write(box::bottom_rule(entry_field_width));
}

void Menus::erase_pull_down() {
  Screen& s = screen();
  const int left = menu_column(selection_.menu);
  const std::string shade(entry_field_width + 2, static_cast<char>(shade_char));
  session_.set_attribute(session_.menu_attribute());
  // Covers the entries and both rules; the two extra columns of the shade cover the side borders.
  for (int row = 2; row <= entry_count() + 3; ++row) {
    s.locate(row, left);
    console().write(shade);
  }
}

void Menus::draw_clock() {
  std::string text = clock_text(console().clock());
  // The clock is polled several times a second, but it is written only when its text differs from
  // what is shown.
  if (text == shown_clock_) return;
  Screen& s = screen();
  const int row = s.row(), col = s.col();
  session_.set_attribute(session_.menu_attribute());
  s.locate(1, 55);
  console().write(text);
  s.locate(row, col);
  shown_clock_ = std::move(text);
}

Key Menus::wait_menu_key() {
  for (;;) {
    draw_clock();
    if (auto k = console().wait_key_for(clock_poll_ms)) return *k;
  }
}

void Menus::act_on_key(const Key& k) {
  // Left and right go from menu to menu, up and down from entry to entry.
  ListChooser menus(menu_count, ListChooser::Keys::left_right, selection_.menu);
  if (menus.move(k)) {
    // The box must be erased before the selection changes, because its column and height come from
    // the current menu.
    erase_pull_down();
    selection_.menu = menus.selected();
    // Menus differ in length, so an entry number kept from the old menu might not exist in the new
    // one.
    selection_.entry = 1;
    draw_pull_down();
    return;
  }
  ListChooser entries(entry_count(), ListChooser::Keys::up_down, selection_.entry);
  // Nothing is drawn here: menu_step repaints the whole pull-down before the next wait.
  if (entries.move(k)) selection_.entry = entries.selected();
}

namespace {

// The hint in the bottom rule of eXecute's box.
constexpr std::string_view step_hint = " Invio esegue, F8 passo passo nel debugger ";

}  // namespace

std::string Menus::parameter_box(const std::string& start, bool step_key) {
  Screen& s = screen();
  // The pull-down ends at entry_count() + 3, so one shaded row stays between the boxes: with 5
  // entries they meet at rows 8 and 10.
  const int top = entry_count() + 5;
  session_.set_attribute(session_.bar_attribute());
  s.locate(top, 2);
  console().write(box::top_rule(76));
  s.locate(top + 1, 2);
  // The label's 12 characters and the 64 of the field fill the 76 between the borders. The border
  // is in column 2, so the field starts at column 2 + 1 + 12 = 15.
  console().write(std::string(1, box::vertical) + " Parametri: " + std::string(parameter_length, ' ') +
                  std::string(1, box::vertical));
  s.locate(top + 2, 2);
  std::string bottom = box::bottom_rule(76);
  // Replacing as many characters as the hint has keeps the rule's length, so its right corner
  // stays in line.
  if (step_key) bottom.replace(3, step_hint.size(), step_hint);
  console().write(bottom);
  s.show_cursor(true);
  // The field shows 64 characters and scrolls for longer lines; a line cut at the
  // limit is said on row 24 and edited again before it is carried out.
  InputLine line({top + 1, 15, parameter_length}, max_parameter_length);
  line.set_text(start);
  stepped_run_ = false;
  for (;;) {
    if (step_key) {
      // the widget's own loop, with F8 taken before it
      line.draw(s);
      for (InputLine::State state = InputLine::State::editing; state == InputLine::State::editing;) {
        const Key k = console().wait_key();
        // F8 never reaches the widget; it ends the loop with the text as it stands.
        if (k.is_extended(key::fn(8))) {
          stepped_run_ = true;
          break;
        }
        state = line.handle(k, s);
        line.draw(s);
      }
      // Leaves the cursor at the start of the next row, where edit() leaves it in the other
      // branch.
      s.locate(top + 1, 1);
      s.newline();
    } else {
      line.edit(console());
    }
    if (!line.refused()) break;
    // The text is kept for the next round. Without clearing the flag the loop could not end, since
    // nothing else here resets it.
    line.clear_refused();
    session_.show_line(24, too_long_text(max_parameter_length));
    // The widget paints in the current colour, so the box's colour is set again after the message.
    session_.set_attribute(session_.bar_attribute());
  }
  return line.text();
}

std::string Menus::menu_step() {
  std::string command_line;
  // The selection may come from an older pass: keep it inside the table.
  if (selection_.menu < 1 || selection_.menu > menu_count) selection_ = MenuSelection{};
  if (selection_.entry < 1 || selection_.entry > entry_count()) selection_.entry = 1;
  draw_frame();
  screen().show_cursor(false);
  for (;;) {
    draw_titles();
    draw_pull_down();
    Key k = wait_menu_key();
    if (k.is(key::enter)) break;
    act_on_key(k);
  }
  const MenuEntry& chosen = menu_definition(selection_.menu).entries[selection_.entry - 1];
  command_line = chosen.command;
  // Entries without parameters skip parameter_box, so a step request left from an earlier choice
  // is cleared here.
  stepped_run_ = false;
  if (chosen.parameters) {
    std::string start;
    // The comparison includes the trailing blank, so it must match the command text in menu_table
    // exactly.
    if (last_ && chosen.command == "edit ") start = last_->edit_box_text();
    // An empty command marks eXecute: what is typed in its box becomes the whole command line.
    if (last_ && chosen.command.empty()) start = last_->execute_box_text();
    std::string typed = parameter_box(start, chosen.command.empty());
    // An emptied box leaves just the start of the command, such as "dir " with its blank.
    if (!typed.empty()) command_line += typed;
  }
  screen().show_cursor(true);
  return command_line;
}

}  // namespace tola
