/*
 * Holds the engine's CSS property vocabulary as constexpr tables: property_table indexed by
 * PropertyId, property_names with every usable spelling and its aliases, a compiler-sorted index
 * over those names, the shorthand table kept in name order, and one keyword set per property. The
 * lookups in properties.cpp lower-case a name, bisect property_name_index or shorthand_table, and
 * map the hit back to an id. Adding a property means extending the enum, property_count,
 * property_table in id order, property_names in id order with property_name_count, and any keyword
 * sets. The static_asserts at the end reject tables that fall out of step.
 */
#pragma once

// The CSS properties the engine knows: one id per longhand (several names
// may share one), whether it is inherited, which keywords it takes, and the
// shorthands with the longhands each one sets. All of it is constant data
// checked at compile time; the lookups never allocate and answer "not
// found" instead of failing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "css/keywords.hpp"

namespace dunmere::css {

// ---------------------------------------------------------------- longhands

// The computed style has one field per id. Ids with no name of their own are
// set only through a shorthand (grid area name, both border spacings, the
// outline style) or by the declaration reader (custom properties, and a
// shorthand whose value waits for var() substitution).
enum class PropertyId : std::int16_t {
  // Returned by every lookup on a miss; it has no table row, so each helper range-checks before
  // indexing.
  Unknown = -1,
  // Each row restates its first value so an id's number can be read off; if these checkpoints and
  // the implicit counting disagree, ids shift and properties_in_order fails the build.
  Display = 0, Position, BoxSizing, Overflow, ZIndex, Width, Height, MinWidth, MinHeight, MaxWidth,
  MaxHeight = 10, MarginTop, MarginRight, MarginBottom, MarginLeft, PaddingTop, PaddingRight,
  PaddingBottom = 17, PaddingLeft, Top, Right, Bottom, Left, FlexDirection, FlexWrap, FlexGrow,
  FlexShrink = 26, FlexBasis, AlignItems, AlignSelf, AlignContent, JustifyContent, RowGap,
  ColumnGap = 33, GridTemplateColumns, GridTemplateRows, GridAutoColumns, GridAutoRows,
  GridColumnStart = 38, GridColumnEnd, GridRowStart, GridRowEnd, JustifyItems, JustifySelf, Color,
  AccentColor = 45, CaretColor, BackgroundColor, BackgroundImage, BackgroundSize,
  BackgroundPosition = 50, BackgroundRepeat, BoxShadow, ObjectFit, BorderTopWidth, BorderRightWidth,
  BorderBottomWidth = 56, BorderLeftWidth, BorderTopColor, BorderRightColor, BorderBottomColor,
  BorderLeftColor = 61, BorderStyle, BorderTopLeftRadius, BorderTopRightRadius,
  BorderBottomRightRadius = 65, BorderBottomLeftRadius, Opacity, Transform, TransformOrigin, Order,
  AspectRatio = 71, ListStyleType, ListStylePosition, OverflowWrap, ScrollbarGutter,
  GridTemplateAreas = 76, GridAreaName, Translate, Rotate, Scale, Cursor, BorderCollapse,
  BorderSpacingHorizontal = 83, BorderSpacingVertical, TableLayout, UserSelect, ObjectPosition,
  TextIndent = 88, LineClamp, Filter, BackdropFilter, FontFamily, FontSize, FontWeight, LineHeight,
  FontStyle = 96, TextAlign, WhiteSpace, WordBreak, TextOverflow, TextDecoration, Float, Clear,
  TextTransform = 104, Visibility, PointerEvents, OutlineWidth, OutlineColor, OutlineOffset,
  OutlineStyle = 110, TextShadow, LetterSpacing, VerticalAlign, Direction, UnicodeBidi,
  MarginInlineStart = 116, MarginInlineEnd, PaddingInlineStart, PaddingInlineEnd, InsetInlineStart,
  InsetInlineEnd = 121, BorderInlineStartWidth, BorderInlineEndWidth, BorderInlineStartColor,
  BorderInlineEndColor = 125, Transition, Animation, Content, Custom, PendingShorthand,
};

// One past PendingShorthand, which is 130; it sizes property_table and property_keyword_sets, and
// the static_assert at the end ties it to the enum.
inline constexpr std::size_t property_count = 131;

// Bit flags, combined with | in property_table rows.
enum PropertyFlag : std::uint8_t {
  PropertyInherited = 1,  // starts from the parent's computed value
  PropertyInternal = 2,   // no name a stylesheet can use; the name is for dumps
};

// One row of property_table; its position in the table must equal its id.
struct PropertyEntry {
  std::string_view name;  // lower case; the main name when there are aliases
  PropertyId id;
  std::uint8_t flags;
};

// Indexed by id.
inline constexpr std::array<PropertyEntry, property_count> property_table = [] {
  using P = PropertyId;
  // Short local names for the flag bits keep the rows readable; Inherited | Internal sets both.
  constexpr std::uint8_t Inherited = PropertyInherited, Internal = PropertyInternal;
  // Rows in exactly id order, since properties_in_order compares each row's id with its index.
  // Internal rows (grid-area-name, both border spacings, outline-style, custom-property,
  // pending-shorthand) carry names only for dumps; property_lookup never returns their ids because
  // their names are absent from property_names.
  return std::array<PropertyEntry, property_count>{{
      {"display", P::Display, 0},
      {"position", P::Position, 0},
      {"box-sizing", P::BoxSizing, 0},
      {"overflow", P::Overflow, 0},
      {"z-index", P::ZIndex, 0},
      {"width", P::Width, 0},
      {"height", P::Height, 0},
      {"min-width", P::MinWidth, 0},
      {"min-height", P::MinHeight, 0},
      {"max-width", P::MaxWidth, 0},
      {"max-height", P::MaxHeight, 0},
      {"margin-top", P::MarginTop, 0},
      {"margin-right", P::MarginRight, 0},
      {"margin-bottom", P::MarginBottom, 0},
      {"margin-left", P::MarginLeft, 0},
      {"padding-top", P::PaddingTop, 0},
      {"padding-right", P::PaddingRight, 0},
      {"padding-bottom", P::PaddingBottom, 0},
      {"padding-left", P::PaddingLeft, 0},
      {"top", P::Top, 0},
      {"right", P::Right, 0},
      {"bottom", P::Bottom, 0},
      {"left", P::Left, 0},
      {"flex-direction", P::FlexDirection, 0},
      {"flex-wrap", P::FlexWrap, 0},
      {"flex-grow", P::FlexGrow, 0},
      {"flex-shrink", P::FlexShrink, 0},
      {"flex-basis", P::FlexBasis, 0},
      {"align-items", P::AlignItems, 0},
      {"align-self", P::AlignSelf, 0},
      {"align-content", P::AlignContent, 0},
      {"justify-content", P::JustifyContent, 0},
      {"row-gap", P::RowGap, 0},
      {"column-gap", P::ColumnGap, 0},
      {"grid-template-columns", P::GridTemplateColumns, 0},
      {"grid-template-rows", P::GridTemplateRows, 0},
      {"grid-auto-columns", P::GridAutoColumns, 0},
      {"grid-auto-rows", P::GridAutoRows, 0},
      {"grid-column-start", P::GridColumnStart, 0},
      {"grid-column-end", P::GridColumnEnd, 0},
      {"grid-row-start", P::GridRowStart, 0},
      {"grid-row-end", P::GridRowEnd, 0},
      {"justify-items", P::JustifyItems, 0},
      {"justify-self", P::JustifySelf, 0},
      {"color", P::Color, Inherited},
      {"accent-color", P::AccentColor, Inherited},
      {"caret-color", P::CaretColor, Inherited},
      {"background-color", P::BackgroundColor, 0},
      {"background-image", P::BackgroundImage, 0},
      {"background-size", P::BackgroundSize, 0},
      {"background-position", P::BackgroundPosition, 0},
      {"background-repeat", P::BackgroundRepeat, 0},
      {"box-shadow", P::BoxShadow, 0},
      {"object-fit", P::ObjectFit, 0},
      {"border-top-width", P::BorderTopWidth, 0},
      {"border-right-width", P::BorderRightWidth, 0},
      {"border-bottom-width", P::BorderBottomWidth, 0},
      {"border-left-width", P::BorderLeftWidth, 0},
      {"border-top-color", P::BorderTopColor, 0},
      {"border-right-color", P::BorderRightColor, 0},
      {"border-bottom-color", P::BorderBottomColor, 0},
      {"border-left-color", P::BorderLeftColor, 0},
      {"border-style", P::BorderStyle, 0},
      {"border-top-left-radius", P::BorderTopLeftRadius, 0},
      {"border-top-right-radius", P::BorderTopRightRadius, 0},
      {"border-bottom-right-radius", P::BorderBottomRightRadius, 0},
      {"border-bottom-left-radius", P::BorderBottomLeftRadius, 0},
      {"opacity", P::Opacity, 0},
      {"transform", P::Transform, 0},
      {"transform-origin", P::TransformOrigin, 0},
      {"order", P::Order, 0},
      {"aspect-ratio", P::AspectRatio, 0},
      {"list-style-type", P::ListStyleType, Inherited},
      {"list-style-position", P::ListStylePosition, Inherited},
      {"overflow-wrap", P::OverflowWrap, Inherited},
      {"scrollbar-gutter", P::ScrollbarGutter, 0},
      {"grid-template-areas", P::GridTemplateAreas, 0},
      {"grid-area-name", P::GridAreaName, Internal},
      {"translate", P::Translate, 0},
      {"rotate", P::Rotate, 0},
      {"scale", P::Scale, 0},
      {"cursor", P::Cursor, Inherited},
      {"border-collapse", P::BorderCollapse, Inherited},
      {"border-spacing-horizontal", P::BorderSpacingHorizontal, Inherited | Internal},
      {"border-spacing-vertical", P::BorderSpacingVertical, Inherited | Internal},
      {"table-layout", P::TableLayout, 0},
      {"user-select", P::UserSelect, Inherited},
      {"object-position", P::ObjectPosition, 0},
      {"text-indent", P::TextIndent, Inherited},
      {"line-clamp", P::LineClamp, 0},
      {"filter", P::Filter, 0},
      {"backdrop-filter", P::BackdropFilter, 0},
      {"font-family", P::FontFamily, Inherited},
      {"font-size", P::FontSize, Inherited},
      {"font-weight", P::FontWeight, Inherited},
      {"line-height", P::LineHeight, Inherited},
      {"font-style", P::FontStyle, Inherited},
      {"text-align", P::TextAlign, Inherited},
      {"white-space", P::WhiteSpace, Inherited},
      {"word-break", P::WordBreak, Inherited},
      {"text-overflow", P::TextOverflow, 0},
      {"text-decoration", P::TextDecoration, Inherited},
      {"float", P::Float, 0},
      {"clear", P::Clear, 0},
      {"text-transform", P::TextTransform, Inherited},
      {"visibility", P::Visibility, Inherited},
      {"pointer-events", P::PointerEvents, Inherited},
      {"outline-width", P::OutlineWidth, 0},
      {"outline-color", P::OutlineColor, 0},
      {"outline-offset", P::OutlineOffset, 0},
      {"outline-style", P::OutlineStyle, Internal},
      {"text-shadow", P::TextShadow, Inherited},
      {"letter-spacing", P::LetterSpacing, Inherited},
      {"vertical-align", P::VerticalAlign, 0},
      {"direction", P::Direction, Inherited},
      {"unicode-bidi", P::UnicodeBidi, 0},
      {"margin-inline-start", P::MarginInlineStart, 0},
      {"margin-inline-end", P::MarginInlineEnd, 0},
      {"padding-inline-start", P::PaddingInlineStart, 0},
      {"padding-inline-end", P::PaddingInlineEnd, 0},
      {"inset-inline-start", P::InsetInlineStart, 0},
      {"inset-inline-end", P::InsetInlineEnd, 0},
      {"border-inline-start-width", P::BorderInlineStartWidth, 0},
      {"border-inline-end-width", P::BorderInlineEndWidth, 0},
      {"border-inline-start-color", P::BorderInlineStartColor, 0},
      {"border-inline-end-color", P::BorderInlineEndColor, 0},
      {"transition", P::Transition, 0},
      {"animation", P::Animation, 0},
      {"content", P::Content, 0},
      {"custom-property", P::Custom, Inherited | Internal},
      {"pending-shorthand", P::PendingShorthand, Internal},
  }};
}();

// One spelling a stylesheet may use; several spellings may share one id.
struct PropertyName {
  std::string_view name;  // lower case
  PropertyId id;
};

// 125 main names (131 ids less the 6 internal ones) plus 9 aliases: margin-, padding- and
// inset-block-start and -end, word-wrap, -webkit-user-select and -webkit-line-clamp. Must stay at
// most 256, because property_name_index stores positions as uint8_t.
inline constexpr std::size_t property_name_count = 134;

// Every name a stylesheet may use, in id order, each main name followed by
// its aliases.
inline constexpr std::array<PropertyName, property_name_count> property_names = [] {
  using P = PropertyId;
  // Order matters: property_names_complete requires ids never to decrease and the first name for
  // each id to be its main name, so an alias sits right after its main name, as margin-block-start
  // follows margin-top. Internal ids such as OutlineStyle have no name here.
  return std::array<PropertyName, property_name_count>{{
      {"display", P::Display}, {"position", P::Position}, {"box-sizing", P::BoxSizing},
      {"overflow", P::Overflow}, {"z-index", P::ZIndex}, {"width", P::Width}, {"height", P::Height},
      {"min-width", P::MinWidth}, {"min-height", P::MinHeight}, {"max-width", P::MaxWidth},
      {"max-height", P::MaxHeight}, {"margin-top", P::MarginTop},
      {"margin-block-start", P::MarginTop}, {"margin-right", P::MarginRight},
      {"margin-bottom", P::MarginBottom}, {"margin-block-end", P::MarginBottom},
      {"margin-left", P::MarginLeft}, {"padding-top", P::PaddingTop},
      {"padding-block-start", P::PaddingTop}, {"padding-right", P::PaddingRight},
      {"padding-bottom", P::PaddingBottom}, {"padding-block-end", P::PaddingBottom},
      {"padding-left", P::PaddingLeft}, {"top", P::Top}, {"inset-block-start", P::Top},
      {"right", P::Right}, {"bottom", P::Bottom}, {"inset-block-end", P::Bottom}, {"left", P::Left},
      {"flex-direction", P::FlexDirection}, {"flex-wrap", P::FlexWrap}, {"flex-grow", P::FlexGrow},
      {"flex-shrink", P::FlexShrink}, {"flex-basis", P::FlexBasis}, {"align-items", P::AlignItems},
      {"align-self", P::AlignSelf}, {"align-content", P::AlignContent},
      {"justify-content", P::JustifyContent}, {"row-gap", P::RowGap}, {"column-gap", P::ColumnGap},
      {"grid-template-columns", P::GridTemplateColumns}, {"grid-template-rows", P::GridTemplateRows},
      {"grid-auto-columns", P::GridAutoColumns}, {"grid-auto-rows", P::GridAutoRows},
      {"grid-column-start", P::GridColumnStart}, {"grid-column-end", P::GridColumnEnd},
      {"grid-row-start", P::GridRowStart}, {"grid-row-end", P::GridRowEnd},
      {"justify-items", P::JustifyItems}, {"justify-self", P::JustifySelf}, {"color", P::Color},
      {"accent-color", P::AccentColor}, {"caret-color", P::CaretColor},
      {"background-color", P::BackgroundColor}, {"background-image", P::BackgroundImage},
      {"background-size", P::BackgroundSize}, {"background-position", P::BackgroundPosition},
      {"background-repeat", P::BackgroundRepeat}, {"box-shadow", P::BoxShadow},
      {"object-fit", P::ObjectFit}, {"border-top-width", P::BorderTopWidth},
      {"border-right-width", P::BorderRightWidth}, {"border-bottom-width", P::BorderBottomWidth},
      {"border-left-width", P::BorderLeftWidth}, {"border-top-color", P::BorderTopColor},
      {"border-right-color", P::BorderRightColor}, {"border-bottom-color", P::BorderBottomColor},
      {"border-left-color", P::BorderLeftColor}, {"border-style", P::BorderStyle},
      {"border-top-left-radius", P::BorderTopLeftRadius},
      {"border-top-right-radius", P::BorderTopRightRadius},
      {"border-bottom-right-radius", P::BorderBottomRightRadius},
      {"border-bottom-left-radius", P::BorderBottomLeftRadius}, {"opacity", P::Opacity},
      {"transform", P::Transform}, {"transform-origin", P::TransformOrigin}, {"order", P::Order},
      {"aspect-ratio", P::AspectRatio}, {"list-style-type", P::ListStyleType},
      {"list-style-position", P::ListStylePosition}, {"overflow-wrap", P::OverflowWrap},
      {"word-wrap", P::OverflowWrap}, {"scrollbar-gutter", P::ScrollbarGutter},
      {"grid-template-areas", P::GridTemplateAreas}, {"translate", P::Translate},
      {"rotate", P::Rotate}, {"scale", P::Scale}, {"cursor", P::Cursor},
      {"border-collapse", P::BorderCollapse}, {"table-layout", P::TableLayout},
      {"user-select", P::UserSelect}, {"-webkit-user-select", P::UserSelect},
      {"object-position", P::ObjectPosition}, {"text-indent", P::TextIndent},
      {"line-clamp", P::LineClamp}, {"-webkit-line-clamp", P::LineClamp}, {"filter", P::Filter},
      {"backdrop-filter", P::BackdropFilter}, {"font-family", P::FontFamily},
      {"font-size", P::FontSize}, {"font-weight", P::FontWeight}, {"line-height", P::LineHeight},
      {"font-style", P::FontStyle}, {"text-align", P::TextAlign}, {"white-space", P::WhiteSpace},
      {"word-break", P::WordBreak}, {"text-overflow", P::TextOverflow},
      {"text-decoration", P::TextDecoration}, {"float", P::Float}, {"clear", P::Clear},
      {"text-transform", P::TextTransform}, {"visibility", P::Visibility},
      {"pointer-events", P::PointerEvents}, {"outline-width", P::OutlineWidth},
      {"outline-color", P::OutlineColor}, {"outline-offset", P::OutlineOffset},
      {"text-shadow", P::TextShadow}, {"letter-spacing", P::LetterSpacing},
      {"vertical-align", P::VerticalAlign}, {"direction", P::Direction},
      {"unicode-bidi", P::UnicodeBidi}, {"margin-inline-start", P::MarginInlineStart},
      {"margin-inline-end", P::MarginInlineEnd}, {"padding-inline-start", P::PaddingInlineStart},
      {"padding-inline-end", P::PaddingInlineEnd}, {"inset-inline-start", P::InsetInlineStart},
      {"inset-inline-end", P::InsetInlineEnd},
      {"border-inline-start-width", P::BorderInlineStartWidth},
      {"border-inline-end-width", P::BorderInlineEndWidth},
      {"border-inline-start-color", P::BorderInlineStartColor},
      {"border-inline-end-color", P::BorderInlineEndColor}, {"transition", P::Transition},
      {"animation", P::Animation}, {"content", P::Content},
  }};
}();

namespace detail {

// Positions in property_names in byte order of the names. Worked out by the
// compiler rather than written down: aliases share ids, so the index holds
// positions, and a hand-kept list of numbers would shift with every name
// added. Insertion sort: it runs once, at compile time, over 134 names.
constexpr std::array<std::uint8_t, property_name_count> sorted_property_names() {
  // order[0..i) always holds the positions of the first i names sorted by byte order; slots from i
  // on are not read before they are written.
  std::array<std::uint8_t, property_name_count> order{};
  for (std::size_t i = 0; i < property_name_count; ++i) {
    std::size_t at = i;
    // Shifts each larger name one slot right until the new name's place is found; string_view <
    // compares bytes, matching the lower-cased lookup key. Strict < keeps equal names in input
    // order, though duplicate names then fail the index check.
    while (at > 0 && property_names[i].name < property_names[order[at - 1]].name) {
      order[at] = order[at - 1];
      --at;
    }
    // The cast is exact while property_name_count is at most 256.
    order[at] = static_cast<std::uint8_t>(i);
  }
  return order;
}

// Only names a stylesheet can use are counted, since internal dump names are never matched; with
// these names the result is 26, from border-bottom-right-radius.
constexpr std::size_t longest_property_name() {
  std::size_t longest = 0;
  for (const PropertyName& entry : property_names) longest = entry.name.size() > longest ? entry.name.size() : longest;
  return longest;
}

}  // namespace detail

// For bisection over property_names.
inline constexpr std::array<std::uint8_t, property_name_count> property_name_index =
    detail::sorted_property_names();

// Longer names are never property names (custom properties aside), so a
// lookup skips them unread.
inline constexpr std::size_t property_name_max = detail::longest_property_name();

// The property named `name` (ASCII A-Z compared as a-z, other bytes
// exactly), aliases included; PropertyId::Custom for any name starting with
// "--"; PropertyId::Unknown for anything else, internal ids and shorthands
// included. A null name is allowed only with length 0.
PropertyId property_lookup(const char* name, std::size_t length);

// The entry's name (for internal ids the dump name); "" for Unknown or out of
// range.
std::string_view property_name(PropertyId id);
// True only for a valid id whose entry has PropertyInherited; false for Unknown and out-of-range
// ids.
bool property_inherited(PropertyId id);

// --------------------------------------------------------------- shorthands

// In name order, so the table is its own bisection index.
enum class ShorthandId : std::int8_t {
  // Returned by shorthand_lookup on a miss and mapped to empty results by the accessors.
  Unknown = -1,
  // Ids equal positions in shorthand_table, which is sorted by name, so inserting a shorthand
  // means renumbering every later id and its checkpoint to keep both orders in step.
  Background = 0, Border, BorderBottom, BorderColor, BorderInline, BorderInlineEnd, BorderInlineStart,
  BorderLeft = 7, BorderRadius, BorderRight, BorderSpacing, BorderTop, BorderWidth, Flex, FlexFlow,
  Font = 15, Gap, GridArea, GridColumn, GridGap, GridRow, Inset, InsetBlock, InsetInline, ListStyle,
  Margin = 25, MarginBlock, MarginInline, Outline, OutlineStyle, OverflowX, OverflowY, Padding,
  PaddingBlock = 33, PaddingInline, PlaceContent, PlaceItems, PlaceSelf, Resize,
};

// One past Resize, which is 38, as checked at the end.
inline constexpr std::size_t shorthand_count = 39;
// border: four widths, the style, four colours.
inline constexpr std::size_t shorthand_longhand_max = 9;

// One row of shorthand_table; only the first longhand_count slots of longhands are meaningful.
struct ShorthandEntry {
  std::string_view name;
  ShorthandId id;
  std::uint8_t longhand_count;
  // The longhands it sets (all of them for inherit, initial and unset), in
  // the order its values are read; Unknown past longhand_count.
  std::array<PropertyId, shorthand_longhand_max> longhands;
};

namespace detail {

// Builds a row at compile time: every slot starts as Unknown, then the listed longhands fill slots
// from zero while longhand_count counts them. A list longer than shorthand_longhand_max would
// index past the array, which constant evaluation does not allow, so the table would fail to
// compile.
constexpr ShorthandEntry shorthand(std::string_view name, ShorthandId id, std::initializer_list<PropertyId> longhands) {
  ShorthandEntry entry{name, id, 0, {}};
  for (PropertyId& slot : entry.longhands) slot = PropertyId::Unknown;
  for (PropertyId longhand : longhands) entry.longhands[entry.longhand_count++] = longhand;
  return entry;
}

}  // namespace detail

// Rows must be in byte order of name and at the position of their id; shorthands_in_order checks
// both, and that no shorthand name is also a property name, so property_lookup and
// shorthand_lookup never both match one name. Longhands may be shared: every border shorthand sets
// the single BorderStyle, and overflow-x and overflow-y both set the one Overflow.
inline constexpr std::array<ShorthandEntry, shorthand_count> shorthand_table = [] {
  using P = PropertyId;
  using S = ShorthandId;
  using detail::shorthand;
  return std::array<ShorthandEntry, shorthand_count>{{
      shorthand("background", S::Background,
                {P::BackgroundColor, P::BackgroundImage, P::BackgroundPosition, P::BackgroundSize,
                 P::BackgroundRepeat}),
      shorthand("border", S::Border,
                {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth, P::BorderStyle,
                 P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor}),
      shorthand("border-bottom", S::BorderBottom, {P::BorderBottomWidth, P::BorderStyle, P::BorderBottomColor}),
      shorthand("border-color", S::BorderColor,
                {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor}),
      shorthand("border-inline", S::BorderInline,
                {P::BorderInlineStartWidth, P::BorderInlineEndWidth, P::BorderStyle, P::BorderInlineStartColor,
                 P::BorderInlineEndColor}),
      shorthand("border-inline-end", S::BorderInlineEnd,
                {P::BorderInlineEndWidth, P::BorderStyle, P::BorderInlineEndColor}),
      shorthand("border-inline-start", S::BorderInlineStart,
                {P::BorderInlineStartWidth, P::BorderStyle, P::BorderInlineStartColor}),
      shorthand("border-left", S::BorderLeft, {P::BorderLeftWidth, P::BorderStyle, P::BorderLeftColor}),
      shorthand("border-radius", S::BorderRadius,
                {P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius,
                 P::BorderBottomLeftRadius}),
      shorthand("border-right", S::BorderRight, {P::BorderRightWidth, P::BorderStyle, P::BorderRightColor}),
      shorthand("border-spacing", S::BorderSpacing, {P::BorderSpacingHorizontal, P::BorderSpacingVertical}),
      shorthand("border-top", S::BorderTop, {P::BorderTopWidth, P::BorderStyle, P::BorderTopColor}),
      shorthand("border-width", S::BorderWidth,
                {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth}),
      shorthand("flex", S::Flex, {P::FlexGrow, P::FlexShrink, P::FlexBasis}),
      shorthand("flex-flow", S::FlexFlow, {P::FlexDirection, P::FlexWrap}),
      shorthand("font", S::Font, {P::FontStyle, P::FontWeight, P::FontSize, P::LineHeight, P::FontFamily}),
      shorthand("gap", S::Gap, {P::RowGap, P::ColumnGap}),
      shorthand("grid-area", S::GridArea,
                {P::GridAreaName, P::GridRowStart, P::GridColumnStart, P::GridRowEnd, P::GridColumnEnd}),
      shorthand("grid-column", S::GridColumn, {P::GridColumnStart, P::GridColumnEnd}),
      shorthand("grid-gap", S::GridGap, {P::RowGap, P::ColumnGap}),
      shorthand("grid-row", S::GridRow, {P::GridRowStart, P::GridRowEnd}),
      shorthand("inset", S::Inset, {P::Top, P::Right, P::Bottom, P::Left}),
      shorthand("inset-block", S::InsetBlock, {P::Top, P::Bottom}),
      shorthand("inset-inline", S::InsetInline, {P::InsetInlineStart, P::InsetInlineEnd}),
      shorthand("list-style", S::ListStyle, {P::ListStyleType, P::ListStylePosition}),
      shorthand("margin", S::Margin, {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft}),
      shorthand("margin-block", S::MarginBlock, {P::MarginTop, P::MarginBottom}),
      shorthand("margin-inline", S::MarginInline, {P::MarginInlineStart, P::MarginInlineEnd}),
      shorthand("outline", S::Outline, {P::OutlineWidth, P::OutlineStyle, P::OutlineColor}),
      shorthand("outline-style", S::OutlineStyle, {P::OutlineStyle}),
      shorthand("overflow-x", S::OverflowX, {P::Overflow}),
      shorthand("overflow-y", S::OverflowY, {P::Overflow}),
      shorthand("padding", S::Padding, {P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft}),
      shorthand("padding-block", S::PaddingBlock, {P::PaddingTop, P::PaddingBottom}),
      shorthand("padding-inline", S::PaddingInline, {P::PaddingInlineStart, P::PaddingInlineEnd}),
      shorthand("place-content", S::PlaceContent, {P::AlignContent, P::JustifyContent}),
      shorthand("place-items", S::PlaceItems, {P::AlignItems, P::JustifyItems}),
      shorthand("place-self", S::PlaceSelf, {P::AlignSelf, P::JustifySelf}),
      // Accepted so stylesheets written for browsers read cleanly; it sets
      // nothing.
      shorthand("resize", S::Resize, {}),
  }};
}();

// The shorthand named `name` (ASCII A-Z compared as a-z), or
// ShorthandId::Unknown. A null name is allowed only with length 0.
ShorthandId shorthand_lookup(const char* name, std::size_t length);

// Name and longhands of a known shorthand; "" and an empty span for Unknown
// or out of range.
std::string_view shorthand_name(ShorthandId id);
// The longhands in read order, as a view into the constant table; empty for Resize, Unknown and
// out-of-range ids.
std::span<const PropertyId> shorthand_longhands(ShorthandId id);

// ------------------------------------------------------------ keyword sets

namespace detail {

// Collects, for each id, the keywords that are a whole value on their own; an id absent from every
// give call ends up with only the three cascade keywords.
constexpr std::array<KeywordSet, property_count> build_property_keyword_sets() {
  using P = PropertyId;
  using K = KeywordId;
  // Value-initialised, so every set starts empty.
  std::array<KeywordSet, property_count> sets{};
  // Adds every listed keyword to every listed property's set; one property may appear in several
  // calls and its set accumulates.
  auto give = [&sets](std::initializer_list<P> properties, std::initializer_list<K> keywords) {
    for (P property : properties)
      for (K keyword : keywords) sets[static_cast<std::size_t>(property)].add(keyword);
  };
  give({P::Display}, {K::None, K::Block, K::Flex, K::FlowRoot, K::Grid, K::Inline, K::InlineBlock, K::InlineFlex,
                      K::InlineGrid, K::ListItem, K::Table, K::InlineTable, K::TableRow, K::TableCell,
                      K::TableRowGroup, K::TableHeaderGroup, K::TableFooterGroup, K::TableCaption,
                      K::TableColumn, K::TableColumnGroup, K::WebkitBox});
  give({P::Position}, {K::Static, K::Relative, K::Absolute, K::Fixed, K::Sticky});
  give({P::BoxSizing}, {K::BorderBox, K::ContentBox});
  give({P::Overflow}, {K::Visible, K::Hidden, K::Scroll, K::Auto});
  // One call gives the same two keywords, auto and none, to all twenty ids listed.
  give({P::ZIndex, P::Width, P::Height, P::MinWidth, P::MinHeight, P::MaxWidth, P::MaxHeight, P::MarginTop,
        P::MarginRight, P::MarginBottom, P::MarginLeft, P::MarginInlineStart, P::MarginInlineEnd, P::Top, P::Right,
        P::Bottom, P::Left, P::InsetInlineStart, P::InsetInlineEnd, P::FlexBasis},
       {K::Auto, K::None});
  give({P::FlexDirection}, {K::Row, K::RowReverse, K::Column, K::ColumnReverse});
  give({P::FlexWrap}, {K::Nowrap, K::Wrap, K::WrapReverse});
  // AlignItems and JustifyItems share one list; the self properties below add auto, self-start and
  // self-end to it.
  give({P::AlignItems, P::JustifyItems},
       {K::Baseline, K::Center, K::Start, K::End, K::FlexStart, K::FlexEnd, K::Stretch});
  give({P::AlignSelf, P::JustifySelf}, {K::Auto, K::Baseline, K::Center, K::Start, K::End, K::FlexStart,
                                        K::FlexEnd, K::SelfStart, K::SelfEnd, K::Stretch});
  give({P::AlignContent, P::JustifyContent}, {K::Normal, K::Center, K::Start, K::End, K::FlexStart, K::FlexEnd,
                                              K::Stretch, K::SpaceAround, K::SpaceBetween, K::SpaceEvenly});
  give({P::AccentColor, P::CaretColor}, {K::Auto});
  give({P::ObjectFit}, {K::Fill, K::Contain, K::Cover, K::None});
  give({P::BorderStyle}, {K::None, K::Solid, K::Dashed, K::Dotted, K::Double});
  // OutlineStyle takes only these three, while BorderStyle above also takes none and double.
  give({P::OutlineStyle}, {K::Solid, K::Dashed, K::Dotted});
  // For these nine ids none is the only keyword besides the three cascade ones.
  give({P::Transform, P::Translate, P::Rotate, P::Scale, P::LineClamp, P::TextShadow, P::Transition, P::Animation,
        P::OutlineWidth},
       {K::None});
  give({P::AspectRatio}, {K::Auto});
  give({P::ListStyleType}, {K::None, K::Disc, K::Circle, K::Square, K::Decimal, K::LowerAlpha, K::UpperAlpha,
                            K::LowerRoman, K::UpperRoman});
  give({P::ListStylePosition}, {K::Inside, K::Outside});
  give({P::OverflowWrap}, {K::Normal, K::Anywhere, K::BreakWord});
  give({P::ScrollbarGutter}, {K::Auto, K::Stable});
  give({P::Cursor}, {K::Auto,      K::Default,     K::None,        K::Pointer,   K::Text,      K::VerticalText,
                     K::Move,      K::Grab,        K::Grabbing,    K::Wait,      K::Progress,  K::Help,
                     K::Crosshair, K::Cell,        K::Copy,        K::Alias,     K::ContextMenu, K::AllScroll,
                     K::NoDrop,    K::NotAllowed,  K::ZoomIn,      K::ZoomOut,   K::ColResize, K::RowResize,
                     K::NsResize,  K::EwResize,    K::NeswResize,  K::NwseResize, K::NResize,  K::SResize,
                     K::EResize,   K::WResize});
  give({P::BorderCollapse}, {K::Collapse, K::Separate});
  give({P::TableLayout}, {K::Auto, K::Fixed});
  give({P::UserSelect}, {K::Auto, K::None, K::Text, K::All});
  give({P::FontWeight}, {K::Normal, K::Bold, K::Bolder, K::Lighter});
  give({P::LineHeight, P::LetterSpacing}, {K::Normal});
  give({P::FontStyle}, {K::Normal, K::Italic});
  give({P::TextAlign}, {K::Left, K::Right, K::Center, K::Start, K::End});
  give({P::WhiteSpace}, {K::Normal, K::Nowrap, K::Pre, K::PreWrap, K::PreLine});
  give({P::WordBreak}, {K::Normal, K::BreakAll, K::KeepAll});
  give({P::TextOverflow}, {K::Clip, K::Ellipsis});
  give({P::TextDecoration}, {K::None, K::Underline, K::LineThrough});
  give({P::Float}, {K::None, K::Left, K::Right});
  give({P::Clear}, {K::None, K::Left, K::Right, K::Both});
  give({P::TextTransform}, {K::None, K::Capitalize, K::Uppercase, K::Lowercase});
  give({P::Visibility}, {K::Visible, K::Hidden});
  give({P::PointerEvents}, {K::Auto, K::None});
  give({P::VerticalAlign},
       {K::Baseline, K::Middle, K::Sub, K::Super, K::TextTop, K::TextBottom, K::Top, K::Bottom});
  give({P::Direction}, {K::Ltr, K::Rtl});
  give({P::UnicodeBidi}, {K::Normal, K::Isolate, K::Plaintext});
  // Whole values of the value grammar that are single keywords, so the
  // computed style can keep them as ids too.
  give({P::BackgroundRepeat}, {K::Repeat, K::NoRepeat, K::RepeatX, K::RepeatY});
  give({P::BackgroundSize}, {K::Cover, K::Contain});
  give({P::GridColumnStart, P::GridColumnEnd, P::GridRowStart, P::GridRowEnd}, {K::Auto});
  give({P::Content}, {K::None});
  // Every property takes the three cascade keywords.
  for (KeywordSet& set : sets) set.add(K::Inherit).add(K::Initial).add(K::Unset);
  return sets;
}

}  // namespace detail

// Indexed by id.
inline constexpr std::array<KeywordSet, property_count> property_keyword_sets =
    detail::build_property_keyword_sets();

// Whether `keyword` is a whole value of `property`; false for Unknown ids.
bool property_accepts_keyword(PropertyId property, KeywordId keyword);

// ------------------------------------------------- compile-time table checks

namespace detail {

// Row i must carry id i and a name that passes is_lower_keyword_text, so property_table can be
// indexed by id directly.
constexpr bool properties_in_order() {
  for (std::size_t i = 0; i < property_count; ++i) {
    const PropertyEntry& entry = property_table[i];
    if (static_cast<std::size_t>(entry.id) != i || !is_lower_keyword_text(entry.name)) return false;
  }
  return true;
}

// Names in id order, main name first; only ids without the internal flag
// have names, each of them at least one.
constexpr bool property_names_complete() {
  // Marks which ids have at least one name, so the final loop can check coverage.
  std::array<bool, property_count> named{};
  for (std::size_t i = 0; i < property_name_count; ++i) {
    const PropertyName& entry = property_names[i];
    const auto id = static_cast<std::int32_t>(entry.id);
    if (id < 0 || static_cast<std::size_t>(id) >= property_count) return false;
    const PropertyEntry& property = property_table[static_cast<std::size_t>(id)];
    // Names for internal ids are refused here, which keeps property_lookup from ever returning
    // one.
    if ((property.flags & PropertyInternal) != 0 || !is_lower_keyword_text(entry.name)) return false;
    // Ids may repeat, for aliases, but never decrease, so the names stay in id order.
    if (i > 0 && property_names[i - 1].id > entry.id) return false;
    // The first name seen for an id must be its main name in property_table; aliases can only come
    // after it.
    if (!named[static_cast<std::size_t>(id)] && entry.name != property.name) return false;
    named[static_cast<std::size_t>(id)] = true;
  }
  for (std::size_t i = 0; i < property_count; ++i)
    if (named[i] == ((property_table[i].flags & PropertyInternal) != 0)) return false;
  return true;
}

// Confirms the index is a permutation of 0..count-1, each position in range and seen once, and
// that the names it points to strictly increase, which also rules out one spelling listed twice.
constexpr bool property_name_index_sorted_and_complete() {
  std::array<bool, property_name_count> seen{};
  for (std::size_t i = 0; i < property_name_count; ++i) {
    const std::size_t at = property_name_index[i];
    if (at >= property_name_count || seen[at]) return false;
    seen[at] = true;
    if (i > 0 && !(property_names[property_name_index[i - 1]].name < property_names[at].name)) return false;
  }
  return true;
}

// In name order (the table is its own index), ids following the table, and
// no shorthand shares a name with a property.
constexpr bool shorthands_in_order() {
  for (std::size_t i = 0; i < shorthand_count; ++i) {
    const ShorthandEntry& entry = shorthand_table[i];
    if (static_cast<std::size_t>(entry.id) != i || !is_lower_keyword_text(entry.name)) return false;
    if (i > 0 && !(shorthand_table[i - 1].name < entry.name)) return false;
    // Compares against every property spelling, aliases included, so a shorthand name can never
    // shadow a longhand name.
    for (const PropertyName& property : property_names)
      if (property.name == entry.name) return false;
    // A slot inside longhand_count left Unknown would make shorthand_longhands return an id with
    // no table row.
    for (std::size_t k = 0; k < entry.longhand_count; ++k)
      if (entry.longhands[k] == PropertyId::Unknown) return false;
  }
  return true;
}

}  // namespace detail

// Ties property_count to the enum's last id, so every array sized by it has one slot per id.
static_assert(static_cast<std::size_t>(PropertyId::PendingShorthand) + 1 == property_count,
              "the property ids must run without gaps up to the last one");
static_assert(detail::properties_in_order(), "property ids must follow the table");
static_assert(detail::property_names_complete(),
              "property names must be in id order, main name first, one or more for every named id");
static_assert(detail::property_name_index_sorted_and_complete(),
              "the property name index must list every name once, sorted");
// The same check for shorthands: Resize must stay the last id and shorthand_count one past it.
static_assert(static_cast<std::size_t>(ShorthandId::Resize) + 1 == shorthand_count,
              "the shorthand ids must run without gaps up to the last one");
static_assert(detail::shorthands_in_order(), "shorthands must be sorted by name, ids in table order");

}  // namespace dunmere::css
