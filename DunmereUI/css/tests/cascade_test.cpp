/*
 * Tests the cascade by building a page through the public interface (view, HTML, CSS, viewport)
 * and then computing styles directly with cascade_style. The results are compared as the strings
 * format_computed produces. A Page owns the view and an arena that holds every computed record it
 * produces. Table cases go through expect_cases, and each case gets a fresh Page. The groups cover
 * cascade order, !important, var() substitution and its limits, @media and @supports, display
 * adjustments, user-agent values, dir, pseudo-elements, and whether records still own their memory
 * when arenas go away or allocations fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "css/cascade.hpp"
#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dom/node.hpp"
#include "dunmere/dunmere.hpp"

namespace dunmere::css {
namespace {

// A document built through the interface, whose styles the test computes
// itself with cascade_style: each ancestor from html down, then the element
// (then its pseudo-element), so nothing here depends on restyle.
struct Page {
  View* view = nullptr;
  Document* doc = nullptr;
  // Every record returned by style() is allocated here, so those pointers stay valid until the
  // Page is destroyed.
  std::unique_ptr<dom::Arena> arena = std::make_unique<dom::Arena>();

  // The viewport is set before the HTML and CSS are loaded. Height is always 600 unless given. If
  // view_create fails, the test is failed and doc stays null.
  Page(const std::string& html, const std::string& css, float width = 800.0f, float height = 600.0f) {
    view = view_create();
    if (view == nullptr) {
      ADD_FAILURE() << "view_create";
      return;
    }
    doc = view_document(view);
    set_viewport(doc, width, height);
    EXPECT_EQ(load_html(view, html.data(), html.size()), EngineStatus::Ok);
    EXPECT_EQ(load_css(view, css.data(), css.size()), EngineStatus::Ok);
  }
  // The view is destroyed in this body, and the arena member is released afterwards, when the
  // members are destroyed.
  ~Page() {
    view_destroy(view);
  }
  // Copying is forbidden because each copy's destructor would destroy the same view.
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // Preorder walk of the tree. It descends to the first child when there is one; otherwise it
  // climbs until a node has a next sibling and moves to that sibling. Generated nodes are skipped,
  // so pseudo-element nodes never match. The first match in document order wins.
  Node* by_id(const char* id) const {
    Node* node = doc->root;
    while (node != nullptr) {
      if (node->type == dom::NodeType::Element && node->generated == 0) {
        const dom::AttributeRecord* attribute = dom::find_attribute(node, dom::kAtomId);
        if (attribute != nullptr && attribute->value != nullptr && std::strcmp(attribute->value, id) == 0)
          return node;
      }
      if (node->first_child != nullptr) {
        node = node->first_child;
        continue;
      }
      while (node != nullptr && node->next_sibling == nullptr) node = node->parent;
      if (node != nullptr) node = node->next_sibling;
    }
    ADD_FAILURE() << "no element #" << id;
    return nullptr;
  }

  // The chain from html to `element`, each computed against the one above.
  const ComputedStyle* style(Node* element, PseudoElement pseudo = PseudoElement::None) {
    if (element == nullptr) return nullptr;
    std::vector<Node*> chain;
    // Inserting at the front puts the outermost element first. For html > body > p the chain is
    // [html, body, p]. The walk stops at the first ancestor that is not an element.
    for (Node* node = element; node != nullptr && node->type == dom::NodeType::Element; node = node->parent)
      chain.insert(chain.begin(), node);
    const ComputedStyle* parent = nullptr;
    for (Node* node : chain) {
      ComputedStyle* out = nullptr;
      // html is computed with a null parent, and each later element is computed against the record
      // made just before it.
      EXPECT_EQ(cascade_style(doc, node, PseudoElement::None, parent, *arena, out), ParseStatus::Ok);
      parent = out;
    }
    if (pseudo == PseudoElement::None) return parent;
    ComputedStyle* out = nullptr;
    // A pseudo-element is computed with the element's own record as its parent.
    EXPECT_EQ(cascade_style(doc, element, pseudo, parent, *arena, out), ParseStatus::Ok);
    return out;
  }
  const ComputedStyle* style(const char* id, PseudoElement pseudo = PseudoElement::None) {
    return style(by_id(id), pseudo);
  }
};

PropertyId id(const char* name) {
  const PropertyId property = property_lookup(name, std::strlen(name));
  if (property == PropertyId::Unknown) ADD_FAILURE() << "no property " << name;
  return property;
}

std::string computed(const ComputedStyle* style, const char* property) {
  if (style == nullptr) return "(no style)";
  // The first call, with no buffer, only measures. The second call writes into a string of exactly
  // that length.
  const std::size_t length = format_computed(*style, id(property), nullptr, 0);
  std::string text(length, '\0');
  format_computed(*style, id(property), text.data(), text.size());
  return text;
}

std::string custom(const ComputedStyle* style, std::string_view name) {
  const std::span<const CustomProperty> items = style->lists.custom_properties.view();
  // Searches from the end, so when a name appears more than once, the latest entry is returned.
  for (std::size_t i = items.size(); i-- > 0;) {
    if (items[i].name.view() == name) return std::string(items[i].text.view());
  }
  return "(none)";
}

struct Case {
  const char* html;
  const char* css;
  const char* target;  // the id of the element looked at
  const char* property;
  const char* expected;
  // Only the width varies per case; the height stays at Page's default.
  float width = 800.0f;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.html) + " | " + c.css + " | " + c.property);
    Page page(c.html, c.css, c.width);
    EXPECT_EQ(computed(page.style(c.target), c.property), c.expected);
  }
}

// ----------------------------------------------------------------- order

TEST(Cascade, OriginsSpecificityAndSourceOrder) {
  // Colours are formatted as #rrggbbaa. The user-agent sheet gives p a 16px top margin when no
  // author rule sets one.
  expect_cases({
      // The author sheet comes after the user-agent sheet.
      {"<p id=t>x</p>", "p { margin-top: 5px }", "t", "margin-top", "5px"},
      {"<p id=t>x</p>", "", "t", "margin-top", "16px"},
      // Higher specificity wins whatever the order.
      {"<p id=t>x</p>", "#t { color: red } p { color: blue }", "t", "color", "#ff0000ff"},
      {"<p id=t class=a>x</p>", ".a { color: red } p { color: blue }", "t", "color", "#ff0000ff"},
      {"<div><p id=t>x</p></div>", "div p { color: red } p { color: blue }", "t", "color", "#ff0000ff"},
      // Equal specificity: the later rule.
      {"<p id=t>x</p>", "p { color: red } p { color: blue }", "t", "color", "#0000ffff"},
      {"<p id=t class=a>x</p>", ".a { color: red } p.a { color: green } [class] { color: blue }", "t", "color",
       "#008000ff"},
      // A rule counts with its most specific matching selector.
      {"<p id=t>x</p>", "#t { color: blue } p, #t { color: red }", "t", "color", "#ff0000ff"},
      {"<p id=t>x</p>", "p, #t { color: red } #t { color: blue }", "t", "color", "#0000ffff"},
      // Within a rule the later declaration wins.
      {"<p id=t>x</p>", "p { color: red; color: blue }", "t", "color", "#0000ffff"},
      // Inherited from the parent unless set.
      {"<div id=d><span id=t>x</span></div>", "#d { color: red; margin-top: 4px }", "t", "color", "#ff0000ff"},
      {"<div id=d><span id=t>x</span></div>", "#d { color: red; margin-top: 4px }", "t", "margin-top", "0px"},
      // The author sheet overrides the user-agent sheet's more specific rule.
      {"<a id=t href=x>x</a>", "a { color: green }", "t", "color", "#008000ff"},
  });
}

// A normal style attribute beats a normal #t rule. An author !important beats a normal style
// attribute, and an !important style attribute beats an !important sheet rule. An invalid style
// attribute is ignored, and the sheet's value stands.
TEST(Cascade, ImportantAndStyleAttribute) {
  expect_cases({
      {"<p id=t style='color: blue'>x</p>", "#t { color: red }", "t", "color", "#0000ffff"},
      {"<p id=t style='color: blue'>x</p>", "p { color: red !important }", "t", "color", "#ff0000ff"},
      {"<p id=t style='color: blue !important'>x</p>", "p { color: red !important }", "t", "color", "#0000ffff"},
      {"<p id=t>x</p>", "p { color: green !important } #t { color: red }", "t", "color", "#008000ff"},
      {"<p id=t>x</p>", "#t { color: green !important } p { color: red !important }", "t", "color", "#008000ff"},
      {"<p id=t style='color: blue; color: green'>x</p>", "", "t", "color", "#008000ff"},
      {"<p id=t style='margin: 3px; margin-top: 7px'>x</p>", "", "t", "margin-top", "7px"},
      {"<p id=t style='bogus'>x</p>", "p { color: red }", "t", "color", "#ff0000ff"},
  });
}

// ------------------------------------------------------------- var()

TEST(Cascade, CustomPropertiesAndVar) {
  // A reference to an undefined property with no fallback makes the whole declaration invalid, so
  // an earlier rule's value remains. Fallbacks may themselves hold var(), and substitution happens
  // before shorthands and font-size are parsed.
  expect_cases({
      {"<p id=t>x</p>", "p { --c: red; color: var(--c) }", "t", "color", "#ff0000ff"},
      {"<p id=t>x</p>", "p { color: green } #t { color: var(--missing) }", "t", "color", "#008000ff"},
      {"<p id=t>x</p>", "p { color: var(--missing, green) }", "t", "color", "#008000ff"},
      {"<p id=t>x</p>", "p { color: var(--missing, var(--also, blue)) }", "t", "color", "#0000ffff"},
      // Inherited from the parent, and the latest definition in cascade order.
      {"<div><p id=t>x</p></div>", "div { --c: blue } p { color: var(--c) }", "t", "color", "#0000ffff"},
      {"<div><p id=t>x</p></div>", "div { --c: blue } p { --c: red } p { color: var(--c) }", "t", "color",
       "#ff0000ff"},
      {"<p id=t>x</p>", "#t { --c: red } p { --c: blue } p { color: var(--c) }", "t", "color", "#ff0000ff"},
      {"<p id=t style='--c: blue'>x</p>", "#t { --c: red; color: var(--c) }", "t", "color", "#0000ffff"},
      {"<p id=t style='--c: blue'>x</p>", "#t { --c: red !important; color: var(--c) }", "t", "color",
       "#ff0000ff"},
      // A custom property may use another one.
      {"<p id=t>x</p>", "p { --a: var(--b); --b: green; color: var(--a) }", "t", "color", "#008000ff"},
      // In shorthands, and in font-size, which the other lengths depend on.
      {"<p id=t>x</p>", "p { --w: 3px; border: var(--w) solid red }", "t", "border-top-width", "3px"},
      {"<p id=t>x</p>", "p { --m: 1px 2px; margin: var(--m) }", "t", "margin-left", "2px"},
      {"<p id=t>x</p>", "p { --s: 20px; font-size: var(--s); width: 2em }", "t", "width", "40px"},
      {"<p id=t>x</p>", "p { --f: italic 700 20px serif; font: var(--f); width: 1em }", "t", "width", "20px"},
      {"<p id=t>x</p>", "p { --f: italic 700 20px serif; font: var(--f) }", "t", "font-weight", "700"},
      // What does not parse once substituted is ignored.
      {"<p id=t>x</p>", "p { color: green } p { --c: 12px; color: var(--c) }", "t", "color", "#008000ff"},
      {"<p id=t>x</p>", "p { margin: 1px } p { margin: var(--none) }", "t", "margin-top", "1px"},
      // A var() inside a string is text.
      {"<p id=t>x</p>", "p::before { content: 'var(--c)' }", "t", "color", "#000000ff"},
  });
}

// For example, length 3 gives "p { color: green } p { color: var(--v0); --v0: var(--v1); --v1:
// var(--v2); --v2: red }", and length 1 gives just "--v0: red".
std::string chain_sheet(int length) {
  // --v0 uses --v1, ... --v(length-1) is red; color uses --v0.
  std::string css = "p { color: green } p { color: var(--v0); ";
  for (int i = 0; i + 1 < length; ++i)
    css += "--v" + std::to_string(i) + ": var(--v" + std::to_string(i + 1) + "); ";
  css += "--v" + std::to_string(length - 1) + ": red }";
  return css;
}

TEST(Cascade, VarNestingDepth) {
  struct DepthCase {
    int length;
    const char* expected;
  };
  for (const DepthCase& c : std::vector<DepthCase>{{1, "#ff0000ff"}, {8, "#ff0000ff"}, {9, "#008000ff"},
                                                   {10, "#008000ff"}}) {
    SCOPED_TRACE(c.length);
    Page page("<p id=t>x</p>", chain_sheet(c.length));
    EXPECT_EQ(computed(page.style("t"), "color"), c.expected);
  }
}

// In both cases the last margin-left and width declarations must be thrown away, leaving 3px and
// 4px. With the empty leaf, a full expansion would leave calc( 1px), a valid width, so a width of
// 4px shows that the work cap rejected it rather than the value failing to parse.
TEST(Cascade, VarFanOutIsCapped) {
  // Each property uses the one before many times: 20^7 copies of the leaf
  // at the last level if nothing stopped it. An empty fallback as the leaf
  // expands to nothing at all, so only a cap on the work stops 100^6 of
  // them (the fallback takes one level of nesting; the uses are written
  // without spaces between them, which would be output too).
  struct FanOutCase {
    const char* leaf;
    int levels;
    int uses;
    const char* separator;
  };
  for (const FanOutCase& c :
       std::vector<FanOutCase>{{"xyz", 7, 20, " "}, {"var(--missing,)", 6, 100, ""}}) {
    SCOPED_TRACE(c.leaf);
    std::string css = std::string("p { --a0: ") + c.leaf + "; ";
    for (int i = 1; i <= c.levels; ++i) {
      css += "--a" + std::to_string(i) + ":";
      // For the first case each level reads " var(--aN) var(--aN) ..." twenty times. The second
      // case writes its hundred uses back to back.
      for (int k = 0; k < c.uses; ++k) css += c.separator + ("var(--a" + std::to_string(i - 1) + ")");
      css += "; ";
    }
    const std::string last = "var(--a" + std::to_string(c.levels) + ")";
    css += "margin-left: 3px; margin-left: " + last + "; width: 4px; width: calc(" + last + " 1px) }";
    Page page("<p id=t>x</p>", css);
    const ComputedStyle* style = page.style("t");
    EXPECT_EQ(computed(style, "margin-left"), "3px");
    EXPECT_EQ(computed(style, "width"), "4px");
  }
}

// Checks substitute_variables on its own. There is no fallback for an undefined name,
// self-reference is invalid, an unclosed var( closes at the end of the text, quoted text is left
// alone, a name must start with --, and the later of two definitions wins.
TEST(SubstituteVariables, Texts) {
  struct TextCase {
    const char* customs;  // the style's custom properties, as declarations
    const char* text;
    ParseStatus status;
    const char* expected;
  };
  const std::vector<TextCase> cases = {
      {"--a: 1px", "var(--a)", ParseStatus::Ok, "1px"},
      {"--a: 1px", "calc(var(--a) + 2px)", ParseStatus::Ok, "calc(1px + 2px)"},
      {"--a: 1px", "var( --a )", ParseStatus::Ok, "1px"},
      {"--a: 1px", "VAR(--a)", ParseStatus::Ok, "1px"},
      {"--a: 1px", "var(--b, 2px 3px)", ParseStatus::Ok, "2px 3px"},
      {"--a: 1px", "var(--b, f(1, 2)) x", ParseStatus::Ok, "f(1, 2) x"},
      {"--a: 1px", "var(--b, var(--a))", ParseStatus::Ok, "1px"},
      {"--a: 1px", "var(--b)", ParseStatus::Invalid, ""},
      {"--a: 1px", "var(a)", ParseStatus::Invalid, ""},
      {"--a: 1px", "var(--a x)", ParseStatus::Invalid, ""},
      {"--a: 1px", "'var(--b)' var(--a)", ParseStatus::Ok, "'var(--b)' 1px"},
      {"--a: 1px", "myvar(--b)", ParseStatus::Ok, "myvar(--b)"},
      {"--a: 1px", "var(--a", ParseStatus::Ok, "1px"},
      {"--a: 1px; --a: 2px", "var(--a)", ParseStatus::Ok, "2px"},
      {"--a: var(--a)", "var(--a)", ParseStatus::Invalid, ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.customs) + " | " + c.text);
    // The custom properties are given in the style attribute, so p's record holds exactly those
    // and no sheet adds any.
    Page page(std::string("<p id=t style='") + c.customs + "'>x</p>", "");
    const ComputedStyle* style = page.style("t");
    ASSERT_NE(style, nullptr);
    // Each case substitutes into its own arena, separate from the Page's.
    dom::Arena arena;
    TextRef out;
    EXPECT_EQ(substitute_variables(c.text, std::strlen(c.text), *style, arena, out), c.status);
    if (c.status == ParseStatus::Ok) {
      EXPECT_EQ(out.view(), c.expected);
    }
  }
}

// Builds a record by hand with one custom property half the output limit long. One or two uses
// fit, and one more character past two uses is rejected as Invalid.
TEST(SubstituteVariables, OutputLimit) {
  ComputedStyle style = initial_style();
  dom::Arena arena;
  const std::string big(kMaxSubstitutedText / 2, 'x');
  const CustomProperty item{TextRef{"--big", 5}, TextRef{big.data(), static_cast<std::uint32_t>(big.size())}};
  struct Block {
    StyleListHeader header{1, 1};
    CustomProperty item;
  } block{{1, 1}, item};
  style.lists.custom_properties.block = &block.header;
  TextRef out;
  EXPECT_EQ(substitute_variables("var(--big)", 10, style, arena, out), ParseStatus::Ok);
  EXPECT_EQ(out.length, big.size());
  EXPECT_EQ(substitute_variables("var(--big)var(--big)", 20, style, arena, out), ParseStatus::Ok);
  EXPECT_EQ(substitute_variables("var(--big)var(--big)x", 21, style, arena, out), ParseStatus::Invalid);
}

// All 200 properties are defined on html and inherited. p's redefinition of --p150 replaces the
// inherited entry rather than adding one, which is why the size stays at 200.
TEST(Cascade, ManyCustomPropertiesAreLookedUpByName) {
  // Beyond a handful, lookups go through an index; the latest of a name wins.
  std::string css = "html {";
  for (int i = 0; i < 200; ++i) css += " --p" + std::to_string(i) + ": " + std::to_string(i) + "px;";
  css += " } p { --p150: 7px; margin-left: var(--p150); margin-top: var(--p3); margin-right: var(--p199) }";
  Page page("<p id=t>x</p>", css);
  const ComputedStyle* style = page.style("t");
  EXPECT_EQ(computed(style, "margin-left"), "7px");
  EXPECT_EQ(computed(style, "margin-top"), "3px");
  EXPECT_EQ(computed(style, "margin-right"), "199px");
  EXPECT_EQ(style->lists.custom_properties.size(), 200u);
}

// html's own rem is computed against the default font size (2rem = 32px). p's rem is read from
// html's installed record.
TEST(Cascade, RootFontSizeComesFromHtml) {
  Page page("<p id=t>x</p>", "html { font-size: 20px; width: 2rem } p { width: 2rem; height: 2em }");
  Node* html = page.doc->html;
  const ComputedStyle* html_style = page.style(html);
  EXPECT_EQ(computed(html_style, "width"), "32px") << "html's own rem is the default size";
  void* installed = html->computed_style;
  // html's fresh record is installed for the duration of p's cascade, then the original pointer is
  // restored. p then gets 2rem = 40px from html's 20px, and 2em = 40px through the inherited 20px
  // font size.
  html->computed_style = const_cast<ComputedStyle*>(html_style);
  const ComputedStyle* p = page.style("t");
  html->computed_style = installed;
  EXPECT_EQ(computed(p, "width"), "40px");
  EXPECT_EQ(computed(p, "height"), "40px");
}

// 3000 rules all match. The test asserts only that some value between 1px and 3000px results, not
// which rule wins.
TEST(Cascade, ManyMatchingRules) {
  // Far more matching rules than are collected: the element still gets a
  // style, from one of them.
  std::string css;
  for (int i = 1; i <= 3000; ++i) css += "p { margin-left: " + std::to_string(i) + "px } ";
  Page page("<p id=t>x</p>", css);
  const std::string margin = computed(page.style("t"), "margin-left");
  ASSERT_GT(margin.size(), 2u);
  const int value = std::stoi(margin);
  EXPECT_GE(value, 1);
  EXPECT_LE(value, 3000);
}

// -------------------------------------------------------- @media, @supports

TEST(Cascade, MediaAndSupports) {
  const char* p = "<p id=t>x</p>";
  // The sixth field is the viewport width. max-width: 600px matches at exactly 600 and not at 601;
  // min-width: 100px matches at 100 and not at 99. A print query never matches.
  expect_cases({
      {p, "@media (max-width: 600px) { p { color: red } }", "t", "color", "#ff0000ff", 600.0f},
      {p, "@media (max-width: 600px) { p { color: red } }", "t", "color", "#000000ff", 601.0f},
      {p, "@media print { p { color: red } }", "t", "color", "#000000ff"},
      {p, "@media screen and (min-width: 100px) { p { color: red } }", "t", "color", "#ff0000ff", 100.0f},
      {p, "@media screen and (min-width: 100px) { p { color: red } }", "t", "color", "#000000ff", 99.0f},
      {p, "@supports (display: grid) { p { color: red } }", "t", "color", "#ff0000ff"},
      {p, "@supports (foo: bar) { p { color: red } }", "t", "color", "#000000ff"},
      // Order across media blocks is still source order.
      {p, "p { color: blue } @media (min-width: 1px) { p { color: red } } p { color: green }", "t", "color",
       "#008000ff"},
  });
}

TEST(Cascade, ViewportDependence) {
  struct DependenceCase {
    const char* css;
    bool dependent;
  };
  for (const DependenceCase& c : std::vector<DependenceCase>{
           {"p { color: red }", false},
           {"@media (max-width: 600px) { p { color: red } }", true},
           {"p { width: 10vw }", true},
           {"p { width: 10px }", false},
       }) {
    SCOPED_TRACE(c.css);
    Page page("<p id=t>x</p>", c.css);
    // The flag is cleared after loading, so only the cascades run by style() (html, body, p) can
    // set it again. A matching media query or a vw length sets it.
    page.doc->styles->viewport_dependent = false;
    page.style("t");
    EXPECT_EQ(page.doc->styles->viewport_dependent, c.dependent);
  }
}

// ------------------------------------------------------------ adjustments

TEST(Cascade, DisplayAdjustments) {
  // A float or an absolute or fixed position turns inline-level displays into their block forms.
  // The expectations keep table-cell when floated, inline-flex when absolutely positioned, and
  // none in every case.
  expect_cases({
      {"<span id=t>x</span>", "span { float: left }", "t", "display", "block"},
      {"<span id=t>x</span>", "span { float: right; display: inline-block }", "t", "display", "block"},
      {"<span id=t>x</span>", "span { float: left; display: inline-flex }", "t", "display", "flex"},
      {"<span id=t>x</span>", "span { float: left; display: inline-grid }", "t", "display", "grid"},
      {"<span id=t>x</span>", "span { float: left; display: table-cell }", "t", "display", "table-cell"},
      {"<span id=t>x</span>", "span { position: absolute; display: inline-table }", "t", "display", "table"},
      {"<span id=t>x</span>", "span { position: fixed }", "t", "display", "block"},
      {"<span id=t>x</span>", "span { position: absolute; display: table-row }", "t", "display", "block"},
      {"<span id=t>x</span>", "span { position: absolute; display: inline-flex }", "t", "display", "inline-flex"},
      {"<span id=t>x</span>", "span { position: relative; display: inline-table }", "t", "display",
       "inline-table"},
      {"<span id=t>x</span>", "span { display: none; float: left }", "t", "display", "none"},
  });
}

// Border and shadow colours that are not given take the element's own color, not the parent's.
// Widths set without a style compute to 0px; once a style is given, the width stands.
TEST(Cascade, BorderOutlineAndShadowColours) {
  expect_cases({
      {"<p id=t>x</p>", "p { color: red; border: 2px solid }", "t", "border-top-color", "#ff0000ff"},
      {"<p id=t>x</p>", "p { color: red; border: 2px solid blue }", "t", "border-left-color", "#0000ffff"},
      {"<div style='color: blue'><p id=t>x</p></div>", "p { color: red; border: 1px solid }", "t",
       "border-bottom-color", "#ff0000ff"},
      {"<p id=t>x</p>", "p { color: red; box-shadow: 1px 1px currentcolor }", "t", "box-shadow",
       "1px 1px 0px 0px #ff0000ff"},
      {"<p id=t>x</p>", "p { outline-width: 5px }", "t", "outline-width", "0px"},
      {"<p id=t>x</p>", "p { outline: 5px solid }", "t", "outline-width", "5px"},
      {"<p id=t>x</p>", "p { border-width: 5px }", "t", "border-top-width", "0px"},
  });
}

// ------------------------------------------------------- user-agent sheet

TEST(Cascade, UserAgentValues) {
  expect_cases({
      {"<h1 id=t>x</h1>", "", "t", "font-size", "32px"},
      {"<h1 id=t>x</h1>", "", "t", "font-weight", "700"},
      {"<h1 id=t>x</h1>", "", "t", "margin-top", "21.44px"},
      {"<body id=t>x</body>", "", "t", "margin-left", "8px"},
      {"<a id=t href=x>x</a>", "", "t", "color", "#0000eeff"},
      {"<a id=t href=x>x</a>", "", "t", "text-decoration", "underline"},
      {"<a id=t>x</a>", "", "t", "color", "#000000ff"},
      {"<input id=t type=checkbox>", "", "t", "width", "14px"},
      {"<input id=t type=checkbox>", "", "t", "height", "14px"},
      {"<input id=t type=text>", "", "t", "width", "auto"},
      {"<ul><li id=t>x</li></ul>", "", "t", "display", "list-item"},
      {"<ul><li><ul id=t><li>x</li></ul></li></ul>", "", "t", "list-style-type", "circle"},
      {"<div id=t>x</div>", "", "t", "display", "block"},
      {"<span id=t>x</span>", "", "t", "display", "inline"},
  });
}

// --------------------------------------------------------------------- dir

TEST(Cascade, DirAttribute) {
  // With dir=auto, the first strong character in the text decides the direction. Digits and
  // punctuation decide nothing, descendants with their own dir are skipped, and text with no
  // strong character gives ltr. An unknown dir value inherits.
  expect_cases({
      {"<p id=t dir=rtl>x</p>", "", "t", "direction", "rtl"},
      {"<p id=t dir=RTL>x</p>", "", "t", "direction", "rtl"},
      {"<div dir=rtl><p id=t>x</p></div>", "", "t", "direction", "rtl"},
      {"<div dir=rtl><p id=t dir=ltr>x</p></div>", "", "t", "direction", "ltr"},
      {"<p id=t dir=auto>\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 hello</p>", "", "t", "direction", "rtl"},
      {"<p id=t dir=auto>hello \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7</p>", "", "t", "direction", "ltr"},
      {"<p id=t dir=auto>123 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d</p>", "", "t", "direction", "rtl"},
      {"<p id=t dir=auto><b>!? </b><i>\xd8\xa7</i></p>", "", "t", "direction", "rtl"},
      {"<p id=t dir=auto><span dir=ltr>abc</span>\xd8\xa7</p>", "", "t", "direction", "rtl"},
      {"<p id=t dir=auto>123 !?</p>", "", "t", "direction", "ltr"},
      {"<div dir=rtl><p id=t dir=bogus>x</p></div>", "", "t", "direction", "rtl"},
      // A rule still overrides what dir says.
      {"<p id=t dir=rtl>x</p>", "p { direction: ltr }", "t", "direction", "ltr"},
  });
}

// ------------------------------------------------------- pseudo-elements

TEST(Cascade, PlaceholderAndSelectionColours) {
  struct ColourCase {
    const char* html;
    const char* css;
    std::uint8_t set;
    PseudoColors expected;
  };
  // Each expected entry holds the placeholder colour, the selection background and the selection
  // colour, written as 0xAARRGGBB, followed by the bits that say which are set. For example,
  // ::selection with a yellow background and black text expects {0, 0xFFFFFF00, 0xFF000000, both
  // bits}.
  const std::vector<ColourCase> cases = {
      {"<input id=t>", "input::placeholder { color: red; font-size: 40px }", PseudoColorPlaceholder,
       {0xFFFF0000u, 0, 0, PseudoColorPlaceholder}},
      {"<textarea id=t></textarea>", "::placeholder { color: red } #t::placeholder { color: blue }",
       PseudoColorPlaceholder, {0xFF0000FFu, 0, 0, PseudoColorPlaceholder}},
      {"<div id=t>x</div>", "::placeholder { color: red }", 0, {}},
      {"<input id=t>", "p::placeholder { color: red }", 0, {}},
      {"<p id=t>x</p>", "::selection { background-color: yellow; color: black }",
       PseudoColorSelection | PseudoColorSelectionBackground,
       {0, 0xFFFFFF00u, 0xFF000000u, PseudoColorSelection | PseudoColorSelectionBackground}},
      {"<p id=t style='color: red'>x</p>", "p::selection { color: currentcolor }", PseudoColorSelection,
       {0, 0, 0xFFFF0000u, PseudoColorSelection}},
      {"<p id=t>x</p>", "p::selection { color: red !important } #t::selection { color: blue }",
       PseudoColorSelection, {0, 0, 0xFFFF0000u, PseudoColorSelection}},
      {"<p id=t>x</p>", "p { --s: lime } p::selection { background-color: var(--s) }",
       PseudoColorSelectionBackground, {0, 0xFF00FF00u, 0, PseudoColorSelectionBackground}},
      {"<p id=t>x</p>", "div::selection { color: red }", 0, {}},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(std::string(c.html) + " | " + c.css);
    Page page(c.html, c.css);
    const ComputedStyle* style = page.style("t");
    ASSERT_NE(style, nullptr);
    // No matching pseudo-element rule means no entry at all, not an entry with zero bits.
    if (c.set == 0) {
      EXPECT_TRUE(style->lists.pseudo_colors.empty());
      continue;
    }
    // Exactly one entry. The element's font-size stays 16px, so the placeholder rule's 40px did
    // not reach the element.
    ASSERT_EQ(style->lists.pseudo_colors.size(), 1u);
    EXPECT_EQ(style->lists.pseudo_colors[0], c.expected);
    // Nothing else of the pseudo-element's rules reaches the element.
    EXPECT_EQ(computed(style, "font-size"), "16px");
  }
}

TEST(Cascade, GeneratedPseudoElementStyles) {
  const char* css =
      "p { color: red; font-size: 20px; margin-top: 0 } p::before { content: 'a'; width: 2em }"
      " p::after { content: 'b'; color: blue } #t::before { float: left }";
  // The inline green colour is what ::before inherits. ::after sets its own blue, and only
  // #t::before floats, so ::after stays inline.
  Page page("<p id=t style='color: green'>x</p>", css);
  Node* p = page.by_id("t");
  const ComputedStyle* before = page.style(p, PseudoElement::Before);
  const ComputedStyle* after = page.style(p, PseudoElement::After);
  EXPECT_EQ(computed(before, "content"), "\"a\"");
  EXPECT_EQ(computed(before, "color"), "#008000ff") << "inherits the element's colour, style attribute included";
  EXPECT_EQ(computed(before, "width"), "40px");
  EXPECT_EQ(computed(before, "display"), "block") << "floated";
  EXPECT_EQ(computed(after, "content"), "\"b\"");
  EXPECT_EQ(computed(after, "color"), "#0000ffff");
  EXPECT_EQ(computed(after, "display"), "inline");
  // Rules for pseudo-elements do not reach the element itself.
  EXPECT_EQ(computed(page.style(p), "content"), "none");
  EXPECT_EQ(computed(page.style(p), "width"), "auto");

  // A generated node given on its own stands for its element's
  // pseudo-element.
  Result<Node*> node = dom::node_allocate(page.doc, dom::NodeType::Element);
  ASSERT_TRUE(node.ok());
  node.value()->generated = dom::GeneratedAfter;
  dom::append_unmarked(p, node.value());
  ComputedStyle* generated = nullptr;
  ASSERT_EQ(cascade_style(page.doc, node.value(), PseudoElement::None, page.style(p), *page.arena, generated),
            ParseStatus::Ok);
  EXPECT_EQ(computed(generated, "content"), "\"b\"");
  EXPECT_EQ(computed(generated, "color"), "#0000ffff");
}

TEST(Cascade, MarkerStyle) {
  // The ::marker rule applies to the marker only. The ::before rule affects neither the marker nor
  // the element.
  Page page("<ul><li id=t>x</li></ul>", "li { color: green } li::marker { color: red } li::before { color: blue }");
  EXPECT_EQ(computed(page.style("t", PseudoElement::Marker), "color"), "#ff0000ff");
  EXPECT_EQ(computed(page.style("t"), "color"), "#008000ff");
}

// ------------------------------------------------------------ memory

// Walks what the arena handed out, the way a test can see it: the record
// must not point into an arena that is gone.
TEST(Cascade, RecordOwnsItsListsWhenTheParentArenaGoes) {
  // Styles are computed for html, body and div in one arena and for p in another. The first arena
  // is then wiped and freed, so p's lists (the inherited custom property, font family and text
  // shadow) must live in p's own arena.
  Page page("<div id=d><p id=t>x</p></div>",
            "div { --c: rgb(1, 2, 3); font-family: Parent Face, serif; text-shadow: 1px 1px red }"
            " p { color: var(--c) }");
  Node* div = page.by_id("d");
  Node* p = page.by_id("t");
  auto parents = std::make_unique<dom::Arena>();
  const ComputedStyle* html = nullptr;
  {
    ComputedStyle* out = nullptr;
    ASSERT_EQ(cascade_style(page.doc, page.doc->html, PseudoElement::None, nullptr, *parents, out), ParseStatus::Ok);
    html = out;
  }
  ComputedStyle* body = nullptr;
  ASSERT_EQ(cascade_style(page.doc, page.doc->body, PseudoElement::None, html, *parents, body), ParseStatus::Ok);
  ComputedStyle* div_style = nullptr;
  ASSERT_EQ(cascade_style(page.doc, div, PseudoElement::None, body, *parents, div_style), ParseStatus::Ok);
  dom::Arena children;
  ComputedStyle* p_style = nullptr;
  ASSERT_EQ(cascade_style(page.doc, p, PseudoElement::None, div_style, children, p_style), ParseStatus::Ok);
  // Overwrite everything the parents' arena held, then let it go.
  parents->rewind(dom::ArenaMark{nullptr, 0, 0});
  for (int i = 0; i < 64; ++i) {
    Result<void*> block = parents->allocate(4096);
    ASSERT_TRUE(block.ok());
    std::memset(block.value(), 0xAB, 4096);
  }
  parents.reset();
  EXPECT_EQ(computed(p_style, "color"), "#010203ff");
  EXPECT_EQ(custom(p_style, "--c"), "rgb(1, 2, 3)");
  EXPECT_EQ(computed(p_style, "font-family"), "\"Parent Face\", serif");
  EXPECT_EQ(computed(p_style, "text-shadow"), "1px 1px 0px #ff0000ff");
}

TEST(Cascade, ScratchArenaIsRewound) {
  Page page("<p id=t style='--a: 1px; margin: var(--a) 2px; color: red'>x</p>",
            "p { --b: 3px; padding: var(--b) }");
  Node* p = page.by_id("t");
  const ComputedStyle* parent = page.style(p->parent);
  // The scratch arena's total is taken after p's style has already been computed once, and it must
  // be the same after another cascade that substitutes var() twice.
  const std::size_t before = page.doc->styles->scratch.arena.total();
  ComputedStyle* out = nullptr;
  ASSERT_EQ(cascade_style(page.doc, p, PseudoElement::None, parent, *page.arena, out), ParseStatus::Ok);
  EXPECT_EQ(page.doc->styles->scratch.arena.total(), before);
  EXPECT_EQ(computed(out, "margin-top"), "1px");
  EXPECT_EQ(computed(out, "padding-left"), "3px");
}

TEST(Cascade, OutOfMemoryLeavesOutUntouched) {
  std::string css = "html {";
  for (int i = 0; i < 40; ++i) css += " --p" + std::to_string(i) + ": " + std::to_string(i) + "px;";
  css +=
      " } input { --c: blue; color: var(--c); margin: var(--p3) var(--p39); font-family: A, B, C;"
      " box-shadow: 1px 1px currentcolor } input::placeholder { color: red } ::selection { color: lime }";
  Page page("<div dir=auto><input id=t style='--d: 2px; padding: var(--d)' class=a></div>", css);
  Node* input = page.by_id("t");
  const ComputedStyle* parent = page.style(input->parent);
  ComputedStyle* expected = nullptr;
  // The reference record, computed with no allocation failure, is what every successful run in the
  // sweep is compared against.
  ASSERT_EQ(cascade_style(page.doc, input, PseudoElement::None, parent, *page.arena, expected), ParseStatus::Ok);
  EXPECT_EQ(computed(expected, "color"), "#0000ffff");
  EXPECT_EQ(computed(expected, "margin-right"), "39px");
  EXPECT_EQ(computed(expected, "padding-top"), "2px");
  EXPECT_EQ(computed(expected, "box-shadow"), "1px 1px 0px 0px #0000ffff");
  ASSERT_EQ(expected->lists.pseudo_colors.size(), 1u);
  EXPECT_EQ(expected->lists.pseudo_colors[0].set, PseudoColorPlaceholder | PseudoColorSelection);

  bool completed = false;
  int failures = 0;
  // Run n arms a failure at allocation n. The sweep stops at the first run that left the failure
  // still pending, meaning the cascade finished without reaching it.
  for (std::uint64_t n = 1; n < 5000 && !completed; ++n) {
    SCOPED_TRACE(n);
    dom::Arena arena;
    ComputedStyle sentinel;
    // out starts at a sentinel, so a failed run can be checked for not having written it.
    ComputedStyle* out = &sentinel;
    ParseStatus status;
    {
      dom::ScopedAllocationFailure failure(n);
      status = cascade_style(page.doc, input, PseudoElement::None, parent, arena, out);
      completed = dom::allocation_failure_pending();
    }
    if (status == ParseStatus::OutOfMemory) {
      ++failures;
      EXPECT_EQ(out, &sentinel);
      // A failed run must leave out unchanged and the caller's arena empty.
      EXPECT_EQ(arena.total(), 0u) << "a failed record leaves nothing behind";
      continue;
    }
    ASSERT_EQ(status, ParseStatus::Ok);
    ASSERT_NE(out, &sentinel);
    // Every run that succeeds must equal the reference in layout, paint and list contents.
    EXPECT_TRUE(layout_equal(*out, *expected));
    EXPECT_TRUE(paint_equal(*out, *expected));
    EXPECT_TRUE(lists_equal(*out, *expected));
  }
  EXPECT_TRUE(completed) << "some run got through every allocation";
  // More than six failing runs shows that the injected failures reached the var() substitutions,
  // not just the first few allocations.
  EXPECT_GT(failures, 6) << "the sweep reached the substitutions";
}

}  // namespace
}  // namespace dunmere::css
