// Form-control state: values of text fields and selects, the disabled
// attribute's reflection, checkboxes, radio groups and selected options.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dom/tests/dom_test_support.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere::dom::testing {
namespace {

// The checked bit also marks an option as selected, so selection tests read it too.
bool checked(const Node* node) { return (node->state & StateChecked) != 0; }

class FormTest : public DomTest {
 protected:
  // The radio is checked before it is attached. The group logic sees it with no form or siblings,
  // so several radios of one name can start out checked.
  Node* radio(std::string_view name, bool is_checked = false) {
    Node* node = el("input", {{"type", "radio"}, {"name", name}});
    if (is_checked) set_checked(node, true);
    return node;
  }
  // <select> with options given as (value attribute or null, text).
  Node* select_with(std::initializer_list<std::pair<const char*, std::string_view>> options) {
    // A null value gives an option with no value attribute, whose value is then its text. The
    // select is attached to the root before it is returned.
    Node* select = el("select");
    for (const auto& [value, text] : options) {
      Node* option = value != nullptr ? el("option", {{"value", value}}) : el("option");
      add(select, {add(option, {txt(text)})});
    }
    add(doc_root, {select});
    return select;
  }
};

// ------------------------------------------------------------ checked states

TEST_F(FormTest, CheckedAppliesToCheckboxesRadiosAndOptionsOnly) {
  struct Case {
    std::string_view tag;
    std::string_view type;  // empty: no type attribute
    bool applies;
  };
  // "RADIO" shows that the type is matched without regard to case. An option applies with no type
  // at all, while a div with a checkbox type does not.
  const Case cases[] = {
      {"input", "checkbox", true}, {"input", "RADIO", true},  {"option", "", true},
      {"input", "", false},        {"input", "text", false},  {"input", "submit", false},
      {"div", "checkbox", false},  {"button", "", false},     {"textarea", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::string(c.type));
    Node* node = c.type.empty() ? el(c.tag) : el(c.tag, {{"type", c.type}});
    add(doc_root, {node});
    clear_dirty();
    set_checked(node, true);
    EXPECT_EQ(checked(node), c.applies);
    // Elements that can be checked gain exactly style and paint. Any other element neither changes
    // nor gets marked.
    EXPECT_EQ(node->dirty, c.applies ? DirtyStyle | DirtyPaint : 0);
    clear_dirty();
    set_checked(node, true);
    EXPECT_EQ(node->dirty, 0) << "no change, no marking";
    set_checked(node, false);
    EXPECT_FALSE(checked(node));
    // Each case removes its node, so the root holds at most one case's element at a time.
    remove(node);
  }
  // A null node and a text node are only called. The test requires that these calls return.
  set_checked(nullptr, true);
  set_checked(txt("t"), true);
}

TEST_F(FormTest, CheckingARadioUnchecksTheRestOfItsGroupOnly) {
  Node* a1 = radio("a", true);
  Node* a2 = radio("a");
  Node* a_upper = radio("A", true);
  Node* b = radio("b", true);
  Node* unnamed1 = radio("", true);
  Node* unnamed2 = radio("");
  Node* box = el("input", {{"type", "checkbox"}, {"name", "a"}});
  set_checked(box, true);
  Node* nameless = el("input", {{"type", "radio"}});
  set_checked(nameless, true);
  add(doc_root, {add(el("form"), {a1, add(el("div"), {a2, a_upper}), b, unnamed1, unnamed2, box, nameless})});
  clear_dirty();

  // a2 sits in a nested div but in the same form as a1, so it shares a1's group. Only a1, the
  // other checked member, is unchecked and marked.
  set_checked(a2, true);
  EXPECT_FALSE(checked(a1));
  EXPECT_TRUE(checked(a2));
  EXPECT_TRUE(checked(a_upper)) << "names compare byte for byte";
  EXPECT_TRUE(checked(b));
  EXPECT_TRUE(checked(box)) << "checkboxes are not in groups";
  EXPECT_EQ(a1->dirty, DirtyStyle | DirtyPaint);
  EXPECT_EQ(b->dirty, 0);

  // Radios with an empty name, or with no name attribute, form no group, so checking one leaves
  // the others checked.
  set_checked(unnamed2, true);
  EXPECT_TRUE(checked(unnamed1)) << "an empty name is no group";
  EXPECT_TRUE(checked(unnamed2));
  EXPECT_TRUE(checked(nameless));

  // Unchecking a radio never checks another member of its group.
  set_checked(a2, false);
  EXPECT_FALSE(checked(a1));
  EXPECT_FALSE(checked(a2));
}

// Radios far below the top must be found too: the walk follows parent links
// rather than a stack of limited size.
TEST_F(FormTest, RadioGroupsReachAnyDepth) {
  // A recursive walk would need about this many stack frames to reach `deep`.
  constexpr int kDepth = 100000;
  Node* deep = radio("g", true);
  Node* chain = deep;
  // Each pass wraps the chain in one more div, so `deep` ends up kDepth levels below the chain's
  // top.
  for (int i = 0; i < kDepth; ++i) chain = add(el("div"), {chain});
  Node* near_top = radio("g", true);
  Node* top = radio("g");
  // near_top comes before the chain and top after it. The group search must go down through the
  // whole chain and come back up to find them all.
  add(doc_root, {add(el("body"), {near_top, chain, top})});
  ASSERT_TRUE(checked(deep));

  set_checked(top, true);
  EXPECT_FALSE(checked(deep));
  EXPECT_FALSE(checked(near_top));
  EXPECT_TRUE(checked(top));
  set_checked(deep, true);
  EXPECT_FALSE(checked(top));
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
}

// --------------------------------------------------------------------- selects

TEST_F(FormTest, SelectsValueIsTheSelectedOptionsValueOrText) {
  // The three options cover a value attribute, a missing one (the text serves) and an empty one.
  // With none selected the index is -1 and the value is empty.
  Node* select = select_with({{"x", "Ex"}, {nullptr, "Why"}, {"", "Empty"}});
  EXPECT_EQ(selected_index(select), -1);
  EXPECT_EQ(get_value(select), "");

  struct Step {
    std::string_view set;
    EngineStatus status;
    std::int32_t index;
    std::string_view value;
  };
  // A failed set leaves the selection as it was, index 2 here. "why" shows the match is case
  // sensitive, and "Wh" shows that a prefix is not a match.
  const Step steps[] = {
      {"x", EngineStatus::Ok, 0, "x"},
      {"Why", EngineStatus::Ok, 1, "Why"},
      {"", EngineStatus::Ok, 2, ""},
      {"Ex", EngineStatus::BadArgument, 2, ""},  // text does not count when there is a value
      {"why", EngineStatus::BadArgument, 2, ""},
      {"Wh", EngineStatus::BadArgument, 2, ""},
      {"x", EngineStatus::Ok, 0, "x"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.set));
    EXPECT_EQ(set_value(select, step.set.data(), step.set.size()), step.status) << last_error();
    EXPECT_EQ(selected_index(select), step.index);
    EXPECT_EQ(get_value(select), step.value);
  }
  // A value read back from the select (the scratch buffer) can be set again.
  ASSERT_EQ(select_index(select, 1), EngineStatus::Ok);
  // get_value returns a view into a scratch buffer. set_value must accept input pointing into that
  // same buffer.
  const std::string_view why = get_value(select);
  EXPECT_EQ(set_value(select, why.data(), why.size()), EngineStatus::Ok);
  EXPECT_EQ(selected_index(select), 1);
}

TEST_F(FormTest, SelectIndexKeepsExactlyOneOptionSelected) {
  Node* select = select_with({{"a", "A"}, {"b", "B"}, {"c", "C"}});
  Node* options[3];
  options[0] = first_child(select);
  options[1] = next_sibling(options[0]);
  options[2] = next_sibling(options[1]);

  // The order 2, 0, 1 makes every step change the selection, so each step marks.
  for (std::int32_t index : {2, 0, 1}) {
    SCOPED_TRACE(index);
    clear_dirty();
    ASSERT_EQ(select_index(select, index), EngineStatus::Ok);
    EXPECT_EQ(selected_index(select), index);
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(checked(options[i]), i == index);
    // The select gets at least layout and paint. The newly selected option gets exactly style and
    // paint.
    EXPECT_EQ(select->dirty & (DirtyLayout | DirtyPaint), DirtyLayout | DirtyPaint);
    EXPECT_EQ(options[index]->dirty, DirtyStyle | DirtyPaint);
  }
  clear_dirty();
  ASSERT_EQ(select_index(select, 1), EngineStatus::Ok);
  EXPECT_EQ(select->dirty, 0) << "nothing changed";

  // Indexes past the last option and negative ones are rejected, and the selection stays put.
  for (std::int32_t bad : {3, -1, 1000}) {
    EXPECT_EQ(select_index(select, bad), EngineStatus::BadArgument);
    EXPECT_STREQ(last_error(), "select_index: bad argument");
    EXPECT_EQ(selected_index(select), 1);
  }
  EXPECT_EQ(select_index(el("div"), 0), EngineStatus::BadArgument);
  EXPECT_EQ(select_index(nullptr, 0), EngineStatus::BadArgument);
  EXPECT_EQ(selected_index(el("div")), -1);
  EXPECT_EQ(selected_index(nullptr), -1);

  // Checking an option directly does the same; a multiple select keeps both.
  set_checked(options[2], true);
  EXPECT_EQ(selected_index(select), 2);
  EXPECT_FALSE(checked(options[1]));
  // A multiple attribute, even an empty one, stops checking from clearing the other options.
  // selected_index then reports the first checked option in order, 0 here.
  ASSERT_EQ(set_attribute(select, "multiple", 8, "", 0), EngineStatus::Ok);
  set_checked(options[0], true);
  EXPECT_TRUE(checked(options[0]));
  EXPECT_TRUE(checked(options[2]));
  EXPECT_EQ(selected_index(select), 0);
}

TEST_F(FormTest, OptionsInsideWrappersCountInDocumentOrder) {
  Node* select = el("select");
  Node* first = add(el("option", {{"value", "1"}}), {txt("one")});
  // This option's text is split over a direct text node and one inside a span. Its value is their
  // joined text, "two".
  Node* grouped = add(el("option"), {txt("t"), add(el("span"), {txt("wo")})});
  Node* last = add(el("option", {{"value", "3"}}), {txt("three")});
  add(doc_root, {add(select, {first, add(el("optgroup"), {grouped}), last})});

  // The optgroup does not hide its option: indexes count options in document order through
  // wrappers.
  ASSERT_EQ(set_value(select, "two", 3), EngineStatus::Ok) << "the text of all its text nodes";
  EXPECT_EQ(selected_index(select), 1);
  EXPECT_EQ(get_value(select), "two");
  ASSERT_EQ(select_index(select, 2), EngineStatus::Ok);
  EXPECT_EQ(get_value(select), "3");
  // Selecting index 2 clears the option inside the optgroup too.
  EXPECT_FALSE(checked(grouped));
}

// ---------------------------------------------------------------- text fields

TEST_F(FormTest, TextFieldsHoldTheirTypedValueApartFromTheAttribute) {
  Node* input = el("input", {{"value", "initial"}});
  Node* area = add(el("textarea"), {txt("line one\n"), txt("line two")});
  add(doc_root, {input, area});
  EXPECT_EQ(get_value(input), "initial");
  // A textarea's starting value joins all of its text children.
  EXPECT_EQ(get_value(area), "line one\nline two");

  clear_dirty();
  ASSERT_EQ(set_value(input, "typed", 5), EngineStatus::Ok);
  ASSERT_EQ(set_value(area, "new text", 8), EngineStatus::Ok);
  EXPECT_EQ(get_value(input), "typed");
  EXPECT_EQ(get_value(area), "new text");
  EXPECT_EQ(get_attribute(input, "value", 5), "initial");
  // set_value stores a typed value next to the node. The value attribute and the textarea's own
  // text nodes stay as they were, and both fields get layout and paint marks.
  EXPECT_EQ(dump(nullptr, DumpAnnotations),
            "| <input>\n|   value=\"initial\"\n|   ~dirty: layout paint\n|   ~value: \"typed\"\n"
            "| <textarea>\n|   ~dirty: layout paint\n|   ~value: \"new text\"\n"
            "|   \"line one\n\"\n|   \"line two\"\n");

  // Once a value has been typed, later changes to the attribute no longer show through get_value.
  ASSERT_EQ(set_attribute(input, "value", 5, "later", 5), EngineStatus::Ok);
  EXPECT_EQ(get_value(input), "typed") << "the typed value wins";
  // A null pointer with length zero stores an empty typed value. It does not fall back to the
  // attribute.
  ASSERT_EQ(set_value(input, nullptr, 0), EngineStatus::Ok);
  EXPECT_EQ(get_value(input), "");
}

TEST_F(FormTest, OtherElementsKeepTheirValueInTheAttribute) {
  Node* box = el("input", {{"type", "checkbox"}});
  Node* button = el("button", {{"value", "go"}});
  EXPECT_EQ(get_value(box), "");
  EXPECT_EQ(get_value(button), "go");
  // For a checkbox, set_value writes the value attribute and leaves value_changed false.
  ASSERT_EQ(set_value(box, "on", 2), EngineStatus::Ok);
  EXPECT_EQ(get_attribute(box, "value", 5), "on");
  EXPECT_EQ(get_value(box), "on");
  EXPECT_FALSE(box->value_changed);
  // A null node and a text node both read as an empty value.
  EXPECT_EQ(get_value(nullptr), "");
  EXPECT_EQ(get_value(txt("t")), "");
}

TEST_F(FormTest, SetValueRejectsBadArguments) {
  Node* input = el("input", {{"value", "v"}});
  Node* text = txt("t");
  struct Case {
    const char* label;
    Node* node;
    const char* text;
    std::size_t length;
  };
  // Each case on its own makes set_value fail with the same message, whatever the reason.
  const Case cases[] = {
      {"null node", nullptr, "x", 1},
      {"text node", text, "x", 1},
      {"document root", doc_root, "x", 1},
      {"null text with a length", input, nullptr, 2},
      {"length beyond 32 bits", input, "x", std::size_t{UINT32_MAX} + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(set_value(c.node, c.text, c.length), EngineStatus::BadArgument);
    EXPECT_STREQ(last_error(), "set_value: bad argument");
  }
  // The failed calls left the attribute value and the typed-value flag untouched.
  EXPECT_EQ(get_value(input), "v");
  EXPECT_FALSE(input->value_changed);
}

// ------------------------------------------------------------------- disabled

TEST_F(FormTest, DisabledIsReflectedToTheAttribute) {
  Node* button = el("button");
  add(doc_root, {button});
  clear_dirty();
  set_disabled(button, true);
  // Disabling adds an empty disabled attribute next to the state bit, and marks style and paint.
  EXPECT_EQ(dump(nullptr, DumpAnnotations),
            "| <button>\n|   disabled=\"\"\n|   ~state: disabled\n|   ~dirty: style paint\n");
  clear_dirty();
  set_disabled(button, true);
  EXPECT_EQ(button->dirty, 0) << "no change, no marking";

  set_disabled(button, false);
  // Enabling removes the attribute and the state line, and marks style and paint again.
  EXPECT_EQ(dump(nullptr, DumpAnnotations), "| <button>\n|   ~dirty: style paint\n");

  // An attribute written with an upper-case name and a non-empty value still sets the state bit.
  // set_disabled(false) then removes that attribute.
  ASSERT_EQ(set_attribute(button, "DISABLED", 8, "disabled", 8), EngineStatus::Ok);
  EXPECT_TRUE(button->state & StateDisabled);
  set_disabled(button, false);
  EXPECT_FALSE(has_attribute(button, "disabled", 8));
  EXPECT_FALSE(button->state & StateDisabled);

  set_disabled(nullptr, true);
  Node* text = txt("t");
  set_disabled(text, true);
  // Calls on null and on a text node are ignored. The text node's state stays zero.
  EXPECT_EQ(text->state, 0);
}

}  // namespace
}  // namespace dunmere::dom::testing
