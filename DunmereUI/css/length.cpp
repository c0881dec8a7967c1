/*
 * Converts single tokens into stored lengths, numbers and 32-bit integers. A dimension's unit is
 * looked up in a small table that turns absolute units and ch into a factor on px or em. The
 * scaled value is checked to still fit a float.
 */
#include "css/length.hpp"

#include <cmath>
#include <limits>

namespace dunmere::css {

namespace {

struct UnitName {
  std::string_view name;  // lower case
  UnitScale scale;
};

// pt is 96/72 = 4/3 px, so 12pt becomes 16px. rem, vw and vh keep their own unit for layout to
// resolve.
constexpr UnitName unit_names[] = {
    {"px", {Unit::Px, 1.0}},           {"em", {Unit::Em, 1.0}},
    {"rem", {Unit::Rem, 1.0}},         {"vw", {Unit::Vw, 1.0}},
    {"vh", {Unit::Vh, 1.0}},           {"ch", {Unit::Em, 0.5}},
    {"pt", {Unit::Px, 4.0 / 3.0}},     {"pc", {Unit::Px, 16.0}},
    {"in", {Unit::Px, 96.0}},          {"cm", {Unit::Px, 96.0 / 2.54}},
    {"mm", {Unit::Px, 96.0 / 25.4}},
};

}  // namespace

bool finite_as_float(double value) {
  return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

std::optional<UnitScale> unit_scale(const char* text, const Token& dimension) {
  if (!dimension.is(TokenKind::Dimension)) return std::nullopt;
  for (const UnitName& unit : unit_names)
    if (name_equals(text, dimension, unit.name)) return unit.scale;
  return std::nullopt;
}

std::optional<Length> length_from_token(const char* text, const Token& token) {
  if (token.has(TokenNotFinite) || !std::isfinite(token.value)) return std::nullopt;
  switch (token.kind) {
    case TokenKind::Number:
      // Only zero may go without a unit; -0 is stored as 0 so that equal
      // lengths compare equal.
      if (token.value != 0.0f) return std::nullopt;
      return Length{0.0f, Unit::Px};
    case TokenKind::Percentage:
      return Length{token.value, Unit::Percent};
    case TokenKind::Dimension: {
      const auto scale = unit_scale(text, token);
      if (!scale) return std::nullopt;
      // Multiplied in double so an overflow is caught rather than turned infinite. For example,
      // 1e37in gives 9.6e38, which is past the float maximum of about 3.4e38 and so is refused.
      const double value = static_cast<double>(token.value) * scale->factor;
      if (!finite_as_float(value)) return std::nullopt;
      return Length{static_cast<float>(value), scale->unit};
    }
    default:
      return std::nullopt;
  }
}

std::optional<Length> parse_length(const char* text, std::size_t length) {
  Tokenizer tokens(text, length);
  const Token token = tokens.next_significant();
  auto result = length_from_token(text, token);
  // A second significant token refuses the whole text, as in "10px 5px".
  if (!result || tokens.next_significant().kind != TokenKind::End) return std::nullopt;
  return result;
}

std::optional<float> number_from_token(const Token& token) {
  if (!token.is(TokenKind::Number) || token.has(TokenNotFinite) || !std::isfinite(token.value)) return std::nullopt;
  return token.value;
}

std::optional<std::int32_t> integer_from_token(const Token& token) {
  const auto number = number_from_token(token);
  if (!number || !token.has(TokenInteger)) return std::nullopt;
  // Compare in double: 2^31 - 1 is not exactly a float.
  const double value = static_cast<double>(*number);
  // For example, 3000000000 clamps to 2147483647. A float of exactly 2^31 is caught here too,
  // before the int conversion could overflow.
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace dunmere::css
