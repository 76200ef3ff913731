// The help viewer: the topic box and its wrap, the sections of the help file, the
// window of a page and its scrolling, the screen put back byte for byte without screen
// copies left, and the failures of a missing file and an overlong section.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/test_console.h"
#include "language/utilities.h"
#include "shell/help_viewer.h"
#include "shell/shell.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

using testing_support::Workspace;

// Keeps the screen as it was each time a key is asked for, so a test sees every
// state of the viewer; and whether the screen copies were on disk at that moment.
class SnapshotConsole : public TestConsole {
 public:
  struct Snapshot {
    ScreenImage image;
    bool copy1, copy2;
    std::string bytes1, bytes2;  // the copies' contents
  };
  std::optional<Key> wait_key_for(int timeout_ms) override {
    const bool copy1 = Workspace::exists("screen1.tmp"), copy2 = Workspace::exists("screen2.tmp");
    shots.push_back({screen().save(), copy1, copy2, copy1 ? Workspace::read("screen1.tmp") : "",
                     copy2 ? Workspace::read("screen2.tmp") : ""});
    return TestConsole::wait_key_for(timeout_ms);
  }
  std::vector<Snapshot> shots;
};

unsigned char attr_of(const ScreenImage& image, int row, int col) { return image[attribute_offset(row, col)]; }
std::string row_of(const ScreenImage& image, int row) {
  std::string s;
  for (int col = 1; col <= screen_cols; ++col) s += static_cast<char>(image[attribute_offset(row, col) - 1]);
  return s;
}

// Section k of the fixture holds lines "k.1", "k.2", ...: 10 lines in section 1, 30 in
// section 2, 3 in the others; the last section has no "#" after it.
std::string fixture_help() {
  const int sizes[] = {10, 30, 3, 3, 3, 3};
  std::string text;
  for (int k = 1; k <= help_topic_count; ++k) {
    if (k > 1) text += "# section " + std::to_string(k) + "\r\n";
    for (int i = 1; i <= sizes[k - 1]; ++i) text += std::to_string(k) + "." + std::to_string(i) + "\r\n";
  }
  return text;
}

constexpr int up = key::up, down = key::down;
constexpr unsigned char highlight = 0x70, white_on_black = 0x07;

class HelpViewerTest : public ::testing::Test {
 protected:
  HelpViewerTest() {
    Workspace::write("help.txt", fixture_help());
    // Something on the screen to come back to: every cell different.
    for (int row = 1; row <= screen_rows; ++row)
      for (int col = 1; col <= screen_cols; ++col)
        console.screen().put(row, col, static_cast<unsigned char>(row * 7 + col), static_cast<unsigned char>(col + row));
    console.screen().locate(17, 33);
    console.screen().set_colour(colour::yellow, colour::blue);
    before = console.screen().save();
  }
  void run() {
    show_help(session, "help.txt");
    EXPECT_EQ(console.keys_left(), 0u);
  }
  // The text of rows 2-24 of a snapshot, trailing blanks removed.
  static std::vector<std::string> window(const ScreenImage& image) {
    std::vector<std::string> rows;
    for (int row = 2; row <= 24; ++row) {
      std::string s = row_of(image, row);
      s.erase(s.find_last_not_of(' ') + 1);
      rows.push_back(s);
    }
    return rows;
  }
  static std::vector<std::string> lines(int topic, int first, int last) {
    std::vector<std::string> rows;
    for (int i = first; i <= last; ++i) rows.push_back(std::to_string(topic) + "." + std::to_string(i));
    rows.resize(help_window_lines);
    return rows;
  }
  void expect_back_and_clean() {
    EXPECT_EQ(console.screen().save(), before);
    EXPECT_EQ(console.screen().row(), 17);
    EXPECT_EQ(console.screen().col(), 33);
    EXPECT_EQ(console.screen().attribute(), make_attribute(colour::yellow, colour::blue));
    EXPECT_FALSE(Workspace::exists("screen1.tmp"));
    EXPECT_FALSE(Workspace::exists("screen2.tmp"));
  }

  Workspace ws;
  SnapshotConsole console;
  Session session{console};
  ScreenImage before;
};

TEST_F(HelpViewerTest, TopicBoxOverTheScreenWrapsBothWays) {
  console.press_extended(up).press_extended(down).press_extended(down).press(key::esc);
  run();
  ASSERT_EQ(console.shots.size(), 4u);
  const ScreenImage& box = console.shots[0].image;
  EXPECT_EQ(substring_between(row_of(box, 3), 42, 68), "\xDA" + std::string(25, '\xC4') + "\xBF");
  EXPECT_EQ(substring_between(row_of(box, 4), 42, 68), "\xB3 Processore dei comandi  \xB3");
  EXPECT_EQ(substring_between(row_of(box, 9), 42, 68), "\xB3 Diagrammi sintattici    \xB3");
  EXPECT_EQ(substring_between(row_of(box, 10), 42, 68), "\xC0" + std::string(25, '\xC4') + "\xD9");
  EXPECT_EQ(substring_between(row_of(box, 11), 42, 68), substring_between(row_of(before, 11), 42, 68));
  EXPECT_EQ(attr_of(box, 4, 42), session.menu_attribute());
  EXPECT_EQ(attr_of(box, 5, 50), session.menu_attribute());
  // The highlight is topic 1, then (up) topic 6, then (down) topic 1, then topic 2.
  const int highlighted[] = {1, 6, 1, 2};
  for (int shot = 0; shot < 4; ++shot)
    for (int topic = 1; topic <= help_topic_count; ++topic)
      for (int col : {43, 55, 67}) {
        const unsigned char a = attr_of(console.shots[shot].image, topic + 3, col);
        if (topic == highlighted[shot])
          EXPECT_EQ(a, highlight) << "shot " << shot << " topic " << topic;
        else
          EXPECT_NE(a, highlight) << "shot " << shot << " topic " << topic;
      }
  // A topic left goes back to the menu attribute, its characters untouched.
  EXPECT_EQ(attr_of(console.shots[1].image, 4, 50), session.menu_attribute());
  EXPECT_EQ(substring_between(row_of(console.shots[1].image, 4), 43, 67), " Processore dei comandi  ");
  EXPECT_TRUE(console.shots[0].copy1);
  expect_back_and_clean();
}

TEST_F(HelpViewerTest, FirstAndLastTopicShowTheirSections) {
  console.type("\r").press(key::esc).press_extended(up).type("\r").press(key::esc).press(key::esc);
  run();
  ASSERT_EQ(console.shots.size(), 6u);
  const ScreenImage& page1 = console.shots[1].image;
  EXPECT_EQ(window(page1), lines(1, 1, 10));
  EXPECT_EQ(row_of(page1, 1), std::string(25, '\xC4') + "\xB4 Processore dei comandi  \xC3" +
                                  std::string(25, '\xC4') + "   ");
  EXPECT_EQ(attr_of(page1, 1, 27), 0x70);
  EXPECT_EQ(attr_of(page1, 1, 1), white_on_black);
  EXPECT_EQ(attr_of(page1, 1, 53), white_on_black);
  EXPECT_EQ(row_of(page1, 25), full_line(session.message(60)));
  EXPECT_EQ(attr_of(page1, 25, 1), session.bar_attribute());
  EXPECT_EQ(attr_of(page1, 12, 5), white_on_black);
  EXPECT_TRUE(console.shots[1].copy1 && console.shots[1].copy2);
  // The copies hold the 4000-byte images: the screen as it was, and the topic menu.
  const auto bytes = [](const ScreenImage& image) { return std::string(image.begin(), image.end()); };
  EXPECT_EQ(console.shots[1].bytes1, bytes(before));
  EXPECT_EQ(console.shots[1].bytes2, bytes(console.shots[0].image));
  // Esc from the page: the topic menu again, as it was.
  EXPECT_EQ(console.shots[2].image, console.shots[0].image);
  EXPECT_EQ(window(console.shots[4].image), lines(6, 1, 3));
  EXPECT_EQ(substring_between(row_of(console.shots[4].image, 1), 27, 51), " Diagrammi sintattici    ");
  expect_back_and_clean();
}

TEST_F(HelpViewerTest, ShortTopicDoesNotScroll) {
  console.type("\r").press_extended(down).press_extended(up).press_extended(down).press_extended(down);
  console.type("x").press(key::esc).press(key::esc);
  run();
  for (std::size_t shot = 1; shot <= 6; ++shot) EXPECT_EQ(window(console.shots[shot].image), lines(1, 1, 10)) << shot;
  expect_back_and_clean();
}

TEST_F(HelpViewerTest, LongTopicScrollsToItsEndAndBackToItsStart) {
  console.press_extended(down).type("\r");
  for (int i = 0; i < 8; ++i) console.press_extended(down);
  for (int i = 0; i < 8; ++i) console.press_extended(up);
  console.press(key::esc).press(key::esc);
  run();
  const auto& shots = console.shots;  // shots[2] is the first page, then one per key
  EXPECT_EQ(window(shots[2].image), lines(2, 1, 23));
  EXPECT_EQ(window(shots[3].image), lines(2, 2, 24));
  EXPECT_EQ(window(shots[9].image), lines(2, 8, 30));   // seven downs
  EXPECT_EQ(window(shots[10].image), lines(2, 8, 30));  // the eighth stops
  EXPECT_EQ(window(shots[11].image), lines(2, 7, 29));
  EXPECT_EQ(window(shots[17].image), lines(2, 1, 23));  // seven ups
  EXPECT_EQ(window(shots[18].image), lines(2, 1, 23));  // and the eighth stops
  expect_back_and_clean();
}

TEST_F(HelpViewerTest, SectionsAreCutAtHashLinesWithTheirLimit) {
  Workspace::write("h.txt", "one\n#\n\ttab|\n#x\n#\nlast");
  EXPECT_EQ(read_help_section("h.txt", 1), std::vector<std::string>{"one"});
  EXPECT_EQ(read_help_section("h.txt", 2), std::vector<std::string>{"        tab|"});
  EXPECT_TRUE(read_help_section("h.txt", 3).empty());
  EXPECT_EQ(read_help_section("h.txt", 4), std::vector<std::string>{"last"});
  EXPECT_TRUE(read_help_section("h.txt", 6).empty());

  std::string big = "#\n";
  for (int i = 0; i < max_topic_lines; ++i) big += "x\n";
  Workspace::write("full.txt", big);
  EXPECT_EQ(read_help_section("full.txt", 2).size(), 1000u);
  Workspace::write("over.txt", big + "x\n#\n");
  EXPECT_EQ(read_help_section("over.txt", 1).size(), 0u);
  try {
    read_help_section("over.txt", 2);
    ADD_FAILURE() << "1001 lines accepted";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), code::table_bound);
  }
}

// A missing help file, or a section too long, fails to the caller with the screen put
// back and no screen copies left; a menu opened from it still works after.
TEST_F(HelpViewerTest, FailuresLeaveTheScreenAsItWas) {
  std::string big;
  for (int i = 0; i <= max_topic_lines; ++i) big += "x\n";
  Workspace::write("over.txt", big);
  const std::pair<const char*, int> cases[] = {{"missing.txt", code::file_not_found}, {"over.txt", code::table_bound}};
  for (const auto& [file, failure] : cases) {
    console.press_extended(down).press_extended(up).type("\r");
    try {
      show_help(session, file);
      ADD_FAILURE() << file;
    } catch (const Failure& f) {
      EXPECT_EQ(f.code(), failure) << file;
    }
    expect_back_and_clean();
  }
}

TEST_F(HelpViewerTest, ShellCommandOpensTheViewerAndComesBack) {
  std::filesystem::copy_file(TOLA_DATA_DIR_FOR_TESTS "/tola.hlp", "tola.hlp");  // found here first
  Shell shell(console);
  console.type("\r").press_extended(down).press(key::esc).press(key::esc);
  EXPECT_EQ(shell.execute("help"), std::nullopt);
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_EQ(console.screen().save(), before);
  EXPECT_FALSE(Workspace::exists("screen1.tmp"));
  // The shipped help: its first page is the first lines of its first section.
  const std::vector<std::string> first = read_help_section("tola.hlp", 1);
  ASSERT_GT(first.size(), 24u);
  EXPECT_EQ(row_of(console.shots[1].image, 2), full_line(first[0]));
  EXPECT_EQ(row_of(console.shots[2].image, 2), full_line(first[1]));
}

// The shipped help text: one section per topic, each within its limit, every line
// within the 80 columns of a page, free of tabs, and made of characters the screen
// has (a line with any other character would be shown as raw bytes).
TEST(ShippedHelp, SixSectionsThatFitThePage) {
  const std::string path = TOLA_DATA_DIR_FOR_TESTS "/tola.hlp";
  TextReader in(path);
  int separators = 0;
  while (!in.eof()) {
    const std::string line = in.read_line();
    if (!line.empty() && line[0] == '#') ++separators;
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    for (unsigned char c : line) EXPECT_GE(c, 32) << line;
  }
  const std::string bytes = read_whole_file(path);
  for (std::size_t start = 0, end; start < bytes.size(); start = end + 2) {
    end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string raw = bytes.substr(start, end - start);
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](unsigned char c) { return c < 0x80; });
    if (!ascii) {
      EXPECT_NE(decode_disk_line(raw), raw) << raw;  // decoded, not taken as it stands
    }
  }
  EXPECT_EQ(separators, help_topic_count - 1);
  for (int topic = 1; topic <= help_topic_count; ++topic)
    EXPECT_GT(read_help_section(path, topic).size(), 30u) << topic;
}

}  // namespace
}  // namespace tola
