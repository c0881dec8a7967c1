#pragma once
// Small text helpers every module needs the same way.
#include <cstdint>
#include <optional>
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

}  // namespace zm
