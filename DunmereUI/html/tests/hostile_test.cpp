// Inputs shaped to make a careless parser quadratic, deep or wrong: a
// million start tags, one element with a hundred thousand attributes, long
// runs without structure. Each must finish in one pass (the CTest timeout
// is the only clock here; the benchmark reports times).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "html_test_support.hpp"

namespace dunmere::html::testing {
namespace {

// Walks the subtree under `head` in preorder without recursion or an explicit stack: it goes down
// to the first child, otherwise climbs until an ancestor has a next sibling. `head` itself is
// counted if it is an element.
std::uint64_t count_elements(Node* head) {
  std::uint64_t count = 0;
  for (Node* node = head; node != nullptr;) {
    if (node->type == dom::NodeType::Element) ++count;
    if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    while (node != head && node->next_sibling == nullptr) node = node->parent;
    // Having climbed back to `head` ends the walk, so `head`'s own siblings are never visited.
    node = node == head ? nullptr : node->next_sibling;
  }
  return count;
}

TEST(HostileShapes, MillionDivTagsNest254DeepThenSiblings) {
  constexpr int kTags = 1000000;
  std::string text;
  // Five bytes per "<div>" are reserved up front, so the million appends never reallocate.
  text.reserve(kTags * 5);
  for (int i = 0; i < kTags; ++i) text += "<div>";
  Parsed parsed(text);
  ASSERT_EQ(parsed.status, EngineStatus::Ok);
  EXPECT_EQ(count_elements(parsed.document->root), kTags + 2u);  // with html and body
  int depth = 0;
  Node* node = parsed.document->body;
  // Stops at the 254th div: its children are the unpushed divs, which have no children of their
  // own. `depth` counts the steps down from body.
  while (first_child(node) != nullptr && first_child(first_child(node)) != nullptr) {
    node = first_child(node);
    ++depth;
  }
  EXPECT_EQ(depth, 254);
  std::uint64_t siblings = 0;
  for (Node* child = first_child(node); child != nullptr; child = next_sibling(child)) ++siblings;
  // 1000000 - 254 = 999746 leaf divs, all siblings under the 254th.
  EXPECT_EQ(siblings, kTags - 254u);
}

TEST(HostileShapes, HundredThousandDistinctAttributesOnOneElement) {
  constexpr int kAttributes = 100000;
  std::string text = "<div";
  // Every name is distinct ("a0" to "a99999"). The final " a7=again" repeats an earlier name, so
  // the record count must stay at kAttributes.
  for (int i = 0; i < kAttributes; ++i) text += " a" + std::to_string(i) + "=" + std::to_string(i);
  text += " a7=again>";
  Parsed parsed(text);
  ASSERT_EQ(parsed.status, EngineStatus::Ok);
  Node* div = first_child(parsed.document->body);
  ASSERT_NE(div, nullptr);
  int records = 0;
  for (const dom::AttributeRecord* record = div->attributes; record != nullptr; record = record->next) ++records;
  EXPECT_EQ(records, kAttributes);  // the repeated name replaced, not added
  // The last argument is the name's length: 2 for "a0", 6 for "a99999".
  EXPECT_EQ(get_attribute(div, "a0", 2), std::optional<std::string_view>("0"));
  EXPECT_EQ(get_attribute(div, "a7", 2), std::optional<std::string_view>("again"));
  EXPECT_EQ(get_attribute(div, "a99999", 6), std::optional<std::string_view>("99999"));
}

// The same names on many elements: each element is new to every name again.
TEST(HostileShapes, RepeatedNamesAcrossElementsAreNotTakenForRepeats) {
  // The second p nests inside the first, and its repeated `a` keeps the later value 4. The second
  // body tag updates c to 2 and adds d, leaving two records on body.
  Parsed parsed("<p a=1 b=2><p a=3 a=4 b=5><body c=1><body c=2 d=3>");
  Node* first = first_child(parsed.document->body);
  ASSERT_NE(first, nullptr);
  Node* second = first_child(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(parsed.dump(first),
            "| <p>\n|   a=\"1\"\n|   b=\"2\"\n|   <p>\n|     a=\"4\"\n|     b=\"5\"\n");
  int body_records = 0;
  for (const dom::AttributeRecord* r = parsed.document->body->attributes; r != nullptr; r = r->next) ++body_records;
  EXPECT_EQ(body_records, 2);
  EXPECT_EQ(get_attribute(parsed.document->body, "c", 1), std::optional<std::string_view>("2"));
}

TEST(HostileShapes, LongRunsWithoutStructure) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Each input is about a megabyte of a single pattern. Only the status and the presence of body
  // are checked; the time limit comes from the test runner.
  const Case cases[] = {
      {"stray less-than signs", std::string(1 << 20, '<')},
      {"ampersands", std::string(1 << 20, '&')},
      {"unterminated comment", "<!--" + std::string(1 << 20, '-')},
      {"dashes before a comment end", "<!--" + std::string(1 << 20, '-') + "->x"},
      {"unclosed script", "<script>" + std::string(1 << 20, '<') + "</scrip"},
      {"end tags matching nothing", [] {
         std::string s;
         for (int i = 0; i < 100000; ++i) s += "</nothing>";
         return s;
       }()},
      {"names of many lengths", [] {
         std::string s;
         // Names from 1 to 2000 bytes long, about two million bytes in all.
         for (int i = 0; i < 2000; ++i) s += "<" + std::string(static_cast<std::size_t>(i + 1), 'q') + ">";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    Parsed parsed(c.text);
    EXPECT_EQ(parsed.status, EngineStatus::Ok) << c.name;
    EXPECT_NE(parsed.document->body, nullptr) << c.name;
  }
}

TEST(HostileShapes, StrayLessThanSignsKeptAsText) {
  // No '<' is followed by a name, so none starts a tag. Body's text must come back byte for byte.
  std::string text(100000, '<');
  Parsed parsed(text);
  EXPECT_EQ(text_content(parsed.document->body), text);
}

}  // namespace
}  // namespace dunmere::html::testing
