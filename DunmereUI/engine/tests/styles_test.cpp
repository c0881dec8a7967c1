// Styling through the interface on windowless views: load_css (arguments,
// memory running out part way with the part read kept), the selector
// queries (document order, counting, partial capacity, no match, invalid
// selectors and bad arguments, the checked form, a very deep document),
// what a loaded sheet tells dirty marking about data- attributes, when a
// viewport change restyles, and image_set marking background users.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.hpp"
#include "css/style.hpp"
#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dom/node.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"
#include "engine/view.hpp"

namespace dunmere {
namespace {

// Fixture tree used by most tests. div#top.box holds p.a, p.a.b, a span with data-k=v and a ul
// with a plain li and li.a; p#last follows the div. The "body > *" row shows that both the div and
// p#last end up as children of body.
constexpr std::string_view kFixture =
    "<div id=top class=box>"
    "<p class=a>one</p>"
    "<p class='a b'>two</p>"
    "<span data-k=v>three</span>"
    "<ul><li>1</li><li class=a>2</li></ul>"
    "</div>"
    "<p id=last>x</p>";

// "tag#id.class.class" for one element.
std::string describe(Node* element) {
  // Only an element with an id gets "#id", and each class gets ".name" in stored order. An element
  // with neither is its bare tag, so the fixture span reads "span".
  std::string text(tag_name(element));
  if (std::optional<std::string_view> id = get_attribute(element, "id", 2)) text += "#" + std::string(*id);
  for (std::uint16_t i = 0; i < element->class_count; ++i) {
    text += ".";
    text += element->document->atoms.text(element->classes[i]);
  }
  return text;
}

// Null slots print as "null", so tests can show that an output array was left untouched.
std::string describe(Node* const* elements, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += elements[i] == nullptr ? std::string("null") : describe(elements[i]);
  }
  return text;
}

// Clears every dirty bit, so what the next change marks stands alone.
void settle(Document* document) {
  // Pre-order walk without recursion, so it works on the 100000-deep chain. Go down to the first
  // child when there is one; otherwise climb until a node has a next sibling, and stop on getting
  // back to the root.
  Node* head = document->root;
  for (Node* node = head; node != nullptr;) {
    node->dirty = 0;
    if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    while (node != head && node->next_sibling == nullptr) node = node->parent;
    node = node == head ? nullptr : node->next_sibling;
  }
  // The document-level layout flag is cleared too, so a later EXPECT_TRUE(layout_needed) shows the
  // change itself set it.
  document->layout_needed = false;
}

class StylesTest : public ::testing::Test {
 protected:
  // A failed creation is only recorded here, not fatal, so the test body still runs, with a null
  // view.
  StylesTest() : view(view_create()) {
    EXPECT_NE(view, nullptr);
    doc = view_document(view);
  }
  // Tests that swap in a new view keep it in this member, so the last one made is the one
  // destroyed.
  ~StylesTest() override { view_destroy(view); }

  EngineStatus html(std::string_view text) { return load_html(view, text.data(), text.size()); }
  EngineStatus css(std::string_view text) { return load_css(view, text.data(), text.size()); }
  Node* by_id(std::string_view id) { return get_element_by_id(doc, id.data(), id.size()); }

  // All matches of `selector` through the counting call and the filling
  // call, described; "error: <message>" when the count call fails.
  std::string query_all(std::string_view selector) {
    // First call with a null array and zero capacity only counts the matches.
    const std::size_t count = query_selector_all(doc, selector.data(), selector.size(), nullptr, 0);
    // One slot more than the count, left null as a guard, so a fill that writes past `count` shows
    // at found[count].
    std::vector<Node*> found(count + 1, nullptr);
    const std::size_t again = query_selector_all(doc, selector.data(), selector.size(), found.data(), count);
    EXPECT_EQ(again, count);
    EXPECT_EQ(found[count], nullptr) << "wrote past the capacity";
    return describe(found.data(), count);
  }

  View* view;
  Document* doc;
};

// --------------------------------------------------------------- load_css

TEST_F(StylesTest, LoadCssRejectsBadArguments) {
  // A null view is refused and the message names load_css.
  EXPECT_EQ(load_css(nullptr, "p{}", 3), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "load_css: bad argument");
  // A null text with a nonzero length is refused the same way.
  EXPECT_EQ(load_css(view, nullptr, 4), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "load_css: bad argument");
  // A null text of length 0 is the empty sheet.
  EXPECT_EQ(load_css(view, nullptr, 0), EngineStatus::Ok);
  // An accepted null text leaves the author sheet with no rules.
  EXPECT_EQ(doc->styles->author.rule_count, 0u);
}

TEST_F(StylesTest, LoadCssReplacesTheAuthorSheetAndMarksTheRoot) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  // Two rules are loaded before settling, so the next load can be seen to replace them, not add to
  // them.
  ASSERT_EQ(css("p{color:red} .a{color:blue}"), EngineStatus::Ok);
  EXPECT_EQ(doc->styles->author.rule_count, 2u);
  settle(doc);
  // After settle, any dirty bit on the root comes from this reload alone.
  ASSERT_EQ(css("p{color:green}"), EngineStatus::Ok);
  // One rule and not three: the new sheet replaced the old one.
  EXPECT_EQ(doc->styles->author.rule_count, 1u);
  EXPECT_NE(doc->root->dirty & dom::DirtyStyle, 0);
  EXPECT_TRUE(doc->layout_needed);
}

// The colour of `element` as computed, or "" without a style.
std::string computed_color(Node* element) {
  const css::ComputedStyle* style = css::computed_style(element);
  if (style == nullptr) return "";
  char text[64];
  // The result is clamped to the buffer, so a reported length at or past its 64 bytes never reads
  // outside `text`.
  const std::size_t length = css::format_computed(*style, css::PropertyId::Color, text, sizeof text);
  return std::string(text, length < sizeof text ? length : sizeof text);
}

// A sheet long enough to need several arena chunks: the first rule colours
// #first, thousands of filler rules follow.
std::string long_sheet() {
  std::string sheet = "#first{color:rgb(1,2,3)}\n";
  // The sheet has 6001 rules in all. Each filler selector needs a span child of a .fillerN
  // element, and the two-paragraph page has none, so only #first is ever coloured.
  for (int i = 0; i < 6000; ++i) sheet += ".filler" + std::to_string(i) + " > span{color:rgb(4,5,6)}\n";
  return sheet;
}

TEST_F(StylesTest, LoadCssOutOfMemoryKeepsThePartRead) {
  constexpr std::string_view kHtml = "<p id=first>a</p><p id=second>b</p>";
  ASSERT_EQ(html(kHtml), EngineStatus::Ok);
  // Colour of #first with no author sheet, used later to check that #second stays unstyled.
  restyle_document(doc);
  const std::string plain = computed_color(by_id("first"));
  const std::string sheet = long_sheet();
  // A full, unfailed load gives the rule count that every partial load is compared with.
  ASSERT_EQ(css(sheet), EngineStatus::Ok);
  const std::uint32_t all_rules = doc->styles->author.rule_count;
  ASSERT_GT(all_rules, 6000u);

  // Each heap request of the load in turn fails, on a fresh view (a
  // reloaded sheet reuses its arena's chunks): the failure is the sheet's
  // out-of-memory, and whatever was read before it is the author sheet and
  // applied.
  int partial = 0;
  for (std::uint64_t n = 1;; ++n) {
    // Guard: the loop must end when n passes the number of requests the load makes; this stops it
    // if that never happens.
    ASSERT_LT(n, 20000u) << "load_css never succeeded";
    SCOPED_TRACE("allocation " + std::to_string(n));
    // A fresh view for each n, so the load always starts from empty arenas and the nth request
    // lands in the same place each time.
    view_destroy(view);
    view = view_create();
    ASSERT_NE(view, nullptr);
    doc = view_document(view);
    ASSERT_EQ(html(kHtml), EngineStatus::Ok);
    // Clears the dirty bits the HTML load set, so the check at the DirtyStyle test below sees only
    // what the partial sheet marked.
    settle(doc);
    EngineStatus status;
    bool failed;
    {
      dom::ScopedAllocationFailure failure(n);
      status = css(sheet);
      // The armed failure still pending means the load never reached its nth request, so the armed
      // failure was never used.
      failed = !dom::allocation_failure_pending();
    }
    if (!failed) {
      EXPECT_EQ(status, EngineStatus::Ok);
      EXPECT_EQ(doc->styles->author.rule_count, all_rules);
      break;  // the load needed fewer requests: every one was tried
    }
    if (status == EngineStatus::Ok) {
      // A refusal the parse could do without: nothing may be missing.
      EXPECT_EQ(doc->styles->author.rule_count, all_rules);
      continue;
    }
    ASSERT_EQ(status, EngineStatus::OutOfMemory);
    // The numeric value of OutOfMemory is checked too, since callers across the interface see the
    // number.
    EXPECT_EQ(static_cast<int>(status), 5);
    EXPECT_STREQ(last_error(), "css: out of memory");
    const std::uint32_t kept = doc->styles->author.rule_count;
    EXPECT_LT(kept, all_rules);
    EXPECT_NE(doc->root->dirty & dom::DirtyStyle, 0) << "the part read must be applied";
    // kept > 0 means the first rule survived. #first then reads #010203ff, the rgb(1,2,3) of that
    // rule, while #second still has the colour it had with no sheet.
    if (kept > 0) {
      ++partial;
      restyle_document(doc);
      EXPECT_EQ(computed_color(by_id("first")), "#010203ff");
      EXPECT_EQ(computed_color(by_id("second")), plain);
    }
  }
  // At least one n must fail after the first rule was stored; otherwise the kept-part path was
  // never exercised.
  EXPECT_GT(partial, 0) << "no failure came after the first rule was read";
}

// ---------------------------------------------------------------- queries

struct QueryCase {
  const char* selector;
  // Matches are space-separated in describe() format; "" means no match.
  const char* expected;  // described matches in document order
};

// The last row shows the implied body: "body > *" gives the div and p#last. ":not(p):not(li).a" is
// empty because every .a element is a p or an li.
const QueryCase kQueryCases[] = {
    {"p", "p.a p.a.b p#last"},
    {".a", "p.a p.a.b li.a"},
    // Document order, not the order of the list.
    {"li.a, #top", "div#top.box li.a"},
    {"#last, p.b", "p.a.b p#last"},
    {"div > p", "p.a p.a.b"},
    {"div p.a", "p.a p.a.b"},
    {"ul li", "li li.a"},
    {"[data-k=v]", "span"},
    {"[data-k]", "span"},
    {"p + p", "p.a.b"},
    {"p ~ span", "span"},
    {"li:first-child", "li"},
    {":not(p):not(li).a", ""},
    {"section", ""},
    {".b.a", "p.a.b"},
    {"body > *", "div#top.box p#last"},
};

// gtest uses this to name a row in failure output by its selector.
void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.selector; }

class QueryTable : public StylesTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryTable, FindsTheMatchesInDocumentOrder) {
  const QueryCase& c = GetParam();
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  EXPECT_EQ(query_all(c.selector), c.expected);

  const std::string_view selector(c.selector);
  Node* first = query_selector(doc, selector.data(), selector.size());
  const std::string expected(c.expected);
  // query_selector must give the first word of the expected list. For "p.a p.a.b li.a", find(' ')
  // is 3, so "p.a" is compared. A single word or "" has no space, so find gives npos and substr
  // keeps the whole string.
  EXPECT_EQ(first == nullptr ? std::string() : describe(first), expected.substr(0, expected.find(' ')));

  // 99 is preset so the checked call is seen to overwrite it. Eight slots are more than any row
  // needs (at most three matches), so the list is full.
  std::size_t count = 99;
  Node* out[8] = {};
  ASSERT_EQ(query_selector_all_checked(doc, selector.data(), selector.size(), out, 8, &count), EngineStatus::Ok);
  EXPECT_EQ(describe(out, count), expected);
}

INSTANTIATE_TEST_SUITE_P(Selectors, QueryTable, ::testing::ValuesIn(kQueryCases));

TEST_F(StylesTest, CountingAndPartialCapacity) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  EXPECT_EQ(query_selector_all(doc, "p", 1, nullptr, 0), 3u);
  // Every slot starts as #top, so a slot the call did not write still holds it.
  Node* sentinel = by_id("top");
  Node* out[3] = {sentinel, sentinel, sentinel};
  // The total, with only the first `capacity` stored.
  EXPECT_EQ(query_selector_all(doc, "p", 1, out, 2), 3u);
  EXPECT_EQ(describe(out, 2), "p.a p.a.b");
  EXPECT_EQ(out[2], sentinel);
  // Capacity 0 with an array stores nothing.
  EXPECT_EQ(query_selector_all(doc, ".a", 2, out, 0), 3u);
  EXPECT_EQ(describe(out, 2), "p.a p.a.b");

  std::size_t count = 0;
  EXPECT_EQ(query_selector_all_checked(doc, "p", 1, nullptr, 0, &count), EngineStatus::Ok);
  EXPECT_EQ(count, 3u);
  // The checked form also reports the full total, 3, in count while storing just one element.
  EXPECT_EQ(query_selector_all_checked(doc, "p", 1, out, 1, &count), EngineStatus::Ok);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(describe(out, 1), "p.a");
}

TEST_F(StylesTest, NoMatchIsZeroWithoutFailure) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  // With no match, a null array with capacity 3 is accepted. The NullArrayWithCapacity row, where
  // "p" matches, is refused.
  EXPECT_EQ(query_selector_all(doc, "em", 2, nullptr, 3), 0u);  // no array needed when nothing is stored
  // 7 is preset so the zero is seen to be written.
  std::size_t count = 7;
  EXPECT_EQ(query_selector_all_checked(doc, "table td", 8, nullptr, 0, &count), EngineStatus::Ok);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(query_selector(doc, "em", 2), nullptr);
}

// Among these, the seventeen-compound descendant chain and the nested :has are refused as invalid,
// like the plainly malformed texts.
const char* const kInvalidSelectors[] = {
    "p[", "p >", "> p", "p,", ",p", "#", ".", ":nosuch", "p::before span", "a b c d e f g h i j k l m n o p q",
    "::after::before", "[data-k=", "p:not(", "*:has(:has(p))",
};

class InvalidSelector : public StylesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InvalidSelector, IsReportedByEveryQueryForm) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  const std::string selector(GetParam());
  const std::string message = "query_selector: invalid selector '" + selector + "'";
  Node* out[4] = {};

  EXPECT_EQ(query_selector(doc, selector.data(), selector.size()), nullptr);
  EXPECT_EQ(last_error(), message);
  // A valid query between the failing ones, so each message checked after it was set by the call
  // just made.
  EXPECT_EQ(query_selector_all(doc, "p", 1, nullptr, 0), 3u);  // between the calls: a valid one
  EXPECT_EQ(query_selector_all(doc, selector.data(), selector.size(), out, 4), 0u);
  EXPECT_EQ(last_error(), message);
  std::size_t count = 5;
  EXPECT_EQ(query_selector_all_checked(doc, selector.data(), selector.size(), out, 4, &count),
            EngineStatus::BadArgument);
  // A refused checked query writes zero into count.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(last_error(), message);
  // No slot of out was written by any of the refused calls.
  EXPECT_EQ(describe(out, 4), "null null null null");
}

INSTANTIATE_TEST_SUITE_P(Texts, InvalidSelector, ::testing::ValuesIn(kInvalidSelectors));

// Selectors nested far beyond what the parser accepts are refused as
// invalid without exhausting the stack, and the next query works.
TEST_F(StylesTest, DeeplyNestedSelectorsAreInvalid) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  auto nested = [](const std::string& open, const std::string& inner, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += ')';
    return text;
  };
  // The last entry cuts the 100000 ":not(" openers (5 characters each, 500000 in all) before any
  // ')', then adds "p", so nothing is ever closed.
  const std::string selectors[] = {
      nested(":not(", "p", 100000),
      nested(":is(", "p", 100000),
      nested(":where(:not(", "p", 50000),
      std::string(100000, '('),
      nested(":has(", ".x", 100000),
      nested(":not(", "p", 100000).substr(0, 500000) + "p",  // never closed
  };
  for (const std::string& selector : selectors) {
    std::size_t count = 1;
    EXPECT_EQ(query_selector_all_checked(doc, selector.data(), selector.size(), nullptr, 0, &count),
              EngineStatus::BadArgument);
    EXPECT_EQ(count, 0u);
    // rfind at position 0 returning 0 means the message starts with the invalid-selector prefix.
    EXPECT_EQ(std::string(last_error()).rfind("query_selector: invalid selector '", 0), 0u);
  }
  // Within the nesting limit the same forms are fine.
  EXPECT_EQ(query_all(nested(":not(", "section", 4)), "");
  EXPECT_EQ(query_all(nested(":is(", "li.a", 4)), "li.a");
}

TEST_F(StylesTest, LongInvalidSelectorIsQuotedWithinTheMessageBuffer) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  // 1001 characters: too many to quote whole in the message.
  const std::string selector = std::string(1000, 'p') + "[";
  EXPECT_EQ(query_selector(doc, selector.data(), selector.size()), nullptr);
  const std::string message = last_error();
  EXPECT_EQ(message.rfind("query_selector: invalid selector 'ppp", 0), 0u);
  // The quoted selector is cut short so the message fits the last-error buffer.
  EXPECT_LT(message.size(), kLastErrorCapacity);
}

struct BadQuery {
  const char* name;
  bool null_document;
  const char* selector;
  std::size_t length;
  bool null_array;
  std::size_t capacity;
  // Only the rows with first_form_too are also sent to query_selector.
  bool first_form_too;  // query_selector has no array: only some rows apply
};

const BadQuery kBadQueries[] = {
    {"NullDocument", true, "p", 1, false, 4, true},
    {"NullSelector", false, nullptr, 1, false, 4, true},
    {"NullSelectorLengthZero", false, nullptr, 0, false, 4, true},
    {"EmptySelector", false, "p", 0, false, 4, true},
    {"NullArrayWithCapacity", false, "p", 1, true, 1, false},
};

void PrintTo(const BadQuery& c, std::ostream* out) { *out << c.name; }

class BadQueryArguments : public StylesTest, public ::testing::WithParamInterface<BadQuery> {};

TEST_P(BadQueryArguments, AreRefusedWithTheirMessage) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  const BadQuery& c = GetParam();
  // Each row turns its flags into a null document or a null output array.
  Document* document = c.null_document ? nullptr : doc;
  Node* array[4] = {};
  Node** out = c.null_array ? nullptr : array;

  if (c.first_form_too) {
    EXPECT_EQ(query_selector(document, c.selector, c.length), nullptr);
    EXPECT_STREQ(last_error(), "query_selector: bad argument");
  }
  EXPECT_EQ(query_selector_all(document, c.selector, c.length, out, c.capacity), 0u);
  // The all-form and the checked form share the query_selector_all message.
  EXPECT_STREQ(last_error(), "query_selector_all: bad argument");
  std::size_t count = 9;
  EXPECT_EQ(query_selector_all_checked(document, c.selector, c.length, out, c.capacity, &count),
            EngineStatus::BadArgument);
  EXPECT_EQ(count, 0u);
  EXPECT_STREQ(last_error(), "query_selector_all: bad argument");
  // A refused call leaves every slot of the array null.
  EXPECT_EQ(describe(array, 4), "null null null null");
}

INSTANTIATE_TEST_SUITE_P(Arguments, BadQueryArguments, ::testing::ValuesIn(kBadQueries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StylesTest, CheckedQueryNeedsItsCountOut) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  Node* out[4] = {};
  // A null count pointer is refused even when everything else is valid.
  EXPECT_EQ(query_selector_all_checked(doc, "p", 1, out, 4, nullptr), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "query_selector_all: bad argument");
}

TEST_F(StylesTest, QueriesDoNotGrowTheScratchSheet) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  // Four matches: "div > p.a" gives p.a and p.a.b, "ul li" gives both li elements.
  EXPECT_EQ(query_selector_all(doc, "div > p.a, ul li", 16, nullptr, 0), 4u);
  // Scratch arena size after one query, the baseline the loop below must not grow past.
  const std::size_t after_one = doc->styles->scratch.arena.total();
  for (int i = 0; i < 2000; ++i) {
    // Invalid and valid queries alternate, so neither kind may leave scratch memory behind.
    ASSERT_EQ(query_selector(doc, "p[", 2), nullptr);
    ASSERT_EQ(query_selector_all(doc, "div > p.a, ul li", 16, nullptr, 0), 4u);
  }
  // Equal totals mean each query reuses the scratch memory already held.
  EXPECT_EQ(doc->styles->scratch.arena.total(), after_one);
}

TEST_F(StylesTest, GeneratedNodesAreNeverMatched) {
  ASSERT_EQ(html("<ol><li>a</li><li>b</li></ol><p class=x></p>"), EngineStatus::Ok);
  // Count of every element before any sheet makes ::before, ::after or ::marker boxes.
  const std::size_t before = query_selector_all(doc, "*", 1, nullptr, 0);
  ASSERT_EQ(css("p::before, p::after{content:'g'} li::marker{color:red}"), EngineStatus::Ok);
  restyle_document(doc);
  // After the restyle the count is the same, so generated nodes are not matched by "*".
  EXPECT_EQ(query_selector_all(doc, "*", 1, nullptr, 0), before);
  EXPECT_EQ(query_all("ol > *"), "li li");
  EXPECT_EQ(query_all("p > *"), "");
  // Its generated children do not make an element non-empty.
  EXPECT_EQ(query_all("p:empty"), "p.x");
}

// A chain of `depth` div elements below body, a span with id "leaf" at the
// bottom. Built through the interface without recursion.
Node* deep_chain(Document* document, int depth) {
  // Even html("") gives a body to hang the chain under.
  Node* body = query_selector(document, "body", 4);
  Node* parent = body;
  for (int i = 0; i < depth; ++i) {
    Node* div = create_element(document, "div", 3);
    // Any creation or append failure ends the build with nullptr, which the caller asserts
    // against.
    if (div == nullptr || append(parent, div) != EngineStatus::Ok) return nullptr;
    parent = div;
  }
  Node* leaf = create_element(document, "span", 4);
  if (leaf == nullptr || append(parent, leaf) != EngineStatus::Ok) return nullptr;
  if (set_attribute(leaf, "id", 2, "leaf", 4) != EngineStatus::Ok) return nullptr;
  return leaf;
}

TEST_F(StylesTest, HundredThousandDeepDocumentIsQueried) {
  ASSERT_EQ(html(""), EngineStatus::Ok);
  constexpr int kDepth = 100000;
  Node* leaf = deep_chain(doc, kDepth);
  ASSERT_NE(leaf, nullptr);
  // Every one of the 100000 divs matches "div".
  EXPECT_EQ(query_selector_all(doc, "div", 3, nullptr, 0), static_cast<std::size_t>(kDepth));
  EXPECT_EQ(query_selector(doc, "div > span", 10), leaf);
  EXPECT_EQ(query_selector(doc, "#leaf", 5), leaf);
  EXPECT_EQ(query_selector(doc, "body div span", 13), leaf);
  Node* last = nullptr;
  std::size_t count = 0;
  // Capacity 1 suffices: each div has a child, so none is :empty, and the span is the only match.
  ASSERT_EQ(query_selector_all_checked(doc, "span, div:empty", 15, &last, 1, &count), EngineStatus::Ok);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(last, leaf);
}

// -------------------------------------------------- what sheets make dirty

struct AttributeCase {
  const char* name;
  const char* sheet;
  const char* attribute;
  // Whether setting or removing the attribute must mark the element for restyle.
  bool restyles;
};

// The table shows the rules. A data- attribute no sheet names does not restyle. A bare "data-" and
// any non-data attribute always do. Names compare without case. With nine named data- attributes
// any data- attribute restyles; with eight, the others still do not.
const AttributeCase kAttributeCases[] = {
    {"NamedDataAttribute", "[data-x]{color:red}", "data-x", true},
    {"OtherDataAttribute", "[data-x]{color:red}", "data-y", false},
    {"NamedWithValue", "p[data-x='1']{color:red}", "data-x", true},
    {"NamedInsideNot", "p:not([data-state=open]){color:red}", "data-state", true},
    {"NameIsCaseInsensitive", "[DATA-X]{color:red}", "data-x", true},
    {"NoSheetDataAttribute", "", "data-x", false},
    {"ShortNameAlwaysRestyles", "", "data-", true},
    {"OtherAttributeAlwaysRestyles", "", "title", true},
    {"NineNamesMeanAll",
     "[data-a],[data-b],[data-c],[data-d],[data-e],[data-f],[data-g],[data-h],[data-i]{color:red}", "data-z", true},
    {"EightNamesAreKept",
     "[data-a],[data-b],[data-c],[data-d],[data-e],[data-f],[data-g],[data-h]{color:red}", "data-z", false},
};

void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.name; }

class DataAttributeMarking : public StylesTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(DataAttributeMarking, RestylesOnlyForAttributesTheSheetsName) {
  const AttributeCase& c = GetParam();
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  ASSERT_EQ(css(c.sheet), EngineStatus::Ok);
  restyle_document(doc);
  // Clears the marks the load and restyle left, so the check below sees only what set_attribute
  // marked.
  settle(doc);
  Node* p = by_id("last");
  const std::string_view name(c.attribute);
  ASSERT_EQ(set_attribute(p, name.data(), name.size(), "1", 1), EngineStatus::Ok);
  EXPECT_EQ((p->dirty & dom::DirtyStyle) != 0, c.restyles);
  // Removal is checked on its own too, with the same expected result.
  settle(doc);
  remove_attribute(p, name.data(), name.size());
  EXPECT_EQ((p->dirty & dom::DirtyStyle) != 0, c.restyles);
}

INSTANTIATE_TEST_SUITE_P(Sheets, DataAttributeMarking, ::testing::ValuesIn(kAttributeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ViewportCase {
  const char* name;
  const char* sheet;
  bool restyles;
};

// MediaRuleNotMatching matches at neither 500 nor 800 wide and still expects a restyle. So an
// @media rule, like vw or vh units, makes any size change restyle. A sheet with only fixed values
// does not.
const ViewportCase kViewportCases[] = {
    {"PlainSheet", "p{color:red;width:10px}", false},
    {"EmptySheet", "", false},
    {"MediaRule", "@media (min-width:600px){p{color:red}}", true},
    {"MediaRuleNotMatching", "@media (max-width:100px){p{color:red}}", true},
    {"ViewportWidthUnit", "p{width:10vw}", true},
    {"ViewportHeightUnit", "#top{margin-top:5vh}", true},
};

void PrintTo(const ViewportCase& c, std::ostream* out) { *out << c.name; }

class ViewportChange : public StylesTest, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(ViewportChange, RestylesOnlyWhatDependsOnTheViewport) {
  const ViewportCase& c = GetParam();
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  // The viewport is set before the sheet, so the first restyle already sees 500 by 400.
  set_viewport(doc, 500, 400);
  ASSERT_EQ(css(c.sheet), EngineStatus::Ok);
  restyle_document(doc);
  settle(doc);

  // Setting the same size again must mark nothing.
  set_viewport(doc, 500, 400);  // no change at all
  EXPECT_EQ(doc->root->dirty & dom::DirtyStyle, 0);
  set_viewport(doc, 800, 600);
  EXPECT_EQ((doc->root->dirty & dom::DirtyStyle) != 0, c.restyles);
  // The new size is stored whether or not a restyle was marked.
  EXPECT_EQ(doc->viewport_width, 800.0f);
  EXPECT_EQ(doc->viewport_height, 600.0f);
}

INSTANTIATE_TEST_SUITE_P(Sheets, ViewportChange, ::testing::ValuesIn(kViewportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StylesTest, CrossingAMediaBoundaryChangesTheComputedStyle) {
  ASSERT_EQ(html(kFixture), EngineStatus::Ok);
  // 600 wide fails min-width:601px, so the plain rule gives #000001ff. At 601 the media rule
  // applies and gives #000002ff.
  set_viewport(doc, 600, 400);
  ASSERT_EQ(css("p{color:rgb(0,0,1)} @media (min-width:601px){p{color:rgb(0,0,2)}}"), EngineStatus::Ok);
  restyle_document(doc);
  EXPECT_EQ(computed_color(by_id("last")), "#000001ff");
  set_viewport(doc, 601, 400);
  restyle_document(doc);
  EXPECT_EQ(computed_color(by_id("last")), "#000002ff");
}

// --------------------------------------------- image_set and backgrounds

// A PNG header the view's decoder sizes (3 x 2).
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02\x08\x06\0\0\0", 29);

// A computed style with the given background layers, set on an element by
// hand (as a restyle would), so the marking is seen on its own.
struct HandStyle {
  // The style starts from the initial values. Background layers are hooked up only when some are
  // given, so an empty list keeps the initial background.
  explicit HandStyle(std::initializer_list<css::ImageLayer> layers) : style(css::initial_style()) {
    block.header.count = static_cast<std::uint32_t>(layers.size());
    std::size_t i = 0;
    for (const css::ImageLayer& layer : layers) block.items[i++] = layer;
    // The style points into this object's own block, so a HandStyle must stay where it was made;
    // the cases below hold pointers to it.
    if (layers.size() != 0) style.lists.background_images.block = &block.header;
  }
  struct Block {
    css::StyleListHeader header;
    // Room for three layers; the cases use at most two.
    css::ImageLayer items[3];
  } block;
  css::ComputedStyle style;
};

css::ImageLayer url(const char* name) {
  css::ImageLayer layer;
  layer.kind = css::ImageKind::Url;
  // The name refers to the caller's text (string literals here) and is not copied.
  layer.name = css::TextRef{name, static_cast<std::uint32_t>(std::strlen(name))};
  return layer;
}

css::ImageLayer gradient() {
  css::ImageLayer layer;
  layer.kind = css::ImageKind::Gradient;
  return layer;
}

struct BackgroundCase {
  const char* name;
  HandStyle* style;
  bool marked;
};

TEST_F(StylesTest, ImageSetMarksElementsWhoseBackgroundLayersNameIt) {
  HandStyle only({url("pic")});
  HandStyle second({gradient(), url("pic")});
  HandStyle other_case({url("Pic")});
  HandStyle longer({url("pict")});
  HandStyle prefix({url("pi")});
  HandStyle plain({});
  HandStyle gradient_only({gradient()});
  // Only an exact, case-sensitive match of "pic" in some layer marks. "Pic", "pict" and "pi" do
  // not, and neither do gradients or no layers.
  const BackgroundCase cases[] = {
      {"OnlyLayer", &only, true},         {"SecondLayer", &second, true}, {"NamesAreCaseSensitive", &other_case, false},
      {"LongerName", &longer, false},     {"Prefix", &prefix, false},     {"NoLayers", &plain, false},
      {"GradientOnly", &gradient_only, false},
  };
  ASSERT_EQ(html("<div id=box></div>"), EngineStatus::Ok);
  Node* box = by_id("box");
  for (const BackgroundCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The hand-made style stands in for a restyle, so image_set marking is seen without the
    // cascade.
    box->computed_style = &c.style->style;
    settle(doc);
    ASSERT_EQ(image_set(doc, "pic", 3, kPng.data(), kPng.size()), EngineStatus::Ok);
    // A marked element must get both the layout and the paint bit.
    const std::uint8_t expected = c.marked ? (dom::DirtyLayout | dom::DirtyPaint) : 0;
    EXPECT_EQ(box->dirty & (dom::DirtyLayout | dom::DirtyPaint), expected);
  }
  // The box is cleared so the document does not keep a pointer into locals that end with this test
  // body.
  box->computed_style = nullptr;
}

TEST_F(StylesTest, ImageSetMarksBackgroundUsersFromTheAuthorSheet) {
  // #a is reached by id, #c by its pic class, #d through an img src, while #b uses a different
  // image name.
  ASSERT_EQ(html("<div id=a></div><div id=b></div><p id=c class=pic></p><img id=d src=pic>"), EngineStatus::Ok);
  ASSERT_EQ(css("#a, .pic{background-image:url(pic)} #b{background:url('other')}"), EngineStatus::Ok);
  restyle_document(doc);
  settle(doc);
  ASSERT_EQ(image_set(doc, "pic", 3, kPng.data(), kPng.size()), EngineStatus::Ok);
  auto marked = [](Node* node) { return (node->dirty & (dom::DirtyLayout | dom::DirtyPaint)) != 0; };
  EXPECT_TRUE(marked(by_id("a")));
  EXPECT_FALSE(marked(by_id("b")));
  EXPECT_TRUE(marked(by_id("c")));
  EXPECT_TRUE(marked(by_id("d")));
}

}  // namespace
}  // namespace dunmere
