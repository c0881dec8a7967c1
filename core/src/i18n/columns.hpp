#pragma once
// One language's texts, in row order. Each language lives in its own file
// under columns/ so translators work on one file at a time.
#include <array>
#include <cstddef>

namespace zm::i18n {

inline constexpr std::size_t kMessageCount = 107;
using MessageColumn = std::array<const char*, kMessageCount>;

}  // namespace zm::i18n
