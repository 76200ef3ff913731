// A fixed-size table indexed 0..N-1: any other index is the run-time failure 9, so
// every limit of the system's tables stays explicit and a slip past a bound can never
// touch other state.
#pragma once
#include <array>
#include <cstddef>

#include "console/failure.h"

namespace tola {

template <class T, std::size_t N>
class BoundedTable {
 public:
  T& operator[](long i) {
    if (i < 0 || i >= static_cast<long>(N)) fail(code::table_bound);
    return items_[static_cast<std::size_t>(i)];
  }
  const T& operator[](long i) const {
    if (i < 0 || i >= static_cast<long>(N)) fail(code::table_bound);
    return items_[static_cast<std::size_t>(i)];
  }
  static constexpr long size() { return static_cast<long>(N); }
  void fill(const T& value) { items_.fill(value); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::array<T, N> items_{};
};

}  // namespace tola
