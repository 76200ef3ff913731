// The list chooser: its two keys wrap around, Enter gives the selected item, Esc none,
// and the list is shown once per key with the item the move left.
#include "shell/list_chooser.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "console/test_console.h"

namespace tola {
namespace {

TEST(ListChooser, KeysWrapAroundAndOtherKeysLeaveTheSelection) {
  ListChooser list(3, ListChooser::Keys::up_down);
  EXPECT_TRUE(list.move(extended_key(key::up)));
  EXPECT_EQ(list.selected(), 3);
  EXPECT_TRUE(list.move(extended_key(key::down)));
  EXPECT_EQ(list.selected(), 1);
  EXPECT_FALSE(list.move(extended_key(key::right)));
  EXPECT_FALSE(list.move(plain_key('2')));
  EXPECT_EQ(list.selected(), 1);
  ListChooser across(4, ListChooser::Keys::left_right, 4);
  EXPECT_TRUE(across.move(extended_key(key::right)));
  EXPECT_EQ(across.selected(), 1);
  EXPECT_FALSE(across.move(extended_key(key::down)));
}

TEST(ListChooser, ChooseShowsEachStepAndEndsAtEnterOrEsc) {
  TestConsole console;
  console.press_extended(key::down).press('x').press_extended(key::down).press(key::enter);
  std::vector<std::pair<int, int>> shown;
  ListChooser list(2, ListChooser::Keys::up_down);
  const auto show = [&](int selected, int previous) { shown.emplace_back(selected, previous); };
  EXPECT_EQ(list.choose(console, show), 1);
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {2, 0}, {1, 2}}));
  console.press_extended(key::up).press(key::esc);
  EXPECT_EQ(list.choose(console, show), std::nullopt);
  EXPECT_EQ(list.selected(), 2);  // Esc leaves the selection where it was
}

}  // namespace
}  // namespace tola
