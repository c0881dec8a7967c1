#pragma once
// Bisection over the engine's constant name tables (tags, events, CSS
// properties and keywords), which are sorted by their bytes.
#include <cstddef>
#include <string_view>

namespace dunmere::dom {

// Position of `key` among `count` names sorted by their bytes, `name_at(i)`
// giving the i-th; `count` when it is not there.
template <class NameAt>
constexpr std::size_t find_sorted(std::string_view key, std::size_t count, NameAt name_at) {
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const int order = key.compare(name_at(mid));
    if (order == 0) return mid;
    if (order < 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return count;
}

}  // namespace dunmere::dom
