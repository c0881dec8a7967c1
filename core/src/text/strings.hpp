#pragma once
// Small text helpers every module needs the same way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zm {

// Space, tab, line feed, carriage return, vertical tab and form feed: the
// blanks that stored values and user input carry by accident.
bool is_ascii_blank(char c);

// `text` without leading and trailing ASCII blanks.
std::string_view trim_blanks(std::string_view text);

// A signed 32-bit decimal with an optional '+' or '-' and nothing else
// around it. A value outside the 32-bit range is rejected, never clamped or
// wrapped.
std::optional<std::int32_t> parse_int32(std::string_view text);

// `text` with each of its lines made one right-to-left embedding (U+202B
// before, U+202C after; empty lines stay empty). A line that begins or ends
// with a Latin word ("libwebp.dll.") then keeps its right-to-left order even
// where the system draws it left to right and only aligns it to the right,
// as Wine does; where the system reads it right to left already, this
// changes nothing.
std::wstring right_to_left_embedded(std::wstring_view text);

}  // namespace zm
