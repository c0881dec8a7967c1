// Attribute syntax (quotes, unquoted, empty, repeated, "/>") and the side
// effects of the attribute core that the parser must trigger: id lookup,
// class list, disabled state and input kind.
#include <gtest/gtest.h>

#include <string>

#include "dom/document.hpp"
#include "html_test_support.hpp"

namespace dunmere::html::testing {
namespace {

// One parse case: its name becomes the test name, and the tree is the expected dump of body.
struct AttributeCase {
  const char* name;
  std::string_view html;
  const char* tree;
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const AttributeCase& c) { return out << c.name; }

class AttributeSyntax : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeSyntax, ReadsTheAttributes) {
  const AttributeCase& c = GetParam();
  Parsed parsed(c.html);
  ASSERT_EQ(parsed.status, EngineStatus::Ok);
  // Only the subtree under body is compared, so the implied html and head are left out.
  EXPECT_EQ(parsed.dump(parsed.document->body), c.tree) << "input: " << c.html;
}

// The cases pin parser details. "X=2" and "x" end as one attribute with the last value. In "<span
// x=1/>" the slash joins the value and the span stays open, so "t" goes inside it. After "x=1 />"
// the span is closed and "t" follows it as a sibling.
INSTANTIATE_TEST_SUITE_P(
    Forms, AttributeSyntax,
    ::testing::Values(
        AttributeCase{"double_single_and_unquoted", "<a x=\"1 2\" y='3 \"4\"' z=5>",
                      "| <body>\n|   <a>\n|     x=\"1 2\"\n|     y=\"3 \"4\"\"\n|     z=\"5\"\n"},
        AttributeCase{"spaces_around_equals", "<a x = \"1\" y =\n2>",
                      "| <body>\n|   <a>\n|     x=\"1\"\n|     y=\"2\"\n"},
        AttributeCase{"without_value_is_empty", "<a b c=>",
                      "| <body>\n|   <a>\n|     b=\"\"\n|     c=\"\"\n"},
        AttributeCase{"repeated_name_replaces", "<a x=1 X=2 x=3>",
                      "| <body>\n|   <a>\n|     x=\"3\"\n"},
        AttributeCase{"self_closing_after_attributes", "<span x=1/>t",
                      "| <body>\n|   <span>\n|     x=\"1/\"\n|     \"t\"\n"},
        AttributeCase{"self_closing_after_space", "<span x=1 />t",
                      "| <body>\n|   <span>\n|     x=\"1\"\n|   \"t\"\n"},
        AttributeCase{"slash_inside_the_tag_skipped", "<a / b / >t",
                      "| <body>\n|   <a>\n|     b=\"\"\n|     \"t\"\n"},
        AttributeCase{"value_stops_at_close", "<a x=1>t",
                      "| <body>\n|   <a>\n|     x=\"1\"\n|     \"t\"\n"},
        AttributeCase{"quoted_value_keeps_close_and_less_than", "<a x=\"<b>\">t",
                      "| <body>\n|   <a>\n|     x=\"<b>\"\n|     \"t\"\n"},
        AttributeCase{"unterminated_quote_runs_to_the_end", "<a x=\"abc<p>d",
                      "| <body>\n|   <a>\n|     x=\"abc<p>d\"\n"},
        AttributeCase{"unterminated_tag_ends_with_input", "<a x=1 y",
                      "| <body>\n|   <a>\n|     x=\"1\"\n|     y=\"\"\n"},
        AttributeCase{"value_without_name_dropped", "<a =x y=1>",
                      "| <body>\n|   <a>\n|     y=\"1\"\n"},
        AttributeCase{"name_characters_beyond_tag_names", "<a data-x.y=1 @z=2>",
                      "| <body>\n|   <a>\n|     @z=\"2\"\n|     data-x.y=\"1\"\n"},
        AttributeCase{"references_in_unquoted_values", "<a x=a&amp;b&lt;>",
                      "| <body>\n|   <a>\n|     x=\"a&b<\"\n"}),
    [](const ::testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.name); });

// Both ids are found, including a quoted one, and nesting is kept.
TEST(AttributeEffects, IdsAreFoundByLookup) {
  Parsed parsed("<div id=outer><span id=\"inner\">x</span></div>");
  Node* outer = get_element_by_id(parsed.document, "outer", 5);
  Node* inner = get_element_by_id(parsed.document, "inner", 5);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(tag_name(outer), "div");
  EXPECT_EQ(parent(inner), outer);
}

// The class value is split on spaces and tabs with "a" counted once, so the count is 2.
TEST(AttributeEffects, ClassListIsBuilt) {
  Parsed parsed("<div class=\" a  b\ta \">");
  Node* div = first_child(parsed.document->body);
  ASSERT_NE(div, nullptr);
  EXPECT_TRUE(has_class(div, "a", 1));
  EXPECT_TRUE(has_class(div, "b", 1));
  EXPECT_FALSE(has_class(div, "c", 1));
  EXPECT_EQ(div->class_count, 2);
}

// A bare attribute sets the state, and a sibling without it stays clear.
TEST(AttributeEffects, DisabledSetsTheState) {
  Parsed parsed("<button disabled>a</button><button>b</button>");
  Node* first = first_child(parsed.document->body);
  ASSERT_NE(first, nullptr);
  Node* second = next_sibling(first);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->state & dom::StateDisabled, 0);
  EXPECT_EQ(second->state & dom::StateDisabled, 0);
}

// Tag and attribute names are matched case-insensitively. A missing type gives Text, submit gives
// Button, select gives Select, and a button stays Button whatever its type.
TEST(AttributeEffects, TypeSetsTheInputKind) {
  struct Case {
    std::string_view html;
    dom::InputKind kind;
  };
  const Case cases[] = {
      {"<input>", dom::InputKind::Text},
      {"<input type=checkbox>", dom::InputKind::Checkbox},
      {"<INPUT TYPE=RADIO>", dom::InputKind::Radio},
      {"<input type=submit>", dom::InputKind::Button},
      {"<select></select>", dom::InputKind::Select},
      {"<button type=checkbox>", dom::InputKind::Button},
  };
  for (const Case& c : cases) {
    Parsed parsed(c.html);
    Node* element = first_child(parsed.document->body);
    ASSERT_NE(element, nullptr) << c.html;
    EXPECT_EQ(element->input_kind, c.kind) << c.html;
  }
}

// checked sets the state, and the value is read back with "&amp;" decoded.
TEST(AttributeEffects, CheckedAndValueReadBack) {
  Parsed parsed("<input type=checkbox checked value=\"a&amp;b\">");
  Node* input = first_child(parsed.document->body);
  ASSERT_NE(input, nullptr);
  EXPECT_NE(input->state & dom::StateChecked, 0);
  EXPECT_EQ(get_value(input), "a&b");
}

// The parser links what it builds without dirty marking: the caller marks
// the root once.
TEST(AttributeEffects, NothingBuiltIsMarked) {
  Parsed parsed("<div id=a class=b style=\"color:red\"><img src=x width=3>t</div>");
  // Pre-order walk without recursion or a stack, using the parent links.
  for (Node* node = parsed.document->root; node != nullptr;) {
    EXPECT_EQ(node->dirty, 0) << (node->type == dom::NodeType::Element ? std::string(tag_name(node)) : "text");
    if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    while (node != nullptr && node->next_sibling == nullptr) node = node->parent;
    if (node != nullptr) node = node->next_sibling;
  }
  // No document-level change flags are set either.
  EXPECT_FALSE(parsed.document->layout_needed);
  EXPECT_FALSE(parsed.document->tree_changed);
}

}  // namespace
}  // namespace dunmere::html::testing
