/*
 * Moves a wrap-around selection with a pair of keys, redrawing through the caller's function until
 * Enter or Esc.
 */
#include "shell/list_chooser.h"

namespace tola {

bool ListChooser::move(const Key& k) {
  const int previous = keys_ == Keys::up_down ? key::up : key::left;
  const int next = keys_ == Keys::up_down ? key::down : key::right;
  if (k.is_extended(previous)) {
    // Adding count_ keeps the operand from going negative: with 6 items, item 1 gives (1 + 6 - 2)
    // % 6 + 1 = 6.
    selected_ = (selected_ + count_ - 2) % count_ + 1;
    return true;
  }
  if (k.is_extended(next)) {
    selected_ = selected_ % count_ + 1;
    return true;
  }
  return false;
}

std::optional<int> ListChooser::choose(Console& console, const std::function<void(int, int)>& show) {
  int previous = 0;
  for (;;) {
    show(selected_, previous);
    const Key k = console.wait_key();
    if (k.is(key::enter)) return selected_;
    if (k.is(key::esc)) return std::nullopt;
    const int before = selected_;
    previous = move(k) ? before : 0;
  }
}

}  // namespace tola
