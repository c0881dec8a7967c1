#include "platform/fixed_metric.hpp"

#include <cstdint>

namespace dunmere::platform {
namespace {

// One decoded character: its code point and how many bytes it took.
struct Character {
  std::uint32_t code;
  std::size_t bytes;
};

// A byte that does not start a well-formed sequence stands for one
// replacement character on its own, so broken text still measures by its
// byte count instead of swallowing what follows.
constexpr std::uint32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Never reads at or beyond `length`.
Character decode(const unsigned char* text, std::size_t length) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return {lead, 1};
  std::size_t count;
  std::uint32_t code;
  std::uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return {kReplacement, 1};
  }
  if (count > length) return {kReplacement, 1};
  for (std::size_t i = 1; i < count; ++i) {
    if (!is_continuation(text[i])) return {kReplacement, 1};
    code = (code << 6) | (text[i] & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {kReplacement, 1};
  return {code, count};
}

bool is_wide(std::uint32_t code) {
  return (code >= 0x1100 && code <= 0x11FF) || (code >= 0x2E80 && code <= 0x9FFF) ||
         (code >= 0xAC00 && code <= 0xD7AF) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFF00 && code <= 0xFFEF) || (code >= 0x20000 && code <= 0x2FFFF);
}

float advance(std::uint32_t code, const dom::FontSpec& font) {
  if (code == 0x200B) return font.letter_spacing;
  return (is_wide(code) ? font.size : font.size * 0.5f) + font.letter_spacing;
}

}  // namespace

dom::TextMetrics FixedMetricMeasurer::measure(const char* text, std::size_t length, const dom::FontSpec& font) {
  dom::TextMetrics metrics;
  metrics.ascent = font.size * 0.8f;
  metrics.descent = font.size * 0.2f;
  if (text == nullptr) return metrics;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t at = 0; at < length;) {
    const Character character = decode(bytes + at, length - at);
    metrics.width += advance(character.code, font);
    at += character.bytes;
  }
  return metrics;
}

std::size_t FixedMetricMeasurer::hit_test(const char* text, std::size_t length, const dom::FontSpec& font,
                                          float x) {
  if (text == nullptr) return 0;
  // Every boundary is a candidate, not only the first one past x: a negative
  // letter spacing can make positions run backwards.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t best = 0;
  float best_distance = x < 0 ? -x : x;
  float position = 0;
  for (std::size_t at = 0; at < length;) {
    const Character character = decode(bytes + at, length - at);
    position += advance(character.code, font);
    at += character.bytes;
    const float distance = position > x ? position - x : x - position;
    if (distance < best_distance) best = at, best_distance = distance;
  }
  return best;
}

}  // namespace dunmere::platform
