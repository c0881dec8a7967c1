/*
 * Parses the comma- and space-separated list properties (shadows, url() and gradient images,
 * transforms, filters, grid tracks, transitions, animations) into arrays of records in a
 * dom::Arena, and expands repeat() tracks for layout. Each public parse_* entry counts its items,
 * allocates them with allocate_items, and reads each one through a Cursor that it shares with the
 * per-item readers. On any failure the entry rewinds the arena to the mark taken before
 * allocating, which also drops nested records and copied names. On success the array is wrapped by
 * finish_list. expanded_track_count and expand_tracks work on an already parsed track list.
 */
#include "css/lists.hpp"

#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>

#include "css/color.hpp"
#include "css/length.hpp"
#include "css/properties.hpp"
#include "css/time.hpp"
#include "css/timing.hpp"
#include "css/tokenizer.hpp"

// How the lists are read. Every list is counted first with one pass of the
// tokenizer (top-level commas, or top-level functions for the
// space-separated lists), allocated once at its exact size and then filled
// by a second pass, so a list of n entries costs linear time and a single
// allocation. Nested lists (gradient stops, repeat() patterns) are counted
// the same way before their storage is taken. Nothing here recurses: the
// nesting of the grammars themselves is fixed, and depth while counting is
// a plain counter. Where the grammar leaves room, the reading is:
// - lengths come from single tokens; calc() is not taken inside these
//   lists (the records hold plain lengths);
// - gradient stop positions are px or %; a conic stop's angle becomes the
//   percentage of a turn it stands for; colour hints are not taken;
// - `at` positions take one or two keywords or length-percentages (no
//   offsets after a keyword);
// - auto-fill/auto-fit patterns take only fixed sizes, as CSS requires;
// - a transition of a custom property keeps its name like any property
//   the engine does not know; inherit, initial and unset are never names
//   inside a list.

namespace dunmere::css {
namespace {

// The tokenizer with the rule that ends an item: a comma (taken) or the end.
struct Cursor {
  // Passed to read_color and read_timing_function as well as used here, so every reader continues
  // from wherever the previous one left it.
  Tokenizer tokens;
  // The whole input, which token offsets, raw_name and name_equals index into.
  const char* text;
  // Records whether the last item_end saw a Comma or End. read_comma_list checks it so that every
  // item but the last ends at a comma and the last one ends at End.
  TokenKind ended = TokenKind::End;

  Cursor(const char* t, std::size_t n) : tokens(t, n), text(t) {}
  Token next() { return tokens.next_significant(); }
  // Only a comma or End finishes an item; a ")" does not, so a reader stopping on item_end meets a
  // stray ")" as an ordinary token. next() has already consumed the comma, so the next item starts
  // right after it.
  bool item_end(const Token& token) {
    if (token.is(TokenKind::Comma) || token.is(TokenKind::End)) {
      ended = token.kind;
      return true;
    }
    return false;
  }
};

// Any arena failure other than running out of memory is reported as Invalid.
ParseStatus status_of(EngineStatus status) {
  return status == EngineStatus::OutOfMemory ? ParseStatus::OutOfMemory : ParseStatus::Invalid;
}

template <class T>
ParseStatus allocate_items(dom::Arena& arena, std::size_t count, T*& out) {
  // An empty list is refused here, so every caller fails on text that counts zero items, such as a
  // transform value with no functions. The bound keeps count * sizeof(T) within 32 bits.
  if (count == 0 || count > UINT32_MAX / sizeof(T)) return ParseStatus::Invalid;
  // Alignment is at least 8, even for smaller types.
  Result<void*> block = arena.allocate(count * sizeof(T), alignof(T) > 8 ? alignof(T) : 8);
  if (!block.ok()) return status_of(block.status());
  out = static_cast<T*>(block.value());
  // Each item is default-constructed, so any field a reader never sets keeps its default value.
  for (std::size_t i = 0; i < count; ++i) new (out + i) T();
  return ParseStatus::Ok;
}

// The items of a comma-separated list (or, from just inside a function,
// of its arguments up to its ")"): top-level commas plus one.
std::size_t count_comma_items(const char* text, std::size_t length, bool stop_at_close) {
  // Counts on raw tokens, tracking nesting so commas inside functions or parentheses are skipped.
  // "1px 2px red, 0 0 rgb(1,2,3)" has one top-level comma and gives 2. Empty text still gives 1,
  // and the item reader then refuses that empty item.
  Tokenizer tokens(text, length);
  std::size_t depth = 0;
  std::size_t items = 1;
  for (Token t = tokens.next(); !t.is(TokenKind::End); t = tokens.next()) {
    if (t.is(TokenKind::Function) || t.is(TokenKind::ParenOpen)) {
      ++depth;
    } else if (t.is(TokenKind::ParenClose)) {
      // When stop_at_close is set, a ")" with nothing open is taken as the close of the enclosing
      // function. Otherwise it is ignored and counting goes on.
      if (depth == 0) {
        if (stop_at_close) break;
      } else {
        --depth;
      }
    } else if (t.is(TokenKind::Comma) && depth == 0) {
      ++items;
    }
  }
  return items;
}

// The number of functions at the top level of a space-separated list.
std::size_t count_functions(const char* text, std::size_t length) {
  // Only functions opened at depth 0 are counted; a bare "(" or a nested function raises the depth
  // without counting. "translate(1px) rotate(calc(1deg))" counts 2. Top-level tokens that are not
  // functions are not counted, and read_function_list refuses them.
  Tokenizer tokens(text, length);
  std::size_t depth = 0;
  std::size_t functions = 0;
  for (Token t = tokens.next(); !t.is(TokenKind::End); t = tokens.next()) {
    if (t.is(TokenKind::Function) || t.is(TokenKind::ParenOpen)) {
      if (depth == 0 && t.is(TokenKind::Function)) ++functions;
      ++depth;
    } else if (t.is(TokenKind::ParenClose) && depth > 0) {
      --depth;
    }
  }
  return functions;
}

ParseStatus copy_bytes(dom::Arena& arena, const char* bytes, std::size_t length, TextRef& out) {
  if (length > UINT32_MAX) return ParseStatus::Invalid;
  // An empty copy still takes one byte, so out.data points into the arena even when out.length is
  // 0.
  Result<void*> block = arena.allocate(length == 0 ? 1 : length, 1);
  if (!block.ok()) return status_of(block.status());
  char* copy = static_cast<char*>(block.value());
  for (std::size_t i = 0; i < length; ++i) copy[i] = bytes[i];
  out.data = copy;
  out.length = static_cast<std::uint32_t>(length);
  return ParseStatus::Ok;
}

// The token's decoded name part, copied into the arena.
ParseStatus copy_name(dom::Arena& arena, const char* text, const Token& token, TextRef& out) {
  // Without escapes, the name bytes are copied exactly as written.
  if (!token.has(TokenEscaped)) {
    const std::string_view raw = raw_name(text, token);
    return copy_bytes(arena, raw.data(), raw.size(), out);
  }
  // Escaped names are decoded twice. The first call has no buffer and is used only for its
  // returned length; the second fills a block of exactly that size. A zero length is refused.
  const std::size_t length = decode_name(text, token, nullptr, 0);
  if (length == 0 || length > UINT32_MAX) return ParseStatus::Invalid;
  Result<void*> block = arena.allocate(length, 1);
  if (!block.ok()) return status_of(block.status());
  char* copy = static_cast<char*>(block.value());
  decode_name(text, token, copy, length);
  out.data = copy;
  out.length = static_cast<std::uint32_t>(length);
  return ParseStatus::Ok;
}

bool is_ident(const char* text, const Token& token, std::string_view lower) {
  return token.is(TokenKind::Ident) && name_equals(text, token, lower);
}

bool css_wide_keyword(const char* text, const Token& token) {
  return is_ident(text, token, "inherit") || is_ident(text, token, "initial") || is_ident(text, token, "unset");
}

// A length of the given token; `percent` says whether percentages count.
std::optional<Length> length_of(const char* text, const Token& token, bool percent) {
  // Only the percentage check is added here. Numbers are still refused unless zero, and units are
  // scaled as length_from_token does, so "12pt" gives 16 px.
  if (token.is(TokenKind::Percentage) && !percent) return std::nullopt;
  return length_from_token(text, token);
}

// A number, or a percentage as a fraction of 1.
std::optional<float> fraction_of(const Token& token) {
  // 50% gives 0.5. -0% gives +0 through the equality test below, so equal values compare equal.
  if (token.is(TokenKind::Percentage)) {
    if (token.has(TokenNotFinite) || !std::isfinite(token.value)) return std::nullopt;
    const float value = token.value / 100.0f;
    return value == 0.0f ? 0.0f : value;
  }
  return number_from_token(token);
}

void finish_list(Value& out, ListKind kind, const void* items, std::size_t count) {
  out = Value::make_list(kind, items, count);
}

// Reads each of the `count` comma-separated items with `read`, which takes
// tokens up to the item's end (Cursor::item_end); the items must end
// exactly where the count said they would.
template <class T, class Read>
ParseStatus read_comma_list(const char* text, std::size_t length, dom::Arena& arena, ListKind kind, Value& out,
                            Read read) {
  // The count comes from a separate pass. The mark is taken before the items are allocated, so a
  // rewind also drops anything the readers placed in the arena, such as copied names and gradient
  // records.
  const std::size_t count = count_comma_items(text, length, false);
  const dom::ArenaMark mark = arena.mark();
  T* items = nullptr;
  ParseStatus status = allocate_items(arena, count, items);
  Cursor cursor(text, length);
  for (std::size_t i = 0; status == ParseStatus::Ok && i < count; ++i) {
    status = read(cursor, items[i], count);
    // Each item must end at a comma except the last, which must end at End. For "a, b" the count
    // is 2; if the first reader stopped at End, or the last at a comma, the count and the reading
    // disagree and the list is invalid.
    const TokenKind expected = i + 1 == count ? TokenKind::End : TokenKind::Comma;
    if (status == ParseStatus::Ok && cursor.ended != expected) status = ParseStatus::Invalid;
  }
  if (status != ParseStatus::Ok) {
    // This also runs when the allocation itself failed, in which case items stays null and no
    // reader ran.
    arena.rewind(mark);
    return status;
  }
  finish_list(out, kind, items, count);
  return ParseStatus::Ok;
}

// ------------------------------------------------------------- shadows

// Lengths, optional colour and (for box shadows) `inset`, read until
// `stop` says the item or function is over.
template <class Stop>
ParseStatus read_shadow(Cursor& cursor, Shadow& shadow, bool allow_inset, int max_lengths, Stop stop) {
  // Lengths are buffered in order and become x, y, blur and spread only after the stop token, once
  // their number is known. max_lengths bounds them: 3 for text shadows and drop-shadow, 4 for box
  // shadows.
  Length lengths[4];
  int count = 0;
  bool lengths_done = false;
  bool has_color = false;
  for (;;) {
    const Token t = cursor.next();
    if (stop(t)) break;
    // When allow_inset is false, "inset" gets no special handling and goes on to the colour branch
    // below. A second "inset" is invalid.
    if (allow_inset && is_ident(cursor.text, t, "inset")) {
      if (shadow.inset) return ParseStatus::Invalid;
      shadow.inset = true;
      // Lengths must stay together: once inset or the colour follows some lengths, any further
      // length is refused. "2px 3px red 4px" fails, while "inset 2px 3px red" passes because no
      // length came before inset.
      lengths_done = count > 0;
      continue;
    }
    if (t.is(TokenKind::Dimension) || t.is(TokenKind::Number) || t.is(TokenKind::Percentage)) {
      const auto length = length_of(cursor.text, t, false);
      // Percentages are refused, and a plain number is accepted only as zero. A length beyond
      // max_lengths also fails.
      if (!length || lengths_done || count == max_lengths) return ParseStatus::Invalid;
      lengths[count++] = *length;
      continue;
    }
    // Any other token is read as the single colour. read_color is handed the tokenizer as well as
    // the first token.
    if (has_color) return ParseStatus::Invalid;
    const auto color = read_color(cursor.tokens, t);
    if (!color) return ParseStatus::Invalid;
    shadow.color = *color;
    has_color = true;
    lengths_done = count > 0;
  }
  // x and y are required. Blur may not be negative, but spread may.
  if (count < 2) return ParseStatus::Invalid;
  shadow.x = lengths[0];
  shadow.y = lengths[1];
  if (count > 2) {
    if (lengths[2].value < 0.0f) return ParseStatus::Invalid;
    shadow.blur = lengths[2];
  }
  if (count > 3) shadow.spread = lengths[3];
  return ParseStatus::Ok;
}

// --------------------------------------------------------------- images

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// url( has been taken: the name is a string, or the raw bytes up to ")".
ParseStatus read_url(Cursor& cursor, dom::Arena& arena, ImageLayer& layer) {
  // Works on byte offsets. at starts at the tokenizer's position just after "url(" and skips
  // whitespace; the first byte then decides between a quoted string and raw bytes.
  const char* text = cursor.text;
  const std::size_t length = cursor.tokens.length();
  std::size_t at = cursor.tokens.position();
  while (at < length && is_space(text[at])) ++at;
  // In the quoted form, the string token must be terminated and non-empty, and it must be followed
  // by ")" or the end of the text.
  if (at < length && (text[at] == '"' || text[at] == '\'')) {
    const Token name = cursor.next();
    if (!name.is(TokenKind::String) || name.has(TokenUnterminated)) return ParseStatus::Invalid;
    const Token close = cursor.next();
    if (!close.is(TokenKind::ParenClose) && !close.is(TokenKind::End)) return ParseStatus::Invalid;
    if (name.name_end == name.name_begin) return ParseStatus::Invalid;
    layer.kind = ImageKind::Url;
    return copy_name(arena, text, name, layer.name);
  }
  // Raw bytes: whatever would make the tokenizer read past the ")" (a
  // quote, an escape, a comment) or split the name is refused.
  std::size_t end = at;
  // end stops at the first ")" or at the end of the text, so an unclosed url( runs to the end.
  while (end < length && text[end] != ')') {
    const char c = text[end];
    if (c == '"' || c == '\'' || c == '(' || c == '\\' || (c == '/' && end + 1 < length && text[end + 1] == '*'))
      return ParseStatus::Invalid;
    ++end;
  }
  std::size_t last = end;
  while (last > at && is_space(text[last - 1])) --last;
  // Trailing whitespace before ")" has already been trimmed, so whitespace or a control byte left
  // inside the name is refused. "url( a.png )" gives "a.png", while "url(a b)" fails.
  for (std::size_t i = at; i < last; ++i)
    if (is_space(text[i]) || static_cast<unsigned char>(text[i]) < 0x20) return ParseStatus::Invalid;
  if (last == at) return ParseStatus::Invalid;
  // Move the tokenizer past the ")".
  for (;;) {
    const Token t = cursor.next();
    if (t.is(TokenKind::End)) break;
    // Advances token by token until reaching the ")" found at end. A token that reaches past end
    // without being that ")" means the tokenizer grouped the bytes differently from the scan, and
    // the value is refused. With no ")", the loop ends at End.
    if (t.end > end && !(t.is(TokenKind::ParenClose) && t.begin == end)) return ParseStatus::Invalid;
    if (t.is(TokenKind::ParenClose) && t.begin == end) break;
  }
  layer.kind = ImageKind::Url;
  return copy_bytes(arena, text + at, last - at, layer.name);
}

bool is_length_token(const Token& t) {
  return t.is(TokenKind::Dimension) || t.is(TokenKind::Number) || t.is(TokenKind::Percentage);
}

// A position keyword as a percentage along its axis: 0 horizontal, 1
// vertical, 2 either (center).
struct PositionKeyword {
  float percent;
  int axis;
};

std::optional<PositionKeyword> position_keyword(const char* text, const Token& t) {
  if (!t.is(TokenKind::Ident)) return std::nullopt;
  if (name_equals(text, t, "left")) return PositionKeyword{0.0f, 0};
  if (name_equals(text, t, "right")) return PositionKeyword{100.0f, 0};
  if (name_equals(text, t, "top")) return PositionKeyword{0.0f, 1};
  if (name_equals(text, t, "bottom")) return PositionKeyword{100.0f, 1};
  if (name_equals(text, t, "center")) return PositionKeyword{50.0f, 2};
  return std::nullopt;
}

// One or two of left/center/right/top/bottom/length-percentage, read up
// to the end of the gradient's first argument (a comma, or ")" / the end
// when no stops follow, which is invalid anyway).
ParseStatus read_position(Cursor& cursor, Length (&position)[2], Token& after) {
  // Parts are kept as read, keyword or length, until both are known, because the axis a keyword
  // fills depends on its partner.
  struct Part {
    bool keyword;
    PositionKeyword key;
    Length length;
  } parts[2];
  int count = 0;
  for (;;) {
    after = cursor.next();
    // The terminator is left in after for the caller; a gradient needs it to be a comma before its
    // stops.
    if (after.is(TokenKind::Comma) || after.is(TokenKind::End) || after.is(TokenKind::ParenClose)) break;
    if (count == 2) return ParseStatus::Invalid;
    if (const auto key = position_keyword(cursor.text, after)) {
      parts[count++] = Part{true, *key, {}};
    } else if (const auto length = length_of(cursor.text, after, true)) {
      parts[count++] = Part{false, {}, *length};
    } else {
      return ParseStatus::Invalid;
    }
  }
  if (count == 0) return ParseStatus::Invalid;
  const Length center{50.0f, Unit::Percent};
  // With one part, a length or a horizontal or center keyword is x, and y is centred; a vertical
  // keyword is y, and x is centred. "top" gives (50%, 0%) and "20px" gives (20px, 50%).
  if (count == 1) {
    const Part& p = parts[0];
    if (!p.keyword) {
      position[0] = p.length;
      position[1] = center;
    } else if (p.key.axis == 1) {
      position[0] = center;
      position[1] = Length{p.key.percent, Unit::Percent};
    } else {
      position[0] = Length{p.key.percent, Unit::Percent};
      position[1] = center;
    }
    return ParseStatus::Ok;
  }
  Part x = parts[0];
  Part y = parts[1];
  // Two keywords may come in either order: they are swapped when x is vertical or y is horizontal,
  // and refused if they still are. "top left" becomes x 0%, y 0%; "top center" becomes x 50%, y
  // 0%; "left right" swaps and still fails. With a length in the pair the order is fixed, so "10px
  // top" passes and "top 10px" fails.
  if (x.keyword && y.keyword) {
    if (x.key.axis == 1 || y.key.axis == 0) {
      const Part swap = x;
      x = y;
      y = swap;
    }
    if (x.key.axis == 1 || y.key.axis == 0) return ParseStatus::Invalid;
  } else if ((x.keyword && x.key.axis == 1) || (y.keyword && y.key.axis == 0)) {
    // A length fixes the order: x first.
    return ParseStatus::Invalid;
  }
  position[0] = x.keyword ? Length{x.key.percent, Unit::Percent} : x.length;
  position[1] = y.keyword ? Length{y.key.percent, Unit::Percent} : y.length;
  return ParseStatus::Ok;
}

std::optional<GradientKind> gradient_kind(const char* text, const Token& t) {
  if (!t.is(TokenKind::Function)) return std::nullopt;
  if (name_equals(text, t, "linear-gradient")) return GradientKind::Linear;
  if (name_equals(text, t, "radial-gradient")) return GradientKind::Radial;
  if (name_equals(text, t, "conic-gradient")) return GradientKind::Conic;
  return std::nullopt;
}

std::optional<RadialExtent> radial_extent(const char* text, const Token& t) {
  if (!t.is(TokenKind::Ident)) return std::nullopt;
  if (name_equals(text, t, "closest-side")) return RadialExtent::ClosestSide;
  if (name_equals(text, t, "closest-corner")) return RadialExtent::ClosestCorner;
  if (name_equals(text, t, "farthest-side")) return RadialExtent::FarthestSide;
  if (name_equals(text, t, "farthest-corner")) return RadialExtent::FarthestCorner;
  return std::nullopt;
}

// Whether the gradient's first argument, starting with `t`, is its
// direction or shape rather than a colour stop.
bool starts_prelude(GradientKind kind, const char* text, const Token& t) {
  switch (kind) {
    case GradientKind::Linear:
      // Linear: "to", or a token for read_angle. Any other first token, including a colour, starts
      // the stops.
      return is_ident(text, t, "to") || t.is(TokenKind::Dimension) || t.is(TokenKind::Number);
    case GradientKind::Radial:
      // Any length token counts, so a first argument of "10px" or "50%" is an explicit size.
      return is_ident(text, t, "circle") || is_ident(text, t, "ellipse") || is_ident(text, t, "at") ||
             radial_extent(text, t).has_value() || is_length_token(t);
    case GradientKind::Conic:
      return is_ident(text, t, "from") || is_ident(text, t, "at");
  }
  return false;
}

// Counts, from just inside a gradient's "(", whether it has a prelude and
// how many stops its arguments make (a stop with two positions makes two).
std::size_t count_stops(GradientKind kind, const char* text, std::size_t length) {
  // Counts only the tokens at depth 0 within the current argument. A colour function such as
  // rgb(...) is one token there, because its contents are at depth 1. "to right, red, blue 10%
  // 20%" gives 0 + 1 + 2 = 3: the prelude is skipped and the three-token argument is a
  // double-position stop. The scan ends at the gradient's own ")".
  Tokenizer tokens(text, length);
  std::size_t depth = 0;
  std::size_t stops = 0;
  std::size_t top_level = 0;  // tokens of the current argument at depth 0
  bool first_argument = true;
  bool prelude = false;
  auto close_argument = [&] {
    // Runs at each top-level comma and once after the loop. The first argument adds nothing when
    // it is a prelude, and any argument of exactly three top-level tokens adds two.
    if (!(first_argument && prelude)) stops += top_level == 3 ? 2 : 1;
    first_argument = false;
    top_level = 0;
  };
  for (Token t = tokens.next_significant(); !t.is(TokenKind::End); t = tokens.next_significant()) {
    if (depth == 0) {
      if (t.is(TokenKind::ParenClose)) break;
      if (t.is(TokenKind::Comma)) {
        close_argument();
        continue;
      }
      // Only the first token of the first argument decides, using starts_prelude, the same test
      // read_gradient uses, so the two passes agree.
      if (first_argument && top_level == 0) prelude = starts_prelude(kind, text, t);
      ++top_level;
    }
    if (t.is(TokenKind::Function) || t.is(TokenKind::ParenOpen)) {
      ++depth;
    } else if (t.is(TokenKind::ParenClose)) {
      --depth;
    }
  }
  close_argument();
  return stops;
}

ParseStatus read_linear_prelude(Cursor& cursor, Gradient& gradient, const Token& first, Token& after) {
  // "to" takes one or two sides that differ and are not opposite. "to left" and "to top right"
  // pass; "to left right", "to top top" and a bare "to" fail.
  if (is_ident(cursor.text, first, "to")) {
    std::uint8_t sides = 0;
    int count = 0;
    for (;;) {
      after = cursor.next();
      if (after.is(TokenKind::Comma) || after.is(TokenKind::End) || after.is(TokenKind::ParenClose)) break;
      std::uint8_t side = 0;
      if (is_ident(cursor.text, after, "top")) side = SideTop;
      if (is_ident(cursor.text, after, "right")) side = SideRight;
      if (is_ident(cursor.text, after, "bottom")) side = SideBottom;
      if (is_ident(cursor.text, after, "left")) side = SideLeft;
      // side stays 0 for any other word. A third side or a repeated one is refused.
      if (side == 0 || count == 2 || (sides & side) != 0) return ParseStatus::Invalid;
      sides |= side;
      ++count;
    }
    const bool opposite = (sides & (SideTop | SideBottom)) == (SideTop | SideBottom) ||
                          (sides & (SideLeft | SideRight)) == (SideLeft | SideRight);
    if (count == 0 || opposite) return ParseStatus::Invalid;
    // to_sides is always set. angle is set as well for a single side, while a corner such as "to
    // top right" leaves angle at its default.
    gradient.to_sides = sides;
    // A single side is also a plain direction.
    if (sides == SideTop) gradient.angle = 0.0f;
    if (sides == SideRight) gradient.angle = 90.0f;
    if (sides == SideBottom) gradient.angle = 180.0f;
    if (sides == SideLeft) gradient.angle = 270.0f;
    return ParseStatus::Ok;
  }
  // Otherwise the first token must be an angle and makes up the whole prelude; the caller checks
  // that the next token is the comma.
  const auto angle = read_angle(cursor.text, first);
  if (!angle) return ParseStatus::Invalid;
  gradient.angle = *angle;
  after = cursor.next();
  return ParseStatus::Ok;
}

ParseStatus read_radial_prelude(Cursor& cursor, Gradient& gradient, const Token& first, Token& after) {
  // Shape, extent and explicit sizes may come in any order until "at", which must come last and
  // hands the rest of the argument to read_position. Lengths must stand together, must be
  // non-negative, and exclude an extent whichever comes first.
  bool has_shape = false;
  bool has_extent = false;
  Length lengths[2];
  int length_count = 0;
  bool lengths_done = false;
  Token t = first;
  for (;;) {
    if (t.is(TokenKind::Comma) || t.is(TokenKind::End) || t.is(TokenKind::ParenClose)) {
      after = t;
      break;
    }
    if (is_ident(cursor.text, t, "at")) {
      const ParseStatus status = read_position(cursor, gradient.position, after);
      if (status != ParseStatus::Ok) return status;
      gradient.has_position = true;
      break;
    }
    if (is_ident(cursor.text, t, "circle") || is_ident(cursor.text, t, "ellipse")) {
      if (has_shape) return ParseStatus::Invalid;
      has_shape = true;
      gradient.shape = is_ident(cursor.text, t, "circle") ? RadialShape::Circle : RadialShape::Ellipse;
      // A shape word after some lengths closes them, so "10px circle 20px" fails.
      lengths_done = length_count > 0;
    } else if (const auto extent = radial_extent(cursor.text, t)) {
      if (has_extent || length_count > 0) return ParseStatus::Invalid;
      has_extent = true;
      gradient.extent = *extent;
    } else if (is_length_token(t)) {
      const auto length = length_of(cursor.text, t, true);
      if (!length || has_extent || lengths_done || length_count == 2 || length->value < 0.0f)
        return ParseStatus::Invalid;
      lengths[length_count++] = *length;
    } else {
      return ParseStatus::Invalid;
    }
    t = cursor.next();
  }
  // Sizes without a shape imply one: one length gives a circle, two give an ellipse. "circle 50%"
  // fails because a circle's radius cannot be a percentage, and "ellipse 10px" fails for lack of a
  // second radius. A circle stores its radius in both size slots.
  if (length_count > 0) {
    if (!has_shape) gradient.shape = length_count == 1 ? RadialShape::Circle : RadialShape::Ellipse;
    // A circle has one radius, and it cannot be a percentage; an ellipse
    // needs both.
    if (gradient.shape == RadialShape::Circle && (length_count != 1 || lengths[0].unit == Unit::Percent))
      return ParseStatus::Invalid;
    if (gradient.shape == RadialShape::Ellipse && length_count != 2) return ParseStatus::Invalid;
    gradient.extent = RadialExtent::Explicit;
    gradient.size[0] = lengths[0];
    gradient.size[1] = length_count == 2 ? lengths[1] : lengths[0];
  }
  return ParseStatus::Ok;
}

ParseStatus read_conic_prelude(Cursor& cursor, Gradient& gradient, const Token& first, Token& after) {
  Token t = first;
  // "from" must be followed by an angle; without "from", the angle is 0. "at" may follow in either
  // case. Whatever token comes next goes back in after for the comma check.
  if (is_ident(cursor.text, t, "from")) {
    const auto angle = read_angle(cursor.text, cursor.next());
    if (!angle) return ParseStatus::Invalid;
    gradient.angle = *angle;
    t = cursor.next();
  } else {
    gradient.angle = 0.0f;
  }
  if (is_ident(cursor.text, t, "at")) {
    const ParseStatus status = read_position(cursor, gradient.position, after);
    if (status != ParseStatus::Ok) return status;
    gradient.has_position = true;
    return ParseStatus::Ok;
  }
  after = t;
  return ParseStatus::Ok;
}

// A stop position: px or %, or for conic gradients a percentage or an
// angle (turned into the percentage of a turn).
std::optional<Length> stop_position(GradientKind kind, const char* text, const Token& t) {
  // Percentages pass through unchanged. An angle becomes read_angle's value divided by 3.6, so 360
  // gives 100% and 90 gives 25%.
  if (kind == GradientKind::Conic) {
    if (t.is(TokenKind::Percentage)) return length_from_token(text, t);
    const auto angle = read_angle(text, t);
    if (!angle) return std::nullopt;
    const float percent = *angle / 3.6f;
    if (!std::isfinite(percent)) return std::nullopt;
    return Length{percent, Unit::Percent};
  }
  // For linear and radial stops only px and % survive. "2em" is refused, "12pt" is accepted
  // because it has already become 16 px, and a bare 0 gives 0 px.
  const auto length = length_from_token(text, t);
  if (!length || (length->unit != Unit::Px && length->unit != Unit::Percent)) return std::nullopt;
  return length;
}

// The gradient's function token has been taken; reads up to its ")".
ParseStatus read_gradient(Cursor& cursor, dom::Arena& arena, GradientKind kind, const Token& function,
                          ImageLayer& layer) {
  const std::size_t inside = function.end;
  // inside is the offset just past the "(". The text passed runs to the end of the whole value,
  // and count_stops stops at this gradient's ")".
  const std::size_t stop_count = count_stops(kind, cursor.text + inside, cursor.tokens.length() - inside);
  // Fewer than two stops is invalid, and this is decided before anything is allocated.
  if (stop_count < 2) return ParseStatus::Invalid;
  Result<Gradient*> record = arena.allocate_record<Gradient>();
  if (!record.ok()) return status_of(record.status());
  Gradient* gradient = new (record.value()) Gradient();
  gradient->kind = kind;
  ColorStop* stops = nullptr;
  // The record and the stop array are taken before reading. Early returns below leave them in the
  // arena for read_comma_list's rewind.
  const ParseStatus allocated = allocate_items(arena, stop_count, stops);
  if (allocated != ParseStatus::Ok) return allocated;

  Token t = cursor.next();
  if (starts_prelude(kind, cursor.text, t)) {
    Token after;
    ParseStatus status = ParseStatus::Ok;
    if (kind == GradientKind::Linear) status = read_linear_prelude(cursor, *gradient, t, after);
    if (kind == GradientKind::Radial) status = read_radial_prelude(cursor, *gradient, t, after);
    if (kind == GradientKind::Conic) status = read_conic_prelude(cursor, *gradient, t, after);
    if (status != ParseStatus::Ok) return status;
    // Each prelude reader returns the token that ended it. Anything but a comma, as in "to
    // right)", means no stops follow.
    if (!after.is(TokenKind::Comma)) return ParseStatus::Invalid;
    t = cursor.next();
  } else if (kind == GradientKind::Conic) {
    // A conic gradient without a prelude gets angle 0 explicitly, as read_conic_prelude would set.
    gradient->angle = 0.0f;
  }
  std::size_t written = 0;
  for (;;) {
    // t starts a stop: a colour, then up to two positions.
    const auto color = read_color(cursor.tokens, t);
    // Each stop starts with a colour, and its positions follow until a comma, ")" or End.
    if (!color) return ParseStatus::Invalid;
    Length positions[2];
    int position_count = 0;
    for (;;) {
      t = cursor.next();
      if (t.is(TokenKind::Comma) || t.is(TokenKind::ParenClose) || t.is(TokenKind::End)) break;
      const auto position = stop_position(kind, cursor.text, t);
      if (!position || position_count == 2) return ParseStatus::Invalid;
      positions[position_count++] = *position;
    }
    // A double-position stop becomes two stops with the same colour, one per position: "red 10%
    // 20%" gives red at 10% and red at 20%.
    const std::size_t made = position_count == 2 ? 2 : 1;
    // Guards the array in case the reading finds more stops than were counted.
    if (written + made > stop_count) return ParseStatus::Invalid;
    for (std::size_t i = 0; i < made; ++i) {
      ColorStop& stop = stops[written++];
      stop.color = *color;
      stop.has_position = position_count > 0;
      if (position_count > 0) stop.position = positions[i];
    }
    if (!t.is(TokenKind::Comma)) break;
    t = cursor.next();
  }
  // The number written must match the count exactly.
  if (written != stop_count) return ParseStatus::Invalid;
  gradient->stops = stops;
  gradient->stop_count = static_cast<std::uint32_t>(stop_count);
  layer.kind = ImageKind::Gradient;
  layer.gradient = gradient;
  return ParseStatus::Ok;
}

// ------------------------------------------------------------ functions

// Up to `max` comma-separated one-token arguments of a function whose
// token has been taken, through its ")" (or the end). False when the
// arguments are malformed (an empty one, a trailing comma, too many, a
// nested function).
bool read_arguments(Cursor& cursor, Token* args, int max, int& count) {
  // An empty argument list is accepted with count 0, which filters use for their defaults. Each
  // argument is a single token; a function or "(" in argument position is refused, so nested calls
  // such as calc() are not taken.
  count = 0;
  Token t = cursor.next();
  if (t.is(TokenKind::ParenClose) || t.is(TokenKind::End)) return true;
  for (;;) {
    if (count == max || t.is(TokenKind::Comma) || t.is(TokenKind::Function) || t.is(TokenKind::ParenOpen))
      return false;
    args[count++] = t;
    t = cursor.next();
    if (t.is(TokenKind::ParenClose) || t.is(TokenKind::End)) return true;
    // Arguments must be separated by commas, so "translate(1px 2px)" fails.
    if (!t.is(TokenKind::Comma)) return false;
    t = cursor.next();
  }
}

struct TransformEntry {
  std::string_view name;
  TransformKind kind;
  int min_args;
  int max_args;
};

// Names are matched in lower case through name_equals. min_args and max_args bound the argument
// count, and no entry allows more than six, the size of read_transform's buffer.
constexpr TransformEntry transform_entries[] = {
    {"translate", TransformKind::Translate, 1, 2},     {"translatex", TransformKind::TranslateX, 1, 1},
    {"translatey", TransformKind::TranslateY, 1, 1},   {"translatez", TransformKind::TranslateZ, 1, 1},
    {"translate3d", TransformKind::Translate3d, 3, 3}, {"scale", TransformKind::Scale, 1, 2},
    {"scalex", TransformKind::ScaleX, 1, 1},           {"scaley", TransformKind::ScaleY, 1, 1},
    {"scale3d", TransformKind::Scale3d, 3, 3},         {"rotate", TransformKind::Rotate, 1, 1},
    {"rotatez", TransformKind::RotateZ, 1, 1},         {"skew", TransformKind::Skew, 1, 2},
    {"skewx", TransformKind::SkewX, 1, 1},             {"skewy", TransformKind::SkewY, 1, 1},
    {"matrix", TransformKind::Matrix, 6, 6},           {"perspective", TransformKind::Perspective, 1, 1},
};

// The argument at `index` of a transform: a length (with or without
// percentages), an angle or a number, each kept as a Length.
std::optional<Length> transform_argument(TransformKind kind, int index, const char* text, const Token& t) {
  // Every argument is stored as a Length, with Unit::None for values that are not lengths.
  // translate3d allows percentages only for x and y, and perspective needs a non-negative length.
  // scale takes a number, or a percentage as a fraction (150% is 1.5); matrix takes plain numbers;
  // rotate and skew take angles.
  switch (kind) {
    case TransformKind::Translate:
    case TransformKind::TranslateX:
    case TransformKind::TranslateY:
      return length_of(text, t, true);
    case TransformKind::Translate3d:
      return length_of(text, t, index < 2);
    case TransformKind::TranslateZ:
      return length_of(text, t, false);
    case TransformKind::Perspective: {
      const auto length = length_of(text, t, false);
      if (!length || length->value < 0.0f) return std::nullopt;
      return length;
    }
    case TransformKind::Scale:
    case TransformKind::ScaleX:
    case TransformKind::ScaleY:
    case TransformKind::Scale3d: {
      const auto number = fraction_of(t);
      if (!number) return std::nullopt;
      return Length{*number, Unit::None};
    }
    case TransformKind::Matrix: {
      const auto number = number_from_token(t);
      if (!number) return std::nullopt;
      return Length{*number, Unit::None};
    }
    case TransformKind::Rotate:
    case TransformKind::RotateZ:
    case TransformKind::Skew:
    case TransformKind::SkewX:
    case TransformKind::SkewY: {
      const auto angle = read_angle(text, t);
      if (!angle) return std::nullopt;
      return Length{*angle, Unit::None};
    }
  }
  return std::nullopt;
}

ParseStatus read_transform(Cursor& cursor, const Token& function, TransformFunction& out) {
  // A linear scan over the entries. Their names are distinct, so at most one matches.
  const TransformEntry* entry = nullptr;
  for (const TransformEntry& e : transform_entries)
    if (name_equals(cursor.text, function, e.name)) entry = &e;
  if (entry == nullptr) return ParseStatus::Invalid;
  Token args[6];
  int count = 0;
  // Reads through the ")" before converting anything. Too few or too many arguments is invalid.
  if (!read_arguments(cursor, args, entry->max_args, count) || count < entry->min_args) return ParseStatus::Invalid;
  out.kind = entry->kind;
  out.count = static_cast<std::uint8_t>(count);
  for (int i = 0; i < count; ++i) {
    const auto arg = transform_argument(entry->kind, i, cursor.text, args[i]);
    if (!arg) return ParseStatus::Invalid;
    out.args[i] = *arg;
  }
  return ParseStatus::Ok;
}

struct FilterEntry {
  std::string_view name;
  FilterKind kind;
};

constexpr FilterEntry filter_entries[] = {
    {"blur", FilterKind::Blur},         {"brightness", FilterKind::Brightness}, {"contrast", FilterKind::Contrast},
    {"grayscale", FilterKind::Grayscale}, {"saturate", FilterKind::Saturate},   {"invert", FilterKind::Invert},
    {"sepia", FilterKind::Sepia},       {"hue-rotate", FilterKind::HueRotate},  {"drop-shadow", FilterKind::DropShadow},
};

ParseStatus read_filter(Cursor& cursor, const Token& function, FilterFunction& out) {
  const FilterEntry* entry = nullptr;
  for (const FilterEntry& e : filter_entries)
    if (name_equals(cursor.text, function, e.name)) entry = &e;
  if (entry == nullptr) return ParseStatus::Invalid;
  out.kind = entry->kind;
  // drop-shadow takes a shadow without inset and with at most three lengths, read up to the
  // function's ")" rather than to an item end.
  if (entry->kind == FilterKind::DropShadow) {
    out.shadow = Shadow{};
    auto stop = [](const Token& t) { return t.is(TokenKind::ParenClose) || t.is(TokenKind::End); };
    ParseStatus status = read_shadow(cursor, out.shadow, false, 3, stop);
    return status;
  }
  Token args[1];
  int count = 0;
  // Every other filter takes at most one argument.
  if (!read_arguments(cursor, args, 1, count)) return ParseStatus::Invalid;
  switch (entry->kind) {
    case FilterKind::Blur: {
      if (count == 0) {
        out.blur = Length{0.0f, Unit::Px};
        return ParseStatus::Ok;
      }
      const auto length = length_of(cursor.text, args[0], false);
      if (!length || length->value < 0.0f) return ParseStatus::Invalid;
      out.blur = *length;
      return ParseStatus::Ok;
    }
    case FilterKind::HueRotate: {
      if (count == 0) {
        out.amount = 0.0f;
        return ParseStatus::Ok;
      }
      const auto angle = read_angle(cursor.text, args[0]);
      if (!angle) return ParseStatus::Invalid;
      out.amount = *angle;
      return ParseStatus::Ok;
    }
    default:
      break;
  }
  // With no argument, the remaining filters use 1, which is full strength.
  if (count == 0) {
    out.amount = 1.0f;
    return ParseStatus::Ok;
  }
  const auto amount = fraction_of(args[0]);
  // The amount is a number, or a percentage as a fraction, and never negative. "brightness(150%)"
  // keeps 1.5, while "invert(150%)" is cut to 1 below.
  if (!amount || *amount < 0.0f) return ParseStatus::Invalid;
  out.amount = *amount;
  // Past full strength these three change nothing more.
  const bool capped =
      entry->kind == FilterKind::Grayscale || entry->kind == FilterKind::Invert || entry->kind == FilterKind::Sepia;
  if (capped && out.amount > 1.0f) out.amount = 1.0f;
  return ParseStatus::Ok;
}

// Reads a space-separated list of functions with `read`.
template <class T, class Read>
ParseStatus read_function_list(const char* text, std::size_t length, dom::Arena& arena, ListKind kind, Value& out,
                               Read read) {
  // Top-level functions are counted first. Each item must then start with a function token, and
  // its reader consumes through the ")". After the counted functions only End may follow, so
  // "rotate(1deg) 5px" fails.
  const std::size_t count = count_functions(text, length);
  const dom::ArenaMark mark = arena.mark();
  T* items = nullptr;
  ParseStatus status = allocate_items(arena, count, items);
  Cursor cursor(text, length);
  for (std::size_t i = 0; status == ParseStatus::Ok && i < count; ++i) {
    const Token t = cursor.next();
    status = t.is(TokenKind::Function) ? read(cursor, t, items[i]) : ParseStatus::Invalid;
  }
  if (status == ParseStatus::Ok && !cursor.next().is(TokenKind::End)) status = ParseStatus::Invalid;
  if (status != ParseStatus::Ok) {
    arena.rewind(mark);
    return status;
  }
  finish_list(out, kind, items, count);
  return ParseStatus::Ok;
}

// --------------------------------------------------------------- tracks

// Items a track list makes: one per size, one per repeat() plus its
// pattern. Only counts; the reading checks the grammar.
std::size_t count_tracks(const char* text, std::size_t length) {
  // Counts each depth-0 token that is not a separator, so "minmax(" or "repeat(" counts once and
  // its arguments do not. Inside repeat(), it also counts each depth-1 token after the first
  // comma. "100px repeat(2, 1fr minmax(10px, 1fr)) auto" gives 5: 100px, the repeat item, 1fr,
  // minmax and auto, the order parse_track_list writes them in.
  Tokenizer tokens(text, length);
  std::size_t depth = 0;
  std::size_t items = 0;
  bool in_repeat = false;
  bool past_count = false;  // inside repeat(), after its first comma
  for (Token t = tokens.next_significant(); !t.is(TokenKind::End); t = tokens.next_significant()) {
    const bool separator = t.is(TokenKind::Comma) || t.is(TokenKind::ParenClose);
    if (!separator && (depth == 0 || (depth == 1 && in_repeat && past_count))) ++items;
    // The comma is tested after counting and is itself a separator, so the repeat count before it
    // is never counted.
    if (depth == 1 && in_repeat && t.is(TokenKind::Comma)) past_count = true;
    if (t.is(TokenKind::Function) || t.is(TokenKind::ParenOpen)) {
      if (depth == 0) {
        // Entering any depth-0 function or "(" resets both flags, so only the repeat() currently
        // open counts its pattern.
        in_repeat = t.is(TokenKind::Function) && name_equals(text, t, "repeat");
        past_count = false;
      }
      ++depth;
    } else if (t.is(TokenKind::ParenClose) && depth > 0) {
      --depth;
    }
  }
  return items;
}

std::optional<TrackBreadth> track_breadth(const char* text, const Token& t) {
  TrackBreadth breadth;
  if (t.is(TokenKind::Ident)) {
    if (name_equals(text, t, "auto")) {
      breadth.kind = TrackBreadthKind::Auto;
    } else if (name_equals(text, t, "min-content")) {
      breadth.kind = TrackBreadthKind::MinContent;
    } else if (name_equals(text, t, "max-content")) {
      breadth.kind = TrackBreadthKind::MaxContent;
    } else {
      return std::nullopt;
    }
    return breadth;
  }
  if (t.is(TokenKind::Dimension) && name_equals(text, t, "fr")) {
    // fr must be finite and non-negative. It is stored as a number with Unit::None, and -0 is
    // normalised to 0.
    if (t.has(TokenNotFinite) || !std::isfinite(t.value) || t.value < 0.0f) return std::nullopt;
    breadth.kind = TrackBreadthKind::Fr;
    breadth.length = Length{t.value == 0.0f ? 0.0f : t.value, Unit::None};
    return breadth;
  }
  // Otherwise it is a non-negative length or percentage, and a bare number is accepted only as
  // zero.
  const auto length = length_from_token(text, t);
  if (!length || length->value < 0.0f) return std::nullopt;
  breadth.kind = TrackBreadthKind::Length;
  breadth.length = *length;
  return breadth;
}

// One track size starting with `t` (a breadth, minmax() or fit-content()).
ParseStatus read_track(Cursor& cursor, const Token& t, TrackSize& out) {
  if (t.is(TokenKind::Function) && name_equals(cursor.text, t, "minmax")) {
    Token args[2];
    int count = 0;
    if (!read_arguments(cursor, args, 2, count) || count != 2) return ParseStatus::Invalid;
    const auto min = track_breadth(cursor.text, args[0]);
    const auto max = track_breadth(cursor.text, args[1]);
    // fr is refused as the minimum of minmax() but allowed as its maximum.
    if (!min || !max || min->kind == TrackBreadthKind::Fr) return ParseStatus::Invalid;
    out.kind = TrackKind::MinMax;
    out.min = *min;
    out.max = *max;
    return ParseStatus::Ok;
  }
  // Takes one non-negative length or percentage, stored as an auto minimum with that length as the
  // maximum.
  if (t.is(TokenKind::Function) && name_equals(cursor.text, t, "fit-content")) {
    Token args[1];
    int count = 0;
    if (!read_arguments(cursor, args, 1, count) || count != 1) return ParseStatus::Invalid;
    const auto length = length_from_token(cursor.text, args[0]);
    if (!length || length->value < 0.0f) return ParseStatus::Invalid;
    out.kind = TrackKind::FitContent;
    out.min.kind = TrackBreadthKind::Auto;
    out.max.kind = TrackBreadthKind::Length;
    out.max.length = *length;
    return ParseStatus::Ok;
  }
  const auto breadth = track_breadth(cursor.text, t);
  if (!breadth) return ParseStatus::Invalid;
  out.kind = TrackKind::Single;
  out.min = *breadth;
  out.max = *breadth;
  return ParseStatus::Ok;
}

// A size auto-fill/auto-fit can repeat: one with a definite breadth.
bool fixed_track(const TrackSize& track) {
  // Single lengths pass, as does minmax() with a length on at least one side. "1fr", "auto" and
  // fit-content() do not.
  switch (track.kind) {
    case TrackKind::Single:
      return track.min.kind == TrackBreadthKind::Length;
    case TrackKind::MinMax:
      return track.min.kind == TrackBreadthKind::Length || track.max.kind == TrackBreadthKind::Length;
    case TrackKind::FitContent:
    case TrackKind::Repeat:
      return false;
  }
  return false;
}

// repeat( has been taken; `items` has room for its pattern after the
// Repeat item itself. Returns the items written in `used`.
ParseStatus read_repeat(Cursor& cursor, TrackSize* items, std::size_t room, std::size_t& used) {
  // items[0] becomes the Repeat item itself, and the pattern is written after it within room
  // items.
  TrackSize& head = items[0];
  head.kind = TrackKind::Repeat;
  const Token first = cursor.next();
  if (is_ident(cursor.text, first, "auto-fill")) {
    head.mode = RepeatMode::AutoFill;
    // Auto modes store a count of 1. Expansion counts them once whatever repeat_count holds.
    head.repeat_count = 1;
  } else if (is_ident(cursor.text, first, "auto-fit")) {
    head.mode = RepeatMode::AutoFit;
    head.repeat_count = 1;
  } else {
    // The count must be an integer of at least 1. Very large counts clamp to the 32-bit maximum in
    // integer_from_token, and expansion later caps the total.
    const auto count = integer_from_token(first);
    if (!count || *count < 1) return ParseStatus::Invalid;
    head.mode = RepeatMode::Count;
    head.repeat_count = *count;
  }
  if (!cursor.next().is(TokenKind::Comma)) return ParseStatus::Invalid;
  std::size_t written = 1;
  for (;;) {
    const Token t = cursor.next();
    if (t.is(TokenKind::ParenClose) || t.is(TokenKind::End)) break;
    // Guards the array in case the pattern holds more tracks than count_tracks found.
    if (written == room) return ParseStatus::Invalid;
    if (t.is(TokenKind::Function) && name_equals(cursor.text, t, "repeat")) return ParseStatus::Invalid;
    const ParseStatus status = read_track(cursor, t, items[written]);
    if (status != ParseStatus::Ok) return status;
    if (head.mode != RepeatMode::Count && !fixed_track(items[written])) return ParseStatus::Invalid;
    ++written;
  }
  // An empty pattern, as in "repeat(2,)", is invalid. used counts the Repeat item plus its
  // pattern, so "repeat(3, 1fr 2fr)" gives 3.
  if (written == 1) return ParseStatus::Invalid;
  head.pattern_length = static_cast<std::uint32_t>(written - 1);
  used = written;
  return ParseStatus::Ok;
}

// ---------------------------------------------------- transitions, animations

// The first time of an entry is its duration (never negative), the second
// its delay (which may be: the animation starts part-way through); a third
// is an error.
bool read_duration_or_delay(const char* text, const Token& token, int& times, float& duration_ms, float& delay_ms) {
  // times counts the times already read in this entry and picks the slot: the first is the
  // duration, the second the delay. "1s -2s" passes, "-1s" fails as a duration, and "1s 2s 3s"
  // fails on the third.
  if (times == 2) return false;
  const auto time = read_time(text, token, times == 0 ? TimeSign::NonNegative : TimeSign::NegativeAllowed);
  if (!time) return false;
  (times == 0 ? duration_ms : delay_ms) = *time;
  ++times;
  return true;
}

ParseStatus read_transition(Cursor& cursor, dom::Arena& arena, Transition& out, std::size_t list_count) {
  // Tokens may come in any order. Each kind fills one slot, and a second token for a slot already
  // filled is invalid.
  bool empty = true;
  bool has_property = false;
  bool has_timing = false;
  int times = 0;
  for (;;) {
    const Token t = cursor.next();
    if (cursor.item_end(t)) break;
    empty = false;
    // Only dimension tokens are times here. A unitless 0 reaches the identifier check below and is
    // refused.
    if (t.is(TokenKind::Dimension)) {
      if (!read_duration_or_delay(cursor.text, t, times, out.duration_ms, out.delay_ms)) return ParseStatus::Invalid;
      continue;
    }
    if (t.is(TokenKind::Ident) || t.is(TokenKind::Function)) {
      // Timing keywords are tried before property names, so a word read_timing_function accepts is
      // never a property here; a second one is invalid.
      if (const auto timing = read_timing_function(cursor.tokens, t)) {
        if (has_timing) return ParseStatus::Invalid;
        has_timing = true;
        out.timing = *timing;
        continue;
      }
    }
    if (!t.is(TokenKind::Ident) || has_property || css_wide_keyword(cursor.text, t)) return ParseStatus::Invalid;
    has_property = true;
    if (is_ident(cursor.text, t, "all")) {
      out.all = true;
      continue;
    }
    // `none` transitions nothing; it only makes sense alone.
    if (is_ident(cursor.text, t, "none") && list_count > 1) return ParseStatus::Invalid;
    const ShortName name = short_name(cursor.text, t);
    // A truncated short name counts as unknown. Known properties are stored by id, while unknown
    // and custom ones keep their decoded name in the arena with property set to Unknown.
    const PropertyId id = name.truncated ? PropertyId::Unknown : property_lookup(name.bytes, name.length);
    if (id != PropertyId::Unknown && id != PropertyId::Custom) {
      out.property = id;
      continue;
    }
    out.property = PropertyId::Unknown;
    const ParseStatus copied = copy_name(arena, cursor.text, t, out.name);
    if (copied != ParseStatus::Ok) return copied;
  }
  // An empty entry (a stray comma) is no transition.
  if (empty) return ParseStatus::Invalid;
  // An entry with only times or a timing function applies to all properties.
  if (!has_property) out.all = true;
  return ParseStatus::Ok;
}

ParseStatus read_animation(Cursor& cursor, dom::Arena& arena, Animation& out) {
  // The slots are name, timing, iterations, direction, fill and times, and each takes a bounded
  // number of tokens.
  bool empty = true;
  bool has_name = false;
  bool has_timing = false;
  bool has_iterations = false;
  bool has_direction = false;
  bool has_fill = false;
  int times = 0;
  for (;;) {
    const Token t = cursor.next();
    if (cursor.item_end(t)) break;
    empty = false;
    if (t.is(TokenKind::Dimension)) {
      if (!read_duration_or_delay(cursor.text, t, times, out.duration_ms, out.delay_ms)) return ParseStatus::Invalid;
      continue;
    }
    if (t.is(TokenKind::Number)) {
      const auto number = number_from_token(t);
      if (!number || *number < 0.0f || has_iterations) return ParseStatus::Invalid;
      has_iterations = true;
      // Iteration counts are non-negative numbers, with -0 stored as 0.
      out.iterations = *number == 0.0f ? 0.0f : *number;
      continue;
    }
    if (t.is(TokenKind::Function)) {
      const auto timing = read_timing_function(cursor.tokens, t);
      if (!timing || has_timing) return ParseStatus::Invalid;
      has_timing = true;
      out.timing = *timing;
      continue;
    }
    if (t.is(TokenKind::Ident)) {
      // A keyword fills its own slot while that is free; only what is left
      // is the name.
      if (!has_timing) {
        // An identifier goes to the first still-free slot that accepts it, in the order timing,
        // iterations, direction, fill. Only when none accepts it is it the name, so a keyword
        // whose slot is already filled is read as the name.
        if (const auto timing = read_timing_function(cursor.tokens, t)) {
          has_timing = true;
          out.timing = *timing;
          continue;
        }
      }
      if (!has_iterations && is_ident(cursor.text, t, "infinite")) {
        has_iterations = true;
        // infinite is stored as -1, a value a parsed count cannot take because negatives are
        // refused.
        out.iterations = -1.0f;
        continue;
      }
      if (!has_direction && (is_ident(cursor.text, t, "normal") || is_ident(cursor.text, t, "alternate"))) {
        has_direction = true;
        out.alternate = is_ident(cursor.text, t, "alternate");
        continue;
      }
      if (!has_fill) {
        // Here "none" is the fill keyword: it sets AnimationFill::None while the fill slot is
        // still free.
        AnimationFill fill = AnimationFill::None;
        bool matched = true;
        if (is_ident(cursor.text, t, "forwards")) {
          fill = AnimationFill::Forwards;
        } else if (is_ident(cursor.text, t, "backwards")) {
          fill = AnimationFill::Backwards;
        } else if (is_ident(cursor.text, t, "both")) {
          fill = AnimationFill::Both;
        } else if (!is_ident(cursor.text, t, "none")) {
          matched = false;
        }
        if (matched) {
          has_fill = true;
          out.fill = fill;
          continue;
        }
      }
    }
    // The name: an identifier or a string; `none` means no animation.
    if (has_name || !(t.is(TokenKind::Ident) || t.is(TokenKind::String)) || css_wide_keyword(cursor.text, t))
      return ParseStatus::Invalid;
    has_name = true;
    // Only an unquoted none means no animation. A quoted "none" is a String token, which is_ident
    // rejects, so it becomes the name. Empty strings are refused below.
    if (is_ident(cursor.text, t, "none")) continue;
    if (t.name_end == t.name_begin) return ParseStatus::Invalid;
    const ParseStatus copied = copy_name(arena, cursor.text, t, out.name);
    if (copied != ParseStatus::Ok) return copied;
  }
  return empty ? ParseStatus::Invalid : ParseStatus::Ok;
}

}  // namespace

// --------------------------------------------------------------- entries

ParseStatus parse_shadow_list(const char* text, std::size_t length, bool text_shadows, dom::Arena& arena,
                              Value& out) {
  // Text shadows take no inset and up to three lengths; box shadows take inset and up to four.
  // Each shadow is read up to its item end.
  return read_comma_list<Shadow>(
      text, length, arena, text_shadows ? ListKind::TextShadows : ListKind::BoxShadows, out,
      [&](Cursor& cursor, Shadow& shadow, std::size_t) {
        auto stop = [&cursor](const Token& t) { return cursor.item_end(t); };
        return read_shadow(cursor, shadow, !text_shadows, text_shadows ? 3 : 4, stop);
      });
}

ParseStatus parse_image_list(const char* text, std::size_t length, dom::Arena& arena, Value& out) {
  return read_comma_list<ImageLayer>(text, length, arena, ListKind::Images, out,
                                     [&](Cursor& cursor, ImageLayer& layer, std::size_t) {
                                       // A layer is url(), one of the three gradient functions, or
                                       // none. It must be followed directly by a comma or the end.
                                       const Token t = cursor.next();
                                       ParseStatus status = ParseStatus::Invalid;
                                       if (t.is(TokenKind::Function) && name_equals(cursor.text, t, "url")) {
                                         status = read_url(cursor, arena, layer);
                                       } else if (const auto kind = gradient_kind(cursor.text, t)) {
                                         status = read_gradient(cursor, arena, *kind, t, layer);
                                       } else if (is_ident(cursor.text, t, "none")) {
                                         layer.kind = ImageKind::None;
                                         status = ParseStatus::Ok;
                                       }
                                       if (status != ParseStatus::Ok) return status;
                                       return cursor.item_end(cursor.next()) ? ParseStatus::Ok
                                                                             : ParseStatus::Invalid;
                                     });
}

ParseStatus parse_transform_list(const char* text, std::size_t length, dom::Arena& arena, Value& out) {
  return read_function_list<TransformFunction>(text, length, arena, ListKind::Transforms, out, read_transform);
}

ParseStatus parse_filter_list(const char* text, std::size_t length, dom::Arena& arena, Value& out) {
  return read_function_list<FilterFunction>(text, length, arena, ListKind::Filters, out, read_filter);
}

ParseStatus parse_track_list(const char* text, std::size_t length, bool auto_tracks, dom::Arena& arena,
                             Value& out) {
  // The count includes one item per repeat() plus its pattern, so the writes below must land
  // exactly on it.
  const std::size_t count = count_tracks(text, length);
  const dom::ArenaMark mark = arena.mark();
  TrackSize* items = nullptr;
  ParseStatus status = allocate_items(arena, count, items);
  Cursor cursor(text, length);
  std::size_t written = 0;
  bool auto_repeat = false;
  while (status == ParseStatus::Ok) {
    const Token t = cursor.next();
    if (t.is(TokenKind::End)) break;
    // A token after the counted items is invalid; this also guards the array.
    if (written == count) {
      status = ParseStatus::Invalid;
      break;
    }
    if (t.is(TokenKind::Function) && name_equals(cursor.text, t, "repeat")) {
      std::size_t used = 0;
      // With auto_tracks set, repeat() is refused outright. Otherwise read_repeat gets the rest of
      // the array as its room.
      status = auto_tracks ? ParseStatus::Invalid : read_repeat(cursor, items + written, count - written, used);
      // At most one auto-fill or auto-fit repeat is allowed per list; a second is invalid.
      if (status == ParseStatus::Ok && items[written].mode != RepeatMode::Count) {
        if (auto_repeat) status = ParseStatus::Invalid;
        auto_repeat = true;
      }
      // used counts the Repeat item plus its pattern. On failure it is 0, and the loop ends on
      // status.
      written += used;
    } else {
      status = read_track(cursor, t, items[written]);
      ++written;
    }
  }
  if (status == ParseStatus::Ok && written != count) status = ParseStatus::Invalid;
  if (status != ParseStatus::Ok) {
    arena.rewind(mark);
    return status;
  }
  finish_list(out, ListKind::Tracks, items, count);
  return ParseStatus::Ok;
}

ParseStatus parse_transition_list(const char* text, std::size_t length, dom::Arena& arena, Value& out) {
  return read_comma_list<Transition>(
      text, length, arena, ListKind::Transitions, out,
      [&](Cursor& cursor, Transition& item, std::size_t count) { return read_transition(cursor, arena, item, count); });
}

ParseStatus parse_animation_list(const char* text, std::size_t length, dom::Arena& arena, Value& out) {
  return read_comma_list<Animation>(
      text, length, arena, ListKind::Animations, out,
      [&](Cursor& cursor, Animation& item, std::size_t) { return read_animation(cursor, arena, item); });
}

// Gives the number of tracks expand_tracks writes when it has room for them all. Plain tracks
// count once; a Repeat item counts its pattern times its count, and auto modes count once; the
// total is capped at track_count_max. For example, [repeat 4 of a 2-track pattern, auto] gives 4 ×
// 2 + 1 = 9.
std::size_t expanded_track_count(std::span<const TrackSize> tracks) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < tracks.size() && total < track_count_max; ++i) {
    const TrackSize& track = tracks[i];
    if (track.kind != TrackKind::Repeat) {
      ++total;
      continue;
    }
    // pattern_length is clamped to the tracks that actually follow, so the pattern never reaches
    // past the span.
    const std::size_t pattern = track.pattern_length < tracks.size() - i - 1 ? track.pattern_length
                                                                             : tracks.size() - i - 1;
    // A Count repeat of 0 or less gives zero copies, but its pattern is still skipped.
    const std::size_t times =
        track.mode == RepeatMode::Count ? (track.repeat_count > 0 ? static_cast<std::size_t>(track.repeat_count) : 0)
                                        : 1;
    i += pattern;
    if (pattern == 0 || times == 0) continue;
    // Both factors are below 2^32, so the product fits before the cap.
    const std::size_t room = track_count_max - total;
    // When times × pattern would pass the room left, only the room is added, so the total stops at
    // the cap. With 10 left, a pattern of 3 repeated 5 times adds 10.
    const std::size_t adds = times > room / pattern ? room : times * pattern;
    total += adds < room ? adds : room;
  }
  return total < track_count_max ? total : track_count_max;
}

std::size_t expand_tracks(std::span<const TrackSize> tracks, TrackSize* out, std::size_t capacity) {
  // Writes at most min(capacity, track_count_max) tracks and returns how many it wrote. With
  // capacity at least expanded_track_count(tracks), the two functions agree.
  const std::size_t limit = capacity < track_count_max ? capacity : track_count_max;
  std::size_t written = 0;
  for (std::size_t i = 0; i < tracks.size() && written < limit; ++i) {
    const TrackSize& track = tracks[i];
    if (track.kind != TrackKind::Repeat) {
      out[written++] = track;
      continue;
    }
    const std::size_t pattern = track.pattern_length < tracks.size() - i - 1 ? track.pattern_length
                                                                             : tracks.size() - i - 1;
    const std::size_t times =
        track.mode == RepeatMode::Count ? (track.repeat_count > 0 ? static_cast<std::size_t>(track.repeat_count) : 0)
                                        : 1;
    // Stops as soon as the output is full, so a huge count costs at most
    // `limit` copies.
    for (std::size_t r = 0; r < times && pattern > 0 && written < limit; ++r)
      for (std::size_t k = 0; k < pattern && written < limit; ++k) out[written++] = tracks[i + 1 + k];
    // The pattern's source items are skipped once they have been copied out.
    i += pattern;
  }
  return written;
}

}  // namespace dunmere::css
