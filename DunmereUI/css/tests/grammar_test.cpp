/*
 * Tests the CSS longhand grammar: that each property name reaches its grammar row, which values
 * each row takes or refuses, and how `parse_longhand` copes with hostile input, arena refusal and
 * invalid text. Most tests are tables of `Case` rows run through `check`. Each row goes to
 * `parsed`, which finds the id with `id_of`, parses into a fresh arena and turns the result into a
 * short string with `shown`, or into "invalid" or "oom". `same` compares every field of a `Value`,
 * so a failed parse can be shown to have left its output untouched. The memory tests put a
 * `dom::ScopedAllocationFailure` in scope around a single call.
 */
#include "css/grammar.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "css/tests/name_spellings.hpp"
#include "dom/alloc.hpp"

namespace dunmere::css {
namespace {

// Longhands by name: the names a stylesheet uses, or the dump names of the
// ids only shorthands set.
PropertyId id_of(std::string_view name) {
  // The lookup runs first and the scan of `property_table` second, so a name found either way maps
  // to its id. When neither finds it the result is Unknown, which `parsed` reports as "no such
  // property" so that a mistyped table row fails visibly.
  const PropertyId id = property_lookup(name.data(), name.size());
  if (id != PropertyId::Unknown) return id;
  for (const PropertyEntry& entry : property_table)
    if (entry.name == name) return entry.id;
  return PropertyId::Unknown;
}

// `%g` gives the shortest plain form, so 2.0f prints as "2" and 1.5f as "1.5". This is why
// expected strings read "len:12px" and not "len:12.000000px". The 32-byte buffer is far longer
// than any `%g` float output.
std::string number_text(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Auto ignores the number. None prints the bare number, which is how pairs of plain numbers show,
// for example "pair:2,0.5" for scale and "pair:16,9" for aspect-ratio. Any other unit gives "?" so
// an unexpected unit stands out in a failure message.
std::string length_text(float value, Unit unit) {
  switch (unit) {
    case Unit::Auto: return "auto";
    case Unit::None: return number_text(value);
    case Unit::Px: return number_text(value) + "px";
    case Unit::Percent: return number_text(value) + "%";
    case Unit::Em: return number_text(value) + "em";
    case Unit::Rem: return number_text(value) + "rem";
    case Unit::Vw: return number_text(value) + "vw";
    case Unit::Vh: return number_text(value) + "vh";
    default: break;
  }
  return "?";
}

// A calc term is a sum of coefficients, one per unit slot. The `units` array is read in slot order
// (px, %, em, rem, vw, vh). Zero coefficients are skipped. A "+" goes only before a positive
// coefficient that is not the first; negatives bring their own minus sign. For example calc(100% -
// 2 * 8px) stores px -16 and % 100, which prints "-16px+100%". A term whose coefficients are all
// zero prints "0".
std::string sum_text(const CalcSum& sum) {
  // Indexed by slot number, so this order must match the slot order of `CalcSum::coefficient`.
  static const char* const units[] = {"px", "%", "em", "rem", "vw", "vh"};
  std::string out;
  for (std::size_t i = 0; i < calc_slot_count; ++i) {
    if (sum.coefficient[i] == 0.0f) continue;
    if (!out.empty() && sum.coefficient[i] > 0.0f) out += "+";
    out += number_text(sum.coefficient[i]) + units[i];
  }
  return out.empty() ? "0" : out;
}

// Joins a list's text items with "|" inside brackets, so two items read "[a|b]". An empty list and
// a list of one empty item both print "[]".
std::string texts(const Value& value) {
  std::string out;
  for (const TextRef& item : value.items<TextRef>()) {
    if (!out.empty()) out += "|";
    out += item.view();
  }
  return "[" + out + "]";
}

// A short, exact picture of a value for the tables below.
std::string shown(const Value& value) {
  // Each kind gets a prefix, so a value of the wrong kind never matches even when its number
  // agrees.
  switch (value.kind) {
    case ValueKind::None: return "none?";
    case ValueKind::Keyword: return "kw:" + std::string(keyword_name(value.keyword));
    // A length whose unit is None prints "none" (as for max-width: none) rather than the bare
    // number that `length_text` would give.
    case ValueKind::Length: return "len:" + (value.unit == Unit::None ? "none" : length_text(value.number, value.unit));
    case ValueKind::Number: return "num:" + number_text(value.number);
    case ValueKind::Integer: return "int:" + std::to_string(value.integer);
    case ValueKind::Color: {
      if (value.current_color) return "color:currentcolor";
      char text[24];
      // Eight hex digits with alpha first, so #0f08 becomes 0x8800FF00.
      std::snprintf(text, sizeof text, "color:0x%08X", static_cast<unsigned>(value.argb));
      return text;
    }
    case ValueKind::Unparsed: return "unparsed:" + std::string(value.text());
    case ValueKind::Calc: {
      const CalcValue& calc = value.calc();
      static const char* const ops[] = {"calc", "min", "max", "clamp"};
      // The op name is taken by indexing with the enum's value, in the order calc, min, max,
      // clamp. Terms are joined with ";", so clamp(1px, 50%, 3rem) shows as
      // "calc:clamp(1px;50%;3rem)".
      std::string out = std::string("calc:") + ops[static_cast<int>(calc.op)] + "(";
      for (std::size_t i = 0; i < calc.term_count(); ++i) out += (i ? ";" : "") + sum_text(calc.terms[i]);
      return out + ")";
    }
    case ValueKind::Pair:
      return "pair:" + length_text(value.number, value.unit) + "," + length_text(value.number2, value.unit2);
    case ValueKind::Span: return "span:" + std::to_string(value.integer);
    case ValueKind::Name: return "name:" + std::string(value.text());
    case ValueKind::Text: return "text:" + std::string(value.text());
    case ValueKind::List:
      switch (value.list) {
        case ListKind::FontFamilies: return "fonts" + texts(value);
        case ListKind::AreaRows: return "areas" + texts(value);
        case ListKind::Content: return "content" + texts(value);
        // For other list kinds only the numeric kind and item count are shown; their items are
        // checked in the list grammars' own tests.
        default: return "list:" + std::to_string(static_cast<int>(value.list)) + "#" + std::to_string(value.count);
      }
  }
  // Reached only for a kind value outside the enumerators handled above.
  return "?";
}

// Every field, so a parser that writes part of `out` before failing is
// caught.
bool same(const Value& a, const Value& b) {
  // `data` is compared as stored, so a value that points at arena memory matches only if it points
  // at the same place.
  return a.kind == b.kind && a.unit == b.unit && a.unit2 == b.unit2 && a.list == b.list && a.keyword == b.keyword &&
         a.current_color == b.current_color && a.number == b.number && a.number2 == b.number2 &&
         a.integer == b.integer && a.argb == b.argb && a.count == b.count && a.data == b.data;
}

// Parses from a block of exactly the text's length, so the address
// sanitizer catches a read past it.
std::string parsed(std::string_view property, std::string_view text) {
  // A name neither lookup knows gives a string that no expected value uses, so the table row fails
  // rather than passing by chance.
  const PropertyId id = id_of(property);
  if (id == PropertyId::Unknown) return "no such property";
  // The vector's heap block holds exactly the text, with no terminator, and only pointer and
  // length are passed. A parser that reads one byte past the end therefore touches memory outside
  // the block.
  const std::vector<char> bytes(text.begin(), text.end());
  // A fresh arena per call, so nothing from an earlier row is left in it.
  dom::Arena arena;
  Value value;
  switch (parse_longhand(id, bytes.data(), bytes.size(), arena, value)) {
    case ParseStatus::Ok: return shown(value);
    case ParseStatus::Invalid: return "invalid";
    case ParseStatus::OutOfMemory: return "oom";
  }
  return "?";
}

// One table row: a property name as a stylesheet writes it, the input text, and the expected
// `shown` string, or "invalid" or "oom".
struct Case {
  const char* property;
  const char* text;
  const char* expected;
};

// Uses EXPECT rather than ASSERT, so every row runs and each failure names its property and text.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(parsed(c.property, c.text), c.expected) << c.property << ": " << c.text;
}

// ------------------------------------------------------------ the table

TEST(CssGrammar, EveryNameAndAliasDispatchesToItsRow) {
  using G = Grammar;
  // Written out independently of the engine's table.
  const std::map<std::string, G> rows = {
      {"display", G::KeywordOnly}, {"position", G::KeywordOnly}, {"box-sizing", G::KeywordOnly},
      {"overflow", G::KeywordOnly}, {"z-index", G::Integer}, {"width", G::LengthPercentCalc},
      {"height", G::LengthPercentCalc}, {"min-width", G::LengthPercentCalc}, {"min-height", G::LengthPercentCalc},
      {"max-width", G::LengthPercentCalc}, {"max-height", G::LengthPercentCalc},
      {"margin-top", G::LengthPercentCalc}, {"margin-block-start", G::LengthPercentCalc},
      {"margin-right", G::LengthPercentCalc}, {"margin-bottom", G::LengthPercentCalc},
      {"margin-block-end", G::LengthPercentCalc}, {"margin-left", G::LengthPercentCalc},
      {"padding-top", G::LengthPercentCalc}, {"padding-block-start", G::LengthPercentCalc},
      {"padding-right", G::LengthPercentCalc}, {"padding-bottom", G::LengthPercentCalc},
      {"padding-block-end", G::LengthPercentCalc}, {"padding-left", G::LengthPercentCalc},
      {"top", G::LengthPercentCalc}, {"inset-block-start", G::LengthPercentCalc}, {"right", G::LengthPercentCalc},
      {"bottom", G::LengthPercentCalc}, {"inset-block-end", G::LengthPercentCalc}, {"left", G::LengthPercentCalc},
      {"flex-direction", G::KeywordOnly}, {"flex-wrap", G::KeywordOnly}, {"flex-grow", G::NonNegativeNumber},
      {"flex-shrink", G::NonNegativeNumber}, {"flex-basis", G::LengthPercentCalc},
      {"align-items", G::KeywordOnly}, {"align-self", G::KeywordOnly}, {"align-content", G::KeywordOnly},
      {"justify-content", G::KeywordOnly}, {"row-gap", G::LengthPercentCalc}, {"column-gap", G::LengthPercentCalc},
      {"grid-template-columns", G::Tracks}, {"grid-template-rows", G::Tracks},
      {"grid-auto-columns", G::AutoTracks}, {"grid-auto-rows", G::AutoTracks},
      {"grid-column-start", G::GridLine}, {"grid-column-end", G::GridLine}, {"grid-row-start", G::GridLine},
      {"grid-row-end", G::GridLine}, {"justify-items", G::KeywordOnly}, {"justify-self", G::KeywordOnly},
      {"color", G::Color}, {"accent-color", G::Color}, {"caret-color", G::Color},
      {"background-color", G::Color}, {"background-image", G::BackgroundImage},
      {"background-size", G::BackgroundSize}, {"background-position", G::Position},
      {"background-repeat", G::KeywordOnly}, {"box-shadow", G::Shadows}, {"object-fit", G::KeywordOnly},
      {"border-top-width", G::LengthOnly}, {"border-right-width", G::LengthOnly},
      {"border-bottom-width", G::LengthOnly}, {"border-left-width", G::LengthOnly},
      {"border-top-color", G::Color}, {"border-right-color", G::Color}, {"border-bottom-color", G::Color},
      {"border-left-color", G::Color}, {"border-style", G::KeywordOnly}, {"border-top-left-radius", G::Radius},
      {"border-top-right-radius", G::Radius}, {"border-bottom-right-radius", G::Radius},
      {"border-bottom-left-radius", G::Radius}, {"opacity", G::Opacity}, {"transform", G::Transform},
      {"transform-origin", G::Position}, {"order", G::Integer}, {"aspect-ratio", G::AspectRatio},
      {"list-style-type", G::KeywordOnly}, {"list-style-position", G::KeywordOnly},
      {"overflow-wrap", G::KeywordOnly}, {"word-wrap", G::KeywordOnly}, {"scrollbar-gutter", G::KeywordOnly},
      {"grid-template-areas", G::Areas}, {"grid-area-name", G::AreaName}, {"translate", G::Translate},
      {"rotate", G::Rotate}, {"scale", G::Scale}, {"cursor", G::KeywordOnly}, {"border-collapse", G::KeywordOnly},
      {"border-spacing-horizontal", G::LengthPercentCalc}, {"border-spacing-vertical", G::LengthPercentCalc},
      {"table-layout", G::KeywordOnly}, {"user-select", G::KeywordOnly}, {"-webkit-user-select", G::KeywordOnly},
      {"object-position", G::Position}, {"text-indent", G::LengthPercentCalc}, {"line-clamp", G::Integer},
      {"-webkit-line-clamp", G::Integer}, {"filter", G::Filters}, {"backdrop-filter", G::Filters},
      {"font-family", G::FontFamily}, {"font-size", G::FontSize}, {"font-weight", G::FontWeight},
      {"line-height", G::LineHeight}, {"font-style", G::KeywordOnly}, {"text-align", G::KeywordOnly},
      {"white-space", G::KeywordOnly}, {"word-break", G::KeywordOnly}, {"text-overflow", G::KeywordOnly},
      {"text-decoration", G::KeywordOnly}, {"float", G::KeywordOnly}, {"clear", G::KeywordOnly},
      {"text-transform", G::KeywordOnly}, {"visibility", G::KeywordOnly}, {"pointer-events", G::KeywordOnly},
      {"outline-width", G::LengthOnly}, {"outline-color", G::Color}, {"outline-offset", G::LengthPercentCalc},
      {"outline-style", G::KeywordOnly}, {"text-shadow", G::TextShadows}, {"letter-spacing", G::LengthPercentCalc},
      {"vertical-align", G::VerticalAlign}, {"direction", G::KeywordOnly}, {"unicode-bidi", G::KeywordOnly},
      {"margin-inline-start", G::LengthPercentCalc}, {"margin-inline-end", G::LengthPercentCalc},
      {"padding-inline-start", G::LengthPercentCalc}, {"padding-inline-end", G::LengthPercentCalc},
      {"inset-inline-start", G::LengthPercentCalc}, {"inset-inline-end", G::LengthPercentCalc},
      {"border-inline-start-width", G::LengthOnly}, {"border-inline-end-width", G::LengthOnly},
      {"border-inline-start-color", G::Color}, {"border-inline-end-color", G::Color},
      {"transition", G::Transitions}, {"animation", G::Animations}, {"content", G::Content},
  };
  // Every name a stylesheet can use, and every internal longhand, is in
  // the list above and comes to its row.
  for (const PropertyName& name : property_names) {
    // The first direction: every name that `property_names` lists must be in the independent map,
    // so no name goes untested.
    const auto row = rows.find(std::string(name.name));
    ASSERT_NE(row, rows.end()) << name.name;
    // The row the engine dispatches to must be the one the map gives.
    EXPECT_EQ(property_grammar(name.id), row->second) << name.name;
  }
  // The second direction: every name in the map must resolve through `id_of` to a real id with the
  // same grammar. This catches a map entry the engine no longer knows.
  for (const auto& [name, grammar] : rows) {
    const PropertyId id = id_of(name);
    ASSERT_NE(id, PropertyId::Unknown) << name;
    EXPECT_EQ(property_grammar(id), grammar) << name;
  }
  // Ids that are not parsable longhands, including one past the last valid id, must map to
  // Internal.
  EXPECT_EQ(property_grammar(PropertyId::Custom), Grammar::Internal);
  EXPECT_EQ(property_grammar(PropertyId::PendingShorthand), Grammar::Internal);
  EXPECT_EQ(property_grammar(PropertyId::Unknown), Grammar::Internal);
  EXPECT_EQ(property_grammar(static_cast<PropertyId>(property_count)), Grammar::Internal);
}

// A value only its row's grammar takes, so a name sent to the wrong row
// (or to no row) shows up. Keyword rows are checked with a keyword of
// their own set; list rows belong to the list grammars' tests.
TEST(CssGrammar, EachNameParsesAValueOnlyItsRowTakes) {
  // One sample per grammar that is neither keyword-only nor a list. Each sample is meant to be
  // accepted only by its own row.
  const std::map<Grammar, const char*> samples = {
      {Grammar::LengthPercentCalc, "calc(100% - 3px)"}, {Grammar::Radius, "1px 2%"},
      {Grammar::LengthOnly, "thick"}, {Grammar::Integer, "7"}, {Grammar::NonNegativeNumber, "2.5"},
      {Grammar::Opacity, "40%"}, {Grammar::FontSize, "2em"}, {Grammar::LineHeight, "1.25"},
      {Grammar::FontWeight, "650"}, {Grammar::FontFamily, "Noto Sans, serif"}, {Grammar::Color, "#0f08"},
      {Grammar::BackgroundSize, "auto 10px"}, {Grammar::Position, "right top"}, {Grammar::Translate, "5px"},
      {Grammar::Rotate, "0.5turn"}, {Grammar::Scale, "2"}, {Grammar::Areas, "\"a b\""},
      {Grammar::GridLine, "span 2"}, {Grammar::AreaName, "main"}, {Grammar::AspectRatio, "16 / 9"},
      {Grammar::Content, "\"x\""}, {Grammar::VerticalAlign, "-2px"},
  };
  for (const PropertyName& name : property_names) {
    const Grammar grammar = property_grammar(name.id);
    // Keyword-only rows have no shared sample, so each one is tested with a keyword from its own
    // accepted set.
    if (grammar == Grammar::KeywordOnly) {
      KeywordId own = KeywordId::Unknown;
      // Scans keyword ids in index order and keeps the first one the property accepts. The loop
      // condition stops the scan once a keyword is found. The three cascade keywords are skipped
      // because every longhand accepts them, so they say nothing about the row.
      for (std::size_t k = 0; k < keyword_count && own == KeywordId::Unknown; ++k) {
        const auto keyword = static_cast<KeywordId>(k);
        if (keyword != KeywordId::Inherit && keyword != KeywordId::Initial && keyword != KeywordId::Unset &&
            property_accepts_keyword(name.id, keyword))
          own = keyword;
      }
      // Every keyword-only property must accept at least one keyword of its own.
      ASSERT_NE(own, KeywordId::Unknown) << name.name;
      EXPECT_EQ(parsed(name.name, keyword_name(own)), "kw:" + std::string(keyword_name(own))) << name.name;
      // A length must be refused by a keyword-only row.
      EXPECT_EQ(parsed(name.name, "12px"), "invalid") << name.name;
      continue;
    }
    const auto sample = samples.find(grammar);
    // List rows and any other grammar without a sample are skipped here;
    // `ListRowsDispatchToTheirListGrammar` covers the list rows.
    if (sample == samples.end()) continue;
    EXPECT_NE(parsed(name.name, sample->second), "invalid") << name.name << ": " << sample->second;
    // And a value of a different form is not taken.
    EXPECT_EQ(parsed(name.name, "\"x\" 12px"), "invalid") << name.name;
  }
}

TEST(CssGrammar, CascadeKeywordsOnEveryLonghandInAnyCase) {
  // Walks every id by index and reads its name from `property_table` at the same index. This
  // relies on the table's position matching the id's value. Internal ids are skipped because they
  // are never parsed.
  for (std::size_t i = 0; i < property_count; ++i) {
    const auto id = static_cast<PropertyId>(i);
    if (property_grammar(id) == Grammar::Internal) continue;
    const std::string_view name = property_table[i].name;
    for (const char* keyword : {"inherit", "initial", "unset"}) {
      // Each spelling from `testing::spellings` is wrapped in a leading space and a trailing tab,
      // so this checks both case folding and trimming. Every spelling must come back as the
      // lowercase keyword.
      for (const std::string& spelling : testing::spellings(keyword)) {
        EXPECT_EQ(parsed(name, " " + spelling + "\t"), std::string("kw:") + keyword) << name << ": " << spelling;
      }
    }
  }
}

TEST(CssGrammar, InternalAndUnknownIdsAreNeverParsed) {
  dom::Arena arena;
  // Set to a known integer before parsing, so any write by a refused parse shows up in `same`.
  Value value = Value::make_integer(5);
  // The list includes one past the last id and a negative id, so a parser that indexes a table by
  // id without a range check would be caught.
  for (PropertyId id : {PropertyId::Custom, PropertyId::PendingShorthand, PropertyId::Unknown,
                        static_cast<PropertyId>(property_count), static_cast<PropertyId>(-7)}) {
    // Even "inherit", which every real longhand accepts, must be refused for these ids.
    EXPECT_EQ(parse_longhand(id, "inherit", arena, value), ParseStatus::Invalid);
    EXPECT_TRUE(same(value, Value::make_integer(5)));
  }
}

// ------------------------------------------------------------ keywords

TEST(CssGrammar, KeywordsAndTheAutoAndNoneOfLengths) {
  // Keyword matching folds case and decodes CSS escapes before comparing names. A keyword that
  // exists but is outside the property's own set is refused like an unknown word.
  check({
      {"display", "FLEX", "kw:flex"},
      {"display", "-webkit-box", "kw:-webkit-box"},
      {"display", "fle\\78", "kw:flex"},  // an escaped name is the same keyword
      {"display", "flex block", "invalid"},
      {"display", "bold", "invalid"},  // a keyword, but not one of display's
      {"display", "flexx", "invalid"},
      {"position", "sticky", "kw:sticky"},
      {"cursor", "nwse-resize", "kw:nwse-resize"},
      {"text-decoration", "line-through", "kw:line-through"},
      // Length properties keep auto and none as units.
      {"width", "auto", "len:auto"},
      {"width", "AUTO", "len:auto"},
      {"max-width", "none", "len:none"},
      {"flex-basis", "auto", "len:auto"},
      {"margin-left", "auto", "len:auto"},
      {"top", "auto", "len:auto"},
      {"inset-inline-end", "auto", "len:auto"},
      {"outline-width", "none", "len:none"},
      {"padding-top", "auto", "invalid"},  // not in its set
      {"row-gap", "none", "invalid"},
      // Everywhere else they are keywords.
      {"z-index", "auto", "kw:auto"},
      {"overflow", "auto", "kw:auto"},
      {"align-self", "auto", "kw:auto"},
      {"accent-color", "auto", "kw:auto"},
      {"grid-row-start", "auto", "kw:auto"},
      {"aspect-ratio", "auto", "kw:auto"},
      {"transform", "none", "kw:none"},
      {"rotate", "none", "kw:none"},
      {"line-clamp", "none", "kw:none"},
      {"content", "none", "kw:none"},
      {"font-weight", "bolder", "kw:bolder"},
      {"line-height", "Normal", "kw:normal"},
      {"letter-spacing", "normal", "kw:normal"},
      {"background-size", "cover", "kw:cover"},
      {"background-repeat", "repeat-x", "kw:repeat-x"},
      {"vertical-align", "text-top", "kw:text-top"},
      {"color", "auto", "invalid"},
  });
}

// ------------------------------------------------------------ the rows

TEST(CssGrammar, LengthPercentageAndCalcRows) {
  // Absolute units are stored as px and ch is stored as em: 2in becomes 2 × 96 = 192px, and 1ch
  // becomes 0.5em. A bare 0 becomes 0px, but any other unitless number is refused. Calc folds
  // constants into the unit slots, so 2 * 8px becomes a px coefficient of -16. "-0px" is expected
  // as "0px" because `%g` prints negative zero as "-0", so the stored number must be positive
  // zero. Comments around a value are skipped.
  check({
      {"width", "12px", "len:12px"},
      {"width", "  50%  ", "len:50%"},
      {"width", "1.5em", "len:1.5em"},
      {"width", "2REM", "len:2rem"},
      {"width", "10vw", "len:10vw"},
      {"width", "5Vh", "len:5vh"},
      {"width", "2in", "len:192px"},
      {"width", "1ch", "len:0.5em"},
      {"width", "0", "len:0px"},
      {"width", "-0px", "len:0px"},
      {"width", "/* before */ 3px /* after */", "len:3px"},
      {"width", "calc(100% - 2 * 8px)", "calc:calc(-16px+100%)"},
      {"width", "CALC(1em + 2px)", "calc:calc(2px+1em)"},
      {"width", "min(10px, 5vw)", "calc:min(10px;5vw)"},
      {"width", "clamp(1px, 50%, 3rem)", "calc:clamp(1px;50%;3rem)"},
      {"width", "calc(10px / 0)", "invalid"},
      {"width", "calc(10px) 2px", "invalid"},
      {"width", "foo(10px)", "invalid"},
      {"width", "12", "invalid"},
      {"width", "12qq", "invalid"},
      {"width", "12px 3px", "invalid"},
      {"width", "12px,", "invalid"},
      {"width", "", "invalid"},
      {"width", " \t\n ", "invalid"},
      {"width", "\"12px\"", "invalid"},
      // Which rows may go below zero.
      {"width", "-1px", "invalid"},
      {"min-height", "-1%", "invalid"},
      {"max-width", "-2em", "invalid"},
      {"padding-left", "-1px", "invalid"},
      {"padding-inline-start", "-1px", "invalid"},
      {"row-gap", "-4px", "invalid"},
      {"flex-basis", "-1px", "invalid"},
      {"border-spacing-vertical", "-1px", "invalid"},
      {"border-spacing-horizontal", "2px", "len:2px"},
      {"margin-top", "-1px", "len:-1px"},
      {"margin-block-end", "-5%", "len:-5%"},
      {"margin-inline-start", "-2em", "len:-2em"},
      {"left", "-3px", "len:-3px"},
      {"inset-block-start", "-3px", "len:-3px"},
      {"inset-inline-start", "-3px", "len:-3px"},
      {"text-indent", "-2em", "len:-2em"},
      {"letter-spacing", "-0.5px", "len:-0.5px"},
      {"outline-offset", "-2px", "len:-2px"},
  });
}

TEST(CssGrammar, RadiusAndBorderWidthRows) {
  // A single radius is a length and two radii form a pair; three values, negatives and auto are
  // refused. The border-width keywords map to fixed lengths: thin is 1px, medium is 3px and thick
  // is 5px. Percentages are refused for widths.
  check({
      {"border-top-left-radius", "4px", "len:4px"},
      {"border-top-left-radius", "4px 50%", "pair:4px,50%"},
      {"border-bottom-right-radius", "0", "len:0px"},
      {"border-top-left-radius", "-4px", "invalid"},
      {"border-top-left-radius", "4px -1px", "invalid"},
      {"border-top-left-radius", "1px 2px 3px", "invalid"},
      {"border-top-left-radius", "auto", "invalid"},
      {"border-top-width", "thin", "len:1px"},
      {"border-right-width", "MEDIUM", "len:3px"},
      {"border-left-width", "thick", "len:5px"},
      {"border-bottom-width", "2px", "len:2px"},
      {"border-inline-start-width", "0.1em", "len:0.1em"},
      {"outline-width", "0", "len:0px"},
      {"border-top-width", "10%", "invalid"},
      {"border-top-width", "-1px", "invalid"},
      {"border-top-width", "thin thick", "invalid"},
      {"border-top-width", "huge", "invalid"},
      {"border-top-width", "none", "invalid"},
  });
}

TEST(CssGrammar, NumberRows) {
  // Integers outside the 32-bit range are clamped: 99999999999 becomes 2147483647. Fractions and
  // exponent forms are refused even when their value is whole, as with 1e3. Opacity clamps values
  // above 1 (1.5 and 250% both give 1) but refuses every negative. A percentage is divided by 100,
  // so 40% gives 0.4. Line clamp takes only positive integers.
  check({
      {"z-index", "5", "int:5"},
      {"z-index", "-3", "int:-3"},
      {"z-index", "+0", "int:0"},
      {"z-index", "99999999999", "int:2147483647"},
      {"z-index", "-99999999999", "int:-2147483648"},
      {"z-index", "1.5", "invalid"},
      {"z-index", "1e3", "invalid"},
      {"z-index", "1e39", "invalid"},
      {"z-index", "5px", "invalid"},
      {"order", "-1", "int:-1"},
      {"line-clamp", "3", "int:3"},
      {"-webkit-line-clamp", "1", "int:1"},
      {"line-clamp", "0", "invalid"},
      {"line-clamp", "-2", "invalid"},
      {"flex-grow", "2", "num:2"},
      {"flex-shrink", "0", "num:0"},
      {"flex-grow", "0.25", "num:0.25"},
      {"flex-grow", "-1", "invalid"},
      {"flex-grow", "1px", "invalid"},
      {"flex-grow", "1e39", "invalid"},
      {"opacity", "0.5", "num:0.5"},
      {"opacity", "1.5", "num:1"},
      {"opacity", "40%", "num:0.4"},
      {"opacity", "250%", "num:1"},
      {"opacity", "0", "num:0"},
      {"opacity", "-1", "invalid"},
      {"opacity", "-0.01", "invalid"},
      {"opacity", "-10%", "invalid"},
      {"opacity", "1e39", "invalid"},
      {"opacity", "1e39%", "invalid"},
      {"opacity", "0.5 0.5", "invalid"},
      {"opacity", "auto", "invalid"},
  });
}

TEST(CssGrammar, FontRows) {
  // 12pt is stored as 16px (12 × 4/3). Line-height keeps a unitless number as a number and a
  // number with a unit as a length. Font-weight takes numbers from 1 to 1000 inclusive, fractions
  // included. A font family is either a quoted string or a run of identifiers whose spacing
  // collapses to single spaces. Names may not be empty or doubled, and commas may not be missing
  // or doubled. A string still open at the end of the input is closed there, but a line feed
  // inside it makes the value invalid.
  check({
      {"font-size", "12px", "len:12px"},
      {"font-size", "120%", "len:120%"},
      {"font-size", "1.2em", "len:1.2em"},
      {"font-size", "12pt", "len:16px"},
      {"font-size", "0", "len:0px"},
      {"font-size", "-1px", "invalid"},
      {"font-size", "12", "invalid"},
      {"line-height", "1.5", "num:1.5"},
      {"line-height", "0", "num:0"},
      {"line-height", "20px", "len:20px"},
      {"line-height", "150%", "len:150%"},
      {"line-height", "-1", "invalid"},
      {"line-height", "-2px", "invalid"},
      {"line-height", "1.5 2", "invalid"},
      {"font-weight", "400", "num:400"},
      {"font-weight", "1", "num:1"},
      {"font-weight", "1000", "num:1000"},
      {"font-weight", "550.5", "num:550.5"},
      {"font-weight", "0", "invalid"},
      {"font-weight", "1001", "invalid"},
      {"font-weight", "bold 700", "invalid"},
      {"font-weight", "heavy", "invalid"},
      {"font-family", "Arial", "fonts[Arial]"},
      {"font-family", "\"Segoe UI\", sans-serif", "fonts[Segoe UI|sans-serif]"},
      {"font-family", "Noto   Sans  CJK ,\n'Malgun Gothic'", "fonts[Noto Sans CJK|Malgun Gothic]"},
      {"font-family", "'a\\27 b'", "fonts[a'b]"},
      {"font-family", "\"\"", "invalid"},
      {"font-family", "Arial, ''", "invalid"},
      {"font-family", "\"Open Sans", "fonts[Open Sans]"},  // the end closes the string
      {"font-family", "\"Open\nSans\"", "invalid"},        // a line feed breaks it
      {"font-family", "Arial,", "invalid"},
      {"font-family", ", Arial", "invalid"},
      {"font-family", "Arial,,serif", "invalid"},
      {"font-family", "Arial \"Bold\"", "invalid"},
      {"font-family", "\"Bold\" Arial", "invalid"},
      {"font-family", "Arial, inherit", "invalid"},
      {"font-family", "12px", "invalid"},
      {"font-family", "Arial 12", "invalid"},
  });
}

TEST(CssGrammar, ColorRows) {
  // Results are ARGB. In rgb(255 0 0 / 50%) the alpha is 0.5 × 255 = 127.5, which is expected as
  // 0x80 (128). hsl(120, 100%, 50%) is pure green, 0xFF00FF00. A function still open at the end of
  // the input is closed there. Accent-color also takes auto as a keyword, while color refuses it.
  check({
      {"color", "#0f08", "color:0x8800FF00"},
      {"color", "ReBeccaPurple", "color:0xFF663399"},
      {"color", "currentColor", "color:currentcolor"},
      {"color", "transparent", "color:0x00000000"},
      {"background-color", "rgb(255 0 0 / 50%)", "color:0x80FF0000"},
      {"border-left-color", "rgba(1, 2, 3", "color:0xFF010203"},  // the end closes the function
      {"outline-color", "hsl(120, 100%, 50%)", "color:0xFF00FF00"},
      {"caret-color", "red", "color:0xFFFF0000"},
      {"accent-color", "AUTO", "kw:auto"},
      {"color", "red blue", "invalid"},
      {"color", "#12345", "invalid"},
      {"color", "notacolor", "invalid"},
      // A Kelvin sign is not the letter k.
      {"color", "\xE2\x84\xAA"
                "haki",
       "invalid"},
      {"color", "dar\xE2\x84\xAA"
                "haki",
       "invalid"},
      {"color", "\xC3\xA9", "invalid"},
  });
}

TEST(CssGrammar, BackgroundSizeAndPositionRows) {
  // A single background-size value gets auto as its second value. Position keywords become
  // percentages (left 0%, center 50%, right and bottom 100%). A lone horizontal value gets 50%
  // vertically. Two keywords may come in either order, but two on the same axis are refused. A
  // vertical keyword followed by a length, a length followed by a horizontal keyword, and three
  // values are all refused.
  check({
      {"background-size", "contain", "kw:contain"},
      {"background-size", "auto", "pair:auto,auto"},
      {"background-size", "10px", "pair:10px,auto"},
      {"background-size", "50% auto", "pair:50%,auto"},
      {"background-size", "auto 2em", "pair:auto,2em"},
      {"background-size", "-1px", "invalid"},
      {"background-size", "cover 10px", "invalid"},
      {"background-size", "1px 2px 3px", "invalid"},
      {"background-position", "left", "pair:0%,50%"},
      {"background-position", "top", "pair:50%,0%"},
      {"background-position", "center", "pair:50%,50%"},
      {"background-position", "right bottom", "pair:100%,100%"},
      {"background-position", "top left", "pair:0%,0%"},
      {"background-position", "left top", "pair:0%,0%"},
      {"background-position", "bottom center", "pair:50%,100%"},
      {"background-position", "center right", "pair:100%,50%"},
      {"background-position", "10px", "pair:10px,50%"},
      {"background-position", "10px 20%", "pair:10px,20%"},
      {"background-position", "-5px top", "pair:-5px,0%"},
      {"background-position", "left 3em", "pair:0%,3em"},
      {"object-position", "CENTER Top", "pair:50%,0%"},
      {"transform-origin", "0 0", "pair:0px,0px"},
      {"background-position", "left right", "invalid"},
      {"background-position", "top bottom", "invalid"},
      {"background-position", "top 10px", "invalid"},
      {"background-position", "10px left", "invalid"},
      {"background-position", "left top 5px", "invalid"},
      {"background-position", "middle", "invalid"},
  });
}

TEST(CssGrammar, IndividualTransformRows) {
  // A single translate value gets 0px as its second value. Rotate is stored in degrees: 0.25turn
  // is 90 and -100grad is -90, since 100grad is 90 degrees. A bare 0 is allowed, but any other
  // unitless angle is refused. A single scale value is used for both axes, 150% gives 1.5,
  // negatives are allowed and lengths are refused.
  check({
      {"translate", "10px", "pair:10px,0px"},
      {"translate", "10px -50%", "pair:10px,-50%"},
      {"translate", "1em 2em 3em", "invalid"},
      {"translate", "10", "invalid"},
      {"rotate", "45deg", "num:45"},
      {"rotate", "0.25turn", "num:90"},
      {"rotate", "-100grad", "num:-90"},
      {"rotate", "0", "num:0"},
      {"rotate", "45", "invalid"},
      {"rotate", "45deg 10deg", "invalid"},
      {"scale", "2", "pair:2,2"},
      {"scale", "2 0.5", "pair:2,0.5"},
      {"scale", "150%", "pair:1.5,1.5"},
      {"scale", "-1 1", "pair:-1,1"},
      {"scale", "2px", "invalid"},
      {"scale", "1 2 3", "invalid"},
      {"scale", "1e39", "invalid"},
  });
}

TEST(CssGrammar, GridRows) {
  // Every area row must have the same number of cells, and "a.b" counts as three cells. That is
  // why it matches "c d e" but not "c d". Grid lines take nonzero integers, with negatives
  // allowed. "span n" takes a positive integer in either order and is case-insensitive. Custom
  // names may use escapes, but a quoted name is refused, and an area name may not be span, auto or
  // a number.
  check({
      {"grid-template-areas", "\"head head\" \"side main\"", "areas[head head|side main]"},
      {"grid-template-areas", "'a . .'\n'b c ...'", "areas[a . .|b c ...]"},
      // "a.b" is three cells: a, an empty one, b.
      {"grid-template-areas", "\"a.b\" \"c d e\"", "areas[a.b|c d e]"},
      {"grid-template-areas", "\"a.b\" \"c d\"", "invalid"},
      {"grid-template-areas", "\"a b\" \"c\"", "invalid"},
      {"grid-template-areas", "\"\"", "invalid"},
      {"grid-template-areas", "\"   \"", "invalid"},
      {"grid-template-areas", "\"a #\"", "invalid"},
      {"grid-template-areas", "\"1a\"", "invalid"},
      {"grid-template-areas", "\"a\" b", "invalid"},
      {"grid-template-areas", "none", "kw:none"},
      {"grid-row-start", "3", "int:3"},
      {"grid-row-end", "-1", "int:-1"},
      {"grid-column-start", "0", "invalid"},
      {"grid-column-start", "1.5", "invalid"},
      {"grid-column-end", "span 2", "span:2"},
      {"grid-column-end", "2 SPAN", "span:2"},
      {"grid-column-end", "span 0", "invalid"},
      {"grid-column-end", "span -1", "invalid"},
      {"grid-column-end", "span", "invalid"},
      {"grid-column-end", "span 2 3", "invalid"},
      {"grid-column-end", "span span", "invalid"},
      {"grid-column-end", "2 3", "invalid"},
      {"grid-row-start", "sidebar", "name:sidebar"},
      {"grid-row-start", "side\\62 ar", "name:sidebar"},
      {"grid-row-start", "main side", "invalid"},
      {"grid-row-start", "\"main\"", "invalid"},
      {"grid-area-name", "main", "name:main"},
      {"grid-area-name", "span", "invalid"},
      {"grid-area-name", "auto", "invalid"},
      {"grid-area-name", "3", "invalid"},
      {"grid-area-name", "a b", "invalid"},
  });
}

TEST(CssGrammar, AspectRatioContentAndVerticalAlignRows) {
  // A single aspect-ratio number gets 1 as its denominator. Both numbers must be positive, and
  // only "/" separates them. Content items are strings separated only by whitespace, so a comma is
  // refused. Escapes in a string are decoded to UTF-8, which is why the expected text holds raw
  // bytes.
  check({
      {"aspect-ratio", "1.5", "pair:1.5,1"},
      {"aspect-ratio", "16 / 9", "pair:16,9"},
      {"aspect-ratio", "16/9", "pair:16,9"},
      {"aspect-ratio", "0", "invalid"},
      {"aspect-ratio", "16 / 0", "invalid"},
      {"aspect-ratio", "-1 / 2", "invalid"},
      {"aspect-ratio", "16 /", "invalid"},
      {"aspect-ratio", "16 / 9 / 2", "invalid"},
      {"aspect-ratio", "16 : 9", "invalid"},
      {"aspect-ratio", "16px", "invalid"},
      {"content", "\"\"", "content[]"},
      {"content", "\"a\" 'b'", "content[a|b]"},
      {"content", "\"\\201C\"", "content[\xE2\x80\x9C]"},
      {"content", "\"open", "content[open]"},
      {"content", "\"a\nb\"", "invalid"},
      {"content", "\"a\n \"b\"", "invalid"},  // a line feed breaks the first string
      {"content", "\"a\", \"b\"", "invalid"},
      {"content", "counter(x)", "invalid"},
      {"content", "normal", "invalid"},
      {"vertical-align", "middle", "kw:middle"},
      {"vertical-align", "-3px", "len:-3px"},
      {"vertical-align", "20%", "len:20%"},
      {"vertical-align", "center", "invalid"},
      {"vertical-align", "3", "invalid"},
  });
}

// The list rows only hand the text on (the lists have their own tests):
// each comes to its own list grammar, with the right variant.
TEST(CssGrammar, ListRowsDispatchToTheirListGrammar) {
  // `kind` of None marks a row that must be refused; any other kind is the list variant the parse
  // must produce.
  struct Row {
    const char* property;
    const char* text;
    ListKind kind;  // None: invalid
  };
  const Row rows[] = {
      {"box-shadow", "inset 1px 2px 3px 4px red, 0 0 2px blue", ListKind::BoxShadows},
      {"text-shadow", "1px 1px 2px red", ListKind::TextShadows},
      {"text-shadow", "inset 1px 1px red", ListKind::None},  // text shadows have no inset
      {"background-image", "url(logo), linear-gradient(red, blue)", ListKind::Images},
      {"transform", "translate(1px) rotate(45deg)", ListKind::Transforms},
      {"filter", "blur(2px) grayscale(50%)", ListKind::Filters},
      {"backdrop-filter", "blur(4px)", ListKind::Filters},
      {"grid-template-columns", "repeat(3, 1fr) 10px", ListKind::Tracks},
      {"grid-template-rows", "auto 1fr", ListKind::Tracks},
      {"grid-auto-rows", "auto", ListKind::Tracks},
      {"grid-auto-columns", "repeat(3, 1fr)", ListKind::None},  // no repeat() there
      {"transition", "opacity 0s 500ms", ListKind::Transitions},
      {"animation", "spin 1s infinite", ListKind::Animations},
  };
  for (const Row& row : rows) {
    dom::Arena arena;
    Value value;
    const std::string text = row.text;
    // Uses the overload that takes a std::string, not pointer and length.
    const ParseStatus status = parse_longhand(id_of(row.property), text, arena, value);
    if (row.kind == ListKind::None) {
      EXPECT_EQ(status, ParseStatus::Invalid) << row.property << ": " << row.text;
      continue;
    }
    // ASSERT ends the test here on failure, so the value's fields are never read after a failed
    // parse.
    ASSERT_EQ(status, ParseStatus::Ok) << row.property << ": " << row.text;
    EXPECT_EQ(value.kind, ValueKind::List) << row.property;
    EXPECT_EQ(value.list, row.kind) << row.property;
  }
}

// List rows take none as a keyword in any case and with spaces around it. Any token after it, such
// as "}", makes the value invalid, and so does a lone "}".
TEST(CssGrammar, ListRowsTakeNoneAsAKeyword) {
  for (const char* property : {"box-shadow", "text-shadow", "background-image", "transform", "filter",
                               "backdrop-filter", "grid-template-columns", "grid-template-rows", "transition",
                               "animation"}) {
    EXPECT_EQ(parsed(property, "none"), "kw:none") << property;
    EXPECT_EQ(parsed(property, " NONE "), "kw:none") << property;
    EXPECT_EQ(parsed(property, "none }"), "invalid") << property;
    EXPECT_EQ(parsed(property, "}"), "invalid") << property;
  }
  // grid-auto-* take no `none`.
  EXPECT_EQ(parsed("grid-auto-rows", "none"), "invalid");
}

// ------------------------------------------------------------ bad input

TEST(CssGrammar, NumbersBeyondFloatAreInvalid) {
  // Any number that cannot be held as a finite float is refused, before or after unit conversion.
  // For example 1e38in is finite as written, but 1e38 × 96 = 9.6e39, which is above the float
  // maximum of about 3.4e38 once converted to px.
  check({
      {"width", "1e39px", "invalid"},
      {"width", "1e999px", "invalid"},
      {"width", "-1e39px", "invalid"},
      {"margin-top", "-1e39px", "invalid"},
      {"width", "1e38in", "invalid"},  // finite as written, not once in px
      {"width", "1e39%", "invalid"},
      {"font-size", "1e39px", "invalid"},
      {"line-height", "1e39", "invalid"},
      {"font-weight", "1e39", "invalid"},
      {"aspect-ratio", "1 / 1e39", "invalid"},
      {"translate", "1px 1e39px", "invalid"},
      {"background-position", "1e39px", "invalid"},
      {"rotate", "1e39deg", "invalid"},
      {"width", "calc(1e39px)", "invalid"},
  });
}

// Hostile input: each finishes promptly under the test timeout and the
// address sanitizer (no deep recursion, no quadratic work).
TEST(CssGrammar, HostileInput) {
  // 100,000 unclosed nested calc( calls must be refused without recursing that deep; the same
  // nesting with every bracket closed is refused as well.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "calc(";
  deep += "1px";
  EXPECT_EQ(parsed("width", deep), "invalid");
  EXPECT_EQ(parsed("margin-left", deep + std::string(100000, ')')), "invalid");

  std::string families;
  // 100,000 comma-separated families are all kept, and the last one is still readable.
  for (int i = 0; i < 100000; ++i) families += i ? ", Family Name" : "Family Name";
  dom::Arena arena;
  Value value;
  ASSERT_EQ(parse_longhand(PropertyId::FontFamily, families, arena, value), ParseStatus::Ok);
  ASSERT_EQ(value.count, 100000u);
  EXPECT_EQ(value.items<TextRef>()[99999].view(), "Family Name");

  std::string rows;
  // 50,000 four-cell rows parse into the same arena that already holds the family list.
  for (int i = 0; i < 50000; ++i) rows += "\"a b . c\" ";
  ASSERT_EQ(parse_longhand(PropertyId::GridTemplateAreas, rows, arena, value), ParseStatus::Ok);
  EXPECT_EQ(value.count, 50000u);
  // Adding one two-cell row makes the whole value invalid, because every row must have the same
  // cell count.
  rows += "\"a b\"";  // the last row is short
  EXPECT_EQ(parsed("grid-template-areas", rows), "invalid");

  // A megabyte of bare letters is not a string, so content refuses it.
  EXPECT_EQ(parsed("content", std::string(1 << 20, 'x')), "invalid");
  // A megabyte of spaces on each side is trimmed, but a trailing semicolon after the spaces is
  // refused.
  EXPECT_EQ(parsed("width", std::string(1 << 20, ' ') + "1px" + std::string(1 << 20, ' ')), "len:1px");
  EXPECT_EQ(parsed("width", "1px" + std::string(1 << 20, ' ') + ";"), "invalid");
}

// ------------------------------------------------------------ memory

TEST(CssGrammar, ArenaRefusalLeavesTheValueAsItWas) {
  // Each row here needs arena memory: a calc, a list of text items, or a copied name.
  struct Row {
    PropertyId property;
    const char* text;
  };
  const Row rows[] = {
      {PropertyId::Width, "calc(100% - 1px)"},
      {PropertyId::FontFamily, "Arial, serif"},
      {PropertyId::Content, "\"a\""},
      {PropertyId::GridTemplateAreas, "\"a b\""},
      {PropertyId::GridRowStart, "main"},
      {PropertyId::GridAreaName, "main"},
  };
  for (const Row& row : rows) {
    dom::Arena arena;  // fresh, so its first chunk must come from the heap
    Value value = Value::make_integer(42);
    {
      // The failure is in scope only for the first call; it is gone before the retry below.
      dom::ScopedAllocationFailure failure(1);
      EXPECT_EQ(parse_longhand(row.property, row.text, arena, value), ParseStatus::OutOfMemory) << row.text;
    }
    // The refused parse must not have written any part of its result.
    EXPECT_TRUE(same(value, Value::make_integer(42))) << row.text;
    // With memory it parses.
    EXPECT_EQ(parse_longhand(row.property, row.text, arena, value), ParseStatus::Ok) << row.text;
  }
  // Values held in the record itself need no memory at all.
  dom::Arena arena;
  // The failure stays in scope to the end of the test, so these parses must succeed without asking
  // the arena for anything.
  Value value;
  dom::ScopedAllocationFailure failure(1);
  EXPECT_EQ(parse_longhand(PropertyId::Width, "12px", arena, value), ParseStatus::Ok);
  EXPECT_EQ(parse_longhand(PropertyId::Color, "red", arena, value), ParseStatus::Ok);
  EXPECT_EQ(parse_longhand(PropertyId::Display, "block", arena, value), ParseStatus::Ok);
  // Zero reserved bytes shows that none of the three parses took a chunk.
  EXPECT_EQ(arena.reserved(), 0u);
}

TEST(CssGrammar, InvalidLeavesTheValueAsItWas) {
  // One arena is shared by all rows; each text goes wrong only after a valid start, so a parser
  // that writes as it goes would leave a changed value.
  dom::Arena arena;
  for (const auto& [property, text] : std::vector<std::pair<PropertyId, const char*>>{
           {PropertyId::Width, "calc(1px) x"},
           {PropertyId::FontFamily, "Arial, 12"},
           {PropertyId::GridTemplateAreas, "\"a b\" \"c\""},
           {PropertyId::Content, "\"a\" 1"},
           {PropertyId::Opacity, "-1"},
       }) {
    Value value = Value::make_integer(42);
    EXPECT_EQ(parse_longhand(property, text, arena, value), ParseStatus::Invalid) << text;
    EXPECT_TRUE(same(value, Value::make_integer(42))) << text;
  }
}

// `copy_text` copies the bytes into the arena: overwriting the source afterwards leaves `ref`
// unchanged, and an empty source also succeeds.
TEST(CssGrammar, CopyText) {
  dom::Arena arena;
  TextRef ref;
  std::string source = "var(--x) 1px";
  ASSERT_EQ(copy_text(arena, source, ref), ParseStatus::Ok);
  source.assign(source.size(), '#');
  EXPECT_EQ(ref.view(), "var(--x) 1px");
  ASSERT_EQ(copy_text(arena, "", ref), ParseStatus::Ok);
  EXPECT_EQ(ref.view(), "");

  dom::Arena fresh;
  // `kept` points at a literal, not at arena memory; after the refused copy it must still show the
  // same text.
  TextRef kept{"kept", 4};
  dom::ScopedAllocationFailure failure(1);
  EXPECT_EQ(copy_text(fresh, "abc", kept), ParseStatus::OutOfMemory);
  EXPECT_EQ(kept.view(), "kept");
}

}  // namespace
}  // namespace dunmere::css
