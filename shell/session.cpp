#include "shell/session.h"

#include <cmath>
#include <cstdlib>

#include "console/data_files.h"
#include "console/failure.h"
#include "console/files.h"
#include "shell/utilities.h"

namespace tola {

const std::string& Catalogue::operator[](int n) const {
  static const std::string empty;
  if (n < 0 || n >= catalogue_size) return empty;
  return messages[n];
}

Catalogue load_catalogue(const std::string& path) {
  Catalogue c;
  TextReader in(path);
  for (int n = 0; n < catalogue_size && !in.eof(); ++n) c.messages[n] = in.read_line();
  return c;
}

Settings load_settings(const std::string& path) {
  TextReader in(path);
  Settings s;
  double menu = in.read_number();
  double bar = in.read_number();
  s.menu_attribute = static_cast<int>(std::lround(menu)) & 0xFF;
  s.bar_attribute = static_cast<int>(std::lround(bar)) & 0xFF;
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
    menu_attribute_ = s.menu_attribute;
    bar_attribute_ = s.bar_attribute;
  } catch (const Failure&) {
    problems_.emplace_back(unreadable_settings_text);
  }
}

void Session::set_attribute(int attribute) {
  current_attribute_ = attribute;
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

void Session::key_wait() {
  screen().locate(25, 77);
  console_.write(" T ");
  console_.wait_key();
}

void Session::missing_parameter() {
  show_line(24, message(6));
  key_wait();
}

}  // namespace tola
