#pragma once
// Names the engine compares without case (tags, attributes, atoms) fold A-Z
// only: a locale's tolower would fold other bytes too.
#include <cstddef>

namespace dunmere::dom {

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline void lower_ascii(const char* from, std::size_t length, char* to) {
  for (std::size_t i = 0; i < length; ++i) to[i] = ascii_lower(from[i]);
}

}  // namespace dunmere::dom
