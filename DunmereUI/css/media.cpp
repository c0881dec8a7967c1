// @media conditions: the few media features an application window can
// answer, read into one flat record and tested against the viewport and a
// fixed environment. Whatever is not understood makes the whole condition
// never match, so an unknown query never applies rules meant for another
// device.
#include "css/sheet.hpp"
#include "css/tokenizer.hpp"

namespace dunmere::css {
namespace {

MediaCondition never_matches() {
  MediaCondition condition;
  condition.never = true;
  return condition;
}

// An absolute length in device-independent pixels, or a negative number
// when the token is not one (relative units depend on fonts or the
// viewport and are refused, as are negative lengths).
float absolute_length(const char* text, const Token& token) {
  if (!token.is(TokenKind::Dimension) || token.has(TokenNotFinite) || token.value < 0.0f) return -1.0f;
  struct UnitScale {
    std::string_view name;
    float pixels;
  };
  static constexpr UnitScale kUnits[] = {
      {"px", 1.0f}, {"pt", 96.0f / 72.0f}, {"pc", 16.0f}, {"in", 96.0f}, {"cm", 96.0f / 2.54f}, {"mm", 96.0f / 25.4f},
  };
  for (const UnitScale& unit : kUnits) {
    if (name_equals(text, token, unit.name)) return token.value * unit.pixels;
  }
  return -1.0f;
}

// Two requirements on the same feature must agree, or nothing can match.
template <class E>
bool require(E& field, E wanted) {
  if (field != E{} && field != wanted) return false;
  field = wanted;
  return true;
}

// Reads one parenthesised feature, the "(" already taken. False when the
// feature, its value or its form is not one the table knows.
bool read_feature(Tokenizer& tokens, MediaCondition& condition) {
  const char* text = tokens.text();
  const Token name = tokens.next_significant();
  if (!name.is(TokenKind::Ident)) return false;
  Token after = tokens.next_significant();
  if (after.is(TokenKind::ParenClose)) {
    // The boolean forms.
    if (name_equals(text, name, "hover")) return require(condition.hover, MediaHover::Hover);
    if (name_equals(text, name, "pointer")) return require(condition.pointer, MediaPointer::Fine);
    return false;
  }
  if (!after.is(TokenKind::Colon)) return false;
  const Token value = tokens.next_significant();
  if (!tokens.next_significant().is(TokenKind::ParenClose)) return false;

  if (name_equals(text, name, "min-width") || name_equals(text, name, "max-width") ||
      name_equals(text, name, "min-height") || name_equals(text, name, "max-height")) {
    const float pixels = absolute_length(text, value);
    if (pixels < 0.0f) return false;
    const bool is_min = name_equals(text, name, "min-width") || name_equals(text, name, "min-height");
    const bool is_width = name_equals(text, name, "min-width") || name_equals(text, name, "max-width");
    float& bound = is_width ? (is_min ? condition.min_width : condition.max_width)
                            : (is_min ? condition.min_height : condition.max_height);
    // Several bounds of one kind all have to hold: keep the tightest.
    if (bound < 0.0f || (is_min ? pixels > bound : pixels < bound)) bound = pixels;
    return true;
  }
  if (!value.is(TokenKind::Ident)) return false;
  if (name_equals(text, name, "hover")) {
    return name_equals(text, value, "hover") && require(condition.hover, MediaHover::Hover);
  }
  if (name_equals(text, name, "pointer")) {
    if (name_equals(text, value, "fine")) return require(condition.pointer, MediaPointer::Fine);
    if (name_equals(text, value, "coarse")) return require(condition.pointer, MediaPointer::Coarse);
    return false;
  }
  if (name_equals(text, name, "prefers-color-scheme")) {
    if (name_equals(text, value, "dark")) return require(condition.scheme, MediaScheme::Dark);
    if (name_equals(text, value, "light")) return require(condition.scheme, MediaScheme::Light);
    return false;
  }
  if (name_equals(text, name, "orientation")) {
    return require(condition.orientation, name_equals(text, value, "landscape") ? MediaOrientation::Landscape
                                                                                : MediaOrientation::Portrait);
  }
  if (name_equals(text, name, "prefers-reduced-motion")) return name_equals(text, value, "no-preference");
  return false;
}

}  // namespace

MediaCondition parse_media_condition(const char* text, std::size_t length) {
  MediaCondition condition;
  Tokenizer tokens(text, length);
  for (;;) {
    const Token token = tokens.next_significant();
    if (token.is(TokenKind::End)) return condition;
    if (token.is(TokenKind::Ident)) {
      if (name_equals(text, token, "and") || name_equals(text, token, "screen") || name_equals(text, token, "all"))
        continue;
      return never_matches();
    }
    if (!token.is(TokenKind::ParenOpen) || !read_feature(tokens, condition)) return never_matches();
  }
}

bool media_matches(const MediaCondition& condition, float viewport_width, float viewport_height) {
  if (condition.never) return false;
  // The environment: no hovering device, a fine pointer, the dark scheme.
  if (condition.hover == MediaHover::Hover) return false;
  if (condition.pointer == MediaPointer::Coarse) return false;
  if (condition.scheme == MediaScheme::Light) return false;
  const bool landscape = viewport_width >= viewport_height;
  if (condition.orientation == MediaOrientation::Landscape && !landscape) return false;
  if (condition.orientation == MediaOrientation::Portrait && landscape) return false;
  if (condition.min_width >= 0.0f && viewport_width < condition.min_width) return false;
  if (condition.max_width >= 0.0f && viewport_width > condition.max_width) return false;
  if (condition.min_height >= 0.0f && viewport_height < condition.min_height) return false;
  if (condition.max_height >= 0.0f && viewport_height > condition.max_height) return false;
  return true;
}

}  // namespace dunmere::css
