// Included before every file of the browser build: what C++20 has and the library of
// Debian's emscripten (libc++ 14) lacks yet, so that the shared sources build unchanged.
#pragma once
#ifdef __cplusplus
#include <algorithm>
#include <compare>
#include <functional>
#include <iterator>
#include <ranges>
#include <string>
#include <utility>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std::ranges {
namespace tola_compat {
template <bool Want, bool Stop>
struct quantifier {
  template <class I, class S, class Pred, class Proj = std::identity>
  constexpr bool operator()(I first, S last, Pred pred, Proj proj = {}) const {
    for (; first != last; ++first)
      if (static_cast<bool>(std::invoke(pred, std::invoke(proj, *first))) == Want) return Stop;
    return !Stop;
  }
  template <class R, class Pred, class Proj = std::identity>
  constexpr bool operator()(R&& r, Pred pred, Proj proj = {}) const {
    return (*this)(std::ranges::begin(r), std::ranges::end(r), std::move(pred), std::move(proj));
  }
};
}  // namespace tola_compat
inline constexpr tola_compat::quantifier<false, false> all_of{};  // false at the first that fails
inline constexpr tola_compat::quantifier<true, true> any_of{};    // true at the first that holds
inline constexpr tola_compat::quantifier<true, false> none_of{};  // false at the first that holds
}  // namespace std::ranges

// Strings ordered by <=> (a defaulted <=> of a struct with a string member needs it).
namespace std {
template <class C, class T, class A>
inline strong_ordering operator<=>(const basic_string<C, T, A>& a, const basic_string<C, T, A>& b) noexcept {
  return a.compare(b) <=> 0;
}
}  // namespace std
#endif
#endif
