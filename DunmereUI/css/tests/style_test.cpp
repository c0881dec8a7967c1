/*
 * Tests for CSS style computation: declaration text is parsed with read_declarations, turned into
 * a ComputedStyle by compute_style against an optional parent and a StyleEnvironment, and checked
 * through the text that format_computed produces. The Styles helper keeps every computed style of
 * a test in one arena, so a parent is still valid while its children are computed. expect_computed
 * runs table rows of parent text, declarations, property name and expected text, each on a fresh
 * Styles with an 800 by 600 viewport by default. Other tests look inside the record (calc lists,
 * ARGB colours, custom properties), call apply_declaration and resolve_current_color on their own,
 * compare the layout, paint and list parts, inject allocation failures and feed very large inputs.
 */
#include "css/style.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "css/declarations.hpp"
#include "css/grammar.hpp"
#include "dom/alloc.hpp"

namespace dunmere::css {
namespace {

// Declarations are read into their own arena and computed into another, so
// a style that kept pointing into the declarations would show up once the
// declarations' arena is gone (the address sanitizer build catches it).
struct Styles {
  // Holds every ComputedStyle this helper returns; it lives as long as the Styles object, so a
  // parent returned by one compute call can be passed to the next.
  dom::Arena arena;
  // Handed to every compute_style call made through this helper, so settings such as the viewport
  // size apply to all of them, and the viewport_dependent flag a computation sets can be read here
  // afterwards.
  StyleEnvironment environment;

  // Parses text into a block, computes it against parent, and returns the style from the shared
  // arena. Failures are only EXPECTed, so the test goes on and the result can be nullptr. Empty
  // text is allowed and gives an element with no declarations.
  const ComputedStyle* compute(const std::string& text, const ComputedStyle* parent = nullptr) {
    // Stays nullptr unless compute_style stores a style through this reference.
    ComputedStyle* out = nullptr;
    {
      // Scoped to the inner block so that the parsed declarations and their arena are destroyed
      // before out is returned.
      dom::Arena declarations_arena;
      DeclarationBlock block;
      EXPECT_EQ(read_declarations(text, declarations_arena, block), ParseStatus::Ok) << text;
      EXPECT_EQ(compute_style(parent, block.view(), environment, arena, out), ParseStatus::Ok) << text;
    }
    return out;
  }
};

// Formats in two passes: the first call, with a null buffer and capacity 0, reports the length;
// the second writes into a string of exactly that size. An unknown property gives length 0 and so
// an empty string.
std::string computed(const ComputedStyle& style, PropertyId property) {
  const std::size_t length = format_computed(style, property, nullptr, 0);
  std::string text(length, '\0');
  // Both calls must agree on the length, or the first pass and the writing pass format
  // differently.
  EXPECT_EQ(format_computed(style, property, text.data(), text.size()), length);
  return text;
}

// Turns a dump name into a PropertyId, trying the stylesheet lookup first and then a linear scan
// of property_name over all property_count ids, which finds internal longhands such as
// border-spacing-horizontal or grid-area-name.
PropertyId id(const char* name) {
  const std::string_view text(name);
  const PropertyId property = property_lookup(text.data(), text.size());
  if (property != PropertyId::Unknown) return property;
  // Internal longhands have dump names only.
  for (std::size_t i = 0; i < property_count; ++i) {
    if (property_name(static_cast<PropertyId>(i)) == text) return static_cast<PropertyId>(i);
  }
  // Records a failure but keeps going; Unknown then formats as the empty string, so the row's
  // comparison fails as well.
  ADD_FAILURE() << "no property " << name;
  return PropertyId::Unknown;
}

// One table row: style text for an optional parent, the element's own declarations, the dump name
// of the property to check, and its expected computed text.
struct ComputedCase {
  const char* parent;  // nullptr: no parent
  const char* declarations;
  const char* property;
  const char* expected;
};

// The default viewport of 800 by 600 is what the vw and vh rows assume; for example 50vw is 400px
// and 10vh is 60px.
void expect_computed(const std::vector<ComputedCase>& cases, float viewport_width = 800.0f,
                     float viewport_height = 600.0f) {
  for (const ComputedCase& c : cases) {
    // Labels any failure with the row's parent, declarations and property, since all rows share
    // one test.
    SCOPED_TRACE(std::string(c.parent ? c.parent : "(no parent)") + " | " + c.declarations + " | " + c.property);
    // A fresh Styles for each row, so neither the environment flags nor the arena carry over
    // between rows.
    Styles styles;
    styles.environment.viewport_width = viewport_width;
    styles.environment.viewport_height = viewport_height;
    // The parent is computed in the same Styles as the child, so it stays alive while the child is
    // computed.
    const ComputedStyle* parent = c.parent ? styles.compute(c.parent) : nullptr;
    const ComputedStyle* style = styles.compute(c.declarations, parent);
    // ASSERT ends the test at the first row whose computation gave no style, before it would be
    // dereferenced.
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(computed(*style, id(c.property)), c.expected);
  }
}

// ------------------------------------------------------------ edge cases

TEST(ComputedStyleTest, UnitsResolveToPixels) {
  // Worked values: 2in is 2 * 96 = 192px; with font-size 20px, 1ch comes out at 10px; 2rem is 2 *
  // 16 = 32px at the default root size; 3em under a 10px parent is 30px, but 60px once the element
  // sets its own 20px. Percentages, auto and none pass through unresolved for layout.
  expect_computed({
      {nullptr, "width: 2in", "width", "192px"},
      {nullptr, "font-size: 20px; width: 1ch", "width", "10px"},
      {nullptr, "width: 1ch; font-size: 20px", "width", "10px"},  // font-size goes first whatever the order
      {nullptr, "width: 50vw", "width", "400px"},
      {nullptr, "height: 10vh", "height", "60px"},
      {nullptr, "margin-left: 2rem", "margin-left", "32px"},
      {nullptr, "width: 50%", "width", "50%"},
      {nullptr, "width: auto", "width", "auto"},
      {nullptr, "max-width: none", "max-width", "none"},
      {"font-size: 10px", "padding-top: 3em", "padding-top", "30px"},  // the inherited font size
      {"font-size: 10px", "font-size: 20px; padding-top: 3em", "padding-top", "60px"},  // the element's, not the parent's
      {"font-size: 10px", "padding-top: 3em; font-size: 5px", "padding-top", "15px"},
      {nullptr, "border-style: solid; border-top-width: 0.5em", "border-top-width", "8px"},
      {nullptr, "text-indent: 1em", "text-indent", "16px"},
      {nullptr, "letter-spacing: 0.5em", "letter-spacing", "8px"},
      {nullptr, "letter-spacing: normal", "letter-spacing", "normal"},
      {nullptr, "vertical-align: 1em", "vertical-align", "16px"},
      {nullptr, "vertical-align: middle", "vertical-align", "middle"},
      {nullptr, "border-top-left-radius: 1em 50%", "border-top-left-radius", "16px 50%"},
      {nullptr, "border-radius: 4px", "border-bottom-right-radius", "4px 4px"},
      {nullptr, "translate: 1em 2px", "translate", "16px 2px"},
      {nullptr, "background-size: 2em auto", "background-size", "32px auto"},
      {nullptr, "background-size: cover", "background-size", "cover"},
      {nullptr, "object-position: right 1em", "object-position", "100% 16px"},
      {nullptr, "gap: 1em 2px", "row-gap", "16px"},
      {nullptr, "gap: 1em 2px", "column-gap", "2px"},
      {nullptr, "border-spacing: 1em 3px", "border-spacing-horizontal", "16px"},
      {nullptr, "border-spacing: 1em 3px", "border-spacing-vertical", "3px"},
      // Not finite as a float: dropped, the initial value stays.
      {nullptr, "width: 1e39px", "width", "auto"},
      {nullptr, "width: 1e38em", "width", "auto"},
  });
}

// An em or percentage in font-size scales the parent's size, or the initial 16px when there is no
// parent: 2em is 32px, 150% of 20px is 30px, 0.5em of 20px is 10px, 10vw of 800 is 80px, and 12pt
// is 16px. rem ignores the parent, so 2rem under a 20px parent is still 32px.
TEST(ComputedStyleTest, FontSizeResolvesAgainstTheParent) {
  expect_computed({
      {nullptr, "font-size: 2em", "font-size", "32px"},
      {"font-size: 10px", "font-size: 2em", "font-size", "20px"},
      {"font-size: 20px", "font-size: 150%", "font-size", "30px"},
      {"font-size: 20px", "font-size: 2rem", "font-size", "32px"},
      {"font-size: 20px", "font-size: 0.5em", "font-size", "10px"},
      // Always the parent's size, even after an earlier font-size of the element.
      {nullptr, "font-size: 10px; font-size: 2em", "font-size", "32px"},
      {"font-size: 20px", "font-size: 10px; font-size: 150%", "font-size", "30px"},
      {"font-size: 20px", "font-size: 10vw", "font-size", "80px"},
      {"font-size: 20px", "", "font-size", "20px"},
      {nullptr, "font-size: 12pt", "font-size", "16px"},
      {nullptr, "font: italic 700 20px/1.5 Arial", "font-size", "20px"},
      {nullptr, "font: italic 700 20px/1.5 Arial", "line-height", "1.5"},
      {nullptr, "font: italic 700 20px/1.5 Arial", "font-weight", "700"},
      {nullptr, "font: italic 700 20px/1.5 Arial", "font-style", "italic"},
      {nullptr, "font: italic 700 20px/1.5 Arial", "font-family", "Arial"},
  });
}

// rem follows root_font_size for font-size too: with 10px, 3rem is 30px and 2rem is 20px, not the
// 32px that the default 16px gives.
TEST(ComputedStyleTest, RootFontSizeComesFromTheEnvironment) {
  // Here no row table is used, because the environment's root size has to be changed before
  // computing.
  Styles styles;
  styles.environment.root_font_size = 10.0f;
  const ComputedStyle* style = styles.compute("width: 3rem; font-size: 2rem");
  EXPECT_EQ(computed(*style, PropertyId::Width), "30px");
  EXPECT_EQ(computed(*style, PropertyId::FontSize), "20px");
}

// line-height keeps a plain factor such as 1.5 as a factor, and normal shows as the same 1.2 as
// the initial value, while em and percentage resolve to pixels against the element's font size:
// 2em and 150% of 10px are 20px and 15px.
TEST(ComputedStyleTest, LineHeightForms) {
  expect_computed({
      {nullptr, "", "line-height", "1.2"},
      {nullptr, "line-height: normal", "line-height", "1.2"},
      {nullptr, "line-height: 1.5", "line-height", "1.5"},
      {nullptr, "font-size: 10px; line-height: 2em", "line-height", "20px"},
      {nullptr, "font-size: 10px; line-height: 150%", "line-height", "15px"},
      {nullptr, "line-height: 18px", "line-height", "18px"},
      // A factor is inherited as a factor, a length as the length.
      {"font-size: 10px; line-height: 2", "font-size: 20px", "line-height", "2"},
      {"font-size: 10px; line-height: 2em", "font-size: 20px", "line-height", "20px"},
  });
}

// viewport_dependent is expected to be true only when vw or vh units appear, including inside
// calc() and in font-size; percentages, em and rem leave it false.
TEST(ComputedStyleTest, ViewportUnitsFlagTheDocument) {
  struct Case {
    const char* declarations;
    bool dependent;
  };
  const std::vector<Case> cases = {
      {"width: 50vw", true},
      {"height: 5vh", true},
      {"width: calc(10px + 1vw)", true},
      {"font-size: 2vw", true},
      {"width: 50%; height: 2em; margin-top: 1rem", false},
      {"width: calc(50% + 1em)", false},
  };
  for (const Case& c : cases) {
    // A new Styles for each case, so a true flag from an earlier case cannot leak into a false
    // one.
    Styles styles;
    styles.environment.viewport_width = 800.0f;
    styles.environment.viewport_height = 600.0f;
    // Only the flag is checked here, so the returned style is not kept.
    styles.compute(c.declarations);
    EXPECT_EQ(styles.environment.viewport_dependent, c.dependent) << c.declarations;
  }
}

TEST(ComputedStyleTest, KeywordAndNumberValues) {
  expect_computed({
      {nullptr, "opacity: 1.5", "opacity", "1"},
      {nullptr, "opacity: -1", "opacity", "1"},
      {nullptr, "opacity: 0.25", "opacity", "0.25"},
      {"font-weight: 100", "font-weight: bolder", "font-weight", "700"},
      {"font-weight: 900", "font-weight: bolder", "font-weight", "700"},
      {"font-weight: 900", "font-weight: lighter", "font-weight", "300"},
      {"font-weight: 100", "font-weight: lighter", "font-weight", "300"},
      {nullptr, "font-weight: bold", "font-weight", "700"},
      {nullptr, "font-weight: normal", "font-weight", "400"},
      {nullptr, "font-weight: 550", "font-weight", "550"},
      {nullptr, "color: #0f08", "color", "#00ff0088"},
      {nullptr, "color: ReBeccaPurple", "color", "#663399ff"},
      {nullptr, "color: transparent", "color", "#00000000"},
      {nullptr, "margin: 1px 2px 3px", "margin-top", "1px"},
      {nullptr, "margin: 1px 2px 3px", "margin-right", "2px"},
      {nullptr, "margin: 1px 2px 3px", "margin-bottom", "3px"},
      {nullptr, "margin: 1px 2px 3px", "margin-left", "2px"},
      {nullptr, "line-clamp: 0", "line-clamp", "none"},
      {nullptr, "line-clamp: 3", "line-clamp", "3"},
      {nullptr, "line-clamp: 3; line-clamp: 0", "line-clamp", "3"},
      {nullptr, "flex: 2", "flex-grow", "2"},
      {nullptr, "flex: 2", "flex-shrink", "1"},
      {nullptr, "flex: 2", "flex-basis", "0px"},
      {nullptr, "flex: 100px", "flex-grow", "1"},
      {nullptr, "flex: 100px", "flex-shrink", "1"},
      {nullptr, "flex: 100px", "flex-basis", "100px"},
      {nullptr, "z-index: 99999999999", "z-index", "2147483647"},
      {nullptr, "z-index: -3", "z-index", "-3"},
      {nullptr, "z-index: auto", "z-index", "auto"},
      {nullptr, "order: -2", "order", "-2"},
      {nullptr, "aspect-ratio: 16 / 9", "aspect-ratio", "16 / 9"},
      {nullptr, "aspect-ratio: auto", "aspect-ratio", "auto"},
      {nullptr, "rotate: 0.5turn", "rotate", "180deg"},
      {nullptr, "scale: 2", "scale", "2 2"},
      {nullptr, "display: flex", "display", "flex"},
      {nullptr, "grid-row: 2 / span 3", "grid-row-start", "2"},
      {nullptr, "grid-row: 2 / span 3", "grid-row-end", "span 3"},
      {nullptr, "grid-column-start: main", "grid-column-start", "main"},
      {nullptr, "grid-area: sidebar", "grid-area-name", "sidebar"},
      {nullptr, "transition: opacity 0s 500ms", "transition", "opacity 0ms ease 500ms"},
      {nullptr, "font-family: Arial, 'Segoe UI'", "font-family", "Arial, \"Segoe UI\""},
      {nullptr, "content: 'a' 'b'", "content", "\"a\" \"b\""},
      {nullptr, "grid-template-columns: repeat(2, 1fr) 10px", "grid-template-columns", "repeat(2, 1fr) 10px"},
  });
}

// calc() keeps the percentage as its own term and folds every absolute part into pixels: 100% - 2
// * 8px shows as calc(-16px + 100%), pixels first. When no percentage is left, as in 1em + 1rem +
// 10vw = 16 + 16 + 80, the result is a plain 112px. clamp() with a percentage stays a clamp, with
// its em already resolved.
TEST(ComputedStyleTest, CalcKeepsPercentagesApart) {
  expect_computed({
      {nullptr, "width: calc(100% - 2 * 8px)", "width", "calc(-16px + 100%)"},
      {nullptr, "font-size: 10px; width: calc(2em + 10%)", "width", "calc(20px + 10%)"},
      // Nothing left for layout: a plain length.
      {nullptr, "width: calc(1em + 1rem + 10vw)", "width", "112px"},
      {nullptr, "width: min(10px, 2em)", "width", "10px"},
      {nullptr, "width: clamp(10%, 1em, 40px)", "width", "clamp(10%, 16px, 40px)"},
      {nullptr, "margin-left: calc(10% + 1em); margin-right: calc(5% - 1px)", "margin-left", "calc(16px + 10%)"},
      {nullptr, "margin-left: calc(10% + 1em); margin-right: calc(5% - 1px)", "margin-right", "calc(-1px + 5%)"},
      {nullptr, "outline-offset: calc(10% + 2px)", "outline-offset", "calc(2px + 10%)"},
      // font-size is applied first, so the parent's em was 10px; the child
      // gets its own copy of the record.
      {"width: calc(50% + 1em); font-size: 10px", "width: inherit", "width", "calc(10px + 50%)"},
  });
  // The percentage and the folded pixels sit in the record's calc list.
  Styles styles;
  // The same calc as the first row, now read from the record itself rather than from its text.
  const ComputedStyle* style = styles.compute("width: calc(100% - 2 * 8px)");
  // Index 0 of layout.size is read here as the width.
  const Length width = style->layout.size.get(0);
  ASSERT_EQ(width.unit, Unit::Calc);
  // A Calc length stores an index into lists.calcs in its value field; bounding it first keeps the
  // next line from reading past the list.
  ASSERT_LT(static_cast<std::size_t>(width.value), style->lists.calcs.size());
  const CalcValue& calc = style->lists.calcs[static_cast<std::size_t>(width.value)];
  EXPECT_EQ(calc.op, CalcOp::Sum);
  // Each term is indexed by CalcSlot, so the percentage and pixel parts live in separate slots of
  // the same term.
  EXPECT_FLOAT_EQ(calc.terms[0][CalcSlot::Percent], 100.0f);
  EXPECT_FLOAT_EQ(calc.terms[0][CalcSlot::Px], -16.0f);
}

// paint.colors holds the alpha in the top byte, while format_computed prints #rrggbbaa: #0f08
// shows as #00ff0088 but is stored as 0x8800FF00.
TEST(ComputedStyleTest, ColourFieldsAreArgb) {
  Styles styles;
  const ComputedStyle* style = styles.compute("color: #0f08; background-color: rebeccapurple");
  EXPECT_EQ(style->paint.colors[ColorSlotColor], 0x8800FF00u);
  EXPECT_EQ(style->paint.colors[ColorSlotBackground], 0xFF663399u);
}

// currentcolor is resolved against the element's final color whatever the declaration order, so
// background-color: currentcolor before color: lime still gives lime. Border colours, shadows
// without a colour, drop-shadow and gradient stops pick it up the same way, while caret-color
// still shows auto.
TEST(ComputedStyleTest, CurrentColorResolvesAgainstTheElementsColor) {
  expect_computed({
      {nullptr, "color: red", "border-top-color", "#ff0000ff"},
      {nullptr, "color: red; outline-color: currentcolor", "outline-color", "#ff0000ff"},
      {nullptr, "background-color: currentcolor; color: lime", "background-color", "#00ff00ff"},
      {nullptr, "color: red; border-color: blue", "border-left-color", "#0000ffff"},
      {nullptr, "color: red; box-shadow: 1px 2px", "box-shadow", "1px 2px 0px 0px #ff0000ff"},
      {nullptr, "color: red; text-shadow: 1px 2px currentcolor", "text-shadow", "1px 2px 0px #ff0000ff"},
      {nullptr, "color: red; filter: drop-shadow(1px 1px)", "filter", "drop-shadow(1px 1px 0px #ff0000ff)"},
      {nullptr, "color: red; background-image: linear-gradient(currentcolor, blue)", "background-image",
       "linear-gradient(180deg, #ff0000ff, #0000ffff)"},
      {nullptr, "color: red", "caret-color", "auto"},
      {nullptr, "color: red; accent-color: blue", "accent-color", "#0000ffff"},
      // The parent's colour: `color: currentcolor` means inherit.
      {"color: blue", "color: currentcolor", "color", "#0000ffff"},
      // Resolved where it was declared: the child inherits the colour.
      {"color: blue; caret-color: currentcolor", "color: red", "caret-color", "#0000ffff"},
  });
  Styles styles;
  const ComputedStyle* style = styles.compute("color: red");
  // A zero mask after compute_style means no currentcolor marks are left unresolved in the
  // finished style.
  EXPECT_EQ(style->paint.current_colors, 0u);
  EXPECT_EQ(style->paint.colors[ColorSlotCaret], 0xFFFF0000u);  // caret auto shows the text colour
}

// A border or outline width computes to 0px unless a border or outline style is set: a lone
// border-top-width: 4px still shows 0px, while border-style: solid on its own gives 3px.
TEST(ComputedStyleTest, BorderWidthsNeedAStyle) {
  expect_computed({
      {nullptr, "", "border-top-width", "0px"},
      {nullptr, "border-top-width: 4px", "border-top-width", "0px"},
      {nullptr, "border-style: solid", "border-top-width", "3px"},
      {nullptr, "border: 2px solid red", "border-left-width", "2px"},
      {nullptr, "border: 2px solid red", "border-left-color", "#ff0000ff"},
      {nullptr, "outline: 2px solid red", "outline-width", "2px"},
      {nullptr, "outline-width: 2px", "outline-width", "0px"},
  });
}

// An !important declaration beats normal ones in either order, and among important ones the later
// wins. An important font-size also drives em, so 1em here is 30px. A var() reference does not
// override the literal 7px around it in either order.
TEST(ComputedStyleTest, ImportantDeclarationsWinWhateverTheOrder) {
  expect_computed({
      {nullptr, "width: 10px !important; width: 20px", "width", "10px"},
      {nullptr, "width: 5px !important; width: 10px !important", "width", "10px"},
      {nullptr, "width: 10px; width: 20px", "width", "20px"},
      {nullptr, "font-size: 30px !important; font-size: 10px; width: 1em", "width", "30px"},
      {nullptr, "width: var(--w); width: 7px", "width", "7px"},
      {nullptr, "width: 7px; width: var(--w)", "width", "7px"},  // left to the cascade
      {nullptr, "margin: var(--m); margin-top: 4px", "margin-top", "4px"},
  });
}

// ------------------------------------------------------------ inheritance

TEST(ComputedStyleTest, EachInheritedPropertyReachesTheChild) {
  // One row per inherited property: parent declarations, the property to check, and the value the
  // child and grandchild should show.
  struct Case {
    const char* parent;
    const char* property;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"color: red", "color", "#ff0000ff"},
      {"accent-color: blue", "accent-color", "#0000ffff"},
      {"caret-color: blue", "caret-color", "#0000ffff"},
      {"list-style-type: square", "list-style-type", "square"},
      {"list-style-position: inside", "list-style-position", "inside"},
      {"overflow-wrap: anywhere", "overflow-wrap", "anywhere"},
      {"cursor: pointer", "cursor", "pointer"},
      {"border-collapse: collapse", "border-collapse", "collapse"},
      {"border-spacing: 3px 4px", "border-spacing-horizontal", "3px"},
      {"border-spacing: 3px 4px", "border-spacing-vertical", "4px"},
      {"user-select: none", "user-select", "none"},
      {"text-indent: 5px", "text-indent", "5px"},
      {"font-family: serif", "font-family", "serif"},
      {"font-size: 20px", "font-size", "20px"},
      {"font-weight: 700", "font-weight", "700"},
      {"line-height: 2", "line-height", "2"},
      {"font-style: italic", "font-style", "italic"},
      {"text-align: center", "text-align", "center"},
      {"white-space: nowrap", "white-space", "nowrap"},
      {"word-break: break-all", "word-break", "break-all"},
      {"text-decoration: underline", "text-decoration", "underline"},
      {"text-transform: uppercase", "text-transform", "uppercase"},
      {"visibility: hidden", "visibility", "hidden"},
      {"pointer-events: none", "pointer-events", "none"},
      {"text-shadow: 1px 1px red", "text-shadow", "1px 1px 0px #ff0000ff"},
      {"letter-spacing: 2px", "letter-spacing", "2px"},
      {"direction: rtl", "direction", "rtl"},
      // Resolved lengths are inherited, not re-resolved against the child.
      {"font-size: 10px; text-indent: 2em", "text-indent", "20px"},
      {"font-size: 10px; text-indent: calc(10% + 1em)", "text-indent", "calc(10px + 10%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parent);
    // Guards the table itself, so a non-inherited property cannot slip into it and pass by
    // accident.
    ASSERT_TRUE(property_inherited(id(c.property))) << c.property;
    Styles styles;
    const ComputedStyle* parent = styles.compute(c.parent);
    // Child and grandchild declare nothing, so the value has to pass through an element that only
    // inherits.
    const ComputedStyle* child = styles.compute("", parent);
    const ComputedStyle* grandchild = styles.compute("", child);
    EXPECT_EQ(computed(*child, id(c.property)), c.expected);
    EXPECT_EQ(computed(*grandchild, id(c.property)), c.expected);
    // And the value differs from the initial one, or the row shows nothing.
    EXPECT_NE(computed(initial_style(), id(c.property)), c.expected);
  }
}

// Each parent sets a non-inherited property and the child declares nothing; the child must show
// the initial value, not the parent's.
TEST(ComputedStyleTest, NonInheritedPropertiesStartFromTheirInitialValue) {
  expect_computed({
      {"width: 10px", "", "width", "auto"},
      {"margin-top: 3px", "", "margin-top", "0px"},
      {"display: block", "", "display", "inline"},
      {"background-color: red", "", "background-color", "#00000000"},
      {"opacity: 0.5", "", "opacity", "1"},
      {"border: 1px solid red", "", "border-top-width", "0px"},
      {"box-shadow: 1px 1px red", "", "box-shadow", "none"},
      {"transition: opacity 1s", "", "transition", "none"},
      {"z-index: 4", "", "z-index", "auto"},
      {"position: absolute", "", "position", "static"},
      {"transform: rotate(10deg)", "", "transform", "none"},
      {"grid-area: main", "", "grid-area-name", "auto"},
  });
}

// inherit copies the parent's computed value even for non-inherited properties; initial resets to
// the initial value; unset acts as inherit for inherited properties and as initial for the rest. A
// later unset or inherit overrides an earlier value, so color: blue; color: unset shows the
// parent's red.
TEST(ComputedStyleTest, InheritInitialAndUnset) {
  expect_computed({
      {"width: 10px", "width: inherit", "width", "10px"},
      {"width: 10px", "width: unset", "width", "auto"},
      {"width: 10px", "width: initial", "width", "auto"},
      {"color: red", "color: initial", "color", "#000000ff"},
      {"color: red", "color: blue; color: unset", "color", "#ff0000ff"},
      {"color: red", "color: blue; color: inherit", "color", "#ff0000ff"},
      {"font-size: 20px", "font-size: initial", "font-size", "16px"},
      {"font-size: 20px", "font-size: 10px; font-size: unset", "font-size", "20px"},
      {"text-decoration: underline", "text-decoration: none; text-decoration: unset", "text-decoration",
       "underline"},
      {"margin: 1px 2px 3px 4px", "margin: inherit", "margin-left", "4px"},
      {"border: 2px solid red", "border-top-color: inherit", "border-top-color", "#ff0000ff"},
      {"border: 2px solid red", "border-style: inherit; border-top-width: inherit", "border-top-width", "2px"},
      {"display: flex", "display: inherit", "display", "flex"},
      {"display: flex", "display: unset", "display", "inline"},
      {"z-index: 5", "z-index: inherit", "z-index", "5"},
      {"transition: opacity 1s", "transition: inherit", "transition", "opacity 1000ms ease 0ms"},
      {"font-family: serif", "font-family: Arial; font-family: initial", "font-family", "sans-serif"},
      {"grid-row: 2 / x", "grid-row-end: inherit", "grid-row-end", "x"},
      {"line-height: 3", "line-height: initial", "line-height", "1.2"},
      {"cursor: pointer", "cursor: initial", "cursor", "auto"},
      // No parent: inherit takes the initial value.
      {nullptr, "color: inherit", "color", "#000000ff"},
      {nullptr, "width: inherit", "width", "auto"},
  });
}

// Custom properties keep the order in which each name was first seen; a repeated name replaces the
// text in place, so --accent stays at index 0 holding blue.
TEST(ComputedStyleTest, CustomPropertiesAreInheritedAndReplaced) {
  Styles styles;
  const ComputedStyle* parent = styles.compute("--accent: red; --gap: 4px; --accent: blue");
  ASSERT_EQ(parent->lists.custom_properties.size(), 2u);
  EXPECT_EQ(parent->lists.custom_properties[0].name.view(), "--accent");
  EXPECT_EQ(parent->lists.custom_properties[0].text.view(), "blue");
  EXPECT_EQ(parent->lists.custom_properties[1].text.view(), "4px");

  // The child starts from the parent's list: its --gap overrides index 1 in place, and a new name
  // is appended at the end.
  const ComputedStyle* child = styles.compute("--gap: 8px; --new: x", parent);
  ASSERT_EQ(child->lists.custom_properties.size(), 3u);
  EXPECT_EQ(child->lists.custom_properties[0].text.view(), "blue");
  EXPECT_EQ(child->lists.custom_properties[1].text.view(), "8px");
  EXPECT_EQ(child->lists.custom_properties[2].name.view(), "--new");
  // The parent's own list is left alone.
  EXPECT_EQ(parent->lists.custom_properties[1].text.view(), "4px");
  EXPECT_EQ(parent->lists.custom_properties.size(), 2u);
}

// apply_declaration applied one declaration at a time, in order, to a copy of the initial record,
// without compute_style around it.
TEST(ComputedStyleTest, ApplyDeclarationOnItsOwn) {
  dom::Arena arena;
  DeclarationBlock block;
  ASSERT_EQ(read_declarations("--x: 1; --x: 2; width: 3em; font-size: 10px; width: calc(10% + 1em)", arena, block),
            ParseStatus::Ok);
  // Five, because read_declarations keeps both --x declarations and both width declarations
  // instead of merging them.
  ASSERT_EQ(block.count, 5u);
  // A copy, so the applies below change this local record and not the shared initial style.
  ComputedStyle style = initial_style();
  StyleEnvironment environment;
  dom::Arena style_arena;
  for (const Declaration& declaration : block.view()) {
    // Because the calls run in order, the last width is resolved after font-size: 10px, so its 1em
    // comes out at 10px.
    EXPECT_EQ(apply_declaration(style, nullptr, declaration, environment, style_arena), ParseStatus::Ok);
  }
  ASSERT_EQ(style.lists.custom_properties.size(), 1u);
  EXPECT_EQ(style.lists.custom_properties[0].text.view(), "2");
  EXPECT_EQ(computed(style, PropertyId::Width), "calc(10px + 10%)");
  EXPECT_EQ(computed(style, PropertyId::FontSize), "10px");
  // currentcolor stays marked until resolved.
  EXPECT_NE(style.paint.current_colors, 0u);
  EXPECT_EQ(computed(style, PropertyId::BorderTopColor), "currentcolor");
  // Replaces the marked colours with the element's color, which is still the initial black here.
  EXPECT_EQ(resolve_current_color(style, style_arena), ParseStatus::Ok);
  EXPECT_EQ(computed(style, PropertyId::BorderTopColor), "#000000ff");

  // The initial record itself is untouched by all this.
  EXPECT_TRUE(layout_equal(initial_style(), ComputedStyle{initial_style()}));
  EXPECT_EQ(computed(initial_style(), PropertyId::Width), "auto");
  EXPECT_TRUE(initial_style().lists.custom_properties.empty());
}

// ------------------------------------------------------------ initial values

TEST(ComputedStyleTest, InitialValues) {
  // A property's dump name and the text initial_style() should format for it.
  struct Case {
    const char* property;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"display", "inline"},         {"position", "static"},          {"box-sizing", "content-box"},
      {"overflow", "visible"},       {"z-index", "auto"},             {"width", "auto"},
      {"height", "auto"},            {"min-width", "0px"},            {"max-height", "none"},
      {"margin-top", "0px"},         {"padding-left", "0px"},         {"top", "auto"},
      {"flex-direction", "row"},     {"flex-wrap", "nowrap"},         {"flex-grow", "0"},
      {"flex-shrink", "1"},          {"flex-basis", "auto"},          {"align-items", "stretch"},
      {"align-self", "auto"},        {"justify-self", "auto"},        {"align-content", "normal"},
      {"color", "#000000ff"},        {"border-top-color", "currentcolor"},
      {"opacity", "1"},              {"font-family", "sans-serif"},   {"font-size", "16px"},
      {"font-weight", "400"},        {"line-height", "1.2"},          {"text-align", "start"},
      {"direction", "ltr"},          {"white-space", "normal"},       {"word-break", "normal"},
      {"overflow-wrap", "normal"},   {"visibility", "visible"},       {"pointer-events", "auto"},
      {"cursor", "auto"},            {"object-fit", "fill"},          {"object-position", "50% 50%"},
      {"transform-origin", "50% 50%"}, {"text-overflow", "clip"},     {"background-color", "#00000000"},
      {"transform", "none"},         {"line-clamp", "none"},          {"text-decoration", "none"},
  };
  for (const Case& c : cases) {
    // The bare initial record, with no computation involved: border colours still show
    // currentcolor here.
    EXPECT_EQ(computed(initial_style(), id(c.property)), c.expected) << c.property;
  }
  // Computing nothing gives the initial values with currentcolor resolved
  // and the unstyled border and outline at 0 width.
  Styles styles;
  // Empty declarations with no parent, so the result is the initial values passed through
  // compute_style.
  const ComputedStyle* style = styles.compute("");
  EXPECT_TRUE(lists_equal(*style, initial_style()));
  EXPECT_EQ(computed(*style, PropertyId::BorderTopColor), "#000000ff");
  EXPECT_EQ(computed(*style, PropertyId::BorderTopWidth), "0px");
  EXPECT_EQ(computed(*style, PropertyId::OutlineWidth), "0px");
  // initial_style() stores 3px in all four border widths, but a computed element without a border
  // style gets 0px; setting them back to 3px in a copy shows that the border widths are the only
  // layout difference.
  ComputedStyle unstyled = *style;
  unstyled.layout.border_width[0] = unstyled.layout.border_width[1] = 3.0f;
  unstyled.layout.border_width[2] = unstyled.layout.border_width[3] = 3.0f;
  EXPECT_TRUE(layout_equal(unstyled, initial_style()));
}

// The computed text of an unstyled element is what the dumps show first:
// every longhand a stylesheet can name must show a value its own grammar
// reads back (a zero-filled length once came out as "none none").
TEST(ComputedStyleTest, InitialTextOfEveryNamedLonghandReadsBack) {
  // The inline-start/end lengths start "not set" (the physical side
  // applies), which no declaration can say.
  const std::vector<PropertyId> not_set = {PropertyId::MarginInlineStart,      PropertyId::MarginInlineEnd,
                                           PropertyId::PaddingInlineStart,     PropertyId::PaddingInlineEnd,
                                           PropertyId::InsetInlineStart,       PropertyId::InsetInlineEnd,
                                           PropertyId::BorderInlineStartWidth, PropertyId::BorderInlineEndWidth};
  // An element with no declarations, whose computed text for each property is checked below.
  Styles styles;
  const ComputedStyle* style = styles.compute("");
  ASSERT_NE(style, nullptr);
  // Every id below Custom, which covers the longhands; the dump text of each must be accepted by
  // its own property's grammar.
  for (std::size_t i = 0; i < static_cast<std::size_t>(PropertyId::Custom); ++i) {
    const auto property = static_cast<PropertyId>(i);
    const std::string_view name = property_name(property);
    // A property whose name does not look up back to the same id is internal and cannot be
    // declared, so it has no grammar to check against.
    if (property_lookup(name.data(), name.size()) != property) continue;  // internal: no name to declare
    if (std::find(not_set.begin(), not_set.end(), property) != not_set.end()) continue;
    const std::string text = computed(*style, property);
    dom::Arena arena;
    Value value;
    // parse_longhand gets the property's own id, so the text has to be valid for that property
    // specifically.
    EXPECT_EQ(parse_longhand(property, text, arena, value), ParseStatus::Ok) << name << ": " << text;
  }
}

// ------------------------------------------------------------ equality

TEST(ComputedStyleTest, EachPartSeesOnlyItsOwnChanges) {
  // Two declaration texts and whether layout_equal, paint_equal and lists_equal should each report
  // them equal.
  struct Case {
    const char* a;
    const char* b;
    bool layout_same;
    bool paint_same;
    bool lists_same;
  };
  // Each property changes only the part that holds it. margin-top 1em and 16px compare equal
  // because both resolve to 16px. Two calc() widths with the same index but different terms differ
  // in layout, so the comparison looks into the calc records while lists_equal does not.
  // transform: none against a rotation differs in paint as well as lists.
  const std::vector<Case> cases = {
      {"width: 10px", "width: 10px", true, true, true},
      {"width: 10px", "width: 11px", false, true, true},
      {"margin-top: 1em", "margin-top: 16px", true, true, true},
      {"display: block", "display: flex", false, true, true},
      {"font-size: 20px", "font-size: 21px", false, true, true},
      {"border-style: solid", "border-style: dashed", false, true, true},
      {"line-clamp: 2", "line-clamp: 3", false, true, true},
      {"color: red", "color: blue", true, false, true},
      {"opacity: 0.5", "opacity: 0.6", true, false, true},
      {"visibility: hidden", "visibility: visible", true, false, true},
      {"cursor: pointer", "cursor: text", true, false, true},
      {"text-decoration: underline", "text-decoration: none", true, false, true},
      {"border-radius: 2px", "border-radius: 3px", true, false, true},
      {"background-color: red", "background-color: blue", true, false, true},
      // calc() records differ while the index in the part is the same.
      {"width: calc(10% + 1px)", "width: calc(10% + 2px)", false, true, true},
      {"outline-offset: calc(10% + 1px)", "outline-offset: calc(10% + 2px)", true, false, true},
      {"width: calc(10% + 1px)", "width: calc(10% + 1px)", true, true, true},
      {"transition: opacity 1s", "transition: opacity 2s", true, true, false},
      {"animation: spin 1s", "animation: spin 1s infinite", true, true, false},
      {"box-shadow: 1px 1px red", "box-shadow: 1px 1px blue", true, true, false},
      {"grid-template-columns: 1fr 2fr", "grid-template-columns: 1fr 3fr", true, true, false},
      {"font-family: Arial", "font-family: Verdana", true, true, false},
      {"--x: 1", "--x: 2", true, true, false},
      {"background-image: linear-gradient(red, blue)", "background-image: linear-gradient(red, lime)", true, true,
       false},
      {"transform: rotate(10deg)", "transform: rotate(20deg)", true, true, false},
      {"transform: none", "transform: rotate(20deg)", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    // Both styles share one arena, so their list records come from the same allocator.
    Styles styles;
    const ComputedStyle* a = styles.compute(c.a);
    const ComputedStyle* b = styles.compute(c.b);
    EXPECT_EQ(layout_equal(*a, *b), c.layout_same);
    EXPECT_EQ(paint_equal(*a, *b), c.paint_same);
    EXPECT_EQ(lists_equal(*a, *b), c.lists_same);
    // Each comparison must also be reflexive, which catches a comparison that reads uninitialised
    // or padding bytes.
    EXPECT_TRUE(layout_equal(*a, *a) && paint_equal(*a, *a) && lists_equal(*a, *a));
  }
}

// ------------------------------------------------------------ memory

TEST(ComputedStyleTest, OutOfMemoryLeavesTheOutputAlone) {
  // The declarations and the parent are built once with normal allocation; only the child
  // computation below runs under injected failures.
  dom::Arena declarations_arena;
  DeclarationBlock block;
  ASSERT_EQ(read_declarations("--a: 1; width: calc(10% + 1em); font-family: Arial, serif; "
                              "transition: opacity 1s, color 2s; box-shadow: 1px 1px; color: red; "
                              "grid-area: main; background-image: linear-gradient(red, blue)",
                              declarations_arena, block),
            ParseStatus::Ok);
  StyleEnvironment environment;
  dom::Arena parent_arena;
  ComputedStyle* parent = nullptr;
  ASSERT_EQ(compute_style(nullptr, block.view(), environment, parent_arena, parent), ParseStatus::Ok);

  // Small chunks make every few records a heap request: fail each in turn.
  bool succeeded = false;
  // n picks which allocation fails. The loop stops at the first run that returns Ok while
  // allocation_failure_pending() still reports the failure as pending, and the check after the
  // loop requires such a run before n reaches 200.
  for (std::uint64_t n = 1; n < 200 && !succeeded; ++n) {
    dom::Arena arena(256);
    // out starts pointing at this local, so the test can tell whether compute_style replaced the
    // output pointer.
    ComputedStyle sentinel;
    ComputedStyle* out = &sentinel;
    ParseStatus status;
    {
      // The failure injection only lasts for this scope, so the formatting checks below can
      // allocate normally.
      dom::ScopedAllocationFailure failure(n);
      status = compute_style(parent, block.view(), environment, arena, out);
      if (status == ParseStatus::Ok && dom::allocation_failure_pending()) succeeded = true;
    }
    if (status == ParseStatus::Ok) {
      // A successful run must replace the pointer and produce the same width as an unconstrained
      // run.
      EXPECT_NE(out, &sentinel);
      EXPECT_EQ(computed(*out, PropertyId::Width), "calc(16px + 10%)");
    } else {
      EXPECT_EQ(status, ParseStatus::OutOfMemory) << n;
      // A failed run must report OutOfMemory and leave the output pointer at the sentinel, not at
      // a half-built style.
      EXPECT_EQ(out, &sentinel) << n;
    }
  }
  EXPECT_TRUE(succeeded);
}

// ------------------------------------------------------------ hostile input

TEST(ComputedStyleTest, ManyDeclarationsOfOneNameStaySmall) {
  // Each of the 100000 iterations adds a calc width and one of seven custom properties, all
  // repeats of earlier names.
  std::string text;
  for (int i = 0; i < 100000; ++i) {
    text += "width: calc(10% + " + std::to_string(i % 50) + "px); --v" + std::to_string(i % 7) + ": " +
            std::to_string(i) + ";";
  }
  Styles styles;
  const ComputedStyle* style = styles.compute(text);
  // One record for the property however often it was set.
  EXPECT_EQ(style->lists.calcs.size(), 1u);
  // The last iteration has i = 99999, and 99999 % 50 is 49, so the final width is calc(49px +
  // 10%).
  EXPECT_EQ(computed(*style, PropertyId::Width), "calc(49px + 10%)");
  // Only the seven names --v0 to --v6 exist, and since the first seven iterations add them in that
  // order, index 4 holds --v4.
  ASSERT_EQ(style->lists.custom_properties.size(), 7u);
  EXPECT_EQ(style->lists.custom_properties[4].text.view(), "99999");  // 99999 % 7 == 4
}

TEST(ComputedStyleTest, ManyDistinctCustomPropertiesAndALongTransitionList) {
  std::string text;
  // 50000 distinct custom property names, followed by a single transition declaration with 100000
  // comma-separated items.
  for (int i = 0; i < 50000; ++i) text += "--p" + std::to_string(i) + ": " + std::to_string(i) + ";";
  text += "transition: ";
  for (int i = 0; i < 100000; ++i) text += i ? ", opacity 1s" : "opacity 1s";
  Styles styles;
  const ComputedStyle* parent = styles.compute(text);
  ASSERT_EQ(parent->lists.custom_properties.size(), 50000u);
  EXPECT_EQ(parent->lists.transitions.size(), 100000u);
  // The child overrides the last and first names; both must be updated in place and the list must
  // not grow.
  const ComputedStyle* child = styles.compute("--p49999: x; --p0: y", parent);
  ASSERT_EQ(child->lists.custom_properties.size(), 50000u);
  EXPECT_EQ(child->lists.custom_properties[0].text.view(), "y");
  EXPECT_EQ(child->lists.custom_properties[49999].text.view(), "x");
}

TEST(ComputedStyleTest, FormatReportsTheFullLength) {
  Styles styles;
  // 192px formats to five characters, used below to exercise a buffer that is too small.
  const ComputedStyle* style = styles.compute("width: 192px");
  char buffer[3] = {'x', 'x', 'x'};
  // With capacity 2 the full length of 5 is still returned, and only the first two characters are
  // written: the third byte keeps its x and no terminator is added.
  EXPECT_EQ(format_computed(*style, PropertyId::Width, buffer, 2), 5u);
  EXPECT_EQ(std::string(buffer, 3), "19x");
  // Custom and Unknown have no computed text, so both report length 0.
  EXPECT_EQ(format_computed(*style, PropertyId::Custom, buffer, 3), 0u);
  EXPECT_EQ(format_computed(*style, PropertyId::Unknown, buffer, 3), 0u);
}

}  // namespace
}  // namespace dunmere::css
