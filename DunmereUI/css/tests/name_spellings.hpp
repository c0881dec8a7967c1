#pragma once
// Other spellings of a lower-case name for case-insensitivity tests: all
// upper case, and every other letter upper case (so a lookup that handles
// only all-lower or all-upper names misses).
#include <array>
#include <string>
#include <string_view>

namespace dunmere::css::testing {

inline std::string upper(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

inline std::string mixed(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); i += 2)
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
  return out;
}

inline std::array<std::string, 3> spellings(std::string_view name) {
  return {std::string(name), upper(name), mixed(name)};
}

}  // namespace dunmere::css::testing
