/*
 * Tests the stylesheet parser and the records it fills: how statements are kept or dropped, the
 * @media and @supports conditions, the built-in user-agent sheet, the candidate-rule index, and
 * behaviour on hostile input and refused allocations. Most tests build a SheetFixture, parse text
 * through it and read counts and pointers back from the Stylesheet. The rule-index tests instead
 * wire Rule, ComplexSelector and CompoundSelector records by hand in HandSheet and query them
 * through for_each_candidate with a collecting callback. The memory tests arm
 * dom::ScopedAllocationFailure with a rising count and take a failure still pending after the
 * parse to mean the parse never reached the refused request.
 */
#include "css/sheet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dom/alloc.hpp"
#include "dom/node.hpp"

namespace dunmere::css {
namespace {

// A sheet bound to its own atom table, as a document's sheets are.
struct SheetFixture {
  // Each fixture owns a fresh table, so names interned by one case are not seen by the next.
  dom::AtomTable atoms;
  // Declared after atoms, so it is destroyed before the table it points at.
  Stylesheet sheet;
  SheetFixture() {
    // The table must be created before any parse can intern names into it.
    EXPECT_EQ(atoms.create(), EngineStatus::Ok);
    sheet.atoms = &atoms;
  }
  // sheet_release runs in the body, before either member is destroyed, while the atom table is
  // still alive.
  ~SheetFixture() { sheet_release(sheet); }
  // The text sits in a block of exactly its length, so the address
  // sanitizer catches a read past it.
  ParseStatus parse(const std::string& text) {
    const std::vector<char> bytes(text.begin(), text.end());
    // The size is passed on its own because the vector holds no terminator, so the parser has to
    // stop at the length it is given.
    return parse_stylesheet(sheet, bytes.data(), bytes.size());
  }
};

// Sums selectors over every kept rule; "div > p, .a{color:red}" gives one rule with two selectors.
std::uint32_t selector_total(const Stylesheet& sheet) {
  std::uint32_t total = 0;
  for (const Rule& rule : sheet.view()) total += rule.selectors.count;
  return total;
}

// Counts rules that carry a media pointer; rules under one @media share that pointer but each
// still counts once.
std::uint32_t rules_with_media(const Stylesheet& sheet) {
  return static_cast<std::uint32_t>(
      std::count_if(sheet.view().begin(), sheet.view().end(), [](const Rule& rule) { return rule.media != nullptr; }));
}

// Wraps inner in times copies of open and close, so nested("(", "x", ")", 2) gives "((x))"; an
// empty close builds unclosed input.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += open;
  text += inner;
  for (int i = 0; i < times; ++i) text += close;
  return text;
}

// ------------------------------------------------------------ statements

struct StatementCase {
  // Each count below is compared with one expectation in the loop that follows.
  const char* name;
  std::string text;
  std::uint32_t rules;
  std::uint32_t selectors;
  std::uint32_t with_media;
  std::uint32_t keyframes;
  std::uint32_t font_faces;
  std::uint32_t declarations;  // over all rules
  // Compared through a mask, so the sheet may also set bits the case does not list.
  std::uint32_t flags;         // bits that must be set
};

// Each case parses one text in a fresh fixture and must still return Ok, so every drop or recovery
// shows only in the counts.
TEST(SheetStatements, KeepWhatTheyShouldAndDropTheRest) {
  // For example, "a{colr:red;color:blue;width:-}" keeps one rule with one declaration, while the
  // unterminated string case keeps both rules with three declarations, because the line feed ends
  // the string and the block still closes at its brace.
  const std::vector<StatementCase> cases = {
      {"plain rule", "a{color:red}", 1, 1, 0, 0, 0, 1, 0},
      {"empty text", "", 0, 0, 0, 0, 0, 0, 0},
      {"only separators", " ;; ; /* c */ ;", 0, 0, 0, 0, 0, 0, 0},
      {"statements ending in ; skipped", "@import url(x.css);@charset \"utf-8\";a{color:red}", 1, 1, 0, 0, 0, 1, 0},
      {"a stray declaration before a rule", "color:red; b{color:blue}", 1, 1, 0, 0, 0, 1, 0},
      {"two selectors in one rule", "div > p, .a{color:red}", 1, 2, 0, 0, 0, 1, 0},
      {"an invalid selector drops its rule only", "div >> p{color:red} a{color:red}", 1, 1, 0, 0, 0, 1, 0},
      {"an invalid declaration drops itself only", "a{colr:red;color:blue;width:-}", 1, 1, 0, 0, 0, 1, 0},
      {"a rule without declarations stays", "a{}", 1, 1, 0, 0, 0, 0, 0},
      {"comments between rules", "/*x*/a{color:red}/*{*/b{color:red}", 2, 2, 0, 0, 0, 2, 0},
      {"a brace in a string in a block", "a{content:\"}\"} b{color:red}", 2, 2, 0, 0, 0, 2, 0},
      {"a brace in a comment in a block", "a{/* } */color:red} b{color:red}", 2, 2, 0, 0, 0, 2, 0},
      {"a brace in a string in a selector", "a[title=\"x{\"]{color:red} b{color:red}", 2, 2, 0, 0, 0, 2, 0},
      {"an unbalanced block runs to the end", "a{color:red", 1, 1, 0, 0, 0, 1, 0},
      {"an unterminated comment runs to the end", "a{color:red} /* b{color:red}", 1, 1, 0, 0, 0, 1, 0},
      {"an unterminated string ends at the line", "a{content:\"x\n;color:red}b{color:red}", 2, 2, 0, 0, 0, 3, 0},
      {"a stray closing brace at the end", "a{color:red}}", 1, 1, 0, 0, 0, 1, 0},
      {"a statement without a block at the end", "a{color:red} b", 1, 1, 0, 0, 0, 1, 0},
      {"@media attaches its condition", "@media (max-width: 600px){a{color:red}b{color:red}} c{color:red}", 3, 3, 2,
       0, 0, 3, SheetHasMedia},
      {"@media without a condition", "@media{a{color:red}}", 1, 1, 1, 0, 0, 1, SheetHasMedia},
      {"@media in @media is dropped", "@media screen{@media print{a{color:red}} b{color:red}}", 1, 1, 1, 0, 0, 1,
       SheetHasMedia},
      {"@media never matching still keeps its rules", "@media print{a{color:red}}", 1, 1, 1, 0, 0, 1,
       SheetHasMedia},
      {"@supports in @media keeps the media", "@media (min-width: 100px){@supports (display:grid){a{color:red}}}", 1,
       1, 1, 0, 0, 1, SheetHasMedia},
      {"@media in @supports", "@supports (display:grid){@media screen{a{color:red}}}", 1, 1, 1, 0, 0, 1,
       SheetHasMedia},
      {"@supports true", "@supports (display: grid){a{color:red}}", 1, 1, 0, 0, 0, 1, 0},
      {"@supports false", "@supports (foo: bar){a{color:red}} b{color:red}", 1, 1, 0, 0, 0, 1, 0},
      {"@supports without a condition", "@supports{a{color:red}}", 0, 0, 0, 0, 0, 0, 0},
      {"@supports four deep is read", nested("@supports (display:grid){", "a{color:red}", "}", 4), 1, 1, 0, 0, 0, 1,
       0},
      {"@supports five deep is dropped", nested("@supports (display:grid){", "a{color:red}", "}", 5), 0, 0, 0, 0, 0,
       0, 0},
      {"other at-rules go with their block", "@page{margin:0} @unknown x{a{b{c}}} a{color:red}", 1, 1, 0, 0, 0, 1,
       0},
      {"@keyframes", "@keyframes spin{from{opacity:0}to{opacity:1}} a{color:red}", 1, 1, 0, 1, 0, 1, 0},
      {"@keyframes without a name", "@keyframes{from{opacity:0}} @keyframes {to{opacity:1}}", 0, 0, 0, 0, 0, 0, 0},
      {"@keyframes in @media", "@media screen{@keyframes fade{to{opacity:0}}}", 0, 0, 0, 1, 0, 0, SheetHasMedia},
      {"@font-face", "@font-face{font-family:\"Ui Sans\";src:url('a.ttf') format('truetype'),url(b.ttf)}", 0, 0, 0,
       0, 1, 0, 0},
      {"@font-face without src", "@font-face{font-family:X}", 0, 0, 0, 0, 0, 0, 0},
      {"@font-face without family", "@font-face{src:url(a.ttf)}", 0, 0, 0, 0, 0, 0, 0},
      {"@font-face with more prelude", "@font-face x{font-family:X;src:url(a.ttf)}", 0, 0, 0, 0, 0, 0, 0},
      {"structural selectors flag the sheet", "li:first-child{color:red}", 1, 1, 0, 0, 0, 1, FeatureStructural},
      {"sibling combinators flag the sheet", "a + b{color:red} a ~ b{color:red}", 2, 2, 0, 0, 0, 2,
       FeatureSiblingCombinator},
      {"pseudo-elements flag the sheet", "a::before{content:\"x\"}", 1, 1, 0, 0, 0, 1, FeaturePseudoElement},
      {":has() flags the sheet", "a:has(b){color:red}", 1, 1, 0, 0, 0, 1, FeatureHas},
  };
  for (const StatementCase& c : cases) {
    // Names the case in any failure message, since all cases share one test.
    SCOPED_TRACE(c.name);
    // A new fixture per case, so nothing parsed by one case is counted in another.
    SheetFixture fixture;
    ASSERT_EQ(fixture.parse(c.text), ParseStatus::Ok);
    const Stylesheet& sheet = fixture.sheet;
    EXPECT_EQ(sheet.rule_count, c.rules);
    EXPECT_EQ(selector_total(sheet), c.selectors);
    EXPECT_EQ(rules_with_media(sheet), c.with_media);
    EXPECT_EQ(sheet.keyframes_count, c.keyframes);
    EXPECT_EQ(sheet.font_face_count, c.font_faces);
    std::uint32_t declarations = 0;
    // Declarations are summed over all rules, so the count alone does not show which rule lost
    // one.
    for (const Rule& rule : sheet.view()) declarations += rule.declarations.count;
    EXPECT_EQ(declarations, c.declarations);
    EXPECT_EQ(sheet.flags & c.flags, c.flags);
    // With no bits required, the sheet must not claim media either; every case that uses @media
    // lists SheetHasMedia.
    if (c.flags == 0) {
      EXPECT_FALSE(sheet.has(SheetHasMedia));
    }
    // Kept rules are numbered 0, 1, 2 in the order kept, so dropped statements leave no gaps.
    for (std::uint32_t i = 0; i < sheet.rule_count; ++i) EXPECT_EQ(sheet.rules[i].source_index, i);
  }
}

// Rules 1 and 2 come from one @media block and must point at the same condition object; the rules
// before and after it have none.
TEST(SheetStatements, MediaRulesShareTheirConditionAndKeepSourceOrder) {
  SheetFixture fixture;
  ASSERT_EQ(fixture.parse("a{color:red}@media (max-width: 600px){b{color:red}c{color:red}}d{color:red}"),
            ParseStatus::Ok);
  const Stylesheet& sheet = fixture.sheet;
  ASSERT_EQ(sheet.rule_count, 4u);
  EXPECT_EQ(sheet.rules[0].media, nullptr);
  ASSERT_NE(sheet.rules[1].media, nullptr);
  EXPECT_EQ(sheet.rules[1].media, sheet.rules[2].media);
  // The 600px bound is stored as a float in pixels.
  EXPECT_EQ(sheet.rules[1].media->max_width, 600.0f);
  EXPECT_EQ(sheet.rules[3].media, nullptr);
}

// Only the first url() source is kept, with its quotes removed: local() and myurl() are skipped,
// spaces inside url( ... ) are trimmed, and keywords are read in any case.
TEST(SheetStatements, FontFacesKeepFamilyAndFirstSourceWithoutQuotes) {
  struct Case {
    const char* text;
    const char* family;
    const char* source;
  };
  const std::vector<Case> cases = {
      {"@font-face{font-family:\"Ui Sans\";src:url('a.ttf') format('truetype'),url(b.ttf)}", "Ui Sans", "a.ttf"},
      {"@font-face{src:local(x),url( \"c d.woff\" );font-family:'Mono'}", "Mono", "c d.woff"},
      {"@FONT-FACE{FONT-FAMILY:Plain;SRC:URL(e.ttf)}", "Plain", "e.ttf"},
      {"@font-face{font-family:A;src:myurl(x),url(f.ttf)}", "A", "f.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SheetFixture fixture;
    ASSERT_EQ(fixture.parse(c.text), ParseStatus::Ok);
    ASSERT_EQ(fixture.sheet.font_face_count, 1u);
    EXPECT_EQ(fixture.atoms.text(fixture.sheet.font_faces[0].family), c.family);
    EXPECT_EQ(fixture.atoms.text(fixture.sheet.font_faces[0].source), c.source);
  }
}

// Twenty rules are offered; the count stops at kMaxFontFaces, and F15 at index 15 shows the
// earliest rules are the ones kept.
TEST(SheetStatements, FontFacesStopAtSixteen) {
  std::string text;
  for (int i = 0; i < 20; ++i)
    text += "@font-face{font-family:F" + std::to_string(i) + ";src:url(f" + std::to_string(i) + ".ttf)}";
  SheetFixture fixture;
  ASSERT_EQ(fixture.parse(text), ParseStatus::Ok);
  ASSERT_EQ(fixture.sheet.font_face_count, kMaxFontFaces);
  EXPECT_EQ(fixture.atoms.text(fixture.sheet.font_faces[15].family), "F15");
}

// All three rules are kept, but find_keyframes returns the last rule with the name, so "spin"
// resolves to index 2.
TEST(SheetStatements, KeyframesAreFoundByNameTheLastOneWinning) {
  SheetFixture fixture;
  ASSERT_EQ(fixture.parse("@keyframes spin{from{opacity:0}to{opacity:1}}"
                          "@keyframes fade{to{opacity:0}}"
                          "@keyframes spin{0%,50%{opacity:0}100%{opacity:1}}"),
            ParseStatus::Ok);
  const Stylesheet& sheet = fixture.sheet;
  ASSERT_EQ(sheet.keyframes_count, 3u);
  const KeyframesRule* spin = find_keyframes(sheet, "spin");
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin, &sheet.keyframes[2]);
  // "0%,50%" gives two keyframes and "100%" one, so three in all.
  EXPECT_EQ(spin->keyframes.count, 3u);
  const KeyframesRule* fade = find_keyframes(sheet, "fade");
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->keyframes.count, 1u);
  EXPECT_EQ(find_keyframes(sheet, "missing"), nullptr);
  // Names must match in full; the prefix "spi" finds nothing.
  EXPECT_EQ(find_keyframes(sheet, "spi"), nullptr);
}

// A hundred named rules, each of which must still be found by its own name once the list has
// grown.
TEST(SheetStatements, ManyKeyframesGrowTheList) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "@keyframes k" + std::to_string(i) + "{to{opacity:0}}";
  SheetFixture fixture;
  ASSERT_EQ(fixture.parse(text), ParseStatus::Ok);
  ASSERT_EQ(fixture.sheet.keyframes_count, 100u);
  for (int i = 0; i < 100; ++i) {
    const KeyframesRule* found = find_keyframes(fixture.sheet, "k" + std::to_string(i));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(found->name.view(), "k" + std::to_string(i));
  }
}

// The first text sets media, sibling and attribute state, keyframes, a font face and rules; a
// second parse must reset every one of them, not only the rules.
TEST(SheetStatements, ParsingAgainClearsWhatWasThere) {
  SheetFixture fixture;
  ASSERT_EQ(fixture.parse("@media screen{a:hover + b{color:red}}@keyframes k{to{opacity:0}}"
                          "@font-face{font-family:X;src:url(x)}[data-x]{color:red}"),
            ParseStatus::Ok);
  EXPECT_GT(fixture.sheet.rule_count, 0u);
  ASSERT_EQ(fixture.parse("b{color:red}"), ParseStatus::Ok);
  const Stylesheet& sheet = fixture.sheet;
  EXPECT_EQ(sheet.rule_count, 1u);
  EXPECT_EQ(sheet.keyframes_count, 0u);
  EXPECT_EQ(sheet.font_face_count, 0u);
  EXPECT_EQ(sheet.flags, 0u);
  EXPECT_EQ(sheet.attributes.count, 0u);
  EXPECT_FALSE(sheet.attributes.all);
  // Any index built for the old rules is gone as well.
  EXPECT_EQ(sheet.index, nullptr);
  EXPECT_EQ(find_keyframes(sheet, "k"), nullptr);
}

// Parsing the same text twice must need no new chunk, and sheet_clear must rewind the arena and
// drop the rules array.
TEST(SheetStatements, ClearingRewindsTheArena) {
  SheetFixture fixture;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += ".c" + std::to_string(i) + "{color:red;margin:1px 2px}";
  ASSERT_EQ(fixture.parse(text), ParseStatus::Ok);
  // Bytes handed out by the arena, compared with the bytes it holds in chunks.
  const std::size_t first = fixture.sheet.arena.total();
  const std::size_t reserved = fixture.sheet.arena.reserved();
  ASSERT_EQ(fixture.parse(text), ParseStatus::Ok);
  // The same text takes the same bytes again, from the chunks already held.
  EXPECT_EQ(fixture.sheet.arena.total(), first);
  EXPECT_EQ(fixture.sheet.arena.reserved(), reserved);
  // Clearing alone, without a new parse, leaves the sheet empty.
  sheet_clear(fixture.sheet);
  EXPECT_EQ(fixture.sheet.arena.total(), 0u);
  EXPECT_EQ(fixture.sheet.rule_count, 0u);
  EXPECT_EQ(fixture.sheet.rules, nullptr);
}

// The sheet records each attribute name its selectors use; the ninth distinct name sets all, after
// which mentions answers true for any name, even one no selector uses.
TEST(SheetStatements, GatherTheDataAttributesTheirSelectorsMention) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<const char*> mentioned;
    std::vector<const char*> not_mentioned;
    bool all;
  };
  std::string nine;
  // Nine rules naming data-n0 to data-n8, one distinct name per rule.
  for (int i = 0; i < 9; ++i) nine += "[data-n" + std::to_string(i) + "]{color:red}";
  const std::vector<Case> cases = {
      {"names from several rules", "[data-a]{color:red} p[data-b=x]{color:red} [data-a]{color:red}",
       {"data-a", "data-b"}, {"data-c"}, false},
      {"an invalid rule adds nothing", "[data-a]{color:red} [data-b]]{color:red}", {"data-a"}, {"data-b"}, false},
      {"inside @media", "@media screen{[data-m]{color:red}}", {"data-m"}, {"data-a"}, false},
      {"a ninth name means all", nine, {"data-n0", "data-n8", "data-other"}, {}, true},
      {"a ninth name in one rule means all",
       "[data-n0][data-n1][data-n2][data-n3][data-n4] [data-n5][data-n6][data-n7][data-n8]{color:red}",
       {"data-n0", "data-other"}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetFixture fixture;
    ASSERT_EQ(fixture.parse(c.text), ParseStatus::Ok);
    EXPECT_EQ(fixture.sheet.attributes.all, c.all);
    for (const char* name : c.mentioned) {
      // Names are interned through the fixture's table, so mentions compares atoms, not strings.
      EXPECT_TRUE(fixture.sheet.attributes.mentions(fixture.atoms.intern_name(name, std::strlen(name)).value()))
          << name;
    }
    for (const char* name : c.not_mentioned) {
      EXPECT_FALSE(fixture.sheet.attributes.mentions(fixture.atoms.intern_name(name, std::strlen(name)).value()))
          << name;
    }
  }
}

// ------------------------------------------------------ user-agent sheet

void count_invalid(void* context, std::string_view) { ++*static_cast<int*>(context); }

// The built-in sheet is stored compactly: no space after a colon, semicolon or comma, no blank
// lines, and an exact length that changes with any edit to the text.
TEST(UserAgentSheet, IsTheCompactTextOfItsSize) {
  const std::span<const char> text = user_agent_sheet_text();
  const std::string_view view(text.data(), text.size());
  EXPECT_EQ(view.size(), 2885u);
  EXPECT_EQ(view.find(": "), std::string_view::npos);
  EXPECT_EQ(view.find("; "), std::string_view::npos);
  EXPECT_EQ(view.find(", "), std::string_view::npos);
  // Rules follow one another directly; a line feed closes each of the
  // seven groups but the last.
  EXPECT_EQ(std::count(view.begin(), view.end(), '\n'), 6);
  EXPECT_EQ(view.find("}\n\n"), std::string_view::npos);
  EXPECT_EQ(view.substr(0, 10), "html,body,");
  EXPECT_TRUE(view.ends_with("select:disabled{opacity:0.5}"));
}

// Splits the built-in text at its braces and reads each block on its own with read_declarations,
// counting every declaration the reader rejects through count_invalid.
TEST(UserAgentSheet, EveryDeclarationIsRead) {
  const std::span<const char> text = user_agent_sheet_text();
  const std::string_view view(text.data(), text.size());
  int blocks = 0;
  int pieces_total = 0;
  std::size_t at = 0;
  while ((at = view.find('{', at)) != std::string_view::npos) {
    const std::size_t close = view.find('}', at);
    ASSERT_NE(close, std::string_view::npos);
    // This split works only while no block holds a brace inside a string or comment.
    const std::string_view block = view.substr(at + 1, close - at - 1);
    SCOPED_TRACE(std::string(block));
    dom::Arena arena;
    DeclarationBlock declarations;
    // Each block starts at zero, so a nonzero count names the block in the trace.
    int invalid = 0;
    ASSERT_EQ(read_declarations(block, arena, declarations, count_invalid, &invalid), ParseStatus::Ok);
    EXPECT_EQ(invalid, 0);
    // Pieces are semicolon-separated declarations; "a:1;b:2" gives two.
    const int pieces = static_cast<int>(std::count(block.begin(), block.end(), ';')) + 1;
    // Shorthands give several longhands each; none gives nothing.
    EXPECT_GE(static_cast<int>(declarations.count), pieces);
    pieces_total += pieces;
    ++blocks;
    // The next search starts at this closing brace, which is after the block just read.
    at = close;
  }
  // Fifty-four blocks and 117 declarations across the whole text, checked as totals.
  EXPECT_EQ(blocks, 54);
  EXPECT_EQ(pieces_total, 117);
}

// Parsing the whole built-in text must give one rule per block counted above, with no @media.
TEST(UserAgentSheet, ParsesIntoOneRuleAPerRow) {
  SheetFixture fixture;
  const std::span<const char> text = user_agent_sheet_text();
  ASSERT_EQ(parse_stylesheet(fixture.sheet, text.data(), text.size()), ParseStatus::Ok);
  const Stylesheet& sheet = fixture.sheet;
  EXPECT_EQ(sheet.rule_count, 54u);
  EXPECT_EQ(rules_with_media(sheet), 0u);
  // The first row names twenty elements, the last four.
  ASSERT_GT(sheet.rule_count, 0u);
  EXPECT_EQ(sheet.rules[0].selectors.count, 20u);
  EXPECT_EQ(sheet.rules[sheet.rule_count - 1].selectors.count, 4u);
  // Every rule keeps at least one declaration, so none of the blocks is read as empty.
  for (const Rule& rule : sheet.view()) EXPECT_GT(rule.declarations.count, 0u) << rule.source_index;
}

// -------------------------------------------------------------- @media

struct MediaCase {
  const char* condition;
  float width;
  float height;
  bool matches;
};

// Each condition is parsed once and then matched against a width and height in pixels; the
// environment itself is fixed.
TEST(MediaConditions, MatchTheViewportAndTheFixedEnvironment) {
  // Comma lists, "only" and "not" never match here, and for "(orientation: landscape)" a square
  // viewport counts as landscape.
  const std::vector<MediaCase> cases = {
      {"", 800, 600, true},
      {"screen", 800, 600, true},
      {"all", 800, 600, true},
      {"SCREEN AND (MIN-WIDTH: 100PX)", 800, 600, true},
      {"print", 800, 600, false},
      {"screen, print", 800, 600, false},
      {"only screen", 800, 600, false},
      {"not print", 800, 600, false},
      {"screen and (min-width: 100px)", 100, 600, true},
      {"screen and (min-width: 100px)", 99, 600, false},
      {"(max-width: 600px)", 600, 400, true},
      {"(max-width: 600px)", 601, 400, false},
      {"(min-width: 600px)", 600, 400, true},
      {"(min-width: 600px)", 599.5f, 400, false},
      {"(max-height: 400px)", 600, 400, true},
      {"(max-height: 400px)", 600, 401, false},
      {"(min-height: 400px)", 600, 400, true},
      {"(min-height: 400px)", 600, 399, false},
      {"(min-width: 100px) and (max-width: 200px)", 150, 100, true},
      {"(min-width: 100px) and (max-width: 200px)", 201, 100, false},
      {"(min-width: 100px) and (min-width: 300px)", 200, 100, false},
      {"(max-width: 300px) and (max-width: 100px)", 200, 100, false},
      // Absolute units, in device-independent pixels.
      {"(min-width: 72pt)", 96, 10, true},
      {"(min-width: 72pt)", 95, 10, false},
      {"(min-width: 6pc)", 96, 10, true},
      {"(min-width: 6pc)", 95, 10, false},
      {"(min-width: 1in)", 96, 10, true},
      {"(min-width: 1in)", 95, 10, false},
      {"(min-width: 2.54cm)", 96.01f, 10, true},
      {"(min-width: 2.54cm)", 95, 10, false},
      {"(min-width: 25.4mm)", 96.01f, 10, true},
      {"(min-width: 25.4mm)", 95, 10, false},
      {"(min-width: 10em)", 1000, 10, false},
      {"(min-width: 10vw)", 1000, 10, false},
      {"(min-width: 100)", 1000, 10, false},
      {"(min-width: -1px)", 1000, 10, false},
      {"(min-width)", 1000, 10, false},
      {"(min-width: 100px", 1000, 10, false},
      // The environment: no hover, a fine pointer, the dark scheme.
      {"(hover)", 800, 600, false},
      {"(hover: hover)", 800, 600, false},
      {"(hover: none)", 800, 600, false},
      {"(pointer)", 800, 600, true},
      {"(pointer: fine)", 800, 600, true},
      {"(pointer: coarse)", 800, 600, false},
      {"(prefers-color-scheme: dark)", 800, 600, true},
      {"(prefers-color-scheme: light)", 800, 600, false},
      {"(prefers-reduced-motion: no-preference)", 800, 600, true},
      {"(prefers-reduced-motion: reduce)", 800, 600, false},
      {"(orientation: landscape)", 800, 600, true},
      {"(orientation: landscape)", 600, 600, true},
      {"(orientation: landscape)", 600, 601, false},
      {"(orientation: portrait)", 600, 600, false},
      {"(orientation: portrait)", 600, 601, true},
      {"(orientation: landscape) and (orientation: portrait)", 600, 600, false},
      {"(color)", 800, 600, false},
      {"(width: 800px)", 800, 600, false},
      {"[x]", 800, 600, false},
      {"screen and (pointer: fine) and (prefers-color-scheme: dark) and (max-width: 1000px)", 800, 600, true},
  };
  for (const MediaCase& c : cases) {
    // Names the condition and the viewport, since the same condition is tried at several sizes.
    SCOPED_TRACE(std::string(c.condition) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string text = c.condition;
    const std::vector<char> bytes(text.begin(), text.end());
    // Parsing and matching are separate calls, so one parsed condition can be matched at many
    // sizes.
    const MediaCondition condition = parse_media_condition(bytes.data(), bytes.size());
    // With 72pt equal to 96px, a 96px width meets "(min-width: 72pt)" and 95px does not; the cm
    // and mm cases use 96.01 so float rounding cannot decide the result.
    EXPECT_EQ(media_matches(condition, c.width, c.height), c.matches);
  }
}

// Bounds are converted when parsed: 1in is 96px, 12pt is 12 × 96 / 72 = 16px, 1pc is 12pt and so
// 16px, and 5px stays 5.
TEST(MediaConditions, StoreTheirBoundsInPixels) {
  const std::string text = "(min-width: 1in) and (max-width: 12pt) and (min-height: 1pc) and (max-height: 5px)";
  const MediaCondition condition = parse_media_condition(text.data(), text.size());
  // never stays false, since every part of this condition is understood.
  EXPECT_FALSE(condition.never);
  EXPECT_FLOAT_EQ(condition.min_width, 96.0f);
  EXPECT_FLOAT_EQ(condition.max_width, 16.0f);
  EXPECT_FLOAT_EQ(condition.min_height, 16.0f);
  EXPECT_FLOAT_EQ(condition.max_height, 5.0f);
}

// ------------------------------------------------------------ @supports

struct SupportsCase {
  std::string condition;
  bool supported;
};

// A condition is true only when each of its declarations parses and its and/or/not structure is
// well formed.
TEST(SupportsConditions, TestDeclarationsWithNotAndOr) {
  // "and" and "or" mixed at one level without parentheses make the whole condition false.
  const std::vector<SupportsCase> cases = {
      {"(display: grid)", true},
      {"(display:grid)", true},
      {"(foo: bar)", false},
      {"(display: bogus)", false},
      {"(margin: 1px 2px)", true},
      {"(width: calc(1px + 2%))", true},
      {"(--custom: anything)", true},
      {"not (foo: bar)", true},
      {"not (display: grid)", false},
      {"(display: grid) and (color: red)", true},
      {"(display: grid) and (foo: bar)", false},
      {"(foo: bar) or (color: red)", true},
      {"(foo: bar) or (baz: 1)", false},
      {"(display: grid) and (color: red) and (opacity: 0.5)", true},
      {"(display: grid) and (color: red) or (opacity: 0.5)", false},
      {"((display: grid) or (foo: bar)) and (not (foo: bar))", true},
      {"not ((display: grid) and (foo: bar))", true},
      {"(NOT (foo: bar))", true},
      {"display: grid", false},
      {"(display: grid", false},
      {"(display: grid))", false},
      {"(display: grid) (color: red)", false},
      {"", false},
      {"()", false},
      {"selector(a)", false},
      {nested("(", "display: grid", ")", 32), true},
      {nested("(", "display: grid", ")", 33), false},
      {nested("(", "foo: bar", ")", 32), false},
      {"not " + nested("(", "foo: bar", ")", 31), true},
      {"not " + nested("(", "foo: bar", ")", 33), false},
  };
  for (const SupportsCase& c : cases) {
    // Long nested conditions are cut to 80 characters so the trace stays readable.
    SCOPED_TRACE(c.condition.size() > 80 ? c.condition.substr(0, 80) + "..." : c.condition);
    const std::vector<char> bytes(c.condition.begin(), c.condition.end());
    EXPECT_EQ(supports_condition(bytes.data(), bytes.size()), c.supported);
  }
}

// ------------------------------------------------------------ rule index

// Rules built by hand, so the index is tested on its own: each selector is
// one compound naming an id, a class and a tag, or none of them.
struct HandSelector {
  // Each field is null when the compound does not name that part.
  const char* id = nullptr;
  const char* class_name = nullptr;
  const char* tag = nullptr;
};

// Holds every record the sheet points into, so the sheet's pointers stay valid for as long as the
// HandSheet lives.
struct HandSheet {
  dom::AtomTable atoms;
  Stylesheet sheet;
  // Held through unique_ptr so each compound keeps its address when the vector grows.
  std::vector<std::unique_ptr<CompoundSelector>> compounds;
  // One class atom per compound, each boxed so compound->classes keeps pointing at it.
  std::vector<std::unique_ptr<dom::Atom>> classes;
  // One selector list per rule; each rule points into its list's buffer.
  std::vector<std::vector<ComplexSelector>> lists;
  std::vector<Rule> rules;

  explicit HandSheet(const std::vector<std::vector<HandSelector>>& rule_selectors) {
    EXPECT_EQ(atoms.create(), EngineStatus::Ok);
    sheet.atoms = &atoms;
    // Each list is moved in whole once built, and rules take pointers into the lists only after
    // all of them are built.
    lists.reserve(rule_selectors.size());
    for (const std::vector<HandSelector>& list : rule_selectors) {
      std::vector<ComplexSelector> items;
      for (const HandSelector& hand : list) {
        auto compound = std::make_unique<CompoundSelector>();
        if (hand.id != nullptr) compound->id = atom(hand.id);
        if (hand.tag != nullptr) compound->tag = atom(hand.tag);
        if (hand.class_name != nullptr) {
          classes.push_back(std::make_unique<dom::Atom>(atom(hand.class_name)));
          // The pointer is taken after the push, from the box the vector now owns.
          compound->classes = classes.back().get();
          compound->class_count = 1;
        }
        ComplexSelector selector;
        // The compound's address is taken before the move; moving the unique_ptr does not move the
        // object.
        selector.compounds = compound.get();
        selector.compound_count = 1;
        compounds.push_back(std::move(compound));
        items.push_back(selector);
      }
      lists.push_back(std::move(items));
    }
    for (std::size_t i = 0; i < lists.size(); ++i) {
      Rule rule;
      rule.selectors.items = lists[i].data();
      rule.selectors.count = static_cast<std::uint32_t>(lists[i].size());
      rule.source_index = static_cast<std::uint32_t>(i);
      rules.push_back(rule);
    }
    // The rules vector is complete here, so its buffer no longer moves.
    sheet.rules = rules.data();
    sheet.rule_count = static_cast<std::uint32_t>(rules.size());
    // Capacity equals count, since no more rules are added.
    sheet.rule_capacity = sheet.rule_count;
  }
  // Runs before the member vectors are destroyed, while the rules and selectors the sheet points
  // at still exist.
  ~HandSheet() { sheet_release(sheet); }

  // Interns with the sheet's own table; value() assumes the intern succeeded.
  dom::Atom atom(const char* text) { return atoms.intern(text, std::char_traits<char>::length(text)).value(); }
};

// A stand-alone element node whose class list points into class_atoms.
struct Element {
  Node node{};
  std::vector<dom::Atom> class_atoms;
  Element(HandSheet& hand, const char* tag, const char* id, std::vector<const char*> class_names) {
    node.type = dom::NodeType::Element;
    node.tag = hand.atom(tag);
    if (id != nullptr) node.id = hand.atom(id);
    for (const char* name : class_names) class_atoms.push_back(hand.atom(name));
    // Points into class_atoms, so the Element must not be copied or have its classes changed after
    // construction.
    node.classes = class_atoms.data();
    node.class_count = static_cast<std::uint16_t>(class_atoms.size());
  }
};

using Visits = std::vector<std::pair<std::uint32_t, std::uint16_t>>;

// Records the rule and selector index of each visit, in the order the visits arrive.
void collect(void* context, const Stylesheet&, IndexedSelector candidate) {
  static_cast<Visits*>(context)->emplace_back(candidate.rule, candidate.selector);
}

Visits candidates(Stylesheet& sheet, const Node* element) {
  Visits visits;
  // The walk itself must return Ok; only the visits are returned.
  EXPECT_EQ(for_each_candidate(sheet, element, collect, &visits), ParseStatus::Ok);
  return visits;
}

// Visit order is not compared; sorting lets the expected lists be written in any order.
Visits sorted(Visits visits) {
  std::sort(visits.begin(), visits.end());
  return visits;
}

// Seven hand-built rules check how each selector is filed: by id if it has one, else by class,
// else by tag, else in the universal list.
TEST(RuleIndex, VisitsTheUniversalListAndTheElementsBucketsOnceEach) {
  // Rule 5 names an id, a class and a tag but is visited only for an element with id main, never
  // for class a alone, so it sits under its id only.
  HandSheet hand({
      /*0*/ {{nullptr, nullptr, "div"}},
      /*1*/ {{nullptr, "div", nullptr}},
      /*2*/ {{"main", nullptr, nullptr}, {nullptr, "a", nullptr}},
      /*3*/ {{}},
      /*4*/ {{nullptr, "b", "span"}, {nullptr, nullptr, "span"}},
      /*5*/ {{"main", "a", "div"}},
      /*6*/ {{nullptr, "c", nullptr}, {}, {nullptr, nullptr, "p"}},
  });
  struct Case {
    const char* name;
    const char* tag;
    const char* id;
    std::vector<const char*> classes;
    Visits expected;
  };
  const std::vector<Case> cases = {
      {"tag only: its tag bucket and the universal list", "div", nullptr, {}, {{0, 0}, {3, 0}, {6, 1}}},
      {"class named like a tag is a different key", "p", nullptr, {"div"}, {{1, 0}, {3, 0}, {6, 1}, {6, 2}}},
      {"id, class and tag together",
       "div",
       "main",
       {"a"},
       {{0, 0}, {2, 0}, {2, 1}, {3, 0}, {5, 0}, {6, 1}}},
      {"a selector with a class is filed under the class, not its tag", "span", nullptr, {}, {{3, 0}, {4, 1}, {6, 1}}},
      {"the class bucket holds it", "em", nullptr, {"b"}, {{3, 0}, {4, 0}, {6, 1}}},
      {"a class listed twice visits its bucket once", "em", nullptr, {"c", "c", "a", "c"},
       {{2, 1}, {3, 0}, {6, 0}, {6, 1}}},
      {"nothing of its own: the universal list only", "em", "other", {"z"}, {{3, 0}, {6, 1}}},
  };
  // The first call builds the index and the second round runs on the index built then, so both
  // paths must give the same visits.
  for (int round = 0; round < 2; ++round) {  // the second round runs on the built index
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // A new element each case; its class atoms come from the same table as the selectors.
      Element element(hand, c.tag, c.id, c.classes);
      const Visits visits = candidates(hand.sheet, &element.node);
      EXPECT_EQ(sorted(visits), sorted(c.expected));
      // A selector filed once must be visited once, even when the element lists a class twice.
      EXPECT_EQ(std::set(visits.begin(), visits.end()).size(), visits.size()) << "a selector visited twice";
    }
  }
  // The index stays on the sheet after the first query.
  EXPECT_NE(hand.sheet.index, nullptr);
}

// The rightmost compound decides the bucket: "ul li" and "li::before" sit under li, ".x > li.a"
// under class a, "#m" under its id, while "*" and ":hover" go to the universal list.
TEST(RuleIndex, ParsedSheetsAreIndexedByTheirRightmostCompound) {
  SheetFixture fixture;
  ASSERT_EQ(fixture.parse("ul li{color:red} .x > li.a{color:red} #m{color:red} *{color:red} li, p{color:red}"
                          ":hover{color:red} li::before{content:\"\"}"),
            ParseStatus::Ok);
  ASSERT_EQ(fixture.sheet.rule_count, 7u);
  Node li{};
  li.type = dom::NodeType::Element;
  li.tag = fixture.atoms.intern_name("li", 2).value();
  const Visits visits = sorted(candidates(fixture.sheet, &li));
  // For a plain li, rule 4's second selector p is not visited; rules 1 and 2 need class a and id
  // m.
  EXPECT_EQ(visits, (Visits{{0, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
  dom::Atom a = fixture.atoms.intern("a", 1).value();
  li.classes = &a;
  li.class_count = 1;
  // With class a and id m added, rules 1 and 2 join the visits.
  li.id = fixture.atoms.intern("m", 1).value();
  EXPECT_EQ(sorted(candidates(fixture.sheet, &li)), (Visits{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
}

// A parse replaces the rules, so an index built for the old rules must be dropped and rebuilt on
// the next query.
TEST(RuleIndex, IsDroppedWhenTheSheetIsReadAgain) {
  SheetFixture fixture;
  ASSERT_EQ(fixture.parse("p{color:red}"), ParseStatus::Ok);
  Node p{};
  p.type = dom::NodeType::Element;
  p.tag = fixture.atoms.intern_name("p", 1).value();
  EXPECT_EQ(candidates(fixture.sheet, &p).size(), 1u);
  EXPECT_NE(fixture.sheet.index, nullptr);
  ASSERT_EQ(fixture.parse("div{color:red} p{color:red} p{color:blue}"), ParseStatus::Ok);
  EXPECT_EQ(fixture.sheet.index, nullptr);
  // The new rules are visited by their new indices, 1 and 2.
  EXPECT_EQ(sorted(candidates(fixture.sheet, &p)), (Visits{{1, 0}, {2, 0}}));
}

// If building the index is refused, the walk returns OutOfMemory without visiting anything, and
// the next call builds the index again.
TEST(RuleIndex, AnIndexThatCannotBeBuiltVisitsNothingAndIsBuiltLater) {
  HandSheet hand({{{nullptr, nullptr, "div"}}, {{}}});
  Element element(hand, "div", nullptr, {});
  {
    // Refusal is armed only within this scope.
    dom::ScopedAllocationFailure failure(1);
    Visits visits;
    EXPECT_EQ(for_each_candidate(hand.sheet, &element.node, collect, &visits), ParseStatus::OutOfMemory);
    EXPECT_TRUE(visits.empty());
    EXPECT_EQ(hand.sheet.index, nullptr);
  }
  EXPECT_EQ(sorted(candidates(hand.sheet, &element.node)), (Visits{{0, 0}, {1, 0}}));
}

// A hundred thousand class rules plus a universal one; each lookup must find exactly its own rule
// and the universal rule at index 100000.
TEST(RuleIndex, FindsEachOfManyKeysAmongAHundredThousandRules) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += ".c" + std::to_string(i) + "{color:red}";
  text += "*{color:red}";
  SheetFixture fixture;
  ASSERT_EQ(fixture.parse(text), ParseStatus::Ok);
  ASSERT_EQ(fixture.sheet.rule_count, 100001u);
  Node element{};
  element.type = dom::NodeType::Element;
  element.tag = fixture.atoms.intern_name("div", 3).value();
  // Indices spread from the first rule to the last.
  for (const std::uint32_t i : {0u, 1u, 4095u, 77777u, 99999u}) {
    SCOPED_TRACE(i);
    const std::string name = "c" + std::to_string(i);
    dom::Atom atom = fixture.atoms.intern(name.data(), name.size()).value();
    element.classes = &atom;
    element.class_count = 1;
    EXPECT_EQ(sorted(candidates(fixture.sheet, &element)), (Visits{{i, 0}, {100000, 0}}));
  }
}

// --------------------------------------------------------- hostile input

struct HostileCase {
  const char* name;
  std::string text;
  std::uint32_t rules;
};

// Malformed or extreme text must still parse Ok and keep only the rules it can read, with the
// rules array no smaller than its count.
TEST(SheetHostileInput, FinishesWithWhatCanBeRead) {
  std::string many_rules;
  for (int i = 0; i < 100000; ++i) many_rules += "a{color:red}";
  // "a{" repeated 2^19 times keeps one rule, since every later "a{" sits inside the first block; a
  // hundred thousand nested parentheses drop their @supports block but keep the b rule after it.
  const std::vector<HostileCase> cases = {
      {"a megabyte of {", std::string(1 << 20, '{'), 0},
      {"a megabyte of }", std::string(1 << 20, '}'), 0},
      {"a megabyte of ;", std::string(1 << 20, ';'), 0},
      {"a megabyte of a{", nested("a{", "", "", 1 << 19), 1},
      {"100 000 nested parentheses in @supports",
       "@supports " + nested("(", "display:grid", ")", 100000) + "{a{color:red}} b{color:red}", 1},
      {"100 000 unclosed parentheses in @supports", "@supports " + std::string(100000, '(') + "{a{color:red}}", 0},
      {"100 000 nested @supports", nested("@supports (display:grid){", "a{color:red}", "}", 100000), 0},
      {"100 000 nested @media", nested("@media screen{", "a{color:red}", "}", 100000), 0},
      {"100 000 unclosed @media", nested("@media screen{", "", "", 100000), 0},
      {"an unterminated string in a block", "a{content:\"" + std::string(100000, 'x'), 1},
      {"an unterminated string in a prelude", "a[title=\"" + std::string(100000, '{'), 0},
      {"an unterminated comment", "a{color:red}/*" + std::string(100000, '{'), 1},
      {"100 000 rules grow the array", many_rules, 100000},
      {"100 000 @font-face", nested("@font-face{font-family:x;src:url(y)}", "", "", 100000), 0},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    SheetFixture fixture;
    ASSERT_EQ(fixture.parse(c.text), ParseStatus::Ok);
    EXPECT_EQ(fixture.sheet.rule_count, c.rules);
    // The array may have grown past the count, but never below it.
    EXPECT_GE(fixture.sheet.rule_capacity, fixture.sheet.rule_count);
  }
}

// Each deep or unbalanced condition returns false, even a valid declaration inside a hundred
// thousand parentheses.
TEST(SheetHostileInput, DeepSupportsConditionsAreFalseAndQuick) {
  for (const std::string& text : {std::string(100000, '('), nested("(", "display:grid", ")", 100000),
                                  nested("not (", "display:grid", ")", 100000), std::string(100000, ')')}) {
    const std::vector<char> bytes(text.begin(), text.end());
    EXPECT_FALSE(supports_condition(bytes.data(), bytes.size()));
  }
}

// ---------------------------------------------------- memory exhaustion

// Replaces a sheet's arena with one of tiny chunks, so that nearly every
// record it takes is a heap request the failure hook can refuse.
void use_tiny_chunks(Stylesheet& sheet) {
  // Destroys the arena in place before building the new one over it, so the sheet's own destructor
  // later destroys only the new one.
  sheet.arena.~Arena();
  // Chunks of 64, so that nearly every record asks the heap for memory.
  new (&sheet.arena) dom::Arena(64);
}

// A rule in brief, enough to compare a cut-short parse with a full one.
struct RuleShape {
  std::uint32_t selectors;
  std::uint32_t declarations;
  bool has_media;
};

// Needed so EXPECT_EQ can compare whole vectors of shapes.
bool operator==(const RuleShape& a, const RuleShape& b) {
  return a.selectors == b.selectors && a.declarations == b.declarations && a.has_media == b.has_media;
}

std::vector<RuleShape> shapes(const Stylesheet& sheet) {
  std::vector<RuleShape> out;
  for (const Rule& rule : sheet.view())
    out.push_back({rule.selectors.count, rule.declarations.count, rule.media != nullptr});
  return out;
}

// Refuses the first, then the second, then each later heap request in turn, until a parse runs
// without reaching the refused one, and checks what each cut-short parse kept.
TEST(SheetOutOfMemory, EveryFailureKeepsWhatWasReadBefore) {
  std::string text =
      "a{color:red;margin:1px 2px}@keyframes k{from{opacity:0}to{opacity:1}}"
      "@font-face{font-family:F;src:url(f.ttf)}"
      "@media (max-width: 600px){.b,.c{padding:1px;color:blue}}"
      "@supports (display:grid){#d{display:grid}}";
  for (int i = 0; i < 40; ++i) text += ".r" + std::to_string(i) + "{width:" + std::to_string(i) + "px;height:1px}";
  SheetFixture full;
  use_tiny_chunks(full.sheet);
  ASSERT_EQ(full.parse(text), ParseStatus::Ok);
  const std::vector<RuleShape> expected = shapes(full.sheet);
  // a, the @media rule for .b and .c, the @supports rule for #d and forty .r rules; keyframes and
  // font faces are not counted as rules.
  ASSERT_EQ(expected.size(), 43u);

  bool finished = false;
  int failures = 0;
  std::size_t most_kept = 0;
  // The bound only stops the loop if the parse never finishes; the loop ends when a parse runs
  // past the armed count.
  for (std::uint64_t n = 1; n < 100000 && !finished; ++n) {
    SCOPED_TRACE(n);
    SheetFixture fixture;
    use_tiny_chunks(fixture.sheet);
    ParseStatus status;
    {
      dom::ScopedAllocationFailure failure(n);
      status = fixture.parse(text);
      // Still pending after the parse means the refused request was never made, so this parse ran
      // to its end.
      finished = dom::allocation_failure_pending();
    }
    const std::vector<RuleShape> kept = shapes(fixture.sheet);
    if (finished) {
      EXPECT_EQ(status, ParseStatus::Ok);
      EXPECT_EQ(kept.size(), expected.size());
      break;
    }
    ++failures;
    // A refused request either fails the parse or only the test that
    // reads an @supports declaration aside, which then drops its block and
    // nothing else.
    if (status == ParseStatus::Ok) {
      std::vector<RuleShape> without_supports = expected;
      // Index 2 is the #d rule inside @supports, the only one that depends on that test.
      without_supports.erase(without_supports.begin() + 2);
      EXPECT_EQ(kept, without_supports);
      EXPECT_EQ(fixture.sheet.keyframes_count, 1u);
      EXPECT_EQ(fixture.sheet.font_face_count, 1u);
      // Guarded so a wrong count cannot index past the list.
      if (fixture.sheet.keyframes_count == 1) {
        EXPECT_EQ(fixture.sheet.keyframes[0].keyframes.count, 2u);
      }
      continue;
    }
    ASSERT_EQ(status, ParseStatus::OutOfMemory);
    // A cut-short parse keeps a prefix of the full result, never more rules.
    ASSERT_LE(kept.size(), expected.size());
    // A later failure has read at least as much.
    EXPECT_GE(kept.size(), most_kept);
    most_kept = std::max(most_kept, kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].selectors, expected[i].selectors) << i;
      EXPECT_EQ(kept[i].has_media, expected[i].has_media) << i;
      // Only the rule being read when memory ran out may be short.
      if (i + 1 < kept.size()) {
        EXPECT_EQ(kept[i].declarations, expected[i].declarations) << i;
      } else {
        EXPECT_LE(kept[i].declarations, expected[i].declarations) << i;
      }
    }
    // The sheet stays usable: a later parse reads everything.
    ASSERT_EQ(fixture.parse(text), ParseStatus::Ok);
    EXPECT_EQ(fixture.sheet.rule_count, expected.size());
  }
  EXPECT_TRUE(finished);
  // More than fifty distinct refusal points, so the loop really walked through the parse.
  EXPECT_GT(failures, 50);
  // The last failures come after all but the last rules were read.
  EXPECT_GE(most_kept, expected.size() - 1);
}

// Interning a font face's names can fail; the face must then not be kept, and the parse as a whole
// must fail.
TEST(SheetOutOfMemory, AFontFaceWhoseNamesCannotBeKeptFailsTheParse) {
  // The atom table is full, so the first new name grows it.
  SheetFixture fixture;
  // Interns fillers until the count reaches entry_capacity, so the next new name has to grow the
  // table.
  for (int i = 0; fixture.atoms.count() < fixture.atoms.entry_capacity(); ++i) {
    const std::string name = "filler" + std::to_string(i);
    ASSERT_TRUE(fixture.atoms.intern(name.data(), name.size()).ok());
  }
  const std::string text = "@font-face{font-family:Fresh;src:url(fresh.ttf)}a{color:red}";
  bool refused = false;
  // Each refusal is tried on the same fixture; the loop stops at the first parse that does not
  // reach its refused request.
  for (std::uint64_t n = 1; n < 100; ++n) {
    SCOPED_TRACE(n);
    ParseStatus status;
    bool finished = false;
    {
      dom::ScopedAllocationFailure failure(n);
      status = fixture.parse(text);
      finished = dom::allocation_failure_pending();
    }
    if (finished) break;
    ASSERT_EQ(status, ParseStatus::OutOfMemory);
    // A failed parse keeps no half-built font face.
    EXPECT_EQ(fixture.sheet.font_face_count, 0u);
    refused = true;
  }
  EXPECT_TRUE(refused);
  // With no refusal armed, the face and the one rule are both read.
  ASSERT_EQ(fixture.parse(text), ParseStatus::Ok);
  EXPECT_EQ(fixture.sheet.font_face_count, 1u);
  EXPECT_EQ(fixture.sheet.rule_count, 1u);
}

}  // namespace
}  // namespace dunmere::css
