#pragma once
// The value grammar: which form of value each longhand takes, and the
// parser of one longhand's value text into a Value. Shorthands are not
// here (see declarations.hpp); values holding var() never reach this
// parser (the declaration reader keeps them unparsed).
//
// Where the grammar leaves room, the reading is:
// - calc(), min(), max() and clamp() are taken by the LengthPercentCalc
//   rows only, and with any sign: whether a calc() is negative is known
//   only at layout, which clamps sizes at zero.
// - Radii, border and outline widths, font-size, line-height lengths and
//   background sizes are never negative; positions, translate,
//   vertical-align and the signed LengthPercentCalc rows (margins, insets,
//   text-indent, letter-spacing, outline-offset) may be.
// - thin, medium and thick are the lengths 1, 3 and 5 px.
// - Positions: one value sets x (or y, for top and bottom) and centres the
//   other axis; of two values the first is x unless both are keywords and
//   the first is vertical ("top left"). Three- and four-value forms are not
//   taken.
// - line-height 0 is the factor 0; font-weight is any number 1-1000.
// - Font families: an empty family (",,", a trailing comma, or "") and
//   inherit/initial/unset inside a list are invalid.
// - Grid lines: `span n` and `n span`, n >= 1; line 0 is invalid; names
//   are identifiers other than auto, span and inherit/initial/unset (the
//   same for the grid area name). Areas: cells are names (not starting
//   with a digit) or runs of "."; every row has the same number of cells;
//   whether each named area is a rectangle is left to layout.
// - Strings cut off by the end of the text are whole (the end closes
//   them); a string cut off by a line feed makes the value invalid.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "css/value.hpp"
#include "dom/arena.hpp"

namespace dunmere::css {

// The forms a longhand's value may take beside its keywords (every
// property also takes inherit, initial and unset).
enum class Grammar : std::uint8_t {
  KeywordOnly,      // only the property's keyword set
  LengthPercentCalc,  // length, percentage, calc()/min()/max()/clamp(); auto/none as units where the set has them
  Radius,           // one or two length-percentages (Length or Pair)
  LengthOnly,       // border widths, outline-width: a length (no %), thin/medium/thick
  Integer,          // z-index, order, line-clamp (>= 1)
  NonNegativeNumber,  // flex-grow, flex-shrink
  Opacity,          // number, negative invalid, clamped to at most 1
  FontSize,         // length or percentage
  LineHeight,       // number >= 0 or length (normal = keyword)
  FontWeight,       // number 1-1000, or keyword
  FontFamily,       // list of names
  Color,            // colour (plus auto for accent/caret)
  BackgroundImage,  // url(name) or gradient, comma-separated layers
  BackgroundSize,   // cover, contain, or one or two length-percentage/auto
  Position,         // one or two of left/center/right/top/bottom/length-percentage
  Shadows,          // box-shadow list
  TextShadows,      // text-shadow list
  Transform,        // transform function list
  Translate,        // one or two length-percentages
  Rotate,           // an angle
  Scale,            // one or two numbers (or percentages)
  Filters,          // filter function list
  Tracks,           // grid track list
  AutoTracks,       // grid-auto-columns/rows: a track list without repeat()
  Areas,            // grid-template-areas strings
  GridLine,         // auto, integer, span n, area name
  AreaName,         // grid area name (internal): an identifier
  AspectRatio,      // a number, or number / number
  Content,          // strings, or none
  Transitions,
  Animations,
  VerticalAlign,    // keyword or length-percentage
  Internal,         // custom property / pending shorthand: never parsed here
};

// Indexed by property id.
Grammar property_grammar(PropertyId property);

// Parses `text` (the whole value, whitespace around it allowed, no
// "!important", no var()) as the value of the longhand `property`.
// Keywords of the property's set, and inherit/initial/unset, come out as
// Keyword values, except `auto`/`none` of length properties (Length with
// unit Auto/None; the LengthPercentCalc and LengthOnly rows). `none` of
// the list-valued rows and of grid-template-areas is the Keyword None
// (no items) even where the keyword set does not list it. Lists, calc() records and texts are copied into
// `arena`. On Invalid or OutOfMemory `out` is left unchanged.
ParseStatus parse_longhand(PropertyId property, const char* text, std::size_t length, dom::Arena& arena,
                           Value& out);
inline ParseStatus parse_longhand(PropertyId property, std::string_view text, dom::Arena& arena, Value& out) {
  return parse_longhand(property, text.data(), text.size(), arena, out);
}

// Copies `text` into the arena (for Unparsed, Text and Name values).
ParseStatus copy_text(dom::Arena& arena, std::string_view text, TextRef& out);

}  // namespace dunmere::css
