// What the sheets tell dirty marking (Document::sheets, set by hand here as
// the style system would): with sibling combinators a change to one child
// restyles its parent, so later siblings are matched again; with
// :focus-within a focus change restyles the ancestors of both focused
// elements; with structural pseudo-classes a text change that empties an
// element or fills an empty one restyles it (:empty).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dom/last_error.hpp"
#include "dom/tests/dom_test_support.hpp"

namespace dunmere::dom {
namespace {

using testing::DomTest;

// The tags of the style-dirty elements below the document root, in
// document order, joined by spaces.
std::string style_dirty_tags(Document* document) {
  // Walks the tree in document order without recursion. It goes down to the first child when there
  // is one; otherwise it climbs until it finds a node with a next sibling, and stops on reaching
  // head.
  std::string tags;
  Node* head = document->root;
  for (Node* node = head; node != nullptr;) {
    // Only elements are listed. The root is not an element, so it never appears, and nodes removed
    // from the tree are never reached.
    if (node->type == NodeType::Element && (node->dirty & DirtyStyle) != 0) {
      if (!tags.empty()) tags += ' ';
      tags += document->atoms.text(node->tag);
    }
    if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    while (node != head && node->next_sibling == nullptr) node = node->parent;
    // The climb reached head, so the walk is over.
    node = node == head ? nullptr : node->next_sibling;
  }
  return tags;
}

// ------------------------------------------------------ sibling combinators

// html > body > section > (p.x, span, input type=checkbox, b)
struct Siblings {
  Node* body;
  Node* section;
  Node* first;
  Node* middle;
  Node* box;
  Node* last;
};

struct SiblingCase {
  const char* name;
  // A change to one child of the section.
  std::function<void(DomTest&, const Siblings&)> change;
};

// Each row changes one child of the section. The remove rows act on first because only it carries
// class x and lang, and SetChecked acts on box, the checkbox input.
const SiblingCase kSiblingCases[] = {
    {"AddClass", [](DomTest&, const Siblings& s) { EXPECT_EQ(add_class(s.middle, "a", 1), EngineStatus::Ok); }},
    {"RemoveClass", [](DomTest&, const Siblings& s) { EXPECT_EQ(remove_class(s.first, "x", 1), EngineStatus::Ok); }},
    {"SetStyledAttribute",
     [](DomTest&, const Siblings& s) { EXPECT_EQ(set_attribute(s.middle, "title", 5, "t", 1), EngineStatus::Ok); }},
    {"RemoveStyledAttribute", [](DomTest&, const Siblings& s) { remove_attribute(s.first, "lang", 4); }},
    {"SetDisabled", [](DomTest&, const Siblings& s) { set_disabled(s.middle, true); }},
    {"SetChecked", [](DomTest&, const Siblings& s) { set_checked(s.box, true); }},
    {"Insert",
     [](DomTest& t, const Siblings& s) { EXPECT_EQ(insert(s.section, t.el("i"), s.middle), EngineStatus::Ok); }},
    {"Append", [](DomTest& t, const Siblings& s) { EXPECT_EQ(append(s.section, t.el("i")), EngineStatus::Ok); }},
    {"Remove", [](DomTest&, const Siblings& s) { remove(s.middle); }},
};

// Makes gtest print a case by its name rather than by the bytes of its std::function.
void PrintTo(const SiblingCase& c, std::ostream* out) { *out << c.name; }

class SiblingCombinatorMarking : public DomTest, public ::testing::WithParamInterface<SiblingCase> {
 protected:
  // Builds html > body > section with its four children under doc_root, then clears the dirty bits
  // so only the bits from the change under test remain.
  Siblings build() {
    Siblings s{};
    s.first = el("p", {{"class", "x"}, {"lang", "en"}});
    s.middle = el("span");
    s.box = el("input", {{"type", "checkbox"}});
    s.last = el("b");
    s.section = add(el("section"), {s.first, s.middle, s.box, s.last});
    s.body = add(el("body"), {s.section});
    EXPECT_EQ(append(doc_root, add(el("html"), {s.body})), EngineStatus::Ok);
    clear_dirty();
    return s;
  }
};

TEST_P(SiblingCombinatorMarking, MarksTheParentOnlyWhenASheetUsesThem) {
  // The document is reopened for each setting, so the two runs share no nodes and no dirty bits.
  for (const bool uses : {false, true}) {
    SCOPED_TRACE(uses ? "sheet uses + or ~" : "no sibling combinator");
    ASSERT_TRUE(open_document());
    doc->sheets.uses_sibling_combinators = uses;
    const Siblings s = build();
    GetParam().change(*this, s);
    // The parent's subtree is restyled, so every later sibling is matched
    // again; nothing above the parent is.
    EXPECT_EQ((s.section->dirty & DirtyStyle) != 0, uses);
    // Body itself is never restyled, but it is marked DirtyDescendant because something below it
    // changed; layout is needed in both runs.
    EXPECT_EQ(s.body->dirty & DirtyStyle, 0);
    EXPECT_NE(s.body->dirty & DirtyDescendant, 0);
    EXPECT_TRUE(doc->layout_needed);
  }
}

// Tests are named after each case, for example Changes/SiblingCombinatorMarking.AddClass/AddClass.
INSTANTIATE_TEST_SUITE_P(Changes, SiblingCombinatorMarking, ::testing::ValuesIn(kSiblingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DomTest, SiblingCombinatorsNeverMarkTheDocumentRoot) {
  doc->sheets.uses_sibling_combinators = true;
  Node* html = append_el("html");
  clear_dirty();
  // The element's parent here is doc_root. The element itself becomes style-dirty, but the parent
  // rule does not reach the root.
  EXPECT_EQ(add_class(html, "dark", 4), EngineStatus::Ok);
  EXPECT_NE(html->dirty & DirtyStyle, 0);
  EXPECT_EQ(doc_root->dirty & DirtyStyle, 0);
}

// ------------------------------------------------------------ focus-within

// html > body > (form > label > input, nav > button)
struct FocusCase {
  const char* name;
  bool uses_focus_within;
  const char* old_focus;  // tag, or null
  const char* new_focus;
  const char* style_dirty;  // tags in document order
};

// Without :focus-within, only the elements losing and gaining focus are marked. With it, each of
// them and all their element ancestors are marked, and a null side adds nothing. The tags are
// listed in document order, so the form chain comes before nav.
const FocusCase kFocusCases[] = {
    {"PlainMovesOnlyTheTwo", false, "input", "button", "input button"},
    {"WithinMarksBothChains", true, "input", "button", "html body form label input nav button"},
    {"WithinFirstFocus", true, nullptr, "input", "html body form label input"},
    {"WithinBlur", true, "button", nullptr, "html body nav button"},
    {"PlainFirstFocus", false, nullptr, "input", "input"},
    {"NeitherSide", true, nullptr, nullptr, ""},
};

void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

class FocusChangeMarking : public DomTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusChangeMarking, MarksTheFocusedElementsAndTheirAncestorsWhenNeeded) {
  const FocusCase& c = GetParam();
  doc->sheets.uses_focus_within = c.uses_focus_within;
  Node* input = el("input");
  Node* button = el("button");
  Node* form = add(el("form"), {add(el("label"), {input})});
  Node* nav = add(el("nav"), {button});
  EXPECT_EQ(append(doc_root, add(el("html"), {add(el("body"), {form, nav})})), EngineStatus::Ok);
  clear_dirty();
  auto by_tag = [&](const char* tag) -> Node* {
    if (tag == nullptr) return nullptr;
    // Only input and button are ever focused in these cases, so any non-null tag other than
    // "input" means button.
    return std::string(tag) == "input" ? input : button;
  };
  focus_changed(by_tag(c.old_focus), by_tag(c.new_focus));
  EXPECT_EQ(style_dirty_tags(doc), c.style_dirty);
  // The root is never style-dirty, even though it is an ancestor of both elements.
  EXPECT_EQ(doc_root->dirty & DirtyStyle, 0);
}

INSTANTIATE_TEST_SUITE_P(Moves, FocusChangeMarking, ::testing::ValuesIn(kFocusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ text and structure

enum class Children { None, Text, Element };

struct TextCase {
  const char* name;
  Children before;
  const char* text;
  bool uses_structural;
  bool restyles;  // the element itself is style-dirty afterwards
};

// With structural selectors, p is restyled when it goes from no children to some or back, and
// whenever an element child is replaced. It is not restyled when text replaces its single text
// child, or when empty text is set on an empty p.
const TextCase kTextCases[] = {
    {"FillsAnEmptyElement", Children::None, "x", true, true},
    {"EmptiesATextElement", Children::Text, "", true, true},
    {"ReplacesAnElementChild", Children::Element, "x", true, true},
    {"EmptiesAnElementChild", Children::Element, "", true, true},
    // :empty cannot change: the one text child keeps being there.
    {"ReplacesTextInPlace", Children::Text, "y", true, false},
    {"EmptyStaysEmpty", Children::None, "", true, false},
    {"EmptiesWithoutStructuralSelectors", Children::Text, "", false, false},
    {"FillsWithoutStructuralSelectors", Children::None, "x", false, false},
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TextContentMarking : public DomTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextContentMarking, RestylesTheElementWhenEmptinessCanChange) {
  const TextCase& c = GetParam();
  doc->sheets.uses_structural = c.uses_structural;
  Node* p = el("p");
  // Gives p a single text child before its text is set.
  if (c.before == Children::Text) add(p, {txt("t")});
  if (c.before == Children::Element) add(p, {el("em")});
  Node* body = add(el("body"), {p});
  EXPECT_EQ(append(doc_root, add(el("html"), {body})), EngineStatus::Ok);
  clear_dirty();
  const std::string text(c.text);
  // If the call fails, the last error is printed to show why.
  ASSERT_EQ(set_text_content(p, text.data(), text.size()), EngineStatus::Ok) << last_error();
  EXPECT_EQ((p->dirty & DirtyStyle) != 0, c.restyles);
  // Layout and paint are marked in every case, whether or not p is restyled.
  EXPECT_EQ(p->dirty & (DirtyLayout | DirtyPaint), DirtyLayout | DirtyPaint);
  // No case reaches body: the style marking stops at p.
  EXPECT_EQ(body->dirty & DirtyStyle, 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextContentMarking, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------- moves, removals and direction

// A focused element leaving the tree (or moving) takes :focus-within from
// its old ancestors and gives it to its new ones.
struct FocusMoveCase {
  const char* name;
  bool uses_focus_within;
  enum How { Removed, Moved, ReplacedByText } how;
  const char* style_dirty;
};

// input is focused inside label inside form. Removing label or replacing form's content with text
// takes :focus-within from form, body and html. Moving label into nav also marks nav, and label
// itself is marked even without :focus-within. Removed nodes are no longer under the root, so they
// are never listed.
const FocusMoveCase kFocusMoveCases[] = {
    {"RemovedWithin", true, FocusMoveCase::Removed, "html body form"},
    {"MovedWithin", true, FocusMoveCase::Moved, "html body form nav label"},
    {"ReplacedWithin", true, FocusMoveCase::ReplacedByText, "html body form"},
    {"RemovedPlain", false, FocusMoveCase::Removed, ""},
    {"MovedPlain", false, FocusMoveCase::Moved, "label"},
    {"ReplacedPlain", false, FocusMoveCase::ReplacedByText, ""},
};

void PrintTo(const FocusMoveCase& c, std::ostream* out) { *out << c.name; }

class FocusedSubtreeMarking : public DomTest, public ::testing::WithParamInterface<FocusMoveCase> {};

TEST_P(FocusedSubtreeMarking, RestylesTheAncestorsItLeavesAndJoins) {
  const FocusMoveCase& c = GetParam();
  doc->sheets.uses_focus_within = c.uses_focus_within;
  Node* input = el("input");
  Node* label = add(el("label"), {input});
  Node* form = add(el("form"), {label});
  Node* nav = el("nav");
  EXPECT_EQ(append(doc_root, add(el("html"), {add(el("body"), {form, nav})})), EngineStatus::Ok);
  // focused is set by hand, so no focus change runs before clear_dirty.
  doc->focused = input;
  clear_dirty();
  switch (c.how) {
    case FocusMoveCase::Moved: EXPECT_EQ(append(nav, label), EngineStatus::Ok); break;
    case FocusMoveCase::Removed: remove(label); break;
    case FocusMoveCase::ReplacedByText: EXPECT_EQ(set_text_content(form, "x", 1), EngineStatus::Ok); break;
  }
  EXPECT_EQ(style_dirty_tags(doc), c.style_dirty);
}

INSTANTIATE_TEST_SUITE_P(Moves, FocusedSubtreeMarking, ::testing::ValuesIn(kFocusMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Removing children, or emptying an element, can change what an
// ancestor's :has() matches.
TEST_F(DomTest, RemovalUnderHasRestylesTheWholeDocument) {
  // Four runs: the subtree is removed either directly or by emptying item with set_text_content,
  // each with and without :has.
  for (const bool by_text : {false, true}) {
    for (const bool uses_has : {false, true}) {
      doc->sheets.uses_has = uses_has;
      Node* inner = add(el("ul"), {el("li")});
      Node* item = add(el("li"), {inner});
      Node* html = add(el("html"), {add(el("body"), {add(el("ul"), {item})})});
      EXPECT_EQ(append(doc_root, html), EngineStatus::Ok);
      clear_dirty();
      if (by_text)
        EXPECT_EQ(set_text_content(item, "", 0), EngineStatus::Ok);
      else
        remove(inner);
      // With :has in use, the restyle reaches html, the top element; without it, html stays clean.
      EXPECT_EQ((html->dirty & DirtyStyle) != 0, uses_has) << "uses_has " << uses_has << " by_text " << by_text;
      // Removing html leaves doc_root empty for the next run.
      remove(html);
    }
  }
}

TEST_F(DomTest, AppendedChildrenStayBeforeAGeneratedAfter) {
  Node* p = el("p");
  Node* after = el("span");
  ASSERT_EQ(append(p, after), EngineStatus::Ok);
  // after is marked as a generated after-node only once it is in p, so the appends below must
  // place new children before it.
  after->generated = GeneratedAfter;
  EXPECT_EQ(append_el("html") != nullptr, true);
  Node* child = el("em");
  ASSERT_EQ(append(p, child), EngineStatus::Ok);
  EXPECT_EQ(p->last_child, after);
  EXPECT_EQ(after->previous_sibling, child);
  // Text set on the element joins its real children, also before it.
  ASSERT_EQ(set_text_content(p, "t", 1), EngineStatus::Ok);
  EXPECT_EQ(p->last_child, after);
  ASSERT_NE(after->previous_sibling, nullptr);
  EXPECT_EQ(after->previous_sibling->type, NodeType::Text);
  after->generated = GeneratedNone;  // so the tree check counts it as an ordinary child
}

TEST_F(DomTest, MovingTextOutOfADirAutoElementRestylesIt) {
  Node* p = add(el("p"), {txt("\xd7\x90")});
  Node* div = add(el("div", {{"dir", "auto"}}), {p});
  Node* other = el("section");
  EXPECT_EQ(append(doc_root, add(el("html"), {add(el("body"), {div, other})})), EngineStatus::Ok);
  clear_dirty();
  // Moving p moves its text out of the dir=auto div, so the div is restyled.
  ASSERT_EQ(append(other, p), EngineStatus::Ok);
  EXPECT_NE(div->dirty & DirtyStyle, 0);
}

TEST_F(DomTest, ADirOnADescendantTurnsAnAutoAncestorAround) {
  Node* p = el("p");
  Node* div = add(el("div", {{"dir", "auto"}}), {p});
  EXPECT_EQ(append(doc_root, add(el("html"), {add(el("body"), {div})})), EngineStatus::Ok);
  clear_dirty();
  // Both adding dir to a descendant and removing it again must mark the dir=auto ancestor.
  ASSERT_EQ(set_attribute(p, "dir", 3, "ltr", 3), EngineStatus::Ok);
  EXPECT_NE(div->dirty & DirtyStyle, 0);
  clear_dirty();
  remove_attribute(p, "dir", 3);
  EXPECT_NE(div->dirty & DirtyStyle, 0);
}

}  // namespace
}  // namespace dunmere::dom
