/*
 * Parses the text of one longhand declaration into a Value. A compile-time table gives each
 * property a grammar and sign flags; parse_longhand trims the text, tokenizes it and first tries a
 * lone identifier as a keyword, then hands the tokens to the grammar's reader, which must use
 * every token or reject the whole value. Records that need storage (calc expressions, strings,
 * names, font families) are taken from the caller's arena. List grammars such as shadows,
 * transforms and tracks go to the list parsers with the raw text. Results are Ok, Invalid or
 * OutOfMemory.
 */
#include "css/grammar.hpp"

#include <array>
#include <cstring>
#include <optional>

#include "css/lists.hpp"
#include "css/time.hpp"

namespace dunmere::css {

namespace {

// ------------------------------------------------------------ the table

enum RowFlag : std::uint8_t {
  // Margins, insets and a few offsets may go below zero; sizes, paddings,
  // gaps, flex-basis and border spacing may not.
  RowSigned = 1,
  // line-clamp: a clamp to zero lines would hide the whole box.
  RowPositive = 2,
};

// One table entry; `given` records that give() filled the row, so the completeness check can catch
// a property left out.
struct GrammarRow {
  // Grammar::Internal, the default, rejects every value.
  Grammar grammar = Grammar::Internal;
  std::uint8_t flags = 0;
  // False only for rows give() never reached.
  bool given = false;
};

// Runs at compile time; each give() overwrites the row of every property it names, so a property
// given twice keeps the last grammar.
constexpr std::array<GrammarRow, property_count> build_grammar_rows() {
  using P = PropertyId;
  using G = Grammar;
  std::array<GrammarRow, property_count> rows{};
  auto give = [&rows](std::initializer_list<P> properties, G grammar, std::uint8_t flags = 0) {
    for (P property : properties) rows[static_cast<std::size_t>(property)] = GrammarRow{grammar, flags, true};
  };
  // Keyword-only properties: a value that is not a keyword the property accepts is invalid.
  give({P::Display, P::Position, P::BoxSizing, P::Overflow, P::FlexDirection, P::FlexWrap, P::AlignItems,
        P::AlignSelf, P::AlignContent, P::JustifyContent, P::JustifyItems, P::JustifySelf, P::BackgroundRepeat,
        P::ObjectFit, P::BorderStyle, P::ListStyleType, P::ListStylePosition, P::OverflowWrap,
        P::ScrollbarGutter, P::Cursor, P::BorderCollapse, P::TableLayout, P::UserSelect, P::FontStyle,
        P::TextAlign, P::WhiteSpace, P::WordBreak, P::TextOverflow, P::TextDecoration, P::Float, P::Clear,
        P::TextTransform, P::Visibility, P::PointerEvents, P::OutlineStyle, P::Direction, P::UnicodeBidi},
       G::KeywordOnly);
  // Sizes, paddings, gaps and spacing: no negative lengths.
  give({P::Width, P::Height, P::MinWidth, P::MinHeight, P::MaxWidth, P::MaxHeight, P::PaddingTop,
        P::PaddingRight, P::PaddingBottom, P::PaddingLeft, P::PaddingInlineStart, P::PaddingInlineEnd,
        P::FlexBasis, P::RowGap, P::ColumnGap, P::BorderSpacingHorizontal, P::BorderSpacingVertical},
       G::LengthPercentCalc);
  // The same grammar with RowSigned, so negative lengths are kept.
  give({P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft, P::MarginInlineStart, P::MarginInlineEnd,
        P::Top, P::Right, P::Bottom, P::Left, P::InsetInlineStart, P::InsetInlineEnd, P::TextIndent,
        P::LetterSpacing, P::OutlineOffset},
       G::LengthPercentCalc, RowSigned);
  give({P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius, P::BorderBottomLeftRadius},
       G::Radius);
  // Widths: a length or thin/medium/thick, never a percentage.
  give({P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth, P::OutlineWidth,
        P::BorderInlineStartWidth, P::BorderInlineEndWidth},
       G::LengthOnly);
  give({P::ZIndex, P::Order}, G::Integer);
  // RowPositive makes 0 and negative counts invalid.
  give({P::LineClamp}, G::Integer, RowPositive);
  give({P::FlexGrow, P::FlexShrink}, G::NonNegativeNumber);
  give({P::Opacity}, G::Opacity);
  give({P::FontSize}, G::FontSize);
  give({P::LineHeight}, G::LineHeight);
  give({P::FontWeight}, G::FontWeight);
  give({P::FontFamily}, G::FontFamily);
  give({P::Color, P::AccentColor, P::CaretColor, P::BackgroundColor, P::BorderTopColor, P::BorderRightColor,
        P::BorderBottomColor, P::BorderLeftColor, P::OutlineColor, P::BorderInlineStartColor,
        P::BorderInlineEndColor},
       G::Color);
  give({P::BackgroundImage}, G::BackgroundImage);
  give({P::BackgroundSize}, G::BackgroundSize);
  give({P::BackgroundPosition, P::ObjectPosition, P::TransformOrigin}, G::Position);
  give({P::BoxShadow}, G::Shadows);
  give({P::TextShadow}, G::TextShadows);
  give({P::Transform}, G::Transform);
  give({P::Translate}, G::Translate);
  give({P::Rotate}, G::Rotate);
  give({P::Scale}, G::Scale);
  give({P::Filter, P::BackdropFilter}, G::Filters);
  give({P::GridTemplateColumns, P::GridTemplateRows}, G::Tracks);
  give({P::GridAutoColumns, P::GridAutoRows}, G::AutoTracks);
  give({P::GridTemplateAreas}, G::Areas);
  give({P::GridColumnStart, P::GridColumnEnd, P::GridRowStart, P::GridRowEnd}, G::GridLine);
  give({P::GridAreaName}, G::AreaName);
  give({P::AspectRatio}, G::AspectRatio);
  give({P::Content}, G::Content);
  give({P::Transition}, G::Transitions);
  give({P::Animation}, G::Animations);
  give({P::VerticalAlign}, G::VerticalAlign);
  // Filled by the declaration reader itself; parse_longhand rejects them.
  give({P::Custom, P::PendingShorthand}, G::Internal);
  return rows;
}

// Built once at compile time, so lookups are plain indexing.
constexpr std::array<GrammarRow, property_count> grammar_rows = build_grammar_rows();

// Every longhand has a row of its own, and only the two ids the declaration
// reader fills itself are never parsed here.
constexpr bool grammar_rows_complete() {
  for (std::size_t i = 0; i < property_count; ++i) {
    const GrammarRow& row = grammar_rows[i];
    if (!row.given) return false;
    const bool internal = i == static_cast<std::size_t>(PropertyId::Custom) ||
                          i == static_cast<std::size_t>(PropertyId::PendingShorthand);
    // Fails when a normal property is Internal, or when Custom or PendingShorthand is not.
    if ((row.grammar == Grammar::Internal) != internal) return false;
  }
  return true;
}
static_assert(grammar_rows_complete(),
              "every longhand needs a grammar row; only custom properties and pending shorthands are internal");

// Rows whose `auto` and `none` are lengths (unit Auto / None) rather than
// keywords, so layout reads one Length field for them.
constexpr bool length_row(Grammar grammar) {
  // For these rows, `auto` and `none` become a Length with unit Auto or None in parse_longhand, so
  // width: auto is stored as Length{0, Auto}.
  return grammar == Grammar::LengthPercentCalc || grammar == Grammar::LengthOnly;
}

// Rows whose `none` means "no items" although the property's keyword set
// does not list it (CSS accepts it for all of them).
constexpr bool none_means_empty(Grammar grammar) {
  // For these list grammars, parse_longhand turns a lone `none` into the None keyword even when
  // the property's keyword set lacks it.
  switch (grammar) {
    case Grammar::Shadows:
    case Grammar::TextShadows:
    case Grammar::BackgroundImage:
    case Grammar::Transform:
    case Grammar::Filters:
    case Grammar::Tracks:
    case Grammar::Areas:
    case Grammar::Transitions:
    case Grammar::Animations:
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------ helpers

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Consumes the next significant token: true only when nothing but whitespace remains. Readers call
// it last, after their final token.
bool at_end(Tokenizer& tokens) { return tokens.next_significant().kind == TokenKind::End; }

// -0 is stored as 0 so that equal values compare equal.
float positive_zero(float value) { return value + 0.0f; }

// A length or percentage; negative ones only when `allow_negative`.
std::optional<Length> length_percentage(const char* text, const Token& token, bool allow_negative) {
  // length_from_token gives no value for a token that is not a length or percentage.
  auto length = length_from_token(text, token);
  if (!length || (!allow_negative && length->value < 0.0f)) return std::nullopt;
  // Turns -0 into 0, so -0px and 0px compare equal.
  length->value = positive_zero(length->value);
  return length;
}

// A finite number token, or a percentage as a fraction (50% = 0.5).
std::optional<float> number_or_fraction(const Token& token) {
  // Numbers pass through number_from_token; a percentage is divided by 100, so 150% gives 1.5.
  if (token.is(TokenKind::Number)) return number_from_token(token);
  if (!token.is(TokenKind::Percentage) || token.has(TokenNotFinite)) return std::nullopt;
  const float value = token.value / 100.0f;
  // Checked again after the division, which can fall out of float range.
  if (!finite_as_float(static_cast<double>(value))) return std::nullopt;
  return value;
}

// A string token that was closed by its quote, or ran to the very end of
// the text (the end closes what is open); one cut off by a line feed is
// a broken string.
bool whole_string(const Tokenizer& tokens, const Token& token) {
  // An unterminated string is accepted only when it ends exactly at the end of the text.
  return token.is(TokenKind::String) && (!token.has(TokenUnterminated) || token.end == tokens.length());
}

bool is_css_wide(KeywordId id) {
  // These three keywords are CSS-wide; `default` is not among them here.
  return id == KeywordId::Inherit || id == KeywordId::Initial || id == KeywordId::Unset;
}

// Returns the keyword an identifier spells, or Unknown.
KeywordId identifier_keyword(const char* text, const Token& token) {
  // Most keywords are written plainly: look them up where they stand.
  if (!token.has(TokenEscaped)) return keyword_lookup(text + token.name_begin, token.name_end - token.name_begin);
  // Escaped identifiers are decoded into a short buffer first; one too long for it is Unknown, so
  // a long escaped name never matches a keyword.
  const ShortName name = short_name(text, token);
  if (name.truncated) return KeywordId::Unknown;
  return keyword_lookup(name.bytes, name.length);
}

// Decoded bytes of a token's name part copied into `to`; returns the end.
char* decode_to(const char* text, const Token& token, char* to) {
  // The capacity is unbounded, so `to` must hold at least decoded_length bytes.
  const std::size_t length = decode_name(text, token, to, static_cast<std::size_t>(-1));
  return to + length;
}

// A null buffer with no capacity only measures.
std::size_t decoded_length(const char* text, const Token& token) { return decode_name(text, token, nullptr, 0); }

ParseStatus allocate_bytes(dom::Arena& arena, std::size_t bytes, std::size_t alignment, void*& out) {
  // A zero-byte request yields a null pointer and Ok without touching the arena, for example for
  // an empty name.
  if (bytes == 0) {
    out = nullptr;
    return ParseStatus::Ok;
  }
  Result<void*> block = arena.allocate(bytes, alignment);
  if (!block.ok()) return ParseStatus::OutOfMemory;
  out = block.value();
  return ParseStatus::Ok;
}

// ------------------------------------------------------------ the rows

ParseStatus length_percent_calc(Tokenizer& tokens, const Token& first, bool allow_negative, dom::Arena& arena,
                                Value& out) {
  const char* text = tokens.text();
  // A function token is taken as calc(); negative results are allowed even for sizes.
  if (first.is(TokenKind::Function)) {
    // The sign of a calc() is only known at layout, where a negative size
    // is clamped; here any well-formed expression is kept.
    const auto calc = read_calc(tokens, first);
    // Anything after the closing parenthesis makes the value invalid.
    if (!calc || !at_end(tokens)) return ParseStatus::Invalid;
    // The expression is copied into an arena record the Value points at.
    Result<CalcValue*> record = arena.allocate_record<CalcValue>();
    if (!record.ok()) return ParseStatus::OutOfMemory;
    *record.value() = *calc;
    Value value;
    value.kind = ValueKind::Calc;
    value.data = record.value();
    out = value;
    return ParseStatus::Ok;
  }
  // For example "-5px" is invalid for width but kept for margin-top.
  const auto length = length_percentage(text, first, allow_negative);
  if (!length || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_length(*length);
  return ParseStatus::Ok;
}

// One non-negative value gives a Length; two, as in "4px 8px", give a Pair of horizontal and
// vertical radius.
ParseStatus radius(Tokenizer& tokens, const Token& first, Value& out) {
  const char* text = tokens.text();
  const auto horizontal = length_percentage(text, first, false);
  if (!horizontal) return ParseStatus::Invalid;
  const Token second = tokens.next_significant();
  if (second.is(TokenKind::End)) {
    out = Value::make_length(*horizontal);
    return ParseStatus::Ok;
  }
  const auto vertical = length_percentage(text, second, false);
  if (!vertical || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_pair(*horizontal, *vertical);
  return ParseStatus::Ok;
}

ParseStatus length_only(Tokenizer& tokens, const Token& first, Value& out) {
  const char* text = tokens.text();
  std::optional<Length> length;
  if (first.is(TokenKind::Ident)) {
    // The widths CSS names; browsers draw them 1, 3 and 5 px wide.
    if (name_equals(text, first, "thin")) length = Length{1.0f, Unit::Px};
    else if (name_equals(text, first, "medium")) length = Length{3.0f, Unit::Px};
    else if (name_equals(text, first, "thick")) length = Length{5.0f, Unit::Px};
  } else {
    length = length_percentage(text, first, false);
    // A percentage is valid for length_percentage but not for widths, so it is dropped here.
    if (length && length->unit == Unit::Percent) length.reset();
  }
  if (!length || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_length(*length);
  return ParseStatus::Ok;
}

ParseStatus integer(Tokenizer& tokens, const Token& first, bool positive, Value& out) {
  const auto value = integer_from_token(first);
  // `positive` comes from RowPositive, for line-clamp: 0 and negative counts are invalid.
  if (!value || (positive && *value < 1) || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_integer(*value);
  return ParseStatus::Ok;
}

ParseStatus non_negative_number(Tokenizer& tokens, const Token& first, Value& out) {
  const auto value = number_from_token(first);
  if (!value || *value < 0.0f || !at_end(tokens)) return ParseStatus::Invalid;
  // Negative factors are invalid; -0 is stored as 0.
  out = Value::make_number(positive_zero(*value));
  return ParseStatus::Ok;
}

ParseStatus opacity(Tokenizer& tokens, const Token& first, Value& out) {
  const auto value = number_or_fraction(first);
  if (!value || *value < 0.0f || !at_end(tokens)) return ParseStatus::Invalid;
  // Values above 1 are clamped, so 150% gives 1.5 and is stored as 1; negative values are invalid.
  out = Value::make_number(*value > 1.0f ? 1.0f : positive_zero(*value));
  return ParseStatus::Ok;
}

ParseStatus font_size(Tokenizer& tokens, const Token& first, Value& out) {
  // Keywords such as `larger` were already handled by parse_longhand; here only non-negative
  // lengths and percentages remain.
  const auto length = length_percentage(tokens.text(), first, false);
  if (!length || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_length(*length);
  return ParseStatus::Ok;
}

ParseStatus line_height(Tokenizer& tokens, const Token& first, Value& out) {
  // A bare number is stored as a Number, distinct from a length, so it scales with the font size.
  if (first.is(TokenKind::Number)) {
    // A factor of the font size (0 included: that is a factor, not 0 px).
    const auto factor = number_from_token(first);
    if (!factor || *factor < 0.0f || !at_end(tokens)) return ParseStatus::Invalid;
    out = Value::make_number(positive_zero(*factor));
    return ParseStatus::Ok;
  }
  const auto length = length_percentage(tokens.text(), first, false);
  if (!length || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_length(*length);
  return ParseStatus::Ok;
}

ParseStatus font_weight(Tokenizer& tokens, const Token& first, Value& out) {
  const auto weight = number_from_token(first);
  // Numeric weights from 1 to 1000 inclusive; fractions such as 450.5 pass.
  if (!weight || *weight < 1.0f || *weight > 1000.0f || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_number(*weight);
  return ParseStatus::Ok;
}

ParseStatus color(Tokenizer& tokens, const Token& first, Value& out) {
  // read_color may read a function's arguments, so at_end checks nothing follows it.
  const auto value = read_color(tokens, first);
  if (!value || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_color(*value);
  return ParseStatus::Ok;
}

// `auto` or a non-negative length-percentage.
std::optional<Length> background_size_side(const char* text, const Token& token) {
  // The only identifier allowed is `auto`, stored as a Length with unit Auto.
  if (token.is(TokenKind::Ident)) {
    if (name_equals(text, token, "auto")) return Length{0.0f, Unit::Auto};
    return std::nullopt;
  }
  return length_percentage(text, token, false);
}

ParseStatus background_size(Tokenizer& tokens, const Token& first, Value& out) {
  const char* text = tokens.text();
  const auto width = background_size_side(text, first);
  if (!width) return ParseStatus::Invalid;
  const Token second = tokens.next_significant();
  if (second.is(TokenKind::End)) {
    // One value sets the width; the height is auto.
    out = Value::make_pair(*width, Length{0.0f, Unit::Auto});
    return ParseStatus::Ok;
  }
  const auto height = background_size_side(text, second);
  if (!height || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_pair(*width, *height);
  return ParseStatus::Ok;
}

// One component of a position and the axes it may stand for.
struct PositionPart {
  // The offset as a percentage or length; keywords become percentages.
  Length length;
  bool horizontal = false;  // may be x
  bool vertical = false;    // may be y
  // Set for the side keywords; only keyword pairs may be given in swapped order.
  bool keyword = false;
};

// A keyword maps to a percentage and the axes it may name: left is 0% on x, bottom is 100% on y,
// center 50% on either. A length may stand for either axis and may be negative.
std::optional<PositionPart> position_part(const char* text, const Token& token) {
  if (token.is(TokenKind::Ident)) {
    struct Side {
      std::string_view name;
      float percent;
      bool horizontal;
      bool vertical;
    };
    static constexpr Side sides[] = {
        {"left", 0.0f, true, false},  {"right", 100.0f, true, false}, {"top", 0.0f, false, true},
        {"bottom", 100.0f, false, true}, {"center", 50.0f, true, true},
    };
    for (const Side& side : sides)
      if (name_equals(text, token, side.name))
        return PositionPart{Length{side.percent, Unit::Percent}, side.horizontal, side.vertical, true};
    return std::nullopt;
  }
  const auto length = length_percentage(text, token, true);
  if (!length) return std::nullopt;
  return PositionPart{*length, true, true, false};
}

ParseStatus position(Tokenizer& tokens, const Token& first, Value& out) {
  const char* text = tokens.text();
  const auto a = position_part(text, first);
  if (!a) return ParseStatus::Invalid;
  const Token next = tokens.next_significant();
  // 50%, used for the axis a one-value position leaves out.
  const Length middle{50.0f, Unit::Percent};
  if (next.is(TokenKind::End)) {
    // One value: a vertical keyword sets y, anything else x; the other
    // axis is centred.
    if (!a->horizontal) out = Value::make_pair(middle, a->length);
    else out = Value::make_pair(a->length, middle);
    return ParseStatus::Ok;
  }
  const auto b = position_part(text, next);
  if (!b || !at_end(tokens)) return ParseStatus::Invalid;
  // x first as written; keywords alone may come in either order ("top
  // left"), but a length fixes the order, as in CSS.
  if (a->horizontal && b->vertical) {
    // "left 20%" gives (0%, 20%); "20px 10px" also passes because a length may stand for either
    // axis.
    out = Value::make_pair(a->length, b->length);
    return ParseStatus::Ok;
  }
  if (a->keyword && b->keyword && a->vertical && b->horizontal) {
    // "top left" gives (0%, 0%). "top 10px" fails both tests because a length makes the written
    // order binding.
    out = Value::make_pair(b->length, a->length);
    return ParseStatus::Ok;
  }
  return ParseStatus::Invalid;
}

ParseStatus translate(Tokenizer& tokens, const Token& first, Value& out) {
  const char* text = tokens.text();
  const auto x = length_percentage(text, first, true);
  if (!x) return ParseStatus::Invalid;
  const Token second = tokens.next_significant();
  if (second.is(TokenKind::End)) {
    // With one value the y offset is 0px.
    out = Value::make_pair(*x, Length{0.0f, Unit::Px});
    return ParseStatus::Ok;
  }
  const auto y = length_percentage(text, second, true);
  if (!y || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_pair(*x, *y);
  return ParseStatus::Ok;
}

ParseStatus rotate(Tokenizer& tokens, const Token& first, Value& out) {
  // read_angle's result is stored as a plain Number.
  const auto degrees = read_angle(tokens.text(), first);
  if (!degrees || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_number(*degrees);
  return ParseStatus::Ok;
}

ParseStatus scale(Tokenizer& tokens, const Token& first, Value& out) {
  const auto x = number_or_fraction(first);
  if (!x) return ParseStatus::Invalid;
  const Token second = tokens.next_significant();
  float y = *x;
  if (!second.is(TokenKind::End)) {
    const auto given = number_or_fraction(second);
    if (!given || !at_end(tokens)) return ParseStatus::Invalid;
    y = *given;
  }
  // One value scales both axes: "2" gives (2, 2) and "50% 2" gives (0.5, 2). Both halves use
  // Unit::None.
  out = Value::make_pair(Length{positive_zero(*x), Unit::None}, Length{positive_zero(y), Unit::None});
  return ParseStatus::Ok;
}

// The cells of one grid-template-areas row: names (identifier bytes, not
// starting with a digit) and runs of "." (one empty cell each), separated
// by whitespace. Zero when the row holds anything else.
std::size_t area_cells(std::string_view row) {
  // For example "a . b" has 3 cells; "a.b" has 3, since a dot run ends a name; "..." is one cell;
  // "1a" and an empty row give 0.
  std::size_t cells = 0;
  std::size_t i = 0;
  // Bytes of 0x80 and above count as name bytes, so non-ASCII UTF-8 names pass.
  const auto name_byte = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c >= 0x80;
  };
  while (i < row.size()) {
    const auto c = static_cast<unsigned char>(row[i]);
    if (is_space(static_cast<char>(c))) {
      ++i;
    } else if (c == '.') {
      while (i < row.size() && row[i] == '.') ++i;
      ++cells;
    } else if (name_byte(c) && !(c >= '0' && c <= '9')) {
      while (i < row.size() && name_byte(static_cast<unsigned char>(row[i]))) ++i;
      ++cells;
    } else {
      return 0;
    }
  }
  return cells;
}

// Strings decoded into one arena block, as a list of TextRef. Checked in a
// first pass (count, bytes, and `check` on each decoded string) so nothing
// is taken from the arena for a value that turns out invalid.
template <class Check>
ParseStatus string_list(Tokenizer& tokens, const Token& first, ListKind kind, Check check, dom::Arena& arena,
                        Value& out) {
  const char* text = tokens.text();
  // A copy of the tokenizer, so the second pass can read the same tokens again.
  const Tokenizer start = tokens;
  std::size_t count = 0;
  std::size_t bytes = 0;
  // First pass: every token must be a whole string; it counts the strings and their decoded bytes.
  for (Token token = first; !token.is(TokenKind::End); token = tokens.next_significant()) {
    if (!whole_string(tokens, token)) return ParseStatus::Invalid;
    ++count;
    bytes += decoded_length(text, token);
  }
  // TextRef lengths and the list count are 32-bit, so larger values are invalid.
  if (count == 0 || count > UINT32_MAX || bytes > UINT32_MAX) return ParseStatus::Invalid;

  void* items = nullptr;
  void* storage = nullptr;
  // The TextRef array and one block holding every string's bytes, allocated only after the first
  // pass succeeded.
  ParseStatus status = allocate_bytes(arena, count * sizeof(TextRef), alignof(TextRef), items);
  if (status != ParseStatus::Ok) return status;
  status = allocate_bytes(arena, bytes, 1, storage);
  if (status != ParseStatus::Ok) return status;

  auto* refs = static_cast<TextRef*>(items);
  char* at = static_cast<char*>(storage);
  Tokenizer again = start;
  std::size_t index = 0;
  for (Token token = first; !token.is(TokenKind::End); token = again.next_significant()) {
    char* end = decode_to(text, token, at);
    refs[index] = TextRef{at, static_cast<std::uint32_t>(end - at)};
    // The check sees each decoded string with its index; a rejection leaves the arena blocks
    // taken, which the caller may rewind.
    if (!check(refs[index].view(), index)) return ParseStatus::Invalid;
    at = end;
    ++index;
  }
  out = Value::make_list(kind, refs, count);
  return ParseStatus::Ok;
}

ParseStatus areas(Tokenizer& tokens, const Token& first, dom::Arena& arena, Value& out) {
  // Every row must hold as many cells as the first, and at least one.
  std::size_t columns = 0;
  // Rewound to here when a row is rejected, since string_list has already taken its blocks by
  // then.
  const dom::ArenaMark mark = arena.mark();
  const ParseStatus status = string_list(
      tokens, first, ListKind::AreaRows,
      [&columns](std::string_view row, std::size_t index) {
        const std::size_t cells = area_cells(row);
        // The first row sets the column count: '"a b" "c d"' passes while '"a b" "c"' is invalid,
        // and so is any row with no cells.
        if (index == 0) columns = cells;
        return cells != 0 && cells == columns;
      },
      arena, out);
  if (status == ParseStatus::Invalid) arena.rewind(mark);
  return status;
}

ParseStatus content(Tokenizer& tokens, const Token& first, dom::Arena& arena, Value& out) {
  // Any whole strings are accepted, but only strings: every token must be one.
  return string_list(
      tokens, first, ListKind::Content, [](std::string_view, std::size_t) { return true; }, arena, out);
}

// Each comma-separated family is either one string or a run of identifiers joined by single
// spaces: 'Open Sans, "My Font", serif' gives the three names "Open Sans", "My Font" and "serif".
ParseStatus font_family(Tokenizer& tokens, const Token& first, dom::Arena& arena, Value& out) {
  const char* text = tokens.text();
  const Tokenizer start = tokens;
  // First pass: the families and the bytes their names need (identifiers
  // of one family joined by one space).
  std::size_t count = 0;
  std::size_t bytes = 0;
  std::size_t words = 0;  // identifiers in the current family
  bool quoted = false;    // the current family is a string
  for (Token token = first;; token = tokens.next_significant()) {
    if (token.is(TokenKind::End) || token.is(TokenKind::Comma)) {
      // A comma or end with nothing before it, as in "Arial,,serif" or a trailing comma, is
      // invalid.
      if (words == 0 && !quoted) return ParseStatus::Invalid;  // an empty family
      ++count;
      if (token.is(TokenKind::End)) break;
      words = 0;
      quoted = false;
    } else if (token.is(TokenKind::Ident) && !quoted) {
      // inherit, initial and unset cannot be a family name, even inside a list.
      if (is_css_wide(identifier_keyword(text, token))) return ParseStatus::Invalid;
      // One byte more for each joining space: "Open Sans" takes 4 + 1 + 4 = 9 bytes.
      bytes += decoded_length(text, token) + (words > 0 ? 1 : 0);
      ++words;
    } else if (whole_string(tokens, token) && words == 0 && !quoted) {
      // An empty name can never match a font.
      const std::size_t name_length = decoded_length(text, token);
      if (name_length == 0) return ParseStatus::Invalid;
      bytes += name_length;
      quoted = true;
    } else {
      return ParseStatus::Invalid;
    }
  }
  if (count > UINT32_MAX || bytes > UINT32_MAX) return ParseStatus::Invalid;

  void* items = nullptr;
  void* storage = nullptr;
  ParseStatus status = allocate_bytes(arena, count * sizeof(TextRef), alignof(TextRef), items);
  if (status != ParseStatus::Ok) return status;
  status = allocate_bytes(arena, bytes, 1, storage);
  if (status != ParseStatus::Ok) return status;

  auto* refs = static_cast<TextRef*>(items);
  char* at = static_cast<char*>(storage);
  char* family = at;
  std::size_t index = 0;
  Tokenizer again = start;
  // The same tokens as the first pass, so exactly the bytes counted there.
  words = 0;
  // The first pass has already checked each family, so only identifiers and strings appear between
  // commas, and this pass writes exactly the bytes counted.
  for (Token token = first;; token = again.next_significant()) {
    if (token.is(TokenKind::End) || token.is(TokenKind::Comma)) {
      // The family's name runs from where it began to the write position.
      refs[index++] = TextRef{family, static_cast<std::uint32_t>(at - family)};
      if (token.is(TokenKind::End)) break;
      family = at;
      words = 0;
      continue;
    }
    // A space is written before every identifier after the first in a family.
    if (token.is(TokenKind::Ident) && words++ > 0) *at++ = ' ';
    at = decode_to(text, token, at);
  }
  out = Value::make_list(ListKind::FontFamilies, refs, count);
  return ParseStatus::Ok;
}

// An identifier kept as a name (grid lines and areas). `auto` and `span`
// have their own meaning there and are never names.
ParseStatus name_value(Tokenizer& tokens, const Token& token, dom::Arena& arena, Value& out) {
  const char* text = tokens.text();
  // Only identifiers; auto and span always mean themselves here.
  if (!token.is(TokenKind::Ident) || name_equals(text, token, "auto") || name_equals(text, token, "span"))
    return ParseStatus::Invalid;
  const KeywordId keyword = identifier_keyword(text, token);
  if (is_css_wide(keyword) || !at_end(tokens)) return ParseStatus::Invalid;
  const std::size_t bytes = decoded_length(text, token);
  if (bytes > UINT32_MAX) return ParseStatus::Invalid;
  void* storage = nullptr;
  const ParseStatus status = allocate_bytes(arena, bytes, 1, storage);
  if (status != ParseStatus::Ok) return status;
  decode_to(text, token, static_cast<char*>(storage));
  Value value;
  value.kind = ValueKind::Name;
  // A Name value keeps its byte count in `count` and points at the decoded bytes in the arena.
  value.count = static_cast<std::uint32_t>(bytes);
  value.data = storage;
  out = value;
  return ParseStatus::Ok;
}

ParseStatus grid_line(Tokenizer& tokens, const Token& first, dom::Arena& arena, Value& out) {
  const char* text = tokens.text();
  // span may come before or after its number.
  const bool span_first = first.is(TokenKind::Ident) && name_equals(text, first, "span");
  if (first.is(TokenKind::Number) || span_first) {
    // A copy, so looking ahead does not move `tokens` when the value turns out to be one number.
    Tokenizer peek = tokens;
    const Token second = peek.next_significant();
    if (!span_first && second.is(TokenKind::End)) {
      // A line number; there is no line 0.
      const auto line = integer_from_token(first);
      // "3" and "-1" are line numbers; "0" is invalid.
      if (!line || *line == 0) return ParseStatus::Invalid;
      out = Value::make_integer(*line);
      return ParseStatus::Ok;
    }
    // "span 2" and "2 span" both become Span 2; "span" alone fails, because the end token is not
    // an integer.
    const Token& number = span_first ? second : first;
    const Token& word = span_first ? first : second;
    if (!word.is(TokenKind::Ident) || !name_equals(text, word, "span") || !at_end(peek)) return ParseStatus::Invalid;
    const auto n = integer_from_token(number);
    // Span counts start at 1.
    if (!n || *n < 1) return ParseStatus::Invalid;
    Value value;
    value.kind = ValueKind::Span;
    value.integer = *n;
    out = value;
    return ParseStatus::Ok;
  }
  return name_value(tokens, first, arena, out);
}

ParseStatus aspect_ratio(Tokenizer& tokens, const Token& first, Value& out) {
  const auto width = number_from_token(first);
  if (!width || *width <= 0.0f) return ParseStatus::Invalid;
  const Token next = tokens.next_significant();
  // With no "/ height" the height is 1, so "2" means 2 / 1.
  float height = 1.0f;
  if (!next.is(TokenKind::End)) {
    if (!next.is_delim('/')) return ParseStatus::Invalid;
    const auto given = number_from_token(tokens.next_significant());
    if (!given || *given <= 0.0f || !at_end(tokens)) return ParseStatus::Invalid;
    height = *given;
  }
  // "16 / 9" gives the pair (16, 9); zero or negative parts were rejected above.
  out = Value::make_pair(Length{*width, Unit::None}, Length{height, Unit::None});
  return ParseStatus::Ok;
}

ParseStatus vertical_align(Tokenizer& tokens, const Token& first, Value& out) {
  // Keywords such as baseline were handled by parse_longhand; what reaches here is a length or
  // percentage, negatives allowed.
  const auto length = length_percentage(tokens.text(), first, true);
  if (!length || !at_end(tokens)) return ParseStatus::Invalid;
  out = Value::make_length(*length);
  return ParseStatus::Ok;
}

}  // namespace

Grammar property_grammar(PropertyId property) {
  const auto index = static_cast<std::int32_t>(property);
  // Ids outside the table are Internal, which parses nothing.
  if (index < 0 || static_cast<std::size_t>(index) >= property_count) return Grammar::Internal;
  return grammar_rows[static_cast<std::size_t>(index)].grammar;
}

// Copies the text into the arena; empty text gives a null pointer with length 0, and text longer
// than a 32-bit length is invalid.
ParseStatus copy_text(dom::Arena& arena, std::string_view text, TextRef& out) {
  if (text.size() > UINT32_MAX) return ParseStatus::Invalid;
  void* storage = nullptr;
  const ParseStatus status = allocate_bytes(arena, text.size(), 1, storage);
  if (status != ParseStatus::Ok) return status;
  if (!text.empty()) std::memcpy(storage, text.data(), text.size());
  out = TextRef{static_cast<const char*>(storage), static_cast<std::uint32_t>(text.size())};
  return ParseStatus::Ok;
}

ParseStatus parse_longhand(PropertyId property, const char* text, std::size_t length, dom::Arena& arena,
                           Value& out) {
  const auto index = static_cast<std::int32_t>(property);
  // Out-of-range ids and null text with a non-zero length are invalid; null text with length 0
  // falls through to the empty check below.
  if (index < 0 || static_cast<std::size_t>(index) >= property_count || (text == nullptr && length != 0))
    return ParseStatus::Invalid;
  const GrammarRow& row = grammar_rows[static_cast<std::size_t>(index)];
  if (row.grammar == Grammar::Internal) return ParseStatus::Invalid;

  while (length > 0 && is_space(text[0])) ++text, --length;
  while (length > 0 && is_space(text[length - 1])) --length;

  // The trimmed text; list grammars below are given this same trimmed span.
  Tokenizer tokens(text, length);
  const Token first = tokens.next_significant();
  // An empty or whitespace-only value is invalid.
  if (first.is(TokenKind::End)) return ParseStatus::Invalid;

  if (first.is(TokenKind::Ident)) {
    // A copy, so that when the identifier is not a keyword the readers still continue right after
    // `first`.
    Tokenizer rest = tokens;
    if (at_end(rest)) {
      const KeywordId keyword = identifier_keyword(text, first);
      const bool accepted = property_accepts_keyword(property, keyword);
      // For length rows, auto and none become Length units rather than keywords; CSS-wide keywords
      // stay keywords.
      if (accepted && !is_css_wide(keyword) && length_row(row.grammar) &&
          (keyword == KeywordId::Auto || keyword == KeywordId::None)) {
        out = Value::make_length(Length{0.0f, keyword == KeywordId::Auto ? Unit::Auto : Unit::None});
        return ParseStatus::Ok;
      }
      // box-shadow: none becomes the None keyword. An identifier that is neither a keyword nor
      // `none` falls through to the grammar reader, which sees names such as thin, left, a font
      // family or a grid name.
      if (accepted || (keyword == KeywordId::None && none_means_empty(row.grammar))) {
        out = Value::make_keyword(keyword);
        return ParseStatus::Ok;
      }
    }
  }

  // Readers that take `tokens` continue after `first`; list readers get the whole trimmed text and
  // tokenize it themselves.
  switch (row.grammar) {
    case Grammar::KeywordOnly:
    case Grammar::Internal:
      return ParseStatus::Invalid;
    case Grammar::LengthPercentCalc:
      return length_percent_calc(tokens, first, (row.flags & RowSigned) != 0, arena, out);
    case Grammar::Radius:
      return radius(tokens, first, out);
    case Grammar::LengthOnly:
      return length_only(tokens, first, out);
    case Grammar::Integer:
      return integer(tokens, first, (row.flags & RowPositive) != 0, out);
    case Grammar::NonNegativeNumber:
      return non_negative_number(tokens, first, out);
    case Grammar::Opacity:
      return opacity(tokens, first, out);
    case Grammar::FontSize:
      return font_size(tokens, first, out);
    case Grammar::LineHeight:
      return line_height(tokens, first, out);
    case Grammar::FontWeight:
      return font_weight(tokens, first, out);
    case Grammar::FontFamily:
      return font_family(tokens, first, arena, out);
    case Grammar::Color:
      return color(tokens, first, out);
    case Grammar::BackgroundImage:
      return parse_image_list(text, length, arena, out);
    case Grammar::BackgroundSize:
      return background_size(tokens, first, out);
    case Grammar::Position:
      return position(tokens, first, out);
    case Grammar::Shadows:
      return parse_shadow_list(text, length, false, arena, out);
    case Grammar::TextShadows:
      return parse_shadow_list(text, length, true, arena, out);
    case Grammar::Transform:
      return parse_transform_list(text, length, arena, out);
    case Grammar::Translate:
      return translate(tokens, first, out);
    case Grammar::Rotate:
      return rotate(tokens, first, out);
    case Grammar::Scale:
      return scale(tokens, first, out);
    case Grammar::Filters:
      return parse_filter_list(text, length, arena, out);
    case Grammar::Tracks:
      return parse_track_list(text, length, false, arena, out);
    case Grammar::AutoTracks:
      return parse_track_list(text, length, true, arena, out);
    case Grammar::Areas:
      return areas(tokens, first, arena, out);
    case Grammar::GridLine:
      return grid_line(tokens, first, arena, out);
    case Grammar::AreaName:
      return name_value(tokens, first, arena, out);
    case Grammar::AspectRatio:
      return aspect_ratio(tokens, first, out);
    case Grammar::Content:
      return content(tokens, first, arena, out);
    case Grammar::Transitions:
      return parse_transition_list(text, length, arena, out);
    case Grammar::Animations:
      return parse_animation_list(text, length, arena, out);
    case Grammar::VerticalAlign:
      return vertical_align(tokens, first, out);
  }
  // Reached only for a grammar value the switch does not name.
  return ParseStatus::Invalid;
}

}  // namespace dunmere::css
