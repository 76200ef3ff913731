// The common initialisation: catalogue and settings loading, set_attribute, the
// full-line messages and the key wait, and the shipped data files.
#include <gtest/gtest.h>

#include <string>

#include "console/failure.h"
#include "console/files.h"
#include "console/test_console.h"
#include "shell/session.h"
#include "language/utilities.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

using testing_support::Workspace;

// Line i reads "riga i", so a test can tell from the text alone which file line reached which
// index. Each line ends in CR LF, the last one included.
std::string numbered_lines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "riga " + std::to_string(i) + "\r\n";
  return s;
}

TEST(Catalogue, ShortFileLeavesTheRestEmpty) {
  Workspace ws;
  ws.write("m.msg", numbered_lines(40));
  Catalogue c = load_catalogue("m.msg");
  EXPECT_EQ(c[0], "riga 0");
  EXPECT_EQ(c[39], "riga 39");
  // The 40 lines fill indices 0 to 39, so 40 to 70 have no line behind them and must read as empty
  // text instead of failing.
  for (int n = 40; n <= 70; ++n) EXPECT_EQ(c[n], "") << n;
}

TEST(Catalogue, LongFileUsesTheFirst71Lines) {
  Workspace ws;
  ws.write("m.msg", numbered_lines(90));
  Catalogue c = load_catalogue("m.msg");
  EXPECT_EQ(c[70], "riga 70");
  // The file does hold a line "riga 71", so the empty result shows that reading stops after index
  // 70. An index outside 0 to 70, negative ones included, gives empty text instead of an error.
  EXPECT_EQ(c[71], "");
  EXPECT_EQ(c[-1], "");
}

TEST(Catalogue, LinesAreTakenWholeAndALastLineNeedsNoEnd) {
  Workspace ws;
  // Blanks and commas belong to the text and are neither trimmed nor taken as separators. The
  // empty second line must keep its own index, or "ultima" would move from 2 to 1 and every later
  // message number would be off.
  ws.write("m.msg", "  , virgola e blanchi ,\r\n\r\nultima");
  Catalogue c = load_catalogue("m.msg");
  EXPECT_EQ(c[0], "  , virgola e blanchi ,");
  EXPECT_EQ(c[1], "");
  EXPECT_EQ(c[2], "ultima");
  EXPECT_EQ(c[3], "");
}

TEST(Catalogue, MissingFileIsFileNotFound) {
  Workspace ws;
  try {
    load_catalogue("assente.msg");
    // Reached only when load_catalogue returns normally. An exception of another type is not
    // caught here and fails the test through GoogleTest.
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), code::file_not_found);
  }
}

TEST(Settings, ReadsTwoNumbersSeparatedByBlanksOrAComma) {
  Workspace ws;
  ws.write("a.ini", " 23            31 \r\n");
  ws.write("b.ini", "  7,112\r\n");
  Settings a = load_settings("a.ini");
  Settings b = load_settings("b.ini");
  EXPECT_EQ(a.menu_attribute, 23);
  EXPECT_EQ(a.bar_attribute, 31);
  EXPECT_EQ(b.menu_attribute, 7);
  EXPECT_EQ(b.bar_attribute, 112);
  ws.write("c.ini", "300 -5\r\n");  // 16-bit values: only the low byte makes the colour
  Settings c = load_settings("c.ini");
  // 300 is 0x12C, so its low byte is 0x2C, or 44. In the next line the minus binds before the &,
  // so -5 keeps the low byte 0xFB, or 251.
  EXPECT_EQ(c.menu_attribute, 300 & 0xFF);
  EXPECT_EQ(c.bar_attribute, -5 & 0xFF);
}

TEST(Session, UnreadableSettingsGiveDefaultColoursAndAProblem) {
  // Empty, one number only, not a number, beyond the 16-bit range of an attribute.
  for (const char* ini : {"", " 23 \r\n", "abc\r\n", "1e30 31\r\n", "23 -99999\r\n"}) {
    // Each round gets an emptied directory, so no settings file survives from the round before. It
    // is declared before the console and the session, and is therefore removed after both are
    // gone.
    Workspace ws;
    ws.write("tola.ini", ini);
    TestConsole console;
    Session session(console);
    EXPECT_EQ(session.menu_attribute(), default_menu_attribute) << ini;
    EXPECT_EQ(session.bar_attribute(), default_bar_attribute) << ini;
    // One bad file must give exactly one problem, even when both numbers are missing. ASSERT stops
    // the test here because the next line indexes the list, which would be invalid if it were
    // empty.
    ASSERT_EQ(session.problems().size(), 1u) << ini;
    EXPECT_NE(session.problems()[0].find("tola.ini"), std::string::npos);
    EXPECT_FALSE(session.message(7).empty());  // the catalogue still came from the data files
  }
}

// A pair that hides the text of the menus or of the bars is not taken at start.
TEST(Session, InvisibleSettingsGiveDefaultColoursAndANotice) {
  for (const char* ini : {" 0  0\r\n", " 68 31\r\n", " 23 17\r\n", " 23 145\r\n"}) {
    Workspace ws;
    ws.write("tola.ini", ini);
    TestConsole console;
    Session session(console);
    EXPECT_EQ(session.menu_attribute(), default_menu_attribute) << ini;
    EXPECT_EQ(session.bar_attribute(), default_bar_attribute) << ini;
    ASSERT_EQ(session.problems().size(), 1u) << ini;
    EXPECT_EQ(session.problems()[0], invisible_settings_text);
  }
  Workspace ws;
  ws.write("tola.ini", " 76 31\r\n");  // bright red on red: readable, taken
  TestConsole console;
  EXPECT_EQ(Session(console).menu_attribute(), 76);
}

TEST(Session, StartUpProblemsFitOnTheirLine) {
  for (std::string_view text : {unreadable_catalogue_text, unreadable_settings_text, invisible_settings_text}) {
    EXPECT_LE(text.size(), 80u) << text;
    EXPECT_EQ(text.back(), '.') << text;
  }
}

TEST(Session, CatalogueAndSettingsComeFromTheCurrentDirectoryFirst) {
  Workspace ws;
  ws.write("tola.msg", "zero\r\nuno\r\n");
  ws.write("tola.ini", " 112           7 \r\n");
  TestConsole console;
  Session session(console);
  EXPECT_TRUE(session.problems().empty());
  EXPECT_EQ(session.message(1), "uno");
  EXPECT_EQ(session.message(7), "");
  EXPECT_EQ(session.menu_attribute(), 112);
  EXPECT_EQ(session.bar_attribute(), 7);
}

TEST(Session, SetAttributeDecodesForegroundAndBackground) {
  struct Case { int attribute, foreground, background; };
  // The foreground is the low four bits and the background bits 4 to 6; bit 7 does not count
  // towards either. 0x9E gives foreground 0xE, or 14, and background 9 & 7, or 1.
  const Case cases[] = {{0x1F, 15, 1}, {0x9E, 14, 1}, {0x70, 0, 7}, {0x17, 7, 1}, {0x08, 8, 0}};
  TestConsole console;
  Session session(console);
  for (const Case& c : cases) {
    session.set_attribute(c.attribute);
    EXPECT_EQ(session.current_attribute(), c.attribute);
    EXPECT_EQ(session.current_foreground(), c.foreground) << c.attribute;
    EXPECT_EQ(session.current_background(), c.background) << c.attribute;
    // The screen receives the attribute rebuilt from the decoded pair, while current_attribute()
    // still returns the value exactly as it was given.
    EXPECT_EQ(console.screen().attribute(), make_attribute(c.foreground, c.background)) << c.attribute;
  }
}

TEST(Session, ShowLineUsesTheFullLineField) {
  TestConsole console;
  Session session(console);
  console.screen().clear();
  session.show_line(24, std::string(90, 'x'));
  EXPECT_EQ(console.screen().row_text(24), std::string(80, 'x'));
  EXPECT_EQ(console.screen().row_text(25), std::string(80, ' '));  // cut, nothing wrapped
  console.screen().put(24, 5, 'z', 7);
  // Row 24 holds x's and a z at this point, so an empty text passes only if all 80 columns are
  // overwritten with blanks.
  session.show_line(24, "");
  EXPECT_EQ(console.screen().row_text(24), blank_line);
}

TEST(Session, KeyWaitAndMissingParameter) {
  TestConsole console;
  Session session(console);
  console.screen().clear();
  // Two keys are queued: the up arrow for key_wait and the "a" for the wait inside
  // missing_parameter. The count of keys left therefore goes from 2 to 1 to 0.
  console.press_extended(key::up).type("a");
  session.key_wait();  // an extended key counts as one key
  // substr counts from 0, so offset 76 with length 3 covers columns 77 to 79 of the bottom row.
  EXPECT_EQ(console.screen().row_text(25).substr(76, 3), " T ");
  EXPECT_EQ(console.keys_left(), 1u);
  session.missing_parameter();
  EXPECT_EQ(console.screen().row_text(24), full_line(session.message(6)));
  EXPECT_EQ(console.keys_left(), 0u);
}

// Words beside the key wait stand before its " T " on a blank row, and never over what
// is written there.
TEST(Session, KeyWaitWordsOnlyWhereTheRowIsBlank) {
  TestConsole console;
  Session session(console);
  console.screen().clear();
  console.type("ab");
  session.key_wait(back_to_menus);
  EXPECT_EQ(console.screen().row_text(25), std::string(42, ' ') + std::string(back_to_menus) + " T  ");
  console.screen().clear();
  console.screen().locate(25, 1);
  console.write(std::string(60, 'L'));  // a row the listing filled
  session.key_wait(back_to_menus);
  EXPECT_EQ(console.screen().row_text(25), std::string(60, 'L') + std::string(16, ' ') + " T  ");
  EXPECT_EQ(console.keys_left(), 0u);
}

// The shipped catalogue: 71 lines, and every placeholder where the tools put their text.
TEST(ShippedData, CatalogueHas71LinesAndItsPlaceholdersInPlace) {
  const std::string path = std::string(TOLA_DATA_DIR_FOR_TESTS) + "/tola.msg";
  std::string bytes = read_whole_file(path);
  int line_ends = 0;
  // Written as i + 1 < size() because size() is unsigned: size() - 1 would wrap to a huge number
  // for an empty file.
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++line_ends;
  EXPECT_EQ(line_ends, 71);
  // With the last line closed too, 71 line ends mean exactly 71 lines, which fill indices 0 to 70.
  EXPECT_TRUE(bytes.ends_with("\r\n"));

  Catalogue c = load_catalogue(path);
  // Each pair is a message number and the column of its '#', counted from 1. Message 9 has it in
  // column 19, which find reports as offset 18. A moved placeholder in the data file must be
  // changed here as well.
  const std::pair<int, std::size_t> placeholders[] = {{9, 19},  {11, 9}, {32, 9}, {34, 20},
                                                      {47, 36}, {48, 51}, {50, 9}, {54, 15}};
  for (auto [n, position] : placeholders) {
    const std::string& m = c[n];
    // A message without any '#' fails too, since npos matches none of these offsets.
    EXPECT_EQ(m.find('#'), position - 1) << "message " << n << ": " << m;
    EXPECT_EQ(m.rfind('#'), position - 1) << "message " << n << ": one placeholder only";
  }
  EXPECT_EQ(c[29], "procedura dichiarata FORWARD e mai definita");
  for (int n : {6, 7, 8, 10, 12, 33, 35, 36, 42, 43, 44, 45, 46, 51, 52, 53, 55, 60, 65, 66, 67, 68, 69, 70})
    EXPECT_FALSE(c[n].empty()) << n;
  for (int n = 17; n <= 31; ++n) EXPECT_FALSE(c[n].empty()) << n;
  for (int n = 0; n <= 70; ++n) EXPECT_LE(c[n].size(), 80u) << n;
  // The colour legend's samples start at column 50 of the rows of messages 67 and 68.
  EXPECT_LT(c[67].size(), 50u);
  EXPECT_LT(c[68].size(), 50u);
  // Accented letters arrive as code page 437 characters (from UTF-8 on disk).
  EXPECT_NE(c[11].find('\x95'), std::string::npos);  // "può"
}

TEST(ShippedData, SettingsFileHoldsTheDefaultColours) {
  const std::string path = std::string(TOLA_DATA_DIR_FOR_TESTS) + "/tola.ini";
  // The bytes are compared exactly, so changing even the blanks between the numbers fails here,
  // although load_settings would read the same values.
  EXPECT_EQ(read_whole_file(path), " 23            31 \r\n");
  Settings s = load_settings(path);
  // 23 is 0x17, foreground 7 on background 1; 31 is 0x1F, foreground 15 on the same background.
  EXPECT_EQ(s.menu_attribute, 23);
  EXPECT_EQ(s.bar_attribute, 31);
}

}  // namespace
}  // namespace tola
