/*
 * Checks the engine's CSS property, shorthand and keyword tables against lists written out in this
 * file. Each name is tried in lower case, upper case and alternating case, and must resolve to its
 * expected numeric id. Each engine entry must also appear in these lists. Further tests cover the
 * sorted name index, rejection of near-miss and internal names, the "--" custom-property prefix,
 * which ids inherit, the ordered longhands of each shorthand, and the keywords each property
 * accepts as a whole value. Lookups go through the wrappers `lookup` and `shorthand`, which pass a
 * string_view's data and size, so names with embedded NUL bytes are tested by their full length.
 */
#include "css/properties.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/tests/name_spellings.hpp"

namespace dunmere::css {
namespace {

using testing::spellings;

// One expected mapping from a property name to the id it resolves to. The id is held as an int so
// rows compare directly with static_cast<int>(lookup(...)). The numbers 77, 83, 84 and 110 appear
// in neither table, so the tests expect no name to map to them.
struct NameRow {
  const char* name;
  int id;
};

// Written out independently of the engine's tables: the name of every id a
// stylesheet can name, and the aliases, with the numbers the computed style
// is laid out by.
const NameRow main_names[] = {
    {"display", 0}, {"position", 1}, {"box-sizing", 2}, {"overflow", 3}, {"z-index", 4}, {"width", 5},
    {"height", 6}, {"min-width", 7}, {"min-height", 8}, {"max-width", 9}, {"max-height", 10},
    {"margin-top", 11}, {"margin-right", 12}, {"margin-bottom", 13}, {"margin-left", 14}, {"padding-top", 15},
    {"padding-right", 16}, {"padding-bottom", 17}, {"padding-left", 18}, {"top", 19}, {"right", 20},
    {"bottom", 21}, {"left", 22}, {"flex-direction", 23}, {"flex-wrap", 24}, {"flex-grow", 25},
    {"flex-shrink", 26}, {"flex-basis", 27}, {"align-items", 28}, {"align-self", 29}, {"align-content", 30},
    {"justify-content", 31}, {"row-gap", 32}, {"column-gap", 33}, {"grid-template-columns", 34},
    {"grid-template-rows", 35}, {"grid-auto-columns", 36}, {"grid-auto-rows", 37}, {"grid-column-start", 38},
    {"grid-column-end", 39}, {"grid-row-start", 40}, {"grid-row-end", 41}, {"justify-items", 42},
    {"justify-self", 43}, {"color", 44}, {"accent-color", 45}, {"caret-color", 46}, {"background-color", 47},
    {"background-image", 48}, {"background-size", 49}, {"background-position", 50}, {"background-repeat", 51},
    {"box-shadow", 52}, {"object-fit", 53}, {"border-top-width", 54}, {"border-right-width", 55},
    {"border-bottom-width", 56}, {"border-left-width", 57}, {"border-top-color", 58},
    {"border-right-color", 59}, {"border-bottom-color", 60}, {"border-left-color", 61}, {"border-style", 62},
    {"border-top-left-radius", 63}, {"border-top-right-radius", 64}, {"border-bottom-right-radius", 65},
    {"border-bottom-left-radius", 66}, {"opacity", 67}, {"transform", 68}, {"transform-origin", 69},
    {"order", 70}, {"aspect-ratio", 71}, {"list-style-type", 72}, {"list-style-position", 73},
    {"overflow-wrap", 74}, {"scrollbar-gutter", 75}, {"grid-template-areas", 76}, {"translate", 78},
    {"rotate", 79}, {"scale", 80}, {"cursor", 81}, {"border-collapse", 82}, {"table-layout", 85},
    {"user-select", 86}, {"object-position", 87}, {"text-indent", 88}, {"line-clamp", 89}, {"filter", 90},
    {"backdrop-filter", 91}, {"font-family", 92}, {"font-size", 93}, {"font-weight", 94}, {"line-height", 95},
    {"font-style", 96}, {"text-align", 97}, {"white-space", 98}, {"word-break", 99}, {"text-overflow", 100},
    {"text-decoration", 101}, {"float", 102}, {"clear", 103}, {"text-transform", 104}, {"visibility", 105},
    {"pointer-events", 106}, {"outline-width", 107}, {"outline-color", 108}, {"outline-offset", 109},
    {"text-shadow", 111}, {"letter-spacing", 112}, {"vertical-align", 113}, {"direction", 114},
    {"unicode-bidi", 115}, {"margin-inline-start", 116}, {"margin-inline-end", 117},
    {"padding-inline-start", 118}, {"padding-inline-end", 119}, {"inset-inline-start", 120},
    {"inset-inline-end", 121}, {"border-inline-start-width", 122}, {"border-inline-end-width", 123},
    {"border-inline-start-color", 124}, {"border-inline-end-color", 125}, {"transition", 126},
    {"animation", 127}, {"content", 128},
};
// Second names for ids already listed in main_names. For example, "word-wrap" must give 74, the
// same id as "overflow-wrap". property_name is never expected to return an alias.
const NameRow aliases[] = {
    {"margin-block-start", 11}, {"margin-block-end", 13}, {"padding-block-start", 15},
    {"padding-block-end", 17}, {"inset-block-start", 19}, {"inset-block-end", 21}, {"word-wrap", 74},
    {"-webkit-user-select", 86}, {"-webkit-line-clamp", 89},
};
// The row count must equal the engine's name count, so a name added to the engine without a row
// here fails to compile. The second test then requires every engine name to be one of these rows.
static_assert(std::size(main_names) + std::size(aliases) == property_name_count);

// Both wrappers forward the view's exact length, so a name is never read up to a terminator.
PropertyId lookup(std::string_view name) { return property_lookup(name.data(), name.size()); }
ShorthandId shorthand(std::string_view name) { return shorthand_lookup(name.data(), name.size()); }

// Each name is checked in three spellings. For example, "z-index" is tried as "z-index", "Z-INDEX"
// and "Z-InDeX" (characters 0, 2, 4 and 6 raised), and each must give 4.
TEST(PropertyTable, EveryMainNameAndAliasFindsItsIdInAnyAsciiCase) {
  // The two tables are walked as spans from one initializer list, so main names and aliases share
  // the same checks.
  for (std::span<const NameRow> rows : {std::span<const NameRow>(main_names), std::span<const NameRow>(aliases)}) {
    for (const NameRow& row : rows) {
      // The traces nest, so a failure reports both the table name and the spelling that missed.
      SCOPED_TRACE(row.name);
      for (const std::string& spelling : spellings(row.name)) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(static_cast<int>(lookup(spelling)), row.id);
      }
    }
  }
  // The reverse direction is checked for main names only. id 74 must name "overflow-wrap", never
  // its alias "word-wrap".
  for (const NameRow& row : main_names) EXPECT_EQ(property_name(static_cast<PropertyId>(row.id)), row.name);
}

// Walks the engine's own table rather than the lists here. Each entry, alias entries included,
// must look up to the id stored beside it, and must be a name these tests list.
TEST(PropertyTable, EveryNameInTheTableIsFoundAndNamesItsId) {
  for (const PropertyName& entry : property_names) {
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_EQ(lookup(entry.name), entry.id);
    const bool listed = std::any_of(std::begin(main_names), std::end(main_names),
                                    [&](const NameRow& row) { return row.name == entry.name; }) ||
                        std::any_of(std::begin(aliases), std::end(aliases),
                                    [&](const NameRow& row) { return row.name == entry.name; });
    EXPECT_TRUE(listed) << "a name the tests do not know";
  }
}

// property_name_index must be a permutation of indexes into property_names that visits the names
// in increasing order. `seen` catches an index that repeats.
TEST(PropertyTable, NameIndexListsEveryNameOnceInByteOrder) {
  std::vector<bool> seen(property_name_count);
  for (std::size_t i = 0; i < property_name_count; ++i) {
    const std::size_t at = property_name_index[i];
    // ASSERT stops this test before an out-of-range index is used on `seen` or property_names.
    ASSERT_LT(at, property_name_count);
    EXPECT_FALSE(seen[at]) << property_names[at].name;
    seen[at] = true;
    if (i > 0) {
      // The comparison is strict, so two equal names next to each other also fail.
      EXPECT_LT(property_names[property_name_index[i - 1]].name, property_names[at].name);
    }
  }
}

// The longest name has 26 characters and property_name_max must match it. The 27-character row
// below must then be rejected rather than matched on its first 26 characters.
TEST(PropertyTable, NamesThatAreNotPropertiesAreUnknown) {
  const std::string longest = "border-bottom-right-radius";
  ASSERT_EQ(property_name_max, longest.size());
  const std::string one_past_longest = longest + "x";
  // Rows cover a prefix, an extension, a space in place of a hyphen, a vendor prefix the table
  // lacks, a trailing NUL counted in the length (6 bytes), a non-ASCII byte in place of 'i', and
  // names the engine uses only for shorthands or internal ids. A single hyphen, alone or before a
  // letter, must not be taken as the "--" custom prefix.
  const std::string_view rows[] = {
      "",
      "widt",
      "widthx",
      "min width",
      "-webkit-display",
      one_past_longest,
      std::string_view("width\0", 6),
      "w\xC4\xB1" "dth",  // dotless i is not i
      // Shorthands have no id of their own.
      "margin",
      "border",
      "flex",
      "outline-style",
      "overflow-x",
      // Internal ids are not reachable by name.
      "grid-area-name",
      "border-spacing-horizontal",
      "border-spacing-vertical",
      "custom-property",
      "pending-shorthand",
      "-",
      "-x",
  };
  for (std::string_view name : rows) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(lookup(name), PropertyId::Unknown);
  }
  // A null pointer with zero length must be accepted and give Unknown.
  EXPECT_EQ(property_lookup(nullptr, 0), PropertyId::Unknown);
  // A 100000-byte name, far past property_name_max, must be rejected.
  EXPECT_EQ(lookup(std::string(100000, 'w')), PropertyId::Unknown);
}

// Any name beginning with two hyphens maps to Custom. This holds for the bare "--", for mixed
// case, for a suffix that is itself a property name ("--width"), and for non-ASCII bytes.
TEST(PropertyTable, NamesStartingWithTwoHyphensAreCustomPropertiesWhateverTheirLength) {
  for (std::string_view name : {"--", "--x", "--Main-Colour", "--width", "--\xE2\x84\xAA"}) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(lookup(name), PropertyId::Custom);
  }
  // 47 characters, beyond the 26-character property_name_max. The custom prefix must win before
  // any length limit rejects the name.
  EXPECT_EQ(lookup("--" + std::string(45, 'a')), PropertyId::Custom);
}

TEST(PropertyTable, IdsOutsideTheTableHaveNoNameAndAreNotInherited) {
  // Unknown, the first id past the table (property_count) and a negative cast value must all give
  // an empty name and no inheritance.
  for (auto id : {PropertyId::Unknown, static_cast<PropertyId>(property_count), static_cast<PropertyId>(-300)}) {
    EXPECT_EQ(property_name(id), "");
    EXPECT_FALSE(property_inherited(id));
  }
}

// Every id below property_count, internal ones included, must be inherited exactly when it is
// listed here.
TEST(PropertyTable, InheritedAreExactlyTheListedProperties) {
  using P = PropertyId;
  // BorderSpacingHorizontal, BorderSpacingVertical and Custom cannot be reached by an ordinary
  // name, yet they are expected to inherit.
  const PropertyId inherited[] = {
      P::Color,          P::AccentColor,           P::CaretColor,    P::ListStyleType,  P::ListStylePosition,
      P::OverflowWrap,   P::Cursor,                P::BorderCollapse, P::BorderSpacingHorizontal,
      P::BorderSpacingVertical, P::UserSelect,     P::TextIndent,    P::FontFamily,     P::FontSize,
      P::FontWeight,     P::LineHeight,            P::FontStyle,     P::TextAlign,      P::WhiteSpace,
      P::WordBreak,      P::TextDecoration,        P::TextTransform, P::Visibility,     P::PointerEvents,
      P::TextShadow,     P::LetterSpacing,         P::Direction,     P::Custom,
  };
  for (std::size_t id = 0; id < property_count; ++id) {
    const auto property = static_cast<PropertyId>(id);
    SCOPED_TRACE(std::string(property_name(property)));
    const bool listed = std::find(std::begin(inherited), std::end(inherited), property) != std::end(inherited);
    EXPECT_EQ(property_inherited(property), listed);
  }
  // Checked again through the name lookup. "word-wrap" resolves to OverflowWrap (74), which is in
  // the inherited list.
  EXPECT_TRUE(property_inherited(lookup("text-decoration")));
  EXPECT_TRUE(property_inherited(lookup("word-wrap")));  // through its alias
}

// The expected longhands of one shorthand, in the order shorthand_longhands must return them. The
// vector comparison is order-sensitive.
struct ShorthandRow {
  const char* name;
  std::vector<PropertyId> longhands;
};

TEST(ShorthandTable, EveryShorthandIsFoundInAnyAsciiCaseWithTheLonghandsItSets) {
  using P = PropertyId;
  // "outline-style" appears here as a shorthand setting only OutlineStyle, which is why it is
  // unknown to property_lookup. "overflow-x" and "overflow-y" both set the single Overflow id, and
  // "resize" is recognised yet sets nothing.
  const ShorthandRow rows[] = {
      {"margin", {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft}},
      {"padding", {P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft}},
      {"inset", {P::Top, P::Right, P::Bottom, P::Left}},
      {"margin-inline", {P::MarginInlineStart, P::MarginInlineEnd}},
      {"padding-inline", {P::PaddingInlineStart, P::PaddingInlineEnd}},
      {"inset-inline", {P::InsetInlineStart, P::InsetInlineEnd}},
      {"margin-block", {P::MarginTop, P::MarginBottom}},
      {"padding-block", {P::PaddingTop, P::PaddingBottom}},
      {"inset-block", {P::Top, P::Bottom}},
      {"border-width", {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth}},
      {"border-color", {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor}},
      {"outline-style", {P::OutlineStyle}},
      {"border-radius",
       {P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius, P::BorderBottomLeftRadius}},
      {"border",
       {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth, P::BorderStyle,
        P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor}},
      {"border-top", {P::BorderTopWidth, P::BorderStyle, P::BorderTopColor}},
      {"border-right", {P::BorderRightWidth, P::BorderStyle, P::BorderRightColor}},
      {"border-bottom", {P::BorderBottomWidth, P::BorderStyle, P::BorderBottomColor}},
      {"border-left", {P::BorderLeftWidth, P::BorderStyle, P::BorderLeftColor}},
      {"border-inline",
       {P::BorderInlineStartWidth, P::BorderInlineEndWidth, P::BorderStyle, P::BorderInlineStartColor,
        P::BorderInlineEndColor}},
      {"border-inline-start", {P::BorderInlineStartWidth, P::BorderStyle, P::BorderInlineStartColor}},
      {"border-inline-end", {P::BorderInlineEndWidth, P::BorderStyle, P::BorderInlineEndColor}},
      {"outline", {P::OutlineWidth, P::OutlineStyle, P::OutlineColor}},
      {"gap", {P::RowGap, P::ColumnGap}},
      {"grid-gap", {P::RowGap, P::ColumnGap}},
      {"flex", {P::FlexGrow, P::FlexShrink, P::FlexBasis}},
      {"flex-flow", {P::FlexDirection, P::FlexWrap}},
      {"grid-row", {P::GridRowStart, P::GridRowEnd}},
      {"grid-column", {P::GridColumnStart, P::GridColumnEnd}},
      {"grid-area", {P::GridAreaName, P::GridRowStart, P::GridColumnStart, P::GridRowEnd, P::GridColumnEnd}},
      {"place-items", {P::AlignItems, P::JustifyItems}},
      {"place-content", {P::AlignContent, P::JustifyContent}},
      {"place-self", {P::AlignSelf, P::JustifySelf}},
      {"overflow-x", {P::Overflow}},
      {"overflow-y", {P::Overflow}},
      {"list-style", {P::ListStyleType, P::ListStylePosition}},
      {"background",
       {P::BackgroundColor, P::BackgroundImage, P::BackgroundPosition, P::BackgroundSize, P::BackgroundRepeat}},
      {"font", {P::FontStyle, P::FontWeight, P::FontSize, P::LineHeight, P::FontFamily}},
      {"border-spacing", {P::BorderSpacingHorizontal, P::BorderSpacingVertical}},
      {"resize", {}},
  };
  // With every row found below, matching the count means the engine has no shorthand these rows
  // leave out.
  ASSERT_EQ(std::size(rows), shorthand_count);
  for (const ShorthandRow& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::string& spelling : spellings(row.name)) {
      SCOPED_TRACE(spelling);
      const ShorthandId id = shorthand(spelling);
      // ASSERT skips the name and longhand checks for a spelling that was not found, so they never
      // run with Unknown.
      ASSERT_NE(id, ShorthandId::Unknown);
      // The stored name is always the lower-case form, whatever spelling found it.
      EXPECT_EQ(shorthand_name(id), row.name);
      const auto longhands = shorthand_longhands(id);
      // The returned range is copied into a vector so it can be compared element by element with
      // the expected order.
      EXPECT_EQ(std::vector<PropertyId>(longhands.begin(), longhands.end()), row.longhands);
    }
  }
}

TEST(ShorthandTable, LonghandNamesAndOtherWordsAreNotShorthands) {
  // Near misses: longhand names, a plural, a prefix, the custom-property form, a name that is not
  // a shorthand here, a counted trailing NUL (5 bytes), and a name longer than any shorthand.
  const std::string_view rows[] = {
      "", "width", "border-style", "margin-top", "margins", "marg", "--margin", "grid-template",
      std::string_view("flex\0", 5), "border-bottom-right-radius-x",
  };
  for (std::string_view name : rows) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(shorthand(name), ShorthandId::Unknown);
  }
  // Null input and a 100000-byte name give Unknown. Both Unknown and the first id past the table
  // give an empty name and an empty longhand range.
  EXPECT_EQ(shorthand_lookup(nullptr, 0), ShorthandId::Unknown);
  EXPECT_EQ(shorthand(std::string(100000, 'm')), ShorthandId::Unknown);
  EXPECT_EQ(shorthand_name(ShorthandId::Unknown), "");
  EXPECT_TRUE(shorthand_longhands(ShorthandId::Unknown).empty());
  EXPECT_TRUE(shorthand_longhands(static_cast<ShorthandId>(shorthand_count)).empty());
}

// One expectation: whether `property` accepts `keyword` as its whole value.
struct KeywordRow {
  PropertyId property;
  KeywordId keyword;
  bool accepted;
};

// Keywords each property takes as its whole value: each row either taken
// from a property's list, or a real keyword that belongs to a neighbour's
// list and must not leak into this one.
TEST(PropertyKeywords, EachPropertyTakesItsOwnKeywordsOnly) {
  using P = PropertyId;
  using K = KeywordId;
  // Negative rows pair a property with a real keyword from a related list. For example, Overflow
  // must refuse Clip and OutlineStyle must refuse None, while BorderStyle accepts None.
  const KeywordRow rows[] = {
      {P::Display, K::InlineGrid, true},         {P::Display, K::WebkitBox, true},
      {P::Display, K::TableColumnGroup, true},   {P::Display, K::ListItem, true},
      {P::Display, K::FlowRoot, true},           {P::Display, K::Visible, false},
      {P::Display, K::Auto, false},              {P::Position, K::Sticky, true},
      {P::Position, K::Static, true},            {P::Position, K::Auto, false},
      {P::BoxSizing, K::BorderBox, true},        {P::BoxSizing, K::Contain, false},
      {P::Overflow, K::Scroll, true},            {P::Overflow, K::Auto, true},
      {P::Overflow, K::Clip, false},             {P::ZIndex, K::Auto, true},
      {P::ZIndex, K::None, true},                {P::Width, K::Auto, true},
      {P::MinWidth, K::None, true},              {P::MaxHeight, K::None, true},
      {P::MarginLeft, K::Auto, true},            {P::MarginInlineStart, K::Auto, true},
      {P::InsetInlineEnd, K::Auto, true},        {P::Bottom, K::Auto, true},
      {P::FlexBasis, K::Auto, true},             {P::PaddingTop, K::Auto, false},
      {P::RowGap, K::Normal, false},             {P::FlexDirection, K::ColumnReverse, true},
      {P::FlexDirection, K::Wrap, false},        {P::FlexWrap, K::WrapReverse, true},
      {P::FlexWrap, K::Nowrap, true},            {P::FlexWrap, K::Row, false},
      {P::AlignItems, K::Baseline, true},        {P::AlignItems, K::Auto, false},
      {P::AlignItems, K::SelfStart, false},      {P::JustifyItems, K::Stretch, true},
      {P::AlignSelf, K::Auto, true},             {P::JustifySelf, K::SelfEnd, true},
      {P::AlignSelf, K::SpaceAround, false},     {P::AlignContent, K::SpaceEvenly, true},
      {P::JustifyContent, K::Normal, true},      {P::JustifyContent, K::Baseline, false},
      {P::AccentColor, K::Auto, true},           {P::CaretColor, K::None, false},
      {P::Color, K::Auto, false},                {P::BackgroundColor, K::Transparent, false},
      {P::ObjectFit, K::Cover, true},            {P::ObjectFit, K::None, true},
      {P::ObjectFit, K::Stretch, false},         {P::BorderStyle, K::Double, true},
      {P::BorderStyle, K::None, true},           {P::BorderStyle, K::Hidden, false},
      {P::OutlineStyle, K::Dotted, true},        {P::OutlineStyle, K::Double, false},
      {P::OutlineStyle, K::None, false},         {P::Transform, K::None, true},
      {P::Translate, K::None, true},             {P::Rotate, K::None, true},
      {P::Scale, K::None, true},                 {P::LineClamp, K::None, true},
      {P::TextShadow, K::None, true},            {P::Transition, K::None, true},
      {P::Animation, K::None, true},             {P::OutlineWidth, K::None, true},
      {P::AspectRatio, K::Auto, true},           {P::ListStyleType, K::UpperRoman, true},
      {P::ListStyleType, K::Square, true},       {P::ListStyleType, K::Inside, false},
      {P::ListStylePosition, K::Outside, true},  {P::OverflowWrap, K::Anywhere, true},
      {P::OverflowWrap, K::BreakWord, true},     {P::OverflowWrap, K::BreakAll, false},
      {P::ScrollbarGutter, K::Stable, true},     {P::Cursor, K::NwseResize, true},
      {P::Cursor, K::WResize, true},             {P::Cursor, K::ContextMenu, true},
      {P::Cursor, K::VerticalText, true},        {P::Cursor, K::Hidden, false},
      {P::BorderCollapse, K::Separate, true},    {P::TableLayout, K::Fixed, true},
      {P::TableLayout, K::Separate, false},      {P::UserSelect, K::All, true},
      {P::UserSelect, K::Text, true},            {P::UserSelect, K::Contain, false},
      {P::FontWeight, K::Bolder, true},          {P::FontWeight, K::Lighter, true},
      {P::FontWeight, K::Italic, false},         {P::LineHeight, K::Normal, true},
      {P::LetterSpacing, K::Normal, true},       {P::FontStyle, K::Italic, true},
      {P::FontStyle, K::Bold, false},            {P::TextAlign, K::Start, true},
      {P::TextAlign, K::Middle, false},          {P::WhiteSpace, K::PreLine, true},
      {P::WhiteSpace, K::Wrap, false},           {P::WordBreak, K::KeepAll, true},
      {P::WordBreak, K::BreakWord, false},       {P::TextOverflow, K::Ellipsis, true},
      {P::TextDecoration, K::LineThrough, true}, {P::TextDecoration, K::Italic, false},
      {P::Float, K::Left, true},                 {P::Float, K::Both, false},
      {P::Clear, K::Both, true},                 {P::TextTransform, K::Capitalize, true},
      {P::Visibility, K::Hidden, true},          {P::Visibility, K::Collapse, false},
      {P::PointerEvents, K::None, true},         {P::VerticalAlign, K::TextBottom, true},
      {P::VerticalAlign, K::Center, false},      {P::Direction, K::Rtl, true},
      {P::UnicodeBidi, K::Plaintext, true},      {P::UnicodeBidi, K::Isolate, true},
      {P::UnicodeBidi, K::Ltr, false},           {P::BackgroundRepeat, K::RepeatX, true},
      {P::BackgroundSize, K::Cover, true},       {P::BackgroundSize, K::Repeat, false},
      {P::GridRowStart, K::Auto, true},          {P::Content, K::None, true},
      // Properties with only a value grammar take no keyword of their own.
      {P::Opacity, K::None, false},              {P::FontSize, K::Auto, false},
      {P::FlexGrow, K::Auto, false},             {P::BoxShadow, K::Inherit, true},
      {P::FontFamily, K::Initial, true},
  };
  for (const KeywordRow& row : rows) {
    // Both names go into the trace, so a failing row reads like "display: visible".
    SCOPED_TRACE(std::string(property_name(row.property)) + ": " + std::string(keyword_name(row.keyword)));
    EXPECT_EQ(property_accepts_keyword(row.property, row.keyword), row.accepted);
  }
}

// Every id below property_count, internal ids included, accepts inherit, initial and unset.
TEST(PropertyKeywords, EveryPropertyTakesTheCascadeKeywords) {
  for (std::size_t id = 0; id < property_count; ++id) {
    const auto property = static_cast<PropertyId>(id);
    SCOPED_TRACE(std::string(property_name(property)));
    for (KeywordId keyword : {KeywordId::Inherit, KeywordId::Initial, KeywordId::Unset})
      EXPECT_TRUE(property_accepts_keyword(property, keyword));
  }
}

// property_keyword_sets is indexed by the numeric PropertyId. Each count adds 3 for the cascade
// keywords, so Display holds 21 + 3 = 24 entries. Opacity and Custom hold only those three.
TEST(PropertyKeywords, SomeWholeListsHaveExactlyTheirListedSize) {
  // Sizes pin the whole of a few lists, so a keyword slipped into one shows.
  struct SizeRow {
    PropertyId property;
    std::size_t keywords;  // the cascade keywords included
  };
  using P = PropertyId;
  const SizeRow rows[] = {
      {P::Display, 21 + 3}, {P::Cursor, 32 + 3}, {P::Position, 5 + 3},  {P::AlignSelf, 10 + 3},
      {P::Opacity, 3},      {P::Custom, 3},      {P::FontWeight, 4 + 3}, {P::VerticalAlign, 8 + 3},
  };
  for (const SizeRow& row : rows) {
    SCOPED_TRACE(std::string(property_name(row.property)));
    EXPECT_EQ(property_keyword_sets[static_cast<std::size_t>(row.property)].size(), row.keywords);
  }
}

// Out-of-range ids on either side give false, even for Inherit, which every real property accepts.
TEST(PropertyKeywords, UnknownIdsTakeNothing) {
  EXPECT_FALSE(property_accepts_keyword(PropertyId::Unknown, KeywordId::Inherit));
  EXPECT_FALSE(property_accepts_keyword(static_cast<PropertyId>(property_count), KeywordId::Inherit));
  EXPECT_FALSE(property_accepts_keyword(PropertyId::Display, KeywordId::Unknown));
  EXPECT_FALSE(property_accepts_keyword(PropertyId::Display, static_cast<KeywordId>(keyword_count)));
}

}  // namespace
}  // namespace dunmere::css
