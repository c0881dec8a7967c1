#pragma once
// Angles and times read from single tokens. Angles come out in degrees,
// times in milliseconds, both as floats; a value that a float cannot hold
// (as written or after conversion) is invalid, as is any unit not listed.
#include <cstddef>
#include <optional>
#include <string_view>

#include "css/tokenizer.hpp"

namespace dunmere::css {

// deg, turn (x 360), rad, grad; unit names without ASCII case. A unitless
// zero (any spelling of the number zero: "0", "0.0", "-0") is an angle of
// 0 degrees, as CSS allows for angles; any other bare number is not an
// angle, nor is a percentage.
std::optional<float> read_angle(const char* text, const Token& token);

// Where a time is used decides whether it may be negative: CSS forbids
// negative durations (a declaration holding one is invalid) while a
// negative delay is meaningful (the animation starts part-way through).
enum class TimeSign : unsigned char {
  NonNegative,    // durations
  NegativeAllowed,  // delays
};

// s and ms, unit names without ASCII case. Unlike angles, a time always
// needs its unit, "0" included (a bare zero would be ambiguous with the
// other numbers of a transition or animation list).
std::optional<float> read_time(const char* text, const Token& token, TimeSign sign);

// The whole text (whitespace around it allowed) as one angle or time.
std::optional<float> parse_angle(const char* text, std::size_t length);
std::optional<float> parse_time(const char* text, std::size_t length, TimeSign sign);
inline std::optional<float> parse_angle(std::string_view text) { return parse_angle(text.data(), text.size()); }
inline std::optional<float> parse_time(std::string_view text, TimeSign sign) {
  return parse_time(text.data(), text.size(), sign);
}

}  // namespace dunmere::css
