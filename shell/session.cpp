#include "shell/session.h"

#include <cmath>
#include <cstdlib>

#include "console/data_files.h"
#include "console/failure.h"
#include "console/files.h"
#include "language/utilities.h"
#include "shell/messages.h"

namespace tola {

const std::string& Catalogue::operator[](int n) const {
  // Static, so that the returned reference stays valid after the call.
  static const std::string empty;
  if (n < 0 || n >= catalogue_size) return empty;
  return messages[n];
}

Catalogue load_catalogue(const std::string& path) {
  Catalogue c;
  TextReader in(path);
  // A file with fewer lines leaves the remaining messages empty.
  for (int n = 0; n < catalogue_size && !in.eof(); ++n) c.messages[n] = in.read_line();
  return c;
}

Settings load_settings(const std::string& path) {
  TextReader in(path);
  Settings s;
  // The attributes are 16-bit integers: a value beyond that range is an overflow,
  // not a colour (and not black on black).
  const auto attribute = [&in] {
    const double value = in.read_number();
    // Written as a negated range test so that a NaN fails too.
    if (!(value >= -32768.5 && value < 32767.5)) fail(code::overflow);
    // Only the low byte is kept: 279 becomes 23.
    return static_cast<int>(std::lround(value)) & 0xFF;
  };
  s.menu_attribute = attribute();
  s.bar_attribute = attribute();
  return s;
}

Session::Session(Console& console) : console_(console) {
  try {
    catalogue_ = load_catalogue(data_file_path("tola.msg"));
  } catch (const Failure&) {
    problems_.emplace_back(unreadable_catalogue_text);
  }
  try {
    Settings s = load_settings(data_file_path("tola.ini"));
    // A pair that would hide the menus' or the bars' text is not taken: the user
    // could not read the menus to choose other colours.
    if (is_invisible_attribute(s.menu_attribute) || is_invisible_attribute(s.bar_attribute)) {
      problems_.emplace_back(invisible_settings_text);
    } else {
      menu_attribute_ = s.menu_attribute;
      bar_attribute_ = s.bar_attribute;
    }
  } catch (const Failure&) {
    problems_.emplace_back(unreadable_settings_text);
  }
}

void Session::set_attribute(int attribute) {
  current_attribute_ = attribute;
  // Attribute 31 (0x1F) gives foreground 7 + 8 = 15 and background 0x10 / 16 = 1.
  current_foreground_ = (attribute & 7) + ((attribute & 8) ? 8 : 0);
  current_background_ = (attribute & 0x70) / 16;
  console_.screen().set_colour(current_foreground_, current_background_);
}

void Session::set_colour(int foreground, int background) {
  console_.screen().set_colour(foreground, background);
}

void Session::show_line(int row, std::string_view text) {
  screen().locate(row, 1);
  console_.write(full_line(text));
}

void Session::key_wait(std::string_view words) {
  constexpr int marker_col = 77;
  words = words.substr(0, marker_col - 1);
  // The words go only where the row is blank: they never cover what a listing wrote.
  const int first = marker_col - static_cast<int>(words.size());
  bool blank = true;
  for (int col = first; col < marker_col && blank; ++col) blank = screen().cell(25, col).ch == ' ' || screen().cell(25, col).ch == 0;
  if (!words.empty() && blank) {
    screen().locate(25, first);
    console_.write(words);
  }
  screen().locate(25, marker_col);
  console_.write(" T ");
  console_.wait_key();
}

void Session::missing_parameter() {
  show_line(24, message(msg::missing_parameter));
  key_wait();
}

}  // namespace tola
