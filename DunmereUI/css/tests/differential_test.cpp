// Incremental restyle against a restyle from scratch, over seeded random
// programs of changes, for sheets that between them use every selector
// feature (and, for the smaller ones, leave out the features that widen
// dirty marking, so the narrow paths are checked too).
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "css/tests/differential.hpp"

namespace dunmere::differential {
namespace {

// Every selector feature: combinators, ids, classes, each attribute
// operator (with i), each pseudo-class, nth forms, :not/:is/:where/:has,
// the pseudo-elements, @media, @supports and var().
constexpr const char* kEverything =
    ":root { --accent: red; --gap: 4px }"
    ".root { color: var(--fg, #333); padding: var(--gap) }"
    ".bar > .item { margin-left: 2px }"
    ".bar > .item + .item { border-left: 1px solid }"
    ".item ~ .sep { width: 3px }"
    ".item.on { font-weight: bold }"
    "#app .list li { padding-left: 1px }"
    "#c1 { margin-top: 1px }"
    "* + p { margin-top: 3px }"
    "[data-k] { color: blue }"
    "[data-k='v'] { background-color: yellow }"
    "[data-v~='b'] { text-decoration: underline }"
    "[lang|='en'] { font-style: italic }"
    "[href^='#'] { cursor: pointer }"
    "[title$='World'] { letter-spacing: 1px }"
    "[title*='LO W' i] { text-transform: uppercase }"
    "[type=checkbox i] { width: 20px }"
    "a:hover, .a:hover > * { color: var(--accent) }"
    ".f:focus-within { outline: 2px solid red }"
    ":focus { border-top-color: green }"
    "input:active { opacity: 0.9 }"
    "input:checked + label { font-weight: bold }"
    "input:disabled { opacity: 0.3 }"
    "input:enabled { background-color: white }"
    ":root > body { margin: 2px }"
    "li:first-child { margin-top: 1px }"
    "li:last-child { margin-bottom: 1px }"
    "p:empty, li:empty { display: none }"
    "li:only-child { color: green }"
    "p:first-of-type { font-size: 20px }"
    "p:last-of-type { font-size: 12px }"
    "span:only-of-type { height: 2px }"
    "li:nth-child(2n+1) { background-color: #eee }"
    "li:nth-child(0n+3) { z-index: 3 }"
    "li:nth-last-child(-n+2) { border-bottom: 1px solid }"
    "p:nth-of-type(2) { color: purple }"
    "li:nth-last-of-type(odd) { order: 1 }"
    ".list li:not(.a, .b) { padding-right: 2px }"
    ":is(nav, section) > :where(.x, em, a) { color: teal }"
    "section:has(> p.x) { border-top: 2px solid }"
    "ul:has(li.b) { margin-left: 5px }"
    ".x:has(+ p) { width: 10px }"
    "div:has(~ .f) { min-height: 1px }"
    "form:has(:checked) { background-color: #ccc }"
    "li.a::marker { color: red }"
    ".item::before { content: '[' }"
    ".on::after { content: '*'; color: red }"
    "p.x::before { content: 'x: ' }"
    "li:hover::after { content: '<' }"
    ".hot::before, .hot::after { content: 'hot' }"
    "::selection { background-color: blue }"
    "input::placeholder { color: gray }"
    "@media (max-width: 600px) { .root { display: flex } .item { display: block } }"
    "@media (min-width: 1000px) { p { width: 50vw } }"
    "@media (orientation: portrait) { h2 { color: orange } }"
    "@supports (display: grid) { section { display: grid } }"
    "@supports (foo: bar) { section { color: red } }"
    "h2 { height: 10vh; font-size: 2em }"
    "em { font-size: 1.5em; line-height: 2 }"
    "ol { list-style-type: lower-roman }"
    "ol.x, ol.list { list-style-type: upper-alpha }"
    "ul.a { list-style-type: square }";

// Each of the features that widen dirty marking alone (:has() marks
// widely enough to hide a missing mark of the others).
// Structural pseudo-classes: no :has(), no sibling combinator.
constexpr const char* kStructural =
    "li:first-child { margin-top: 1px } li:last-child { margin-bottom: 1px }"
    "p:empty, li:empty { display: none } li:nth-child(2n+1) { color: red } div:empty { width: 1px }"
    "li:nth-last-child(-n+2) { border-bottom: 1px solid } p:first-of-type { font-size: 20px }"
    "span:only-child { height: 1px } li:nth-last-of-type(odd) { order: 1 }"
    ".item:hover { color: blue } :focus { color: green } [data-k] { color: blue }"
    ".on::after { content: '*' } li.x::before { content: 'b' }";

// "+" and "~", and :focus-within: no :has().
constexpr const char* kSiblings =
    ".bar > .item + .item { border-left: 1px solid } .item ~ .sep { width: 3px } * + p { margin-top: 3px }"
    "li + li { color: red } li ~ li.x { color: blue } .a ~ * { padding: 1px } [data-k] + * { margin: 1px }"
    ".f:focus-within { outline: 2px solid red } section:focus-within p { color: green }"
    "div:focus-within > .x { width: 2px } input:checked + label { font-weight: bold }"
    "input:disabled ~ button { opacity: 0.5 } .on + .item::after { content: '>' } a:hover + a { color: red }";

// :has() in its relations.
constexpr const char* kHas =
    "ul:has(li.b) { margin-left: 5px } section:has(> p.x) { padding: 1px } .x:has(+ p) { width: 10px }"
    "div:has(~ .f) { min-height: 1px } form:has(:checked) { color: red } li:has(:hover) { color: blue }"
    "nav:has(> .on) .sep { width: 4px } :has(> input:focus) { outline: 1px solid } p:has(em)::before { content: 'e' }";

// Plain classes, ids, attributes and descendants: the narrowest marking.
constexpr const char* kPlain =
    ".root .item { color: red } #app > nav { padding: 1px } .on { font-weight: bold }"
    "[data-v] { color: blue } [title] { margin: 1px } .a .b { color: green } .x { width: 5px }"
    ":root { --c: teal } p { color: var(--c) } .hot::before { content: 'h' }"
    "@media (max-width: 600px) { .item { display: block } }";

Change random_change(std::mt19937& random) {
  Change change;
  change.kind = static_cast<ChangeKind>(random() % static_cast<unsigned>(ChangeKind::Count));
  // State changes are cheap to make and easy to get wrong (their effects
  // reach ancestors and siblings): a quarter of the program.
  static constexpr ChangeKind kStates[] = {ChangeKind::Focus, ChangeKind::Hover, ChangeKind::Checked,
                                           ChangeKind::Disabled};
  if (random() % 4 == 0) change.kind = kStates[random() % 4];
  change.target = static_cast<std::uint32_t>(random());
  change.other = static_cast<std::uint32_t>(random());
  change.pick = static_cast<std::uint32_t>(random());
  change.value = static_cast<std::uint32_t>(random());
  return change;
}

struct Program {
  const char* sheet_name;
  const char* sheet;
  std::uint32_t seed;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.sheet_name << " sheet, seed " << program.seed; }

class DifferentialRestyle : public ::testing::TestWithParam<Program> {};

TEST_P(DifferentialRestyle, IncrementalEqualsFromScratch) {
  const Program& program = GetParam();
  constexpr int kSteps = 120;
  RestyleCheck check;
  ASSERT_TRUE(check.load(kFixturePage, program.sheet)) << check.error();
  ASSERT_EQ(check.compare(), "") << "right after loading";
  std::mt19937 random(program.seed);
  for (int step = 0; step < kSteps; ++step) {
    check.apply(random_change(random));
    const std::string difference = check.compare();
    ASSERT_EQ(difference, "") << "seed " << program.seed << ", step " << step;
  }
}

std::vector<Program> programs() {
  std::vector<Program> all;
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) all.push_back({"everything", kEverything, seed});
  for (std::uint32_t seed : {11u, 12u, 13u}) all.push_back({"structural", kStructural, seed});
  // Also the seeds that once found a removed focused element, a removal
  // under :has() and a dir given to a descendant of a dir=auto element.
  for (std::uint32_t seed : {31u, 32u, 33u, 34u, 102u, 121u, 127u, 140u}) all.push_back({"siblings", kSiblings, seed});
  for (std::uint32_t seed : {41u, 42u, 43u, 101u, 126u, 127u}) all.push_back({"has", kHas, seed});
  for (std::uint32_t seed : {21u, 22u, 23u, 181u}) all.push_back({"plain", kPlain, seed});
  all.push_back({"structural", kStructural, 181u});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Seeds, DifferentialRestyle, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.sheet_name) + "_" + std::to_string(info.param.seed);
                         });

// Many small restyles fill the style arena until the swap rule moves
// every style into the other arena: values must survive the move, and
// the incremental restyles after it must still agree.
TEST(DifferentialRestyleCheck, ClassTogglesAcrossArenaSwaps) {
  RestyleCheck check;
  ASSERT_TRUE(check.load(kFixturePage, kEverything)) << check.error();
  Document* document = view_document(check.incremental_view());
  // What painting would do after looking: from here on a swap shows.
  document->styles->arenas_swapped = false;
  Change toggle;
  // The outer div: its whole subtree restyles each time.
  toggle.target = check.index_of(query_selector(document, "#app", 4));
  ASSERT_NE(toggle.target, 0u);
  toggle.pick = 3;    // "on"
  for (int round = 0; round < 400; ++round) {
    toggle.kind = round % 2 == 0 ? ChangeKind::AddClass : ChangeKind::RemoveClass;
    check.apply_incremental_only(toggle);
    if (round % 50 == 49) {
      check.restyle_full();
      ASSERT_EQ(check.compare(), "") << "round " << round;
    }
  }
  EXPECT_TRUE(document->styles->arenas_swapped);
}

// The comparison itself must see a difference: one side given another
// sheet is reported, with the node and the property named.
TEST(DifferentialRestyleCheck, ReportsADifferenceWithNodeAndProperty) {
  RestyleCheck check;
  ASSERT_TRUE(check.load("<p class=a>t</p>", ".a { color: red }")) << check.error();
  ASSERT_EQ(check.compare(), "");
  const std::string other = ".a { color: blue }";
  ASSERT_EQ(load_css(check.incremental_view(), other.data(), other.size()), EngineStatus::Ok);
  restyle_document(view_document(check.incremental_view()));
  const std::string difference = check.compare();
  EXPECT_NE(difference.find("<p> color: incremental '#0000ffff', from scratch '#ff0000ff'"), std::string::npos)
      << difference;

  const std::string sep(1, kFieldSeparator);
  EXPECT_EQ(first_difference("<p>" + sep + "1px", "<p>" + sep + "1px"), "");
  EXPECT_EQ(first_difference("<p>" + sep + "1px", "::before" + sep + "1px"), "node <p> vs ::before");
  // A value holding "|" or ";" is one field.
  EXPECT_EQ(first_difference("<p>" + sep + "1px" + sep + "'a|b'", "<p>" + sep + "1px" + sep + "'a;b'"),
            "<p> " + std::string(css::property_name(longhands()[1])) + ": incremental ''a|b'', from scratch ''a;b''");
}

}  // namespace
}  // namespace dunmere::differential
