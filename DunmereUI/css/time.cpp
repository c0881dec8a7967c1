/*
 * Reads one CSS token as an angle in degrees or a time in milliseconds, and a whole text as
 * exactly one such value. The read_ functions check the token kind, finiteness and unit. They
 * convert through scaled, which works in double so that an oversized product is rejected rather
 * than turned into infinity, and then map -0 to 0. The parse_ functions wrap them in whole, which
 * tokenizes the text, gives the first significant token to the reader and requires that only
 * whitespace follows.
 */
#include "css/time.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace dunmere::css {

namespace {

// A product computed in double, kept only if a float still holds it: a
// huge number of turns overflows where the same number of degrees fits.
std::optional<float> scaled(float value, double factor) {
  const double result = static_cast<double>(value) * factor;
  // Multiplying a finite float by these factors stays finite in double, so the FLT_MAX test is
  // what rejects: 1e38turn gives 3.6e40 degrees, which is more than a float holds.
  if (!std::isfinite(result) || std::fabs(result) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(result);
}

// -0 reads as 0: it would otherwise be written back as "-0ms".
std::optional<float> positive_zero(std::optional<float> value) {
  // -0.0f compares equal to 0.0f, so both zeros take this branch and come back as +0.
  if (value && *value == 0.0f) return 0.0f;
  return value;
}

bool finite_number(const Token& token) { return !token.has(TokenNotFinite) && std::isfinite(token.value); }

template <class Reader>
std::optional<float> whole(const char* text, std::size_t length, Reader read) {
  Tokenizer tokens(text, length);
  const Token first = tokens.next_significant();
  const auto value = read(text, first);
  // Only one value token is allowed: "90deg 1" reads 90 and then meets a Number instead of End, so
  // the whole text is invalid.
  if (!value || tokens.next_significant().kind != TokenKind::End) return std::nullopt;
  return value;
}

std::optional<float> angle_of(const char* text, const Token& token) {
  if (!finite_number(token)) return std::nullopt;
  if (token.kind == TokenKind::Number) {
    // A Number token carries no unit, so only a zero value, of either sign, is accepted as a
    // unitless angle.
    if (token.value == 0.0f) return 0.0f;
    return std::nullopt;
  }
  if (token.kind != TokenKind::Dimension) return std::nullopt;
  if (name_equals(text, token, "deg")) return token.value;
  if (name_equals(text, token, "turn")) return scaled(token.value, 360.0);
  if (name_equals(text, token, "rad")) return scaled(token.value, 180.0 / std::numbers::pi);
  if (name_equals(text, token, "grad")) return scaled(token.value, 0.9);
  return std::nullopt;
}

std::optional<float> time_of(const char* text, const Token& token, TimeSign sign) {
  if (token.kind != TokenKind::Dimension || !finite_number(token)) return std::nullopt;
  // The sign is checked before conversion: -0ms passes, because -0 is not below zero, and becomes
  // 0 afterwards.
  if (sign == TimeSign::NonNegative && token.value < 0.0f) return std::nullopt;
  if (name_equals(text, token, "ms")) return token.value;
  // Example: 1.5s gives 1.5 × 1000 = 1500 ms.
  if (name_equals(text, token, "s")) return scaled(token.value, 1000.0);
  return std::nullopt;
}

}  // namespace

std::optional<float> read_angle(const char* text, const Token& token) {
  return positive_zero(angle_of(text, token));
}

std::optional<float> read_time(const char* text, const Token& token, TimeSign sign) {
  return positive_zero(time_of(text, token, sign));
}

std::optional<float> parse_angle(const char* text, std::size_t length) {
  return whole(text, length, [](const char* t, const Token& token) { return read_angle(t, token); });
}

std::optional<float> parse_time(const char* text, std::size_t length, TimeSign sign) {
  return whole(text, length, [sign](const char* t, const Token& token) { return read_time(t, token, sign); });
}

}  // namespace dunmere::css
