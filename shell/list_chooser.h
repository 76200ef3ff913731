// A list of items, one of them selected, that a pair of keys moves through with
// wrap-around, and the key loop that shows it until Enter or Esc: the help viewer's
// topics, the R.I.R. template menus, the shell's menus and their entries.
#pragma once
#include <functional>
#include <optional>

#include "console/console.h"

namespace tola {

class ListChooser {
 public:
  enum class Keys { up_down, left_right };

  // Items 1..count, `selected` selected first.
  ListChooser(int count, Keys keys, int selected = 1) : count_(count), keys_(keys), selected_(selected) {}

  int selected() const { return selected_; }
  // The list's previous key selects the item before (the last after the first), its
  // next key the item after (the first after the last); false for any other key.
  bool move(const Key& k);

  // show(selected, previous) draws the list: previous is the item selected before the
  // key just read moved the selection, or 0 the first time and after any other key.
  // Keys are read until Enter (the selected item) or Esc (nullopt); others are ignored.
  std::optional<int> choose(Console& console, const std::function<void(int selected, int previous)>& show);

 private:
  int count_;
  Keys keys_;
  int selected_;
};

}  // namespace tola
