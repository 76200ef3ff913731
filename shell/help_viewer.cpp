#include "shell/help_viewer.h"

#include "console/box.h"
#include "console/data_files.h"
#include "console/failure.h"
#include "console/files.h"
#include "language/utilities.h"
#include "shell/list_chooser.h"
#include "shell/messages.h"

namespace tola {

const std::array<std::string_view, help_topic_count> help_topics = {
    " Processore dei comandi ", " Il linguaggio TOLA ", " Il R.I.R. ",
    " Edit ",                   " Il Compilatore ",     " Diagrammi sintattici"};

namespace {

// The copies of the screen: as it was when the viewer opened, and the topic menu
// while a page is shown. Only the viewer reads them; it removes them when it ends.
constexpr const char* screen_copy_1 = "screen1.tmp";
constexpr const char* screen_copy_2 = "screen2.tmp";

constexpr unsigned char highlight_attribute = 7 * 16 + 0;  // black on white

using box::bottom_left, box::bottom_right, box::horizontal, box::tee_left, box::tee_right, box::top_left,
    box::top_right, box::vertical;

std::string expand_tabs(const std::string& line) {
  if (line.find('\t') == std::string::npos) return line;
  std::string out;
  for (char c : line) {
    if (c == '\t')
      out.append(8 - out.size() % 8, ' ');
    else
      out += c;
  }
  return out;
}

void save_screen(const Screen& screen, const char* name) {
  const ScreenImage image = screen.save();
  write_file_atomically(name, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

void restore_screen(Screen& screen, const char* name) {
  const std::string bytes = read_whole_file(name);
  if (bytes.size() != screen_image_size) fail(code::input_past_end, name, FailureContext::reading_file);
  ScreenImage image;
  for (int i = 0; i < screen_image_size; ++i) image[i] = static_cast<unsigned char>(bytes[i]);
  screen.restore(image);
}

class HelpViewer {
 public:
  HelpViewer(Session& session, std::string help_file) : session_(session), help_file_(std::move(help_file)) {}
  void run();

 private:
  void topic_menu();
  void draw_topic_box();
  void paint_topic(int topic, unsigned char attribute);
  void topic_page(int topic);
  void draw_page_frame(int topic);
  void show_window(const std::vector<std::string>& lines, int first);
  Screen& screen() { return session_.screen(); }

  Session& session_;
  std::string help_file_;
  unsigned char box_attribute_ = 0;  // the menu attribute as the box shows it
};

// The screen, the cursor and the colour are put back on every way out; a failure
// leaves no screen copies behind either, and then goes on to the caller's handler.
void HelpViewer::run() {
  Screen& s = screen();
  const ScreenImage before = s.save();
  const int row = s.row(), col = s.col();
  const bool cursor_visible = s.cursor_visible();
  const int attribute = session_.current_attribute();
  const unsigned char colour = s.attribute();
  const auto put_back = [&] {
    s.locate(row, col);
    s.show_cursor(cursor_visible);
    session_.set_attribute(attribute);
    s.set_attribute_byte(colour);
  };
  s.show_cursor(false);
  try {
    topic_menu();
  } catch (...) {
    s.restore(before);
    put_back();
    try {
      delete_file_if_exists(screen_copy_1);
      delete_file_if_exists(screen_copy_2);
    } catch (const Failure&) {
      // the first failure is the one to report
    }
    throw;
  }
  put_back();
}

void HelpViewer::topic_menu() {
  save_screen(screen(), screen_copy_1);
  draw_topic_box();
  ListChooser topics(help_topic_count, ListChooser::Keys::up_down);
  const auto show = [&](int selected, int previous) {
    if (previous != 0) paint_topic(previous, box_attribute_);
    paint_topic(selected, highlight_attribute);
  };
  while (const std::optional<int> topic = topics.choose(session_.console(), show)) topic_page(*topic);
  restore_screen(screen(), screen_copy_1);
  delete_file_if_exists(screen_copy_1);
  delete_file_if_exists(screen_copy_2);
}

// From column 42, rows 3-10, in the menu attribute: the colour a topic goes back to
// when the highlight leaves it, whoever opened the viewer.
void HelpViewer::draw_topic_box() {
  Console& c = session_.console();
  session_.set_attribute(session_.menu_attribute());
  box_attribute_ = screen().attribute();
  const std::string rule(topic_field_width, horizontal);
  screen().locate(3, topic_column);
  c.write(top_left + rule + top_right);
  for (int t = 1; t <= help_topic_count; ++t) {
    screen().locate(t + 3, topic_column);
    c.write(vertical + fit_to_width(help_topics[t - 1], topic_field_width) + vertical);
  }
  screen().locate(help_topic_count + 4, topic_column);
  c.write(bottom_left + rule + bottom_right);
}

// Rewrites the attributes of a topic's name field, leaving its characters.
void HelpViewer::paint_topic(int topic, unsigned char attribute) {
  for (int col = topic_column + 1; col <= topic_column + topic_field_width; ++col)
    screen().set_cell_attribute(topic + 3, col, attribute);
}

void HelpViewer::topic_page(int topic) {
  const std::vector<std::string> lines = read_help_section(help_file_, topic);
  save_screen(screen(), screen_copy_2);
  draw_page_frame(topic);
  const int total = static_cast<int>(lines.size());
  int first = 1, last = help_window_lines;
  for (;;) {
    show_window(lines, first);
    const Key k = session_.console().wait_key();
    if (k.is(key::esc)) break;
    if (k.is_extended(key::down)) {
      ++first, ++last;
      if (last > total) last = total, --first;  // not past the end
    } else if (k.is_extended(key::up)) {
      --first, --last;
      if (first <= 0) first = 1, ++last;  // not before the start
    }
  }
  restore_screen(screen(), screen_copy_2);
}

void HelpViewer::draw_page_frame(int topic) {
  Console& c = session_.console();
  session_.set_colour(colour::white, colour::black);
  screen().clear();
  const std::string rule(topic_field_width, horizontal);
  screen().locate(1, 1);
  c.write(rule + tee_left);
  session_.set_colour(colour::black, colour::white);
  c.write(fit_to_width(help_topics[topic - 1], topic_field_width));
  session_.set_colour(colour::white, colour::black);
  c.write(tee_right + rule);
  session_.set_attribute(session_.bar_attribute());
  session_.show_line(25, session_.message(msg::help_status));
  session_.set_colour(colour::white, colour::black);
}

// Rows 2-24: the lines from `first`, each in the full-line field (blank rows past the
// end). The cells are written as they stand, so no character of the file moves the cursor.
void HelpViewer::show_window(const std::vector<std::string>& lines, int first) {
  const unsigned char attribute = make_attribute(colour::white, colour::black);
  for (int row = 2; row < 2 + help_window_lines; ++row) {
    const std::size_t index = static_cast<std::size_t>(first + row - 3);
    const std::string text = full_line(index < lines.size() ? lines[index] : std::string());
    for (int col = 1; col <= screen_cols; ++col)
      screen().put(row, col, static_cast<unsigned char>(text[col - 1]), attribute);
  }
}

}  // namespace

std::vector<std::string> read_help_section(const std::string& help_file, int topic) {
  std::vector<std::string> lines;
  TextReader in(help_file);
  int section = 1;
  while (!in.eof() && section <= topic) {
    std::string line = in.read_line();
    if (!line.empty() && line[0] == '#') {
      ++section;
    } else if (section == topic) {
      if (lines.size() == max_topic_lines) fail(code::table_bound, help_file);
      lines.push_back(expand_tabs(line));
    }
  }
  return lines;
}

void show_help(Session& session, const std::string& help_file) { HelpViewer(session, help_file).run(); }

void show_help(Session& session) { show_help(session, data_file_path("tola.hlp")); }

}  // namespace tola
