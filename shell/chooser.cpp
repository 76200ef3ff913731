#include "shell/chooser.h"

#include <cstdio>

#include "console/box.h"
#include "console/cp437.h"
#include "console/devices.h"
#include "console/failure.h"
#include "console/files.h"
#include "language/utilities.h"
#include "shell/input_line.h"

namespace tola {

namespace {

constexpr int box_top = 13, box_bottom = 23;
constexpr int first_name_line = 6;
constexpr int first_name_row = 14;
constexpr int visible_name_lines = box_bottom - first_name_row;  // rows 14-22
constexpr int slot_width = 12;
constexpr unsigned char highlight_attribute = 7 * 16 + 0;  // black on white
constexpr std::array<int, 5> column_table = {65, 3, 17, 33, 49};

const char* const no_sources_text = "Nessun file sorgente (.T) nella directory corrente.";
// Row 25 while the chooser waits: the keys that work here.
const char* const chooser_keys_text =
    " \x1B \x1A \x18 \x19 sceglie il file    Invio conferma    Esc annulla";
// On the box's frame when the names go on above or below what it shows.
const char* const more_above_text = " \x18 altri nomi ";
const char* const more_below_text = " \x19 altri nomi ";
constexpr int more_marks_column = 62;

const char* const device_prompt_text = " Device di uscita [SCRN:] : ";
const char* const replace_question_text = " Il file esiste: sostituirlo? (S/N)";
constexpr int device_field_col = 59, device_field_width = 20;

// The text a name shows in its slot: CP437, cut to 12, control codes as blanks.
std::string slot_text(const std::string& name) {
  std::string shown = decode_disk_line(name).substr(0, slot_width);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  shown.resize(slot_width, ' ');
  return shown;
}

// The numeric value of the beginning of a text: leading blanks, then digits.
int leading_number(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  int n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
  return n;
}

std::string current_directory_text() {
  return decode_disk_line(current_directory());
}

unsigned long long free_bytes() {
  try {
    return free_space(".");
  } catch (const Failure&) {
    return 0;  // only the unused last line shows it
  }
}

void frame_box(Session& session) { box::draw_frame(session.console(), box_top, box_bottom, 1, 78); }

// A listing line from column 3 of a row: tabs move to the next 8-column stop, and
// nothing is written beyond column 79 (the box's right side stays).
void show_listing_line(Session& session, int row, const std::string& line) {
  Screen& screen = session.screen();
  int col = 3;
  std::string run;
  const auto flush_run = [&] {
    if (run.empty()) return;
    const int room = 79 - col + 1;
    if (room > 0) {
      screen.locate(row, col);
      session.console().write(run.substr(0, static_cast<std::size_t>(room)));
    }
    col += static_cast<int>(run.size());
    run.clear();
  };
  for (char c : line) {
    if (c == '\t') {
      flush_run();
      col = ((col - 1) / 8 + 1) * 8 + 1;
    } else {
      run += c;
    }
  }
  flush_run();
}

class Chooser {
 public:
  explicit Chooser(Session& session) : session_(session), screen_(session.screen()) {}

  ChooserResult run() {
    ChooserResult result;
    result.chosen = true;
    session_.set_attribute(session_.menu_attribute());
    frame_box(session_);
    position_ = 1;
    listing_ = make_source_listing(matching_files("*.t"));
    name_count_ = leading_number(listing_.lines[static_cast<std::size_t>(listing_.count() - 1)]);
    if (name_count_ <= 0) return nothing_to_choose();
    show_names();
    show_keys();
    for (;;) {
      paint(highlight_attribute);
      show_whole_name();
      const Key k = session_.console().wait_key();
      if (k.is_extended(key::down) || k.is_extended(key::up)) {
        paint(static_cast<unsigned char>(session_.current_attribute()));
        position_ = k.is_extended(key::down) ? row_below() : row_above();
      } else if (k.is_extended(key::right)) {
        paint(static_cast<unsigned char>(session_.current_attribute()));
        position_ = position_ >= name_count_ ? 1 : position_ + 1;
      } else if (k.is_extended(key::left)) {
        paint(static_cast<unsigned char>(session_.current_attribute()));
        position_ = position_ <= 1 ? name_count_ : position_ - 1;
      } else if (k.is(key::enter)) {
        device_prompt(result);
        return result;
      } else if (k.is(key::esc)) {
        result.chosen = false;
        return result;
      }
    }
  }

 private:
  // The listing line of the position: INT(position / 5.1) + 6, i.e. (position - 1) DIV 5 + 6.
  int line_of_position() const { return (position_ - 1) / 5 + first_name_line; }
  int last_name_line() const { return listing_.count() - 2; }

  // Down: the name below; on the row before the last, a short last row gives its last
  // name; on the last row nothing moves. Up: the name above, none above the first row.
  int row_below() const {
    if (position_ + 5 <= name_count_) return position_ + 5;
    const bool last_row = (position_ - 1) / 5 == (name_count_ - 1) / 5;
    return last_row ? position_ : name_count_;
  }
  int row_above() const { return position_ > 5 ? position_ - 5 : position_; }

  // Row 25 says which keys work here (in the bar attribute, like the menus' status line).
  void show_keys() {
    const int attribute = session_.current_attribute();
    session_.set_attribute(session_.bar_attribute());
    session_.show_line(25, chooser_keys_text);
    session_.set_attribute(attribute);
  }

  // A name cut in its 12 cells is shown whole on row 24; otherwise row 24 stays empty.
  void show_whole_name() {
    const int line = line_of_position();
    const int slot = (position_ - 1) % 5;
    const std::string& full = listing_.names[static_cast<std::size_t>(line)][static_cast<std::size_t>(slot)];
    const std::string shown = decode_disk_line(full);
    const bool cut = shown.size() > static_cast<std::size_t>(slot_width);
    session_.show_line(24, cut ? " " + shown : std::string());
  }

  // The marks on the frame that tell of name lines above or below the box.
  void show_more_marks() {
    const bool above = first_shown_ > first_name_line;
    const bool below = first_shown_ + visible_name_lines <= last_name_line();
    const std::string top(std::string_view(more_above_text).size(), box::horizontal);
    screen_.locate(box_top, more_marks_column);
    session_.console().write(above ? std::string(more_above_text) : top);
    screen_.locate(box_bottom, more_marks_column);
    session_.console().write(below ? std::string(more_below_text) : top);
  }

  // Shows the name lines that fit in the box, from first_shown_.
  void show_names() {
    const std::string inside(78, ' ');
    for (int row = first_name_row; row < box_bottom; ++row) {
      screen_.locate(row, 2);
      session_.console().write(inside);
    }
    for (int line = first_shown_; line <= last_name_line() && line < first_shown_ + visible_name_lines;
         ++line)
      show_listing_line(session_, line - first_shown_ + first_name_row,
                        listing_.lines[static_cast<std::size_t>(line)]);
    show_more_marks();
  }

  // Rewrites the attribute of the 12 cells of the name at the position; when the
  // names do not fit in the box, the lines scroll to keep that name in view.
  void paint(unsigned char attr) {
    const int line = line_of_position();
    if (line < first_shown_ || line >= first_shown_ + visible_name_lines) {
      first_shown_ = line < first_shown_ ? line : line - visible_name_lines + 1;
      show_names();
    }
    const int row = line - first_shown_ + first_name_row;
    const int col = column_table[static_cast<std::size_t>(position_ % 5)];
    for (int c = col; c < col + slot_width; ++c) screen_.set_cell_attribute(row, c, attr);
  }

  ChooserResult nothing_to_choose() {
    screen_.locate(first_name_row, 3);
    session_.console().write(no_sources_text);
    for (;;) {
      const Key k = session_.console().wait_key();
      if (k.is(key::enter) || k.is(key::esc)) return ChooserResult{};
    }
  }

  void device_prompt(ChooserResult& result) {
    const int line = line_of_position();
    const int slot = (position_ - 1) % 5;
    std::string name = substring_between(listing_.lines[static_cast<std::size_t>(line)], 13 * slot + 1,
                                         13 * slot + 12);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty())
      result.chosen = false;
    else
      result.source_file = listing_.names[static_cast<std::size_t>(line)][static_cast<std::size_t>(slot)];
    result_source_ = result.source_file;

    session_.set_attribute(session_.bar_attribute());
    Console& console = session_.console();
    screen_.locate(10, 30);
    console.write(box::top_rule(48));
    screen_.locate(12, 30);
    console.write(box::bottom_rule(48));
    // The field shows 20 characters and scrolls for a longer name or path.
    InputLine input({11, device_field_col, device_field_width});
    bool noted = false;
    for (;;) {
      show_device_row(device_prompt_text);
      input.edit(console);
      session_.set_attribute(session_.bar_attribute());
      if (input.refused()) {
        input.clear_refused();
        show_device_note(too_long_text(input.max_length()));
        noted = true;
        continue;
      }
      result.output_device = input.text().empty() ? std::string("SCRN:") : input.text();
      // A file typed here is named on disk in UTF-8; the device names are plain ASCII.
      result.output_device = disk_name(result.output_device);
      if (!result.chosen || !replaces_a_file(result.output_device) || replace_confirmed()) break;
    }
    if (noted) session_.show_line(24, "");
    session_.set_colour(colour::white, colour::black);
  }

  // Row 11 of the device box: the text, then the field's 20 cells and the side.
  void show_device_row(std::string_view text) {
    screen_.locate(11, 30);
    std::string row = box::vertical + std::string(text);
    row.resize(device_field_col - 30, ' ');
    session_.console().write(row + std::string(device_field_width, ' ') + box::vertical);
  }

  // A note under the box, on row 24, in the bar attribute.
  void show_device_note(const std::string& text) {
    session_.show_line(24, text);
    session_.console().bell();
  }

  // A listing device that names an existing file which the tool may replace (not one
  // it refuses, see device_names_kept_file): the user is asked first.
  bool replaces_a_file(const std::string& device) const {
    return device_replaces_file(device) && !device_names_kept_file(device, {result_source_});
  }

  // "the file exists, replace it? S/N" in the device box: S or s replaces it; any
  // other key goes back to the name.
  bool replace_confirmed() {
    screen_.locate(11, 30);
    std::string row = box::vertical + std::string(replace_question_text);
    row.resize(49, ' ');
    session_.console().write(row + box::vertical);
    screen_.locate(11, 30 + static_cast<int>(std::string_view(replace_question_text).size()) + 1);
    const Key k = session_.console().wait_key();
    return k.is('S') || k.is('s');
  }

  Session& session_;
  Screen& screen_;
  SourceListing listing_;
  int name_count_ = 0;
  int position_ = 1;
  int first_shown_ = first_name_line;
  std::string result_source_;
};

}  // namespace

SourceListing make_source_listing(const std::vector<std::string>& names) {
  SourceListing listing;
  const auto add = [&](std::string line, std::array<std::string, 5> full = {}) {
    for (char& c : line)
      if (c == '\x01') c = ' ';
    listing.lines.push_back(std::move(line));
    listing.names.push_back(std::move(full));
  };
  listing.lines.emplace_back();
  listing.names.emplace_back();
  add("");
  add(" Directory di " + current_directory_text());
  add("");
  add(" File sorgente TOLA (*.T)");
  add("");
  unsigned long long bytes = 0;
  for (std::size_t first = 0; first < names.size(); first += 5) {
    std::string line;
    std::array<std::string, 5> full;
    for (std::size_t i = 0; i < 5 && first + i < names.size(); ++i) {
      const std::string& name = names[first + i];
      line += slot_text(name);
      line += '\t';
      full[i] = name;
      bytes += file_size_or_zero(name);
    }
    add(std::move(line), std::move(full));
  }
  char text[80];
  std::snprintf(text, sizeof text, "%9zu file(s) %14llu byte", names.size(), bytes);
  add(text);
  std::snprintf(text, sizeof text, "%24llu byte disponibili", free_bytes());
  add(text);
  return listing;
}

ChooserResult choose_source_file(Session& session) { return Chooser(session).run(); }

}  // namespace tola
