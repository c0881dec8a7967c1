// Selector lists written by the fuzzer. The input bytes are read as one
// selector list; a list that reads is matched, selector by selector, against
// every element of a fixed small document, as each element itself and as
// the originating element of every pseudo-element.
//
// Facts checked on the spot (a broken one ends the process with a message
// on stderr): reading only fails for memory, which a fuzzer input never
// exhausts; a list that reads keeps within every cap (selectors, compounds,
// attribute tests, :not/:is/:has arguments, nesting depth, :has never
// inside :has, pseudo-elements only on the last compound), and what it
// reports using matches what it holds; reading the same text again gives
// the same specificities; a selector matches only for its own
// pseudo-element; the right-to-left match with its memo agrees
// with plain backtracking over the same compounds; match_list gives the
// best specificity among the selectors that match, or -1; and matching
// within one pass, where answers are kept across calls, agrees with
// matching call by call.
//
// Built by the fuzz preset as a libFuzzer executable; the native builds link
// the same entry into a test that replays corpus/fuzz_selector.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "css/selector.hpp"
#include "dom/arena.hpp"
#include "dom/document.hpp"
#include "dom/tables.hpp"
#include "dunmere/dunmere.hpp"

namespace {

namespace css = dunmere::css;
using dunmere::Document;
using dunmere::Node;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz_selector: %s\n", what);
  std::abort();
}

// Longer inputs add nothing the caps do not already stop.
constexpr std::size_t kMaxInput = 4096;

// A document with a little of everything a selector can ask about:
// classes, ids, attributes with spaces, dashes and case, states, focus,
// siblings of several types, text, an empty element and a generated child.
struct Fixture {
  Document* document = nullptr;
  Node* elements[64] = {};
  std::size_t count = 0;

  Node* add(Node* parent, std::string_view tag, std::string_view id = {}, std::string_view classes = {}) {
    Node* node = dunmere::create_element(document, tag.data(), tag.size());
    if (node == nullptr) fault("fixture: create_element");
    if (!id.empty()) dunmere::set_attribute(node, "id", 2, id.data(), id.size());
    if (!classes.empty()) dunmere::set_attribute(node, "class", 5, classes.data(), classes.size());
    if (dunmere::append(parent, node) != dunmere::EngineStatus::Ok) fault("fixture: append");
    if (count == 64) fault("fixture: too many elements");
    elements[count++] = node;
    return node;
  }
  void attribute(Node* node, std::string_view name, std::string_view value) {
    dunmere::set_attribute(node, name.data(), name.size(), value.data(), value.size());
  }
  void text(Node* parent, std::string_view content) {
    Node* node = dunmere::create_text(document, content.data(), content.size());
    if (node == nullptr || dunmere::append(parent, node) != dunmere::EngineStatus::Ok) fault("fixture: text");
  }

  Fixture() {
    dunmere::Result<Document*> created = dunmere::dom::document_create();
    if (!created.ok()) fault("fixture: document_create");
    document = created.value();
    Node* html = add(document->root, "html", "root");
    add(html, "head");
    Node* body = add(html, "body", "body", "page dark");
    Node* card = add(body, "div", "card", "card a b");
    attribute(card, "data-x", "foo bar");
    attribute(card, "lang", "en-US");
    attribute(card, "title", "Hello World");
    Node* h1 = add(card, "h1", "title", "a");
    text(h1, "Title");
    Node* p1 = add(card, "p", "p1", "b");
    text(p1, "one");
    add(card, "p", "p2", "b c");
    Node* gen = add(card, "span", "gen");
    gen->generated = dunmere::dom::GeneratedAfter;
    Node* list = add(body, "ul", "list");
    for (int i = 0; i < 5; ++i) {
      Node* li = add(list, "li", {}, i % 2 ? "odd-not" : "x");
      text(li, "item");
      if (i == 2) add(li, "a", "link", "x")->state |= dunmere::dom::StateHover;
    }
    Node* form = add(body, "form", "form");
    Node* input = add(form, "input", "in1");
    attribute(input, "type", "checkbox");
    dunmere::set_checked(input, true);
    Node* disabled = add(form, "input", "in2", "A");
    dunmere::set_disabled(disabled, true);
    attribute(disabled, "data-Y", "x-y z");
    Node* button = add(form, "button", "go", "x y");
    button->state |= dunmere::dom::StateActive | dunmere::dom::StateFocus;
    document->focused = button;
    add(form, "select", "sel");
    Node* deep = add(body, "section", {}, "s");
    for (int i = 0; i < 6; ++i) deep = add(deep, i % 2 ? "div" : "section", {}, i % 3 ? "s" : "t");
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Compounds nested in a compound's arguments, each with where it sits.
struct Nested {
  const css::CompoundSelector* compound;
  std::uint32_t depth;
  bool inside_has;
};

// Walks one top-level compound and everything nested in it (bounded by
// the reader's caps; a list over them would be a fault in its own right),
// checking the caps and gathering what the list uses.
void check_compound(const css::CompoundSelector& top, std::uint32_t& features) {
  Nested stack[512];
  std::size_t depth = 0;
  stack[depth++] = {&top, 0, false};
  while (depth != 0) {
    const Nested item = stack[--depth];
    const css::CompoundSelector& c = *item.compound;
    if (item.depth > css::kMaxSelectorNesting) fault("nesting deeper than the cap");
    if (c.attribute_count > css::kMaxAttributeTests) fault("too many attribute tests");
    if (c.not_count > css::kMaxNotArguments) fault("too many :not() arguments");
    if (c.is_count > css::kMaxIsArguments) fault("too many :is() arguments");
    if (c.has_count > css::kMaxHasArguments) fault("too many :has() arguments");
    if (c.has_count != 0 && item.inside_has) fault(":has() inside :has()");
    if (c.nth.present && static_cast<int>(c.nth.kind) > 3) fault("bad nth kind");
    for (std::uint8_t i = 0; i < c.attribute_count; ++i)
      if (static_cast<int>(c.attributes[i].op) > static_cast<int>(css::AttributeOperator::Substring))
        fault("bad attribute operator");
    if (c.has_count != 0) features |= css::FeatureHas;
    if (c.nth.present || (c.pseudo_classes & css::kStructuralPseudoClasses)) features |= css::FeatureStructural;
    if (c.pseudo_classes & css::PseudoFocusWithin) features |= css::FeatureFocusWithin;
    if (depth + c.not_count + c.is_count + c.has_count > 512) fault("walk stack");
    for (std::uint8_t i = 0; i < c.not_count; ++i) {
      if (c.not_arguments[i].combinator != css::Combinator::None) fault(":not() argument with a combinator");
      stack[depth++] = {&c.not_arguments[i], item.depth + 1, item.inside_has};
    }
    for (std::uint8_t i = 0; i < c.is_count; ++i) {
      if (c.is_arguments[i].combinator != css::Combinator::None) fault(":is() argument with a combinator");
      stack[depth++] = {&c.is_arguments[i], item.depth + 1, item.inside_has};
    }
    for (std::uint8_t i = 0; i < c.has_count; ++i) {
      const css::RelativeSelector& r = c.has_arguments[i];
      if (r.compound == nullptr) fault(":has() argument without a compound");
      if (r.relation == css::Combinator::NextSibling || r.relation == css::Combinator::SubsequentSibling)
        features |= css::FeatureSiblingCombinator;
      stack[depth++] = {r.compound, item.depth + 1, true};
    }
  }
}

// Plain backtracking, no memo: compound `index` is known to match `element`;
// do the compounds on its left match from there?
bool left_matches(const css::ComplexSelector& s, std::uint32_t index, const Node* element, css::MatchContext& context) {
  if (index == 0) return true;
  const css::CompoundSelector& left = s.compounds[index - 1];
  auto is_element = [](const Node* n) {
    return n != nullptr && n->type == dunmere::dom::NodeType::Element && n->generated == 0;
  };
  auto previous = [&](const Node* n) -> const Node* {
    if (n->parent == nullptr) return nullptr;
    for (n = n->previous_sibling; n != nullptr; n = n->previous_sibling)
      if (is_element(n)) return n;
    return nullptr;
  };
  auto try_at = [&](const Node* candidate) {
    return css::match_compound(left, candidate, context) && left_matches(s, index - 1, candidate, context);
  };
  switch (s.compounds[index].combinator) {
    case css::Combinator::Child:
      return is_element(element->parent) && try_at(element->parent);
    case css::Combinator::Descendant:
      for (const Node* n = element->parent; is_element(n); n = n->parent)
        if (try_at(n)) return true;
      return false;
    case css::Combinator::NextSibling: {
      const Node* n = previous(element);
      return n != nullptr && try_at(n);
    }
    case css::Combinator::SubsequentSibling:
      for (const Node* n = previous(element); n != nullptr; n = previous(n))
        if (try_at(n)) return true;
      return false;
    case css::Combinator::None:
      break;
  }
  fault("a compound after the first without a combinator");
}

bool plain_match(const css::ComplexSelector& s, const Node* element, css::PseudoElement pseudo,
                 css::MatchContext& context) {
  if (s.pseudo_element != pseudo || element->generated != 0) return false;
  const std::uint32_t last = s.compound_count - 1u;
  return css::match_compound(s.compounds[last], element, context) && left_matches(s, last, element, context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  Fixture& f = fixture();
  const char* text = reinterpret_cast<const char*>(data);
  dunmere::dom::Arena arena;
  css::SelectorList list;
  css::SelectorUse use;
  const css::ParseStatus status = css::parse_selector_list(text, size, arena, f.document->atoms, list, &use);
  if (status == css::ParseStatus::OutOfMemory) fault("out of memory on a small input");
  if (status != css::ParseStatus::Ok) {
    if (use.features != 0 || use.attributes.count != 0 || use.attributes.all) fault("a refused list changed the use");
    return 0;
  }
  if (list.count == 0 || list.count > css::kMaxComplexSelectors) fault("selector count outside 1..32");

  std::uint32_t features = 0;
  for (const css::ComplexSelector& s : list.view()) {
    if (s.compound_count == 0 || s.compound_count > css::kMaxCompounds) fault("compound count outside 1..16");
    if (static_cast<int>(s.pseudo_element) > static_cast<int>(css::PseudoElement::Selection))
      fault("bad pseudo-element");
    if (s.pseudo_element != css::PseudoElement::None) features |= css::FeaturePseudoElement;
    if (s.pseudo_element == css::PseudoElement::Selection) features |= css::FeatureSelection;
    if (s.pseudo_element == css::PseudoElement::Placeholder) features |= css::FeaturePlaceholder;
    for (std::uint32_t i = 0; i < s.compound_count; ++i) {
      const css::Combinator link = s.compounds[i].combinator;
      if ((i == 0) != (link == css::Combinator::None)) fault("combinators out of place");
      if (link == css::Combinator::NextSibling || link == css::Combinator::SubsequentSibling)
        features |= css::FeatureSiblingCombinator;
      check_compound(s.compounds[i], features);
    }
    if ((s.specificity >> 24) != 0) fault("specificity beyond three bytes");
  }
  if (features != use.features) fault("reported features differ from the selectors");
  if (use.attributes.count > css::kMaxNamedAttributes) fault("too many attribute names");

  // Reading again gives the same weights.
  dunmere::dom::Arena again_arena;
  css::SelectorList again;
  if (css::parse_selector_list(text, size, again_arena, f.document->atoms, again) != css::ParseStatus::Ok ||
      again.count != list.count)
    fault("a second read differs");
  for (std::uint32_t i = 0; i < list.count; ++i)
    if (again.items[i].specificity != list.items[i].specificity ||
        again.items[i].compound_count != list.items[i].compound_count)
      fault("a second read gives other selectors");

  css::MatchContext context;
  context.document = f.document;
  constexpr css::PseudoElement kPseudos[] = {
      css::PseudoElement::None,        css::PseudoElement::Before, css::PseudoElement::After,
      css::PseudoElement::Placeholder, css::PseudoElement::Marker, css::PseudoElement::Selection,
  };
  for (std::size_t e = 0; e < f.count; ++e) {
    const Node* element = f.elements[e];
    for (css::PseudoElement pseudo : kPseudos) {
      std::int64_t best = -1;
      for (const css::ComplexSelector& s : list.view()) {
        const bool matched = css::match_selector(s, element, pseudo, context);
        if (matched && s.pseudo_element != pseudo) fault("matched for another pseudo-element");
        if (matched && element->generated != 0) fault("a generated node matched");
        if (matched != plain_match(s, element, pseudo, context)) fault("memo match differs from plain backtracking");
        if (matched && static_cast<std::int64_t>(s.specificity) > best) best = s.specificity;
      }
      if (css::match_list(list, element, pseudo, context) != best) fault("match_list is not the best match");
    }
  }
  // Within one pass (what matching learns kept across calls), visiting the
  // elements last to first so that walks start deep: the same answers.
  css::MatchContext pass;
  pass.document = f.document;
  css::match_pass_begin(pass);
  for (std::size_t e = f.count; e-- > 0;) {
    const Node* element = f.elements[e];
    for (css::PseudoElement pseudo : kPseudos)
      for (const css::ComplexSelector& s : list.view())
        if (css::match_selector(s, element, pseudo, pass) != css::match_selector(s, element, pseudo, context))
          fault("a match within a pass differs from one on its own");
  }
  css::match_pass_end(pass);
  css::match_context_release(pass);
  css::match_context_release(context);
  return 0;
}
