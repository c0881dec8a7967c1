// Class lists: splitting the attribute, add_class and remove_class keeping
// the attribute's text in step, the capacity steps and the 16-bit limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dom/tests/dom_test_support.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere::dom::testing {
namespace {

// Builds a space-separated list of count names made of prefix plus index; numbered(3) gives "c0 c1
// c2", and a count of zero gives an empty string.
std::string numbered(std::uint32_t count, std::string_view prefix = "c") {
  std::string value;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i > 0) value += ' ';
    value += prefix;
    value += std::to_string(i);
  }
  return value;
}

EngineStatus set_class(Node* node, std::string_view value) {
  // The 5 is the length of "class", since the attribute API takes explicit lengths rather than
  // relying on terminators.
  return set_attribute(node, "class", 5, value.data(), value.size());
}
std::string class_attribute(Node* node) { return std::string(get_attribute(node, "class", 5).value_or("<none>")); }

class ClassTest : public DomTest {};

// Only space, tab, newline, form feed and carriage return separate names. Repeats are dropped with
// the first occurrence kept in place. The attribute's own text is never rewritten by parsing.
TEST_F(ClassTest, TheAttributeSplitsAtHtmlSpaceIntoDistinctNamesInOrder) {
  struct Case {
    std::string_view value;
    std::string_view names;  // joined by |
  };
  const Case cases[] = {
      {"a  b a", "a|b"},
      {"\ta\nb\fc\rd e", "a|b|c|d|e"},
      {"", ""},
      {" \t\n ", ""},
      {"a\vb", "a\vb"},  // vertical tab is not a separator
      {"B b B", "B|b"},  // names keep their case
      {"x y z y x w", "x|y|z|w"},
      {"  lead trail  ", "lead|trail"},
  };
  // One node is reused, so each set_class must replace the previous list rather than add to it.
  Node* node = el("div");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value));
    ASSERT_EQ(set_class(node, c.value), EngineStatus::Ok);
    EXPECT_EQ(class_names(node, "|"), c.names);
    EXPECT_EQ(class_attribute(node), c.value) << "the attribute keeps its text";
  }
  // Long lists take the hashed path for duplicates; the result is the same.
  ASSERT_EQ(set_class(node, numbered(40) + " " + numbered(40) + " c39 extra"), EngineStatus::Ok);
  EXPECT_EQ(node->class_count, 41);
  EXPECT_EQ(class_names(node, "|").substr(0, 8), "c0|c1|c2");
  // classes holds atoms, so the stored name is read back through the document's atom table.
  EXPECT_EQ(node->document->atoms.text(node->classes[40]), "extra");
}

// A name already present must leave both the attribute text and the dirty flags alone. A new name
// rewrites the text as the list joined by single spaces, so the doubled space and repeated "a"
// disappear.
TEST_F(ClassTest, AddingAPresentNameChangesNothingNotEvenTheText) {
  Node* node = el("div", {{"class", "a  b a"}});
  add(doc_root, {node});
  // Resets flags left by the insertion, so dirty reflects only what add_class did.
  clear_dirty();
  EXPECT_EQ(add_class(node, "b", 1), EngineStatus::Ok);
  EXPECT_EQ(class_attribute(node), "a  b a");
  EXPECT_EQ(node->dirty, 0);

  EXPECT_EQ(add_class(node, "c", 1), EngineStatus::Ok);
  EXPECT_EQ(class_attribute(node), "a b c");
  EXPECT_EQ(class_names(node, "|"), "a|b|c");
  // The dump shows the change marked the element style-dirty.
  EXPECT_EQ(dump(nullptr, DumpAnnotations), "| <div>\n|   class=\"a b c\"\n|   ~dirty: style\n");
}

// Removal keeps the survivors' order. Absent names, including ones differing only in case, must be
// no-ops that neither add atoms nor mark the node dirty.
TEST_F(ClassTest, RemovingKeepsTheOrderAndNeverInterns) {
  Node* node = el("div", {{"class", "one two three four"}});
  add(doc_root, {node});
  clear_dirty();
  ASSERT_EQ(remove_class(node, "two", 3), EngineStatus::Ok);
  EXPECT_EQ(class_names(node, "|"), "one|three|four");
  EXPECT_EQ(dump(nullptr, DumpAnnotations), "| <div>\n|   class=\"one three four\"\n|   ~dirty: style\n");

  clear_dirty();
  // The atom count taken before the misses proves that looking up an unknown name does not intern
  // it.
  const std::uint32_t atoms = doc->atoms.count();
  EXPECT_EQ(remove_class(node, "unknown-name", 12), EngineStatus::Ok);
  EXPECT_EQ(remove_class(node, "ONE", 3), EngineStatus::Ok) << "names are case-sensitive";
  EXPECT_EQ(doc->atoms.count(), atoms);
  EXPECT_EQ(node->dirty, 0);
  EXPECT_EQ(class_attribute(node), "one three four");

  for (std::string_view name : {"one", "four", "three"}) {
    ASSERT_EQ(remove_class(node, name.data(), name.size()), EngineStatus::Ok);
  }
  EXPECT_EQ(class_attribute(node), "");
  EXPECT_EQ(node->class_count, 0);
  EXPECT_EQ(add_class(node, "again", 5), EngineStatus::Ok);
  EXPECT_EQ(class_attribute(node), "again");
}

// Case-sensitive whole-name matching; empty names, null names, a null node and non-elements all
// simply answer false.
TEST_F(ClassTest, HasClassIsExactAndIgnoresUnsuitableInput) {
  Node* node = el("div", {{"class", "Big small"}});
  Node* text = txt("t");
  EXPECT_TRUE(has_class(node, "Big", 3));
  EXPECT_FALSE(has_class(node, "big", 3));
  EXPECT_TRUE(has_class(node, "small", 5));
  EXPECT_FALSE(has_class(node, "smal", 4));
  EXPECT_FALSE(has_class(node, "", 0));
  EXPECT_FALSE(has_class(node, nullptr, 3));
  EXPECT_FALSE(has_class(nullptr, "Big", 3));
  EXPECT_FALSE(has_class(text, "Big", 3));
}

// Each bad input must fail both add_class and remove_class with a message naming the operation,
// and must leave the element's dump unchanged.
TEST_F(ClassTest, BadArgumentsFailWithTheOperationsMessage) {
  Node* node = el("div", {{"class", "a"}});
  Node* text = txt("t");
  struct Case {
    const char* label;
    Node* node;
    const char* name;
    std::size_t length;
  };
  const Case cases[] = {
      {"null element", nullptr, "x", 1},
      {"text node", text, "x", 1},
      {"document root", doc_root, "x", 1},
      {"null name", node, nullptr, 1},
      {"empty name", node, "x", 0},
  };
  // Captured once, so every case is compared against the untouched element.
  const std::string before = dump(node, DumpAnnotations);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(add_class(c.node, c.name, c.length), EngineStatus::BadArgument);
    EXPECT_STREQ(last_error(), "add_class: bad argument");
    EXPECT_EQ(remove_class(c.node, c.name, c.length), EngineStatus::BadArgument);
    EXPECT_STREQ(last_error(), "remove_class: bad argument");
    EXPECT_EQ(dump(node, DumpAnnotations), before);
  }
}

// The first allocation holds 4 names and each overflow doubles it, so 40 names step through 4, 8,
// 16, 32 and 64.
TEST_F(ClassTest, CapacityGrowsInPowersOfTwoFromFour) {
  Node* node = el("div");
  std::vector<std::uint16_t> capacities;
  for (std::uint32_t i = 0; i < 40; ++i) {
    const std::string name = "n" + std::to_string(i);
    ASSERT_EQ(add_class(node, name.data(), name.size()), EngineStatus::Ok);
    // Records a capacity only when it differs from the last one seen, so the vector lists each
    // growth step once.
    if (capacities.empty() || capacities.back() != node->class_capacity) capacities.push_back(node->class_capacity);
  }
  EXPECT_EQ(capacities, (std::vector<std::uint16_t>{4, 8, 16, 32, 64}));
  EXPECT_EQ(class_attribute(node), numbered(40, "n"));
}

// The count is 16 bits: past 32 768 the capacity must stop at 65 535
// instead of doubling to zero.
TEST_F(ClassTest, ListsStopAtTheLargestSixteenBitCount) {
  Node* node = el("div");
  add(doc_root, {node});

  // 32768 names fill a power-of-two capacity exactly, so the next add is the one that would double
  // to 65536 and wrap to zero in 16 bits.
  ASSERT_EQ(set_class(node, numbered(32768)), EngineStatus::Ok);
  EXPECT_EQ(node->class_count, 32768);
  EXPECT_EQ(node->class_capacity, 32768);
  ASSERT_EQ(add_class(node, "one-more", 8), EngineStatus::Ok);
  EXPECT_EQ(node->class_count, 32769);
  EXPECT_EQ(node->class_capacity, kMaxClasses);
  EXPECT_TRUE(has_class(node, "one-more", 8));
  EXPECT_TRUE(has_class(node, "c32767", 6));

  // Parsing 70000 names keeps only the first kMaxClasses (c0 through c65534), while the attribute
  // text stays as given.
  const std::string seventy_thousand = numbered(70000);
  ASSERT_EQ(set_class(node, seventy_thousand), EngineStatus::Ok);
  EXPECT_EQ(node->class_count, kMaxClasses);
  EXPECT_EQ(node->class_capacity, kMaxClasses);
  EXPECT_EQ(class_attribute(node), seventy_thousand) << "the text is kept whole";
  EXPECT_TRUE(has_class(node, "c65534", 6));
  EXPECT_FALSE(has_class(node, "c65535", 6));
  EXPECT_FALSE(has_class(node, "c69999", 6));

  // A name already in a full list still succeeds, because no slot is needed.
  EXPECT_EQ(add_class(node, "c12", 3), EngineStatus::Ok) << "present already";
  EXPECT_EQ(add_class(node, "fresh", 5), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "add_class: too many classes");
  EXPECT_EQ(node->class_count, kMaxClasses);
  EXPECT_EQ(class_attribute(node), seventy_thousand);

  // 65534 names leave exactly one free slot, which "last" takes to reach the limit.
  ASSERT_EQ(set_class(node, numbered(65534)), EngineStatus::Ok);
  EXPECT_EQ(add_class(node, "last", 4), EngineStatus::Ok);
  EXPECT_EQ(node->class_count, kMaxClasses);
  EXPECT_EQ(add_class(node, "beyond", 6), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "add_class: too many classes");
  // Freeing one slot lets the next new name in, appended at the final index kMaxClasses - 1.
  ASSERT_EQ(remove_class(node, "c0", 2), EngineStatus::Ok);
  EXPECT_EQ(add_class(node, "beyond", 6), EngineStatus::Ok);
  EXPECT_EQ(node->document->atoms.text(node->classes[kMaxClasses - 1]), "beyond");
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
}

}  // namespace
}  // namespace dunmere::dom::testing
