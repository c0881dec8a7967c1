#pragma once
// Lengths, numbers and integers read from single tokens. Absolute units and
// ch become px and em while parsing, so a stored length only ever carries
// one of the units layout knows how to resolve.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "css/tokenizer.hpp"

namespace dunmere::css {

// The stored unit codes. None and Auto come from the keywords `none` and
// `auto` of properties that take them; tokens never produce them.
enum class Unit : std::uint8_t {
  None = 0,
  Px = 1,
  Percent = 2,
  Em = 3,
  Auto = 4,
  // Computed styles only: `value` is the index of a calc() record in the
  // style's calc list (the parser never produces it).
  Calc = 5,
  Rem = 6,
  Vw = 7,
  Vh = 8,
};

struct Length {
  float value = 0.0f;
  Unit unit = Unit::Px;
  friend constexpr bool operator==(const Length&, const Length&) = default;
};

// A dimension's unit as one of the stored units times a factor: "in" is
// 96 px, "ch" half an em. Percentages are not dimensions and are not here.
struct UnitScale {
  Unit unit;
  double factor;
};
// ASCII letters compared without case; unknown units give nothing.
std::optional<UnitScale> unit_scale(const char* text, const Token& dimension);

// A length from one dimension, percentage or number token. The only number
// allowed is zero (any spelling of it: 0, 0.0, -0, 0e3), which is 0 px. A
// value that is not finite as a float, before or after converting its unit,
// is invalid.
std::optional<Length> length_from_token(const char* text, const Token& token);

// The whole text (whitespace around it allowed) as one length token.
std::optional<Length> parse_length(const char* text, std::size_t length);
inline std::optional<Length> parse_length(std::string_view text) { return parse_length(text.data(), text.size()); }

// A number token whose value is finite as a float.
std::optional<float> number_from_token(const Token& token);

// An integer token (written without fraction or exponent). Values beyond
// 32 bits clamp to the 32-bit range; one too large even for a float is
// invalid like every other non-finite number.
std::optional<std::int32_t> integer_from_token(const Token& token);

// Resolving vw or vh needs the viewport, so a document using them must be
// restyled when the viewport changes.
constexpr bool uses_viewport(const Length& length) { return length.unit == Unit::Vw || length.unit == Unit::Vh; }

// True when `value` can be stored as a finite float.
bool finite_as_float(double value);

}  // namespace dunmere::css
