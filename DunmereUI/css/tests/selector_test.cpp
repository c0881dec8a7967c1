// Selectors: which texts read as selector lists and with what specificity,
// what they record about themselves (features, data- attribute names), and
// which elements of a small document they match, including hostile
// selectors and documents that must stay fast.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "css/cascade.hpp"
#include "css/selector.hpp"
#include "css/style.hpp"
#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dom/tables.hpp"
#include "dunmere/dunmere.hpp"

namespace dunmere::css {
namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string joined(std::string_view piece, int times, std::string_view separator) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    if (i > 0) out += separator;
    out += piece;
  }
  return out;
}

class SelectorTest : public ::testing::Test {
 protected:
  SelectorTest() {
    Result<Document*> created = dom::document_create();
    EXPECT_TRUE(created.ok());
    doc = created.value();
    context.document = doc;
  }
  ~SelectorTest() override {
    match_context_release(context);
    dom::document_destroy(doc);
  }

  ParseStatus parse(std::string_view text, SelectorList& list, SelectorUse* use = nullptr) {
    return parse_selector_list(text.data(), text.size(), arena, doc->atoms, list, use);
  }

  Node* element(Node* parent, std::string_view tag, std::string_view id = {},
                std::vector<std::pair<std::string, std::string>> attributes = {}) {
    Node* node = create_element(doc, tag.data(), tag.size());
    EXPECT_NE(node, nullptr);
    if (!id.empty()) {
      EXPECT_EQ(set_attribute(node, "id", 2, id.data(), id.size()), EngineStatus::Ok);
    }
    for (const auto& [name, value] : attributes)
      EXPECT_EQ(set_attribute(node, name.data(), name.size(), value.data(), value.size()), EngineStatus::Ok);
    EXPECT_EQ(append(parent, node), EngineStatus::Ok);
    return node;
  }
  void text(Node* parent, std::string_view content) {
    Node* node = create_text(doc, content.data(), content.size());
    EXPECT_NE(node, nullptr);
    EXPECT_EQ(append(parent, node), EngineStatus::Ok);
  }
  // An element standing for a ::before box: matching must not see it.
  void generated(Node* parent, std::string_view id) {
    Node* node = element(parent, "span", id);
    node->generated = dom::GeneratedBefore;
  }

  // The ids of the elements that `selector` matches (as themselves, or as
  // the originating element of `pseudo`), in document order; "invalid"
  // when it does not parse.
  std::string matches(std::string_view selector, PseudoElement pseudo = PseudoElement::None) {
    SelectorList list;
    if (parse(selector, list) != ParseStatus::Ok) return "invalid";
    std::string out;
    std::vector<Node*> pending{doc->root};
    while (!pending.empty()) {
      Node* node = pending.back();
      pending.pop_back();
      if (node->type == dom::NodeType::Element) {
        const std::int64_t best = match_list(list, node, pseudo, context);
        bool any = false;
        for (const ComplexSelector& item : list.view()) {
          const bool one = match_selector(item, node, pseudo, context);
          any = any || one;
          // The best specificity is never below one that matched.
          if (one) {
            EXPECT_GE(best, static_cast<std::int64_t>(item.specificity)) << selector;
          }
        }
        EXPECT_EQ(any, best >= 0) << selector;
        if (any) {
          if (!out.empty()) out += ' ';
          out += std::string(doc->atoms.text(node->id));
        }
      }
      std::vector<Node*> children;
      for (Node* c = node->first_child; c != nullptr; c = c->next_sibling) children.push_back(c);
      for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
    return out;
  }

  // The small document of the matching table:
  //   html > head, body
  //   body > #d1.a.b[data-x][lang][title] > p#p1 "x", p#p2 (only a generated
  //          child), span#s1 " ", span#s2.ab
  //        > ul#list > (generated), li#li1.x ... li#li6 (text each)
  //        > section#mix > h1#m1, p#m2, h1#m3, p#m4, span#m5
  //        > input#in1 checkbox checked, input#in2 disabled, button#b1 (hover, active)
  //        > div#f1 > div#f2 > a#f3 (focused)
  void build_fixture() {
    Node* html = element(doc->root, "html", "html");
    element(html, "head", "head");
    Node* body = element(html, "body", "body");
    Node* d1 = element(body, "div", "d1",
                       {{"class", "a b"}, {"data-x", "foo bar"}, {"lang", "en-US"}, {"title", "Hello World"}});
    text(element(d1, "p", "p1"), "x");
    generated(element(d1, "p", "p2"), "gen1");
    text(element(d1, "span", "s1"), " ");
    element(d1, "span", "s2", {{"class", "ab"}});
    Node* list = element(body, "ul", "list");
    generated(list, "gen2");
    for (int i = 1; i <= 6; ++i) {
      Node* item = element(list, "li", "li" + std::to_string(i));
      if (i == 1) {
        EXPECT_EQ(add_class(item, "x", 1), EngineStatus::Ok);
      }
      text(item, "item");
    }
    Node* mix = element(body, "section", "mix");
    element(mix, "h1", "m1");
    element(mix, "p", "m2");
    element(mix, "h1", "m3");
    element(mix, "p", "m4");
    element(mix, "span", "m5");
    Node* in1 = element(body, "input", "in1", {{"type", "checkbox"}});
    set_checked(in1, true);
    Node* in2 = element(body, "input", "in2");
    set_disabled(in2, true);
    Node* b1 = element(body, "button", "b1");
    b1->state |= dom::StateHover | dom::StateActive;
    Node* f1 = element(body, "div", "f1");
    Node* f2 = element(f1, "div", "f2");
    Node* f3 = element(f2, "a", "f3", {{"href", "#"}});
    f3->state |= dom::StateFocus;
    doc->focused = f3;
  }

  dom::Arena arena;
  Document* doc = nullptr;
  MatchContext context;
};

// ------------------------------------------------------------------ reading

struct ParseCase {
  std::string text;
  bool valid;
  // The specificity of each complex selector, in order (valid rows).
  std::vector<Specificity> specificities;
};

std::vector<ParseCase> parse_cases() {
  std::vector<ParseCase> cases = {
      // Simple selectors and their weights.
      {"*", true, {0}},
      {"div", true, {1}},
      {"  div  ", true, {1}},
      {"DIV", true, {1}},
      {".a", true, {0x100}},
      {"#a", true, {0x10000}},
      {"div#a.b[c]:hover", true, {0x10301}},
      {"div p", true, {2}},
      {"div > p, .a", true, {2, 0x100}},
      {"ul>li+li~li", true, {4}},
      {"a /* note */ b", true, {2}},
      {"[a]", true, {0x100}},
      {"[a=b]", true, {0x100}},
      {"[a='b c']", true, {0x100}},
      {"[a=\"b\" i]", true, {0x100}},
      {"[ a ~= b I ]", true, {0x100}},
      {"[a|=b][a^=b][a$=b][a*=b]", true, {0x400}},
      {".\\61 b", true, {0x100}},
      {"#\\31 a", true, {0x10000}},
      // Pseudo-classes count one per bit; nth one; pseudo-elements as types.
      {":hover", true, {0x100}},
      {"A:HOVER", true, {0x101}},
      {":focus-visible", true, {0x100}},
      {":focus-within:root:empty:checked:disabled:enabled:active", true, {0x700}},
      {":only-child", true, {0x200}},
      {":only-of-type", true, {0x200}},
      {":first-child:last-child:first-of-type:last-of-type", true, {0x400}},
      {"li:nth-child(2n+1)", true, {0x101}},
      {"li:nth-child( 2n + 1 )", true, {0x101}},
      {":NTH-CHILD(ODD)", true, {0x100}},
      {":nth-last-child(-n+2)", true, {0x100}},
      {":nth-of-type(even)", true, {0x100}},
      {":nth-last-of-type(3)", true, {0x100}},
      {":nth-child(+5)", true, {0x100}},
      {":nth-child(-n)", true, {0x100}},
      {":nth-child(n-3)", true, {0x100}},
      {"a::before", true, {2}},
      {"a:before", true, {2}},
      {"a:AFTER", true, {2}},
      {"::after", true, {1}},
      {"input::placeholder", true, {2}},
      {"li::marker", true, {2}},
      {"::selection", true, {1}},
      {"a:hover::before", true, {0x102}},
      // Functional pseudo-classes.
      {":not(#a, .b)", true, {0x10100}},
      {":not(a):not(b)", true, {2}},
      {":not(a, b, c, d)", true, {4}},
      {":is(#a, .b)", true, {0x10000}},
      {":is(div.b, .b)", true, {0x101}},
      {":where(#a, .b)", true, {0}},
      {"p:where(#a)", true, {1}},
      {":has(> #a, .b)", true, {0x10100}},
      {"a:has(+ b, ~ c, > d, e)", true, {5}},
      {":has(:not(a))", true, {1}},
      {":not(:is(:where(.a)))", true, {0}},
      // Bytes of the specificity saturate instead of carrying.
      {repeat(".a", 256), true, {0xFF00}},
      {repeat("#a", 300), true, {0xFF0000}},
      {repeat("[a]", 8), true, {0x800}},
      // Invalid: the whole list goes.
      {"", false, {}},
      {"   ", false, {}},
      {"div >> p", false, {}},
      {"div > > p", false, {}},
      {"> p", false, {}},
      {"p >", false, {}},
      {"div p +", false, {}},
      {"div,", false, {}},
      {",div", false, {}},
      {"div,,p", false, {}},
      {"div, p q r {", false, {}},
      {"a::before span", false, {}},
      {"a::before > span", false, {}},
      {"::before::after", false, {}},
      {"a:before:after", false, {}},
      {"a::before:hover", false, {}},
      {"a::before.b", false, {}},
      {":unknown", false, {}},
      {"::unknown", false, {}},
      {":placeholder", false, {}},
      {":marker", false, {}},
      {":selection", false, {}},
      {"::hover", false, {}},
      {":::before", false, {}},
      {"a:", false, {}},
      {"[a", false, {}},
      {"[a=]", false, {}},
      {"[a=1]", false, {}},
      {"[a~b]", false, {}},
      {"[a='b' x]", false, {}},
      {"[a i]", false, {}},
      {"[a='b]", false, {}},
      {"[]", false, {}},
      {"#1a", false, {}},
      {"#-1", false, {}},
      {". a", false, {}},
      {".1", false, {}},
      {"a*", false, {}},
      {"[x]div", false, {}},
      {".a div.b*", false, {}},
      {"a|b", false, {}},
      {"a!", false, {}},
      {":not()", false, {}},
      {":not(a b)", false, {}},
      {":not(a > b)", false, {}},
      {":not(a,)", false, {}},
      {":not(a", false, {}},
      {":not(a, b, c, d, e)", false, {}},
      {":not(a, b):not(c, d, e)", false, {}},
      {":not(::before)", false, {}},
      {":not(:before)", false, {}},
      {":is(" + joined("a", 9, ",") + ")", false, {}},
      {":is(" + joined("a", 8, ",") + ")", true, {1}},
      {":has(a, b, c, d, e)", false, {}},
      {":has()", false, {}},
      {":has(>)", false, {}},
      {":has(> > a)", false, {}},
      {":has(a b)", false, {}},
      {":hover()", false, {}},
      {":nth-child()", false, {}},
      {":nth-child(n+)", false, {}},
      {":nth-child(2n+1n)", false, {}},
      {":nth-child(a)", false, {}},
      {":nth-child(odd even)", false, {}},
      {":nth-child(1.5)", false, {}},
      {":nth-child((1))", false, {}},
      {":nth-child(2n+1", false, {}},
      {":nth-child(" + repeat("0", 31) + "1)", false, {}},
      {":nth-child(" + repeat("0", 30) + "1)", true, {0x100}},
      {":nth-child", false, {}},
      {"::before()", false, {}},
      {repeat("[a]", 9), false, {}},
      // A compound holds one nth test and one :is()/:where() list.
      {":nth-child(1):nth-child(2)", false, {}},
      {"a:is(.b):is(.c)", false, {}},
      {"a:is(.b):where(.c)", false, {}},
      {"a:is(.b) c:is(.d)", true, {0x202}},
      // The user-agent sheet's forms.
      {"input[type=checkbox], input[type=radio]", true, {0x101, 0x101}},
      {".ui-select-option:hover, .ui-select-option.active", true, {0x200, 0x200}},
      {"button:disabled, ul ul ul, a[href]", true, {0x101, 3, 0x101}},
  };
  // 32 complex selectors, 16 compounds: the caps, and one past each.
  cases.push_back({joined("a", 32, ","), true, std::vector<Specificity>(32, 1)});
  cases.push_back({joined("a", 33, ","), false, {}});
  cases.push_back({joined("a", 16, " "), true, {16}});
  cases.push_back({joined("a", 17, " "), false, {}});
  cases.push_back({joined("a", 17, ">"), false, {}});
  return cases;
}

TEST_F(SelectorTest, ReadsTheGrammarWithSpecificity) {
  for (const ParseCase& c : parse_cases()) {
    SCOPED_TRACE(c.text.substr(0, 80));
    SelectorList list;
    SelectorUse use;
    const ParseStatus status = parse(c.text, list, &use);
    ASSERT_EQ(status == ParseStatus::Ok, c.valid);
    if (!c.valid) {
      EXPECT_EQ(use.features, 0u);  // a refused list leaves the record alone
      continue;
    }
    ASSERT_EQ(list.count, c.specificities.size());
    for (std::uint32_t i = 0; i < list.count; ++i) EXPECT_EQ(list.items[i].specificity, c.specificities[i]) << i;
  }
}

TEST_F(SelectorTest, RecordsCompoundsCombinatorsAndTests) {
  SelectorList list;
  ASSERT_EQ(parse("DIV.a#Main > p + [DATA-Y~=Foo i] ~ *::before", list), ParseStatus::Ok);
  ASSERT_EQ(list.count, 1u);
  const ComplexSelector& s = list.items[0];
  ASSERT_EQ(s.compound_count, 4u);
  EXPECT_EQ(s.pseudo_element, PseudoElement::Before);
  const CompoundSelector* c = s.compounds;
  EXPECT_EQ(doc->atoms.text(c[0].tag), "div");  // type names lower-cased
  EXPECT_EQ(doc->atoms.text(c[0].id), "Main");  // ids and classes as written
  ASSERT_EQ(c[0].class_count, 1u);
  EXPECT_EQ(doc->atoms.text(c[0].classes[0]), "a");
  EXPECT_EQ(c[0].combinator, Combinator::None);
  EXPECT_EQ(c[1].combinator, Combinator::Child);
  EXPECT_EQ(c[2].combinator, Combinator::NextSibling);
  EXPECT_EQ(c[3].combinator, Combinator::SubsequentSibling);
  ASSERT_EQ(c[2].attribute_count, 1u);
  EXPECT_EQ(doc->atoms.text(c[2].attributes[0].name), "data-y");  // attribute names lower-cased
  EXPECT_EQ(c[2].attributes[0].value.view(), "Foo");
  EXPECT_EQ(c[2].attributes[0].op, AttributeOperator::Includes);
  EXPECT_TRUE(c[2].attributes[0].ignore_case);
  EXPECT_EQ(c[3].tag, dom::kNoAtom);

  struct NthCase {
    const char* text;
    NthKind kind;
    int a;
    int b;
  };
  const NthCase nths[] = {
      {":nth-child(odd)", NthKind::Child, 2, 1},        {":nth-child(even)", NthKind::Child, 2, 0},
      {":nth-child(3)", NthKind::Child, 0, 3},          {":nth-child(-3)", NthKind::Child, 0, -3},
      {":nth-child(n)", NthKind::Child, 1, 0},          {":nth-child(-n+2)", NthKind::Child, -1, 2},
      {":nth-child(+n-2)", NthKind::Child, 1, -2},      {":nth-child(0n+3)", NthKind::Child, 0, 3},
      {":nth-last-child(-2n+5)", NthKind::LastChild, -2, 5},
      {":nth-of-type(2N + 1)", NthKind::OfType, 2, 1},  {":nth-last-of-type(4n)", NthKind::LastOfType, 4, 0},
      {":nth-child(32767n-32768)", NthKind::Child, 32767, -32768},
      {":nth-child(-32768n+32767)", NthKind::Child, -32768, 32767},
  };
  for (const NthCase& n : nths) {
    SCOPED_TRACE(n.text);
    ASSERT_EQ(parse(n.text, list), ParseStatus::Ok);
    const NthTest& nth = list.items[0].compounds[0].nth;
    EXPECT_TRUE(nth.present);
    EXPECT_EQ(nth.kind, n.kind);
    EXPECT_EQ(nth.a, n.a);
    EXPECT_EQ(nth.b, n.b);
  }
}

TEST_F(SelectorTest, PseudoClassBitsAndArguments) {
  const std::pair<const char*, std::uint16_t> bits[] = {
      {":hover", PseudoHover},
      {":active", PseudoActive},
      {":focus", PseudoFocus},
      {":focus-visible", PseudoFocus},
      {":disabled", PseudoDisabled},
      {":root", PseudoRoot},
      {":checked", PseudoChecked},
      {":first-child", PseudoFirstChild},
      {":last-child", PseudoLastChild},
      {":only-child", PseudoFirstChild | PseudoLastChild},
      {":empty", PseudoEmpty},
      {":first-of-type", PseudoFirstOfType},
      {":last-of-type", PseudoLastOfType},
      {":only-of-type", PseudoFirstOfType | PseudoLastOfType},
      {":focus-within", PseudoFocusWithin},
      {":enabled", PseudoEnabled},
  };
  SelectorList list;
  for (const auto& [text, bit] : bits) {
    ASSERT_EQ(parse(text, list), ParseStatus::Ok) << text;
    EXPECT_EQ(list.items[0].compounds[0].pseudo_classes, bit) << text;
  }
  ASSERT_EQ(parse(":where(a, b)", list), ParseStatus::Ok);
  EXPECT_EQ(list.items[0].compounds[0].is_count, 2u);
  EXPECT_TRUE(list.items[0].compounds[0].is_where);
  ASSERT_EQ(parse(":not(a):not(b, c)", list), ParseStatus::Ok);
  EXPECT_EQ(list.items[0].compounds[0].not_count, 3u);
  ASSERT_EQ(parse(":has(> a, + b, ~ c, d)", list), ParseStatus::Ok);
  const CompoundSelector& has = list.items[0].compounds[0];
  ASSERT_EQ(has.has_count, 4u);
  EXPECT_EQ(has.has_arguments[0].relation, Combinator::Child);
  EXPECT_EQ(has.has_arguments[1].relation, Combinator::NextSibling);
  EXPECT_EQ(has.has_arguments[2].relation, Combinator::SubsequentSibling);
  EXPECT_EQ(has.has_arguments[3].relation, Combinator::Descendant);
}

TEST_F(SelectorTest, RecordsWhatTheListUses) {
  struct Case {
    const char* text;
    std::uint32_t features;
  };
  const Case cases[] = {
      {"div .a #b [c]", 0},
      {"a:hover, b:focus, c:root", 0},
      {"a:has(b)", FeatureHas},
      {"a:not(:has(> b))", FeatureHas},
      {"li:first-child", FeatureStructural},
      {"li:last-of-type", FeatureStructural},
      {"p:empty", FeatureStructural},
      {"li:only-child", FeatureStructural},
      {"li:nth-last-of-type(2)", FeatureStructural},
      {"a:not(:nth-child(2))", FeatureStructural},
      {"a:is(b, :first-child)", FeatureStructural},
      {"a::before", FeaturePseudoElement},
      {"a:after", FeaturePseudoElement},
      {"li::marker", FeaturePseudoElement},
      {"::selection", FeaturePseudoElement | FeatureSelection},
      {"input::placeholder", FeaturePseudoElement | FeaturePlaceholder},
      {"a + b", FeatureSiblingCombinator},
      {"a ~ b", FeatureSiblingCombinator},
      {"a > b", 0},
      {"a:has(+ b)", FeatureHas | FeatureSiblingCombinator},
      {"a:has(~ b)", FeatureHas | FeatureSiblingCombinator},
      {"a:has(> b)", FeatureHas},
      {"div:focus-within", FeatureFocusWithin},
      {"x, y:focus-within, z::selection", FeatureFocusWithin | FeaturePseudoElement | FeatureSelection},
  };
  for (const Case& c : cases) {
    SelectorList list;
    SelectorUse use;
    ASSERT_EQ(parse(c.text, list, &use), ParseStatus::Ok) << c.text;
    EXPECT_EQ(use.features, c.features) << c.text;
  }
  // Features add up over several lists and never go away.
  SelectorList list;
  SelectorUse use;
  ASSERT_EQ(parse("a:has(b)", list, &use), ParseStatus::Ok);
  ASSERT_EQ(parse("a + b", list, &use), ParseStatus::Ok);
  EXPECT_EQ(parse("a + ", list, &use), ParseStatus::Invalid);
  EXPECT_EQ(use.features, FeatureHas | FeatureSiblingCombinator);
}

TEST_F(SelectorTest, KeepsUpToEightDataAttributeNames) {
  auto atom = [&](std::string_view name) { return doc->atoms.intern_name(name.data(), name.size()).value(); };
  SelectorList list;
  SelectorUse use;
  // Other names always restyle, so they are not kept; duplicates count once.
  ASSERT_EQ(parse("[title], [data-a], [DATA-A=x], :not([data-b]), :has([data-c])", list, &use), ParseStatus::Ok);
  EXPECT_EQ(use.attributes.count, 3u);
  EXPECT_FALSE(use.attributes.all);
  EXPECT_TRUE(use.attributes.mentions(atom("data-a")));
  EXPECT_TRUE(use.attributes.mentions(atom("data-b")));
  EXPECT_TRUE(use.attributes.mentions(atom("data-c")));
  EXPECT_FALSE(use.attributes.mentions(atom("data-y")));
  EXPECT_FALSE(use.attributes.mentions(atom("title")));
  ASSERT_EQ(parse("[data-d][data-e][data-f][data-g][data-h]", list, &use), ParseStatus::Ok);
  EXPECT_EQ(use.attributes.count, 8u);
  EXPECT_FALSE(use.attributes.all);
  EXPECT_FALSE(use.attributes.mentions(atom("data-y")));
  // A list that does not parse adds nothing.
  EXPECT_EQ(parse("[data-z] >", list, &use), ParseStatus::Invalid);
  EXPECT_FALSE(use.attributes.all);
  // A ninth distinct name turns the set into "all".
  ASSERT_EQ(parse("[data-i]", list, &use), ParseStatus::Ok);
  EXPECT_TRUE(use.attributes.all);
  EXPECT_TRUE(use.attributes.mentions(atom("data-y")));

  // The prefix is recognised without case, also for names not lower-cased
  // by the caller.
  AttributeNames names;
  names.add(doc->atoms, doc->atoms.intern("DATA-Q", 6).value());
  names.add(doc->atoms, doc->atoms.intern("Data-q", 6).value());  // the same name in other case
  names.add(doc->atoms, doc->atoms.intern("datax", 5).value());
  names.add(doc->atoms, doc->atoms.intern("data-", 5).value());
  EXPECT_EQ(names.count, 1u);
  EXPECT_TRUE(names.mentions(doc->atoms.intern("DATA-Q", 6).value()));
  AttributeNames many;
  for (int i = 0; i < 8; ++i) many.add(doc->atoms, atom("data-n" + std::to_string(i)));
  EXPECT_FALSE(many.all);
  many.add(doc->atoms, atom("data-n0"));
  EXPECT_FALSE(many.all);
  many.add(doc->atoms, atom("data-n8"));
  EXPECT_TRUE(many.all);
}

// ------------------------------------------------------------------ matching

struct MatchCase {
  const char* selector;
  const char* expected;  // ids in document order
};

const MatchCase kMatchCases[] = {
    // Types, ids, classes and case rules.
    {"li", "li1 li2 li3 li4 li5 li6"},
    {"DIV#d1", "d1"},
    {"#D1", ""},
    {".a.b", "d1"},
    {".A", ""},
    {"div.a.c", ""},
    {".\\61 b", "s2"},
    {"#\\64 1", "d1"},
    {"#d1#d1", "d1"},
    {"#d1#p1", ""},
    {"*", "html head body d1 p1 p2 s1 s2 list li1 li2 li3 li4 li5 li6 mix m1 m2 m3 m4 m5 in1 in2 b1 f1 f2 f3"},
    // State pseudo-classes.
    {":root", "html"},
    {":hover", "b1"},
    {":HOVER", "b1"},
    {":active", "b1"},
    {":focus", "f3"},
    {":focus-visible", "f3"},
    {":focus-within", "html body f1 f2 f3"},
    {":disabled", "in2"},
    {"input:enabled", "in1"},
    {":checked", "in1"},
    // Structure: generated children and siblings are not counted; text is.
    {"p:empty", "p2 m2 m4"},
    {"#d1 > :empty", "p2 s2"},
    {"li:first-child", "li1"},
    {"li:last-child", "li6"},
    {"li:only-child", ""},
    {"a:only-child", "f3"},
    {"#mix > :first-of-type", "m1 m2 m5"},
    {"#mix > :last-of-type", "m3 m4 m5"},
    {"#mix > :only-of-type", "m5"},
    {"#mix > :first-child", "m1"},
    // :nth-* forms.
    {"li:nth-child(2n+1)", "li1 li3 li5"},
    {"li:nth-child(0n+3)", "li3"},
    {"li:nth-child(-n+2)", "li1 li2"},
    {"li:nth-child(odd)", "li1 li3 li5"},
    {"li:nth-child(even)", "li2 li4 li6"},
    {"li:nth-child(3)", "li3"},
    {"li:nth-child(-2n+5)", "li1 li3 li5"},
    {"li:nth-child(n)", "li1 li2 li3 li4 li5 li6"},
    {"li:nth-child(n+5)", "li5 li6"},
    {"li:nth-child(3n-1)", "li2 li5"},
    {"li:nth-child(0)", ""},
    {"li:nth-child(-1)", ""},
    {"li:nth-last-child(1)", "li6"},
    {"li:nth-last-child(2n)", "li1 li3 li5"},
    {"#mix > :nth-of-type(2)", "m3 m4"},
    {"#mix > :nth-last-of-type(1)", "m3 m4 m5"},
    {"#mix > :nth-last-of-type(2n)", "m1 m2"},
    // Attribute operators, byte-exact and with `i`.
    {"[data-x]", "d1"},
    {"[DATA-X]", "d1"},
    {"[data-x=foo]", ""},
    {"[data-x='foo bar']", "d1"},
    {"[data-x='FOO BAR']", ""},
    {"[data-x='FOO BAR' i]", "d1"},
    {"[data-x~=bar]", "d1"},
    {"[data-x~=ba]", ""},
    {"[data-x~=BAR]", ""},
    {"[data-x~=BAR i]", "d1"},
    {"[data-x~='foo bar']", ""},
    {"[data-x~='']", ""},
    {"[lang|=en]", "d1"},
    {"[lang|=en-US]", "d1"},
    {"[lang|=EN]", ""},
    {"[lang|=EN i]", "d1"},
    {"[lang|=e]", ""},
    {"[title^=Hello]", "d1"},
    {"[title^=hello]", ""},
    {"[title^=hello i]", "d1"},
    {"[title^='']", ""},
    {"[title$=World]", "d1"},
    {"[title$=world]", ""},
    {"[title$=WORLD i]", "d1"},
    {"[title$='']", ""},
    {"[title*='o W']", "d1"},
    {"[title*='O w']", ""},
    {"[title*='O w' i]", "d1"},
    {"[title*='']", ""},
    {"[title*='Hello World!']", ""},
    {"[type=checkbox]", "in1"},
    {"[href]", "f3"},
    {"[missing]", ""},
    // Combinators.
    {"body > div", "d1 f1"},
    {"body div", "d1 f1 f2"},
    {"html > li", ""},
    {"ul li", "li1 li2 li3 li4 li5 li6"},
    {"h1 + p", "m2 m4"},
    {"p + h1", "m3"},
    {"h1 ~ p", "m2 m4"},
    {"h1 ~ span", "m5"},
    {"li + li + li + li + li", "li5 li6"},
    {"li.x ~ li", "li2 li3 li4 li5 li6"},
    {"ul > li.x", "li1"},
    {"body > * > div > a", "f3"},
    {"html div a", "f3"},
    {"div div div a", ""},
    {".a p, #mix p", "p1 p2 m2 m4"},
    // :not, :is, :where.
    {"li:not(:first-child):not(:last-child)", "li2 li3 li4 li5"},
    {"#mix > :not(h1, span)", "m2 m4"},
    {"li:not(.x)", "li2 li3 li4 li5 li6"},
    {"#mix > :is(h1, span)", "m1 m3 m5"},
    {":where(#m1, #m5)", "m1 m5"},
    {"section :is(h1, :not(p))", "m1 m3 m5"},
    // :has with each relation.
    {"div:has(a)", "f1 f2"},
    {"div:has(> a)", "f2"},
    {"h1:has(+ p)", "m1 m3"},
    {"p:has(+ h1)", "m2"},
    {"h1:has(~ span)", "m1 m3"},
    {"p:has(~ h1)", "m2"},
    {"section:has(> span, > h1)", "mix"},
    {"section:has(> span, > div)", ""},
    {"ul:has(li.x)", "list"},
    {"body > :has(:focus)", "f1"},
    {":has(#gen1)", ""},
};

TEST_F(SelectorTest, MatchesElementsOfADocument) {
  build_fixture();
  for (const MatchCase& c : kMatchCases) EXPECT_EQ(matches(c.selector), c.expected) << c.selector;
}

TEST_F(SelectorTest, PseudoElementsMatchOnlyTheirOwnKind) {
  build_fixture();
  struct Case {
    const char* selector;
    PseudoElement pseudo;
    const char* expected;
  };
  const Case cases[] = {
      {"p::before", PseudoElement::Before, "p1 p2 m2 m4"},
      {"p:before", PseudoElement::Before, "p1 p2 m2 m4"},
      {"p::before", PseudoElement::None, ""},
      {"p::before", PseudoElement::After, ""},
      {"p::after", PseudoElement::After, "p1 p2 m2 m4"},
      {"p", PseudoElement::Before, ""},
      {"#d1 > p::after, #mix > p", PseudoElement::After, "p1 p2"},
      {"#d1 > p::after, #mix > p", PseudoElement::None, "m2 m4"},
      {"li:first-child::marker", PseudoElement::Marker, "li1"},
      {"input::placeholder", PseudoElement::Placeholder, "in1 in2"},
      {"::selection", PseudoElement::Selection,
       "html head body d1 p1 p2 s1 s2 list li1 li2 li3 li4 li5 li6 mix m1 m2 m3 m4 m5 in1 in2 b1 f1 f2 f3"},
      // Generated nodes are matched by nothing, not even `*`.
      {"span", PseudoElement::None, "s1 s2 m5"},
  };
  for (const Case& c : cases) EXPECT_EQ(matches(c.selector, c.pseudo), c.expected) << c.selector;
}

TEST_F(SelectorTest, MatchListGivesTheBestSpecificity) {
  build_fixture();
  SelectorList list;
  ASSERT_EQ(parse("li, #li3, .x, ul > li:nth-child(3), #nothing", list), ParseStatus::Ok);
  struct Case {
    const char* id;
    std::int64_t best;
  };
  const Case cases[] = {{"li1", 0x100}, {"li2", 1}, {"li3", 0x10000}, {"m1", -1}};
  for (const Case& c : cases) {
    Node* node = get_element_by_id(doc, c.id, std::char_traits<char>::length(c.id));
    ASSERT_NE(node, nullptr) << c.id;
    EXPECT_EQ(match_list(list, node, PseudoElement::None, context), c.best) << c.id;
  }
}

// ------------------------------------------------------------- hostile input

TEST_F(SelectorTest, NestingIsBounded) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::string deep = repeat(":not(", 100000);
  const std::vector<Case> cases = {
      {deep, false},
      {deep + "a" + repeat(")", 100000), false},
      {repeat(":not(", 8) + "a" + repeat(")", 8), true},
      {repeat(":not(", 9) + "a" + repeat(")", 9), false},
      {repeat(":is(", 8) + "a" + repeat(")", 8), true},
      {repeat(":where(", 9) + "a" + repeat(")", 9), false},
      {":has(" + repeat(":is(", 7) + "a" + repeat(")", 8), true},
      {":has(" + repeat(":is(", 8) + "a" + repeat(")", 9), false},
      {repeat(":is(:where(", 100000), false},
      {":has(:has(a))", false},
      {":has(> a:has(b))", false},
      {":has(:is(:not(:has(a))))", false},
      {":has(a), :has(b)", true},
      {"a:has(b):has(c)", true},
      {":not(:has(a))", true},
  };
  SelectorList list;
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.text, list) == ParseStatus::Ok, c.valid) << c.text.substr(0, 60);
  }
}

TEST_F(SelectorTest, NthCoefficientsOutsideSixteenBitsAreInvalid) {
  const std::pair<const char*, bool> cases[] = {
      {":nth-child(32767)", true},
      {":nth-child(32768)", false},
      {":nth-child(-32768)", true},
      {":nth-child(-32769)", false},
      {":nth-child(65537)", false},  // would wrap to 1
      {":nth-child(32767n)", true},
      {":nth-child(32768n)", false},
      {":nth-child(-32768n)", true},
      {":nth-child(-32769n)", false},
      {":nth-child(65536n+1)", false},
      {":nth-child(n+32768)", false},
      {":nth-child(n-32768)", true},
      {":nth-child(n-32769)", false},
      {":nth-child(99999999999999999999n)", false},
      {":nth-of-type(4294967297)", false},
  };
  SelectorList list;
  for (const auto& [text, valid] : cases) EXPECT_EQ(parse(text, list) == ParseStatus::Ok, valid) << text;
}

TEST_F(SelectorTest, DescendantChainsDoNotBacktrackExponentially) {
  // 255 nested divs with a span at the bottom; the selector's 14 divs can
  // be placed among them in astronomically many ways.
  Node* html = element(doc->root, "html");
  Node* body = element(html, "body");
  Node* outer = element(body, "div");
  Node* parent = outer;
  for (int i = 1; i < 255; ++i) parent = element(parent, "div");
  Node* span = element(parent, "span");
  Node* sibling_chain = element(body, "p");
  for (int i = 0; i < 255; ++i) element(body, "p");
  Node* last_p = body->last_child;

  struct Case {
    std::string selector;
    Node* element;
    bool with_x;  // whether the outermost div / first p carries class x
    bool expected;
  };
  const std::string descendants = ".x " + joined("div", 14, " ") + " span";
  const std::string siblings = ".x ~ " + joined("p", 14, " ~ ") + " ~ p";
  const std::string mixed = ".x " + joined("div", 7, " ") + " " + joined("div", 7, " > ") + " > span";
  const Case cases[] = {
      {descendants, span, false, false}, {descendants, span, true, true},
      {siblings, last_p, false, false},  {siblings, last_p, true, true},
      {mixed, span, false, false},       {mixed, span, true, true},
  };
  for (const Case& c : cases) {
    SelectorList list;
    ASSERT_EQ(parse(c.selector, list), ParseStatus::Ok);
    ASSERT_EQ(list.items[0].compound_count, 16u);
    if (c.with_x) {
      EXPECT_EQ(add_class(outer, "x", 1), EngineStatus::Ok);
      EXPECT_EQ(add_class(sibling_chain, "x", 1), EngineStatus::Ok);
    } else {
      remove_class(outer, "x", 1);
      remove_class(sibling_chain, "x", 1);
    }
    EXPECT_EQ(match_selector(list.items[0], c.element, PseudoElement::None, context), c.expected)
        << c.selector << " with .x: " << c.with_x;
  }
}

TEST_F(SelectorTest, MatchingStaysRightWhenTheMemoCannotGrow) {
  build_fixture();
  const MatchCase cases[] = {
      {"body div a", "f3"},
      {".zz div a", ""},
      {"html div > a", "f3"},
      {"h1 ~ p", "m2 m4"},
  };
  // Once without refusals: the arena then holds a chunk big enough for
  // every later parse, so only the memo asks the heap below.
  for (const MatchCase& c : cases) EXPECT_EQ(matches(c.selector), c.expected) << c.selector;
  for (std::uint64_t failing : {1, 2}) {
    match_context_release(context);
    // The memo's first (or second) heap request is refused, whenever it
    // comes; the answers stay the same.
    dom::ScopedAllocationFailure refuse(failing);
    for (const MatchCase& c : cases) EXPECT_EQ(matches(c.selector), c.expected) << c.selector << " " << failing;
  }
}

TEST_F(SelectorTest, HasOverManyElementsStaysUsable) {
  // 200 groups of 100 elements (20 000 in all): a div holding 33 p, each
  // holding two spans.
  Node* html = element(doc->root, "html");
  Node* body = element(html, "body");
  std::vector<Node*> all{html, body};
  Node* marked = nullptr;
  for (int g = 0; g < 200; ++g) {
    Node* group = element(body, "div");
    all.push_back(group);
    for (int i = 0; i < 33; ++i) {
      Node* p = element(group, "p");
      all.push_back(p);
      all.push_back(element(p, "span"));
      all.push_back(element(p, "span"));
    }
    if (g == 150) marked = group->last_child->last_child;
  }
  ASSERT_GE(all.size(), 20000u);
  SelectorList list;
  ASSERT_EQ(parse("*:has(.x)", list), ParseStatus::Ok);
  auto count = [&] {
    std::size_t n = 0;
    for (Node* node : all) n += match_selector(list.items[0], node, PseudoElement::None, context) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count(), 0u);
  ASSERT_EQ(add_class(marked, "x", 1), EngineStatus::Ok);
  // Its ancestors: html, body, the group and the p.
  EXPECT_EQ(count(), 4u);
}

TEST_F(SelectorTest, RefusedMemoryIsReportedAsSuch) {
  // Every heap request of the read fails in turn (the arena's chunk, the
  // atom table's growth): the answer is OutOfMemory, never Invalid, and the
  // caller's record of what lists use is left alone.
  std::string names;
  for (int i = 0; i < 200; ++i) names += ".fresh-name-" + std::to_string(i);
  const std::string text = "div" + names + " > p[data-q=x]:has(> .other-name)";
  bool succeeded = false;
  for (std::uint64_t failing = 1; failing < 100 && !succeeded; ++failing) {
    dom::Arena fresh;
    SelectorList list;
    SelectorUse use;
    ParseStatus status;
    bool failed_on_the_way;
    {
      dom::ScopedAllocationFailure refuse(failing);
      status = parse_selector_list(text.data(), text.size(), fresh, doc->atoms, list, &use);
      failed_on_the_way = !dom::allocation_failure_pending();
    }
    if (failed_on_the_way) {
      EXPECT_EQ(status, ParseStatus::OutOfMemory) << failing;
      EXPECT_EQ(use.features, 0u);
      EXPECT_EQ(fresh.total(), 0u);
    } else {
      EXPECT_EQ(status, ParseStatus::Ok);
      EXPECT_EQ(use.features, static_cast<std::uint32_t>(FeatureHas));
      succeeded = true;
    }
  }
  EXPECT_TRUE(succeeded);
}

TEST_F(SelectorTest, ArenaIsLeftAsItWasWhenAListIsRefused) {
  SelectorList list;
  const std::size_t before = arena.total();
  EXPECT_EQ(parse("div.a.b.c > p[x=y], span:not(.q) >", list), ParseStatus::Invalid);
  EXPECT_EQ(arena.total(), before);
}

// ------------------------------------------------- passes over one tree

// The next node in document order (generated ones included: matching must
// refuse them itself).
Node* next_node(Node* node) {
  if (node->first_child != nullptr) return node->first_child;
  while (node != nullptr && node->next_sibling == nullptr) node = node->parent;
  return node != nullptr ? node->next_sibling : nullptr;
}

// The number of matches and the first one.
struct Found {
  std::size_t count = 0;
  Node* first = nullptr;
};

bool count_match(void* context, Node* element) {
  Found& found = *static_cast<Found*>(context);
  if (found.count++ == 0) found.first = element;
  return true;
}

constexpr std::size_t kNone = SIZE_MAX;

// The matching table again, every selector parsed first and matched with
// one pass held open across all of them: the answers are those of calls
// that each start afresh. After the tree changes and the pass is begun
// again they follow the change.
TEST_F(SelectorTest, AnswersStayTheSameWithinAPass) {
  build_fixture();
  std::vector<SelectorList> lists;
  for (const MatchCase& c : kMatchCases) {
    SelectorList list;
    ASSERT_EQ(parse(c.selector, list), ParseStatus::Ok) << c.selector;
    lists.push_back(list);
  }
  const auto answers = [&](const SelectorList& list) {
    std::string out;
    for (Node* n = doc->root; n != nullptr; n = next_node(n)) {
      if (n->type != dom::NodeType::Element || match_list(list, n, PseudoElement::None, context) < 0) continue;
      if (!out.empty()) out += ' ';
      out += std::string(doc->atoms.text(n->id));
    }
    return out;
  };
  // Twice over the table in one pass: the second round reads what the
  // first left behind.
  match_pass_begin(context);
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < lists.size(); ++i)
      EXPECT_EQ(answers(lists[i]), kMatchCases[i].expected) << kMatchCases[i].selector << " round " << round;
  match_pass_end(context);

  // Changes that move answers of every kind: classes (descendant and
  // sibling prefixes), an element added (sibling positions) and one
  // below #f2 (:has()).
  const auto change = [&] {
    Node* li3 = get_element_by_id(doc, "li3", 3);
    Node* li1 = get_element_by_id(doc, "li1", 3);
    ASSERT_NE(li3, nullptr);
    ASSERT_NE(li1, nullptr);
    remove_class(li1, "x", 1);
    ASSERT_EQ(add_class(li3, "x", 1), EngineStatus::Ok);
    Node* mix = get_element_by_id(doc, "mix", 3);
    ASSERT_NE(mix, nullptr);
    Node* h1 = create_element(doc, "h1", 2);
    ASSERT_EQ(insert(mix, h1, mix->first_child), EngineStatus::Ok);
    Node* f1 = get_element_by_id(doc, "f1", 2);
    ASSERT_EQ(add_class(f1, "a", 1), EngineStatus::Ok);
    element(get_element_by_id(doc, "d1", 2), "a", "new_a");
  };
  match_pass_begin(context);
  for (const SelectorList& list : lists) answers(list);
  change();
  match_pass_begin(context);
  std::vector<std::string> within;
  for (const SelectorList& list : lists) within.push_back(answers(list));
  match_pass_end(context);
  std::size_t moved = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const std::string fresh = answers(lists[i]);  // outside a pass: nothing kept between calls
    EXPECT_EQ(within[i], fresh) << kMatchCases[i].selector;
    moved += fresh != kMatchCases[i].expected ? 1 : 0;
  }
  EXPECT_GE(moved, 10u);
}

// A pass that is not begun again after the tree changes answers from what
// it learnt before: the boundary is what keeps answers right.
TEST_F(SelectorTest, APassNotBegunAgainKeepsOldAnswers) {
  build_fixture();
  struct Case {
    const char* selector;
    const char* id;
  };
  const Case cases[] = {
      {".on li", "li2"},         {".on ~ li", "li4"},     {"li:nth-child(2)", "li2"},
      {"ul:has(.on)", "list"},   {"li:has(~ .on)", "li1"}, {"li:last-of-type", "li6"},
  };
  for (const Case& c : cases) {
    SelectorList list;
    ASSERT_EQ(parse(c.selector, list), ParseStatus::Ok);
    Node* target = get_element_by_id(doc, c.id, std::strlen(c.id));
    Node* list_node = get_element_by_id(doc, "list", 4);
    Node* li2 = get_element_by_id(doc, "li2", 3);
    ASSERT_NE(target, nullptr);
    // First the answer with nothing to make it true; then the change
    // that makes it true (an .on on the list, or a new first child that
    // moves positions, or a last li).
    match_pass_begin(context);
    const bool before = match_selector(list.items[0], target, PseudoElement::None, context);
    Node* added = nullptr;
    const std::string text = c.selector;
    if (text.find("nth-child") != std::string::npos) {
      added = create_element(doc, "li", 2);
      ASSERT_EQ(insert(list_node, added, list_node->first_child), EngineStatus::Ok);
    } else if (text.find("last-of-type") != std::string::npos) {
      added = element(list_node, "li", "li7");
    } else if (text.find("~") != std::string::npos) {
      ASSERT_EQ(add_class(text.find("has") != std::string::npos ? li2 : get_element_by_id(doc, "li3", 3), "on", 2),
                EngineStatus::Ok);
    } else {
      ASSERT_EQ(add_class(text.find("has") != std::string::npos ? li2 : list_node, "on", 2), EngineStatus::Ok);
    }
    const bool stale = match_selector(list.items[0], target, PseudoElement::None, context);
    match_pass_begin(context);
    const bool fresh = match_selector(list.items[0], target, PseudoElement::None, context);
    match_pass_end(context);
    EXPECT_EQ(before, text.find("nth-child") != std::string::npos || text.find("last-of-type") != std::string::npos)
        << c.selector;
    EXPECT_EQ(stale, before) << c.selector;
    EXPECT_NE(fresh, before) << c.selector;
    // Put the fixture back for the next case.
    if (added != nullptr) remove(added);
    remove_class(list_node, "on", 2);
    remove_class(li2, "on", 2);
    remove_class(get_element_by_id(doc, "li3", 3), "on", 2);
  }
}

// Matching within a pass stays right when the memo's heap requests are
// refused: first (no table at all) or second (the table cannot grow and
// is emptied whenever it fills).
TEST_F(SelectorTest, PassAnswersStayRightWhenTheMemoCannotGrow) {
  build_fixture();
  std::vector<SelectorList> lists;
  for (const MatchCase& c : kMatchCases) {
    SelectorList list;
    ASSERT_EQ(parse(c.selector, list), ParseStatus::Ok);
    lists.push_back(list);
  }
  for (std::uint64_t failing : {1, 2, 3}) {
    match_context_release(context);
    dom::ScopedAllocationFailure refuse(failing);
    match_pass_begin(context);
    for (std::size_t i = 0; i < lists.size(); ++i) {
      std::string out;
      for (Node* n = doc->root; n != nullptr; n = next_node(n)) {
        if (n->type != dom::NodeType::Element || match_list(lists[i], n, PseudoElement::None, context) < 0) continue;
        if (!out.empty()) out += ' ';
        out += std::string(doc->atoms.text(n->id));
      }
      EXPECT_EQ(out, kMatchCases[i].expected) << kMatchCases[i].selector << " " << failing;
    }
    match_pass_end(context);
  }
}

// The same when the table is emptied in the middle of a long walk (its
// growth refused at each point in turn): up a chain of 300 divs, along 300
// siblings, and through a :has() subtree.
TEST_F(SelectorTest, PassAnswersStayRightWhenTheMemoIsEmptiedMidWalk) {
  Node* html = element(doc->root, "html");
  Node* body = element(html, "body");
  Node* parent = body;
  for (int i = 1; i <= 300; ++i) {
    parent = element(parent, "div");
    if (i == 1) {
      ASSERT_EQ(add_class(parent, "top", 3), EngineStatus::Ok);
    }
  }
  ASSERT_EQ(add_class(parent, "x", 1), EngineStatus::Ok);
  Node* ul = element(body, "ul");
  for (int i = 1; i <= 300; ++i) {
    Node* li = element(ul, "li");
    if (i == 1 || i == 300) {
      ASSERT_EQ(add_class(li, i == 1 ? "first" : "last", i == 1 ? 5 : 4), EngineStatus::Ok);
    }
  }
  struct Case {
    const char* selector;
    std::size_t expected;
  };
  const Case cases[] = {
      {"*:has(.x)", 301},  // html, body and the divs above the last
      {".top div", 299},
      {".top div div", 298},
      {"li:nth-last-of-type(3)", 1},
      {"li:nth-child(2n)", 150},
      {".first ~ li", 299},
      {"li:has(~ .last)", 299},
  };
  for (const Case& c : cases) {
    SelectorList list;
    ASSERT_EQ(parse(c.selector, list), ParseStatus::Ok);
    for (std::uint64_t failing = 1; failing <= 10; ++failing) {
      match_context_release(context);
      dom::ScopedAllocationFailure refuse(failing);
      match_pass_begin(context);
      std::size_t count = 0;
      for (Node* n = doc->root; n != nullptr; n = next_node(n))
        count += n->type == dom::NodeType::Element && match_list(list, n, PseudoElement::None, context) >= 0 ? 1 : 0;
      match_pass_end(context);
      EXPECT_EQ(count, c.expected) << c.selector << " refusing heap request " << failing;
    }
  }
}

// Documents far deeper or wider than real pages, restyled and queried
// with sheets whose matching used to walk every ancestor or sibling for
// every element: each pass must finish (linear work), with the answers
// of a plain reading and the memo given back afterwards.
class LargeDocumentTest : public SelectorTest {
 protected:
  LargeDocumentTest() { EXPECT_EQ(styles_create(doc), EngineStatus::Ok); }
  ~LargeDocumentTest() override { styles_destroy(doc); }

  static constexpr std::uint32_t kGreen = 0xFF008000u;

  struct Case {
    const char* selector;
    std::size_t expected;  // elements matched
    std::size_t first;     // the first one's place among the elements in document order, or kNone
  };

  // For each case: the author sheet paints the selector's elements green;
  // the restyle and the query must both find `expected` elements, the
  // first of them at `first`.
  void check(const Case* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const Case& c = cases[i];
      const std::string sheet = std::string(c.selector) + "{background-color:green}";
      ASSERT_EQ(load_author_sheet(doc, sheet.data(), sheet.size()), EngineStatus::Ok);
      restyle(doc);
      check_restyled(c);
    }
  }

  // The restyled elements painted green against the case; then the query
  // of its selector.
  void check_restyled(const Case& c) {
    Found green;
    std::size_t first = kNone;
    std::size_t place = 0;
    for (Node* n = doc->root; n != nullptr; n = next_node(n)) {
      // The restyle adds generated nodes (list markers): not counted.
      if (n->type != dom::NodeType::Element || n->generated != 0) continue;
      const ComputedStyle* style = computed_style(n);
      ASSERT_NE(style, nullptr);
      if (style->paint.colors[ColorSlotBackground] == kGreen) {
        if (green.count == 0) first = place;
        count_match(&green, n);
      }
      ++place;
    }
    EXPECT_EQ(green.count, c.expected) << c.selector << " restyled";
    EXPECT_EQ(first, c.first) << c.selector << " restyled";
    SelectorList list;
    ASSERT_EQ(parse_query(doc, c.selector, std::strlen(c.selector), list), ParseStatus::Ok);
    Found found;
    for_each_match(doc, list, count_match, &found);
    EXPECT_EQ(found.count, c.expected) << c.selector << " queried";
    EXPECT_EQ(found.first, green.first) << c.selector << " queried";
    // A document at rest keeps no large table.
    EXPECT_LE(doc->styles->match.memo_capacity * sizeof(MatchContext::MemoSlot), 1024u * 1024u) << c.selector;
    EXPECT_FALSE(doc->styles->match.in_pass);
  }

  // html > body > a chain of `depth` divs; returns the divs.
  std::vector<Node*> chain(int depth) {
    Node* html = element(doc->root, "html");
    Node* parent = element(html, "body");
    std::vector<Node*> divs;
    for (int i = 0; i < depth; ++i) divs.push_back(parent = element(parent, "div"));
    return divs;
  }
};

TEST_F(LargeDocumentTest, DeepChainsOfDivs) {
  const std::vector<Node*> divs = chain(100000);
  // .on on the 40 000th div: 60 000 below it.
  ASSERT_EQ(add_class(divs[39999], "on", 2), EngineStatus::Ok);
  const Case cases[] = {
      // html, body, then div k at place k + 1.
      {".on div", 60000, 40002},
      {".missing div", 0, kNone},
      {"div > div", 99999, 3},
      {".on > div", 1, 40002},
      {"body .on div div", 59999, 40003},
      {"div:not(.on) div", 99999, 3},
      {".on div, .missing div", 60000, 40002},
      {"body > div ~ div", 0, kNone},
  };
  check(cases, std::size(cases));

  // Restyles of the dirty parts only, each after the tree changed: .on
  // moved down to the 90 000th div, then a div added at the bottom.
  const char sheet[] = ".on div{background-color:green}";
  ASSERT_EQ(load_author_sheet(doc, sheet, std::strlen(sheet)), EngineStatus::Ok);
  restyle(doc);
  remove_class(divs[39999], "on", 2);
  ASSERT_EQ(add_class(divs[89999], "on", 2), EngineStatus::Ok);
  restyle(doc);
  check_restyled({".on div", 10000, 90002});
  element(divs.back(), "div");
  restyle(doc);
  check_restyled({".on div", 10001, 90002});
}

TEST_F(LargeDocumentTest, WideListsOfSiblings) {
  // ul > p, 50 000 li (the 10 000th with .x), p.
  Node* html = element(doc->root, "html");
  Node* ul = element(element(html, "body"), "ul");
  element(ul, "p");
  for (int i = 1; i <= 50000; ++i) {
    Node* li = element(ul, "li");
    if (i == 10000) {
      ASSERT_EQ(add_class(li, "x", 1), EngineStatus::Ok);
    }
  }
  element(ul, "p");
  const Case cases[] = {
      // html, body, ul, p, then li i at place i + 3, then p.
      {"li:nth-child(odd)", 25000, 5},  // positions 3, 5 .. 50 001
      {"li:nth-of-type(odd)", 25000, 4},
      {"li:nth-last-of-type(2)", 1, 50002},
      {"li:nth-last-child(2)", 1, 50003},
      {"li:last-of-type", 1, 50003},
      {"li:first-of-type", 1, 4},
      {"li:last-child", 0, kNone},
      {".x ~ li", 40000, 10004},
      {".x + li", 1, 10004},
      {"p ~ li", 50000, 4},
      {".missing ~ li", 0, kNone},
      {"li ~ p", 1, 50004},
  };
  check(cases, std::size(cases));
}

TEST_F(LargeDocumentTest, HasOverADeepChain) {
  const std::vector<Node*> divs = chain(20000);
  ASSERT_EQ(add_class(divs.back(), "x", 1), EngineStatus::Ok);
  const Case cases[] = {
      {"*:has(.x)", 20001, 0},  // html, body and every div above the last
      {"div:has(> .x)", 1, 20000},
      {"*:has(.missing)", 0, kNone},
  };
  check(cases, std::size(cases));
}

TEST_F(LargeDocumentTest, HasOverFlatElements) {
  Node* html = element(doc->root, "html");
  Node* body = element(html, "body");
  for (int i = 1; i <= 20000; ++i) {
    Node* div = element(body, "div");
    if (i == 7000) {
      ASSERT_EQ(add_class(div, "x", 1), EngineStatus::Ok);
    }
  }
  const Case cases[] = {
      // html, body, then div i at place i + 1.
      {"*:has(.x)", 2, 0},  // html and body
      {"div:has(~ .x)", 6999, 2},
      {"div:has(+ .x)", 1, 7000},
      {"div:has(.x)", 0, kNone},
  };
  check(cases, std::size(cases));
}

}  // namespace
}  // namespace dunmere::css
