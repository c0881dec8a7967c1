// Attributes: what setting and removing one does to its node (id, class
// list, states, input kind, dirty bits), name case, the data- rule, value
// storage, bad arguments, and that running out of memory changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/alloc.hpp"
#include "dom/ascii.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dom/tests/dom_test_support.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere::dom::testing {
namespace {

// Wraps set_attribute with explicit lengths, so string_view data need not be NUL-terminated.
EngineStatus set(Node* node, std::string_view name, std::string_view value) {
  return set_attribute(node, name.data(), name.size(), value.data(), value.size());
}

// Uses the DomTest fixture as it stands: doc, doc_root, el, txt, add, dump and clear_dirty.
class AttributeTest : public DomTest {};

// What a node shows beyond its dump: the id atom, input kind, class list.
struct Hidden {
  // Text of node->id read through the atom table; empty when the id atom is kNoAtom.
  std::string_view id;
  InputKind kind;
  // class_names joined by single spaces; duplicates appear once, so "a  b a" reads "a b".
  std::string_view classes;
};

struct SideEffectCase {
  std::string_view tag;
  std::string_view name;
  std::string_view value;
  std::string_view dump_after_set;  // the element alone, annotated, dirty bits of the set only
  Hidden after_set;
  std::string_view dump_after_remove;
  Hidden after_remove;
};

TEST_F(AttributeTest, SettingAndRemovingAppliesAndUndoesEachSideEffect) {
  // The input kind follows type case-insensitively but exactly: a trailing space, or an unknown
  // type like range, gives Text, as does removing type from an input. A button is Button whatever
  // type says. checked sets the checked state only on input and selected only on option, and both
  // share StateChecked.
  const SideEffectCase cases[] = {
      {"div", "id", "main", "| <div>\n|   id=\"main\"\n|   ~dirty: style\n", {"main", InputKind::None, ""},
       "| <div>\n|   ~dirty: style\n", {"", InputKind::None, ""}},
      {"div", "id", "", "| <div>\n|   id=\"\"\n|   ~dirty: style\n", {"", InputKind::None, ""},
       "| <div>\n|   ~dirty: style\n", {"", InputKind::None, ""}},
      {"div", "class", "a  b a", "| <div>\n|   class=\"a  b a\"\n|   ~dirty: style\n", {"", InputKind::None, "a b"},
       "| <div>\n|   ~dirty: style\n", {"", InputKind::None, ""}},
      {"div", "disabled", "", "| <div>\n|   disabled=\"\"\n|   ~state: disabled\n|   ~dirty: style\n",
       {"", InputKind::None, ""}, "| <div>\n|   ~dirty: style\n", {"", InputKind::None, ""}},
      {"input", "type", "checkbox", "| <input>\n|   type=\"checkbox\"\n|   ~dirty: style\n",
       {"", InputKind::Checkbox, ""}, "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
      {"input", "TYPE", "CheckBox", "| <input>\n|   type=\"CheckBox\"\n|   ~dirty: style\n",
       {"", InputKind::Checkbox, ""}, "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
      {"input", "type", "rAdIo", "| <input>\n|   type=\"rAdIo\"\n|   ~dirty: style\n", {"", InputKind::Radio, ""},
       "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
      {"input", "type", "Submit", "| <input>\n|   type=\"Submit\"\n|   ~dirty: style\n",
       {"", InputKind::Button, ""}, "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
      {"input", "type", "reset", "| <input>\n|   type=\"reset\"\n|   ~dirty: style\n", {"", InputKind::Button, ""},
       "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
      {"input", "type", "button", "| <input>\n|   type=\"button\"\n|   ~dirty: style\n",
       {"", InputKind::Button, ""}, "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
      {"input", "type", "range", "| <input>\n|   type=\"range\"\n|   ~dirty: style\n", {"", InputKind::Text, ""},
       "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
      {"input", "type", "checkbox ", "| <input>\n|   type=\"checkbox \"\n|   ~dirty: style\n",
       {"", InputKind::Text, ""}, "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
      {"button", "type", "checkbox", "| <button>\n|   type=\"checkbox\"\n|   ~dirty: style\n",
       {"", InputKind::Button, ""}, "| <button>\n|   ~dirty: style\n", {"", InputKind::Button, ""}},
      {"input", "checked", "", "| <input>\n|   checked=\"\"\n|   ~state: checked\n|   ~dirty: style\n",
       {"", InputKind::Text, ""}, "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
      {"option", "selected", "", "| <option>\n|   selected=\"\"\n|   ~state: checked\n|   ~dirty: style\n",
       {"", InputKind::None, ""}, "| <option>\n|   ~dirty: style\n", {"", InputKind::None, ""}},
      {"div", "checked", "", "| <div>\n|   checked=\"\"\n|   ~dirty: style\n", {"", InputKind::None, ""},
       "| <div>\n|   ~dirty: style\n", {"", InputKind::None, ""}},
      {"input", "selected", "", "| <input>\n|   selected=\"\"\n|   ~dirty: style\n", {"", InputKind::Text, ""},
       "| <input>\n|   ~dirty: style\n", {"", InputKind::Text, ""}},
  };
  for (const SideEffectCase& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::string(c.name) + "=" + std::string(c.value));
    Node* node = el(c.tag);
    // Cleared so that the dump shows only the dirty bits the set itself adds.
    node->dirty = 0;
    ASSERT_EQ(set(node, c.name, c.value), EngineStatus::Ok) << last_error();
    EXPECT_EQ(dump(node, DumpAnnotations), c.dump_after_set);
    // An empty id value still leaves the id atom at kNoAtom, so it reads as empty.
    EXPECT_EQ(doc->atoms.text(node->id), c.after_set.id);
    EXPECT_EQ(node->input_kind, c.after_set.kind);
    EXPECT_EQ(class_names(node, " "), c.after_set.classes);

    // Cleared again so that removal's own marking is seen apart from the set's.
    node->dirty = 0;
    remove_attribute(node, c.name.data(), c.name.size());
    EXPECT_EQ(dump(node, DumpAnnotations), c.dump_after_remove);
    // Whatever was set, removal leaves the id atom at kNoAtom and the class list pointer null.
    EXPECT_EQ(node->id, kNoAtom);
    EXPECT_EQ(node->input_kind, c.after_remove.kind);
    EXPECT_EQ(class_names(node, " "), c.after_remove.classes);
    EXPECT_EQ(node->classes, nullptr);
    // Detaches the node so that each case starts from a fresh element.
    remove(node);
  }
}

TEST_F(AttributeTest, DirAttributeTellsTheDocumentOnce) {
  Node* node = el("div");
  EXPECT_FALSE(doc->dir_seen);
  // The name is matched without case like any attribute name, and the value rtl is what sets the
  // flag here.
  ASSERT_EQ(set(node, "DIR", "rtl"), EngineStatus::Ok);
  EXPECT_TRUE(doc->dir_seen);
  remove_attribute(node, "dir", 3);
  EXPECT_TRUE(doc->dir_seen) << "another element may still carry one; the flag only saves work";
}

TEST_F(AttributeTest, IdIsFoundThroughTheDocumentAndForgottenOnRemoval) {
  Node* node = el("div", {{"id", "Main"}});
  add(doc_root, {node});
  EXPECT_EQ(get_element_by_id(doc, "Main", 4), node);
  // Changing the id moves the document's id entry, so the old value no longer resolves.
  ASSERT_EQ(set(node, "id", "other"), EngineStatus::Ok);
  EXPECT_EQ(get_element_by_id(doc, "Main", 4), nullptr);
  EXPECT_EQ(get_element_by_id(doc, "other", 5), node);
  // Removal by the upper-case name still finds the id attribute.
  remove_attribute(node, "ID", 2);
  EXPECT_EQ(get_element_by_id(doc, "other", 5), nullptr);
}

TEST_F(AttributeTest, NamesAreMatchedWithoutCaseAndLookupsNeverIntern) {
  Node* node = el("div", {{"class", "x"}, {"Data-Item", "7"}});
  const std::string long_upper = "DATA-" + std::string(70, 'Q');
  const std::string long_lower = "data-" + std::string(70, 'q');
  // A name over 64 bytes is lowered through the atom table's heap path and stored under its
  // lower-case spelling.
  ASSERT_EQ(set(node, long_upper, "long"), EngineStatus::Ok);

  struct Lookup {
    std::string_view name;
    std::optional<std::string_view> value;
  };
  const Lookup lookups[] = {
      {"CLASS", "x"}, {"class", "x"}, {"data-item", "7"}, {"DATA-ITEM", "7"},
      {long_lower, "long"}, {long_upper, "long"}, {"title", std::nullopt}, {"clas", std::nullopt},
  };
  // Lookups must not grow the atom table, so unknown names like clas and title are not interned
  // along the way.
  const std::uint32_t atoms_before = doc->atoms.count();
  for (const Lookup& lookup : lookups) {
    SCOPED_TRACE(std::string(lookup.name));
    EXPECT_EQ(get_attribute(node, lookup.name.data(), lookup.name.size()), lookup.value);
    EXPECT_EQ(has_attribute(node, lookup.name.data(), lookup.name.size()), lookup.value.has_value());
  }
  // Removing a name that was never interned is a no-op and interns nothing either.
  remove_attribute(node, "never-seen-name", 15);
  EXPECT_EQ(doc->atoms.count(), atoms_before);
  EXPECT_EQ(dump(node), "| <div>\n|   class=\"x\"\n|   data-item=\"7\"\n|   " + long_lower + "=\"long\"\n");
}

TEST_F(AttributeTest, GettersAndRemovalIgnoreUnsuitableNodes) {
  Node* text = txt("t");
  Node* node = el("div", {{"a", "1"}});
  EXPECT_EQ(get_attribute(nullptr, "a", 1), std::nullopt);
  EXPECT_EQ(get_attribute(text, "a", 1), std::nullopt);
  EXPECT_EQ(get_attribute(doc_root, "a", 1), std::nullopt);
  // A null or zero-length name reads as absent rather than as an error.
  EXPECT_EQ(get_attribute(node, nullptr, 0), std::nullopt);
  EXPECT_EQ(get_attribute(node, "a", 0), std::nullopt);
  EXPECT_FALSE(has_attribute(text, "a", 1));
  remove_attribute(nullptr, "a", 1);
  remove_attribute(text, "a", 1);
  // A null name with a length removes nothing, so a stays.
  remove_attribute(node, nullptr, 1);
  EXPECT_EQ(get_attribute(node, "a", 1), "1");
}

TEST_F(AttributeTest, BadArgumentsFailAndChangeNothing) {
  Node* node = el("div", {{"a", "1"}});
  Node* text = txt("t");
  // Snapshot with annotations, so that any change to states or dirty bits would show.
  const std::string before = dump(node, DumpAnnotations);
  struct Case {
    const char* label;
    Node* node;
    const char* name;
    std::size_t length;
    const char* value;
    std::size_t value_length;
  };
  const Case cases[] = {
      {"null element", nullptr, "a", 1, "v", 1},
      {"text node", text, "a", 1, "v", 1},
      {"document root", doc_root, "a", 1, "v", 1},
      {"null name", node, nullptr, 1, "v", 1},
      {"empty name", node, "a", 0, "v", 1},
      {"null value with a length", node, "a", 1, nullptr, 3},
      {"name beyond 32 bits", node, "a", std::size_t{UINT32_MAX} + 1, "v", 1},
      {"value beyond 32 bits", node, "a", 1, "v", std::size_t{UINT32_MAX} + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(set_attribute(c.node, c.name, c.length, c.value, c.value_length), EngineStatus::BadArgument);
    // Every rejection reports the same message, whichever argument caused it.
    EXPECT_STREQ(last_error(), "set_attribute: bad argument");
    EXPECT_EQ(dump(node, DumpAnnotations), before);
  }
  // A null value is refused only when its length is nonzero.
  EXPECT_EQ(set_attribute(node, "b", 1, nullptr, 0), EngineStatus::Ok) << "null is allowed for an empty value";
  EXPECT_EQ(get_attribute(node, "b", 1), "");
}

TEST_F(AttributeTest, ValuesAreCopiedNulTerminatedIntoGrowingStorage) {
  Node* node = el("div");
  struct Step {
    std::size_t length;
    std::uint32_t capacity;
  };
  // The first record, then growing and shrinking values in the same record.
  const Step steps[] = {{0, 0}, {1, 16}, {15, 16}, {16, 32}, {3, 32}, {33, 64}, {100, 128}, {0, 128}};
  AttributeRecord* record = nullptr;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.length);
    std::string value(step.length, 'v');
    if (!value.empty()) value.back() = 'z';
    ASSERT_EQ(set(node, "title", value), EngineStatus::Ok);
    if (record == nullptr) record = node->attributes;
    EXPECT_EQ(node->attributes, record) << "the record is reused";
    EXPECT_EQ(record->next, nullptr);
    // Capacity is the value length plus its NUL, rounded up to a power of two from 16, and it
    // never shrinks. 15 bytes need 16; 16 need 17 and get 32; 33 need 34 and get 64; a later 3 or
    // 0 keeps the larger buffer.
    EXPECT_EQ(record->capacity, step.capacity);
    EXPECT_EQ(get_attribute(node, "title", 5), value);
    // At capacity 0 there may be no buffer, so the terminator is checked only when one exists.
    if (record->value != nullptr) {
      EXPECT_EQ(record->value[step.length], '\0');
    }
  }
  // A value taken from the attribute itself survives being stored again.
  ASSERT_EQ(set(node, "title", "abcdef"), EngineStatus::Ok);
  // own points into the record's buffer, so the next set copies a substring out of the same buffer
  // it writes into.
  const std::string_view own = *get_attribute(node, "title", 5);
  ASSERT_EQ(set(node, "title", own.substr(2)), EngineStatus::Ok);
  EXPECT_EQ(get_attribute(node, "title", 5), "cdef");
  const std::string long_value(200, 'L');
  ASSERT_EQ(set(node, "title", long_value), EngineStatus::Ok);
  // own_long points into title's buffer, which must stay readable while alt copies from it into a
  // record of its own.
  const std::string_view own_long = *get_attribute(node, "title", 5);
  ASSERT_EQ(set(node, "alt", own_long), EngineStatus::Ok);
  EXPECT_EQ(get_attribute(node, "alt", 3), long_value);
}

TEST_F(AttributeTest, NewRecordsGoFirstAndRemovedOnesAreRecycled) {
  Node* node = el("div", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  std::string order;
  for (AttributeRecord* r = node->attributes; r != nullptr; r = r->next) order += doc->atoms.text(r->name);
  // New records are pushed at the head of the list, so a walk gives the reverse of the order in
  // which they were set.
  EXPECT_EQ(order, "cba");
  const std::size_t free_before = doc->free_attributes.count();
  remove_attribute(node, "b", 1);
  // The removed record goes onto the document's free list rather than being dropped.
  EXPECT_EQ(doc->free_attributes.count(), free_before + 1);
  const std::size_t arena_before = doc->arena.total();
  ASSERT_EQ(set(node, "d", "4"), EngineStatus::Ok);
  EXPECT_EQ(doc->free_attributes.count(), free_before);
  EXPECT_EQ(doc->arena.total(), arena_before) << "the recycled record is taken before new storage";
  EXPECT_EQ(dump(node), "| <div>\n|   a=\"1\"\n|   c=\"3\"\n|   d=\"4\"\n");
}

// A sheet stand-in mentioning one data- attribute in a selector.
bool mentions_data_mentioned(const Document* document, Atom name) {
  // Only data-mentioned is reported as appearing in a selector.
  return document->atoms.text(name) == "data-mentioned";
}

TEST_F(AttributeTest, DataAttributesRestyleOnlyWhenASheetMentionsThem) {
  doc->sheets.mentions_attribute = mentions_data_mentioned;
  struct Case {
    std::string_view name;
    bool restyles;
  };
  // Only data- followed by at least one more character skips restyling. data- alone, datax, dat
  // and data_x restyle like ordinary names, and a data- name that a sheet mentions restyles,
  // whatever its case.
  const Case cases[] = {
      {"data-x", false},      {"DATA-X", false},        {"Data-Long-Name", false}, {"data-", true},
      {"datax", true},        {"dat", true},             {"title", true},           {"data-mentioned", true},
      {"DATA-MENTIONED", true}, {"data_x", true},
  };
  Node* node = el("span");
  add(doc_root, {add(el("div"), {node})});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    Result<Atom> atom = doc->atoms.intern_name(c.name.data(), c.name.size());
    ASSERT_TRUE(atom.ok());
    EXPECT_EQ(attribute_affects_style(doc, atom.value()), c.restyles);

    clear_dirty();
    ASSERT_EQ(set(node, c.name, "1"), EngineStatus::Ok);
    // A restyle marks the node with DirtyStyle and its parent with DirtyDescendant; an unmentioned
    // data- attribute marks neither.
    EXPECT_EQ(node->dirty, c.restyles ? DirtyStyle : 0);
    EXPECT_EQ(node->parent->dirty, c.restyles ? DirtyDescendant : 0);
    clear_dirty();
    remove_attribute(node, c.name.data(), c.name.size());
    EXPECT_EQ(node->dirty, c.restyles ? DirtyStyle : 0);
  }
  // With the hook cleared, no data- name counts as mentioned.
  doc->sheets.mentions_attribute = nullptr;
  Result<Atom> mentioned = doc->atoms.intern_name("data-mentioned", 14);
  EXPECT_FALSE(attribute_affects_style(doc, mentioned.value())) << "no sheet, no mention";
}

TEST_F(AttributeTest, MarkingFollowsTheNameOfTheAttribute) {
  struct Case {
    std::string_view name;
    std::string_view dirty;  // the ~dirty line of the element, empty for none
  };
  // title and style only restyle; value, placeholder, src, width and height also mark layout and
  // paint; a data- name marks nothing.
  const Case cases[] = {
      {"title", "style"},
      {"value", "style layout paint"},
      {"placeholder", "style layout paint"},
      {"src", "style layout paint"},
      {"WIDTH", "style layout paint"},
      {"height", "style layout paint"},
      {"data-width", ""},
      {"style", "style"},
  };
  Node* node = el("p");
  add(doc_root, {add(el("div"), {node})});
  int changes = 0;
  // A captureless lambda converts to the plain function pointer the document stores; it counts
  // each change report through the user-data pointer.
  doc->change_callback = [](void* counter) { ++*static_cast<int*>(counter); };
  doc->change_user_data = &changes;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    std::string lower(c.name);
    for (char& ch : lower) ch = ascii_lower(ch);
    const std::string dirty_line = c.dirty.empty() ? "" : "|     ~dirty: " + std::string(c.dirty) + "\n";
    // The parent div shows only descendant, two columns less indented than the p's own lines.
    const std::string parent_line = c.dirty.empty() ? "" : "|   ~dirty: descendant\n";
    // Setting and then removing must mark the same bits and report the change the same way.
    for (bool removing : {false, true}) {
      clear_dirty();
      changes = 0;
      if (removing) {
        remove_attribute(node, c.name.data(), c.name.size());
      } else {
        ASSERT_EQ(set(node, c.name, "1"), EngineStatus::Ok);
      }
      const std::string attribute_line = removing ? "" : "|     " + lower + "=\"1\"\n";
      EXPECT_EQ(dump(nullptr, DumpAnnotations), "| <div>\n" + parent_line + "|   <p>\n" + attribute_line + dirty_line);
      EXPECT_EQ(changes, c.dirty.empty() ? 0 : 1) << "the change callback follows the marking";
    }
  }
}

// ---------------------------------------------------------------- out of memory

class AttributeSweepTest : public DomTest {
 public:
  using DomTest::add;
  using DomTest::doc;
  using DomTest::doc_root;
  using DomTest::dump;
  using DomTest::el;
  // An empty TestBody makes the fixture constructible outside a TEST_F, so each sweep pass can
  // build a fresh document of its own.
  void TestBody() override {}
};

struct SweepCase {
  const char* label;
  // Builds the starting node; the sweep puts it into the tree.
  std::function<Node*(AttributeSweepTest&)> build;
  // Runs once per pass on the node after it is in the tree; its status is checked against what the
  // failure did.
  std::function<EngineStatus(Node*)> operation;
  // Whether the operation may take all it needs from storage at hand.
  bool may_not_allocate = false;
};

// Interns fillers until the atom table is full, so the next new name makes
// it grow (an allocation the sweep can refuse).
Node* with_full_atom_table(Node* node) {
  Document* document = node->document;
  // Stops when count reaches entry_capacity, so the entry array is exactly full and the next new
  // atom needs a larger one.
  for (int i = 0; document->atoms.count() < document->atoms.entry_capacity(); ++i) {
    const std::string filler = "filler-" + std::to_string(i);
    EXPECT_TRUE(document->atoms.intern(filler.data(), filler.size()).ok());
  }
  return node;
}

std::string many_classes(int count, const char* prefix) {
  // many_classes(3, "k") gives "k0 k1 k2".
  std::string value;
  for (int i = 0; i < count; ++i) value += (i > 0 ? " " : "") + std::string(prefix) + std::to_string(i);
  return value;
}

TEST(AttributeOutOfMemory, EveryFailureLeavesTheNodeAsItWas) {
  const std::string forty = many_classes(40, "k");
  const std::string long_value(300, 'w');
  // The two cases marked true may complete without any heap request, so the sweep cannot require a
  // refused request from them.
  const SweepCase cases[] = {
      {"new attribute", [](AttributeSweepTest& t) { return t.el("div", {{"a", "1"}}); },
       [](Node* n) { return set(n, "brand-new-name", "value"); }},
      {"existing attribute, longer value", [](AttributeSweepTest& t) { return t.el("div", {{"title", "short"}}); },
       [&](Node* n) { return set(n, "title", long_value); }},
      {"new id", [](AttributeSweepTest& t) { return t.el("div", {{"id", "old"}}); },
       [](Node* n) { return set(n, "id", "fresh-id"); },
       true},
      {"new id growing the atom table",
       [](AttributeSweepTest& t) { return with_full_atom_table(t.el("div", {{"id", "old"}})); },
       [](Node* n) { return set(n, "id", "fresh-id"); }},
      {"new attribute name growing the atom table",
       [](AttributeSweepTest& t) { return with_full_atom_table(t.el("div")); },
       [](Node* n) { return set(n, "fresh-name", "v"); }},
      {"class names growing the atom table",
       [](AttributeSweepTest& t) { return with_full_atom_table(t.el("div", {{"class", "a"}})); },
       [&](Node* n) { return set(n, "class", forty); }},
      {"add_class growing the atom table",
       [](AttributeSweepTest& t) { return with_full_atom_table(t.el("div", {{"class", "a"}})); },
       [](Node* n) { return add_class(n, "fresh", 5); }},
      {"class with many names", [](AttributeSweepTest& t) { return t.el("div", {{"class", "a b"}}); },
       [&](Node* n) { return set(n, "class", forty); }},
      {"class beside disabled", [](AttributeSweepTest& t) { return t.el("input"); },
       [](Node* n) { return set(n, "class", "one two one three"); }},
      {"add_class growing the list", [](AttributeSweepTest& t) { return t.el("div", {{"class", "a b c d"}}); },
       [](Node* n) { return add_class(n, "e", 1); }},
      {"add_class creating the attribute", [](AttributeSweepTest& t) { return t.el("div"); },
       [](Node* n) { return add_class(n, "first", 5); }},
      {"remove_class", [&](AttributeSweepTest& t) { return t.el("div", {{"class", "alpha beta gamma"}}); },
       [](Node* n) { return remove_class(n, "beta", 4); }},
      {"set_value on a text field", [](AttributeSweepTest& t) { return t.el("input", {{"value", "v"}}); },
       [&](Node* n) { return set_value(n, long_value.data(), long_value.size()); }},
      {"set_value on a checkbox", [](AttributeSweepTest& t) { return t.el("input", {{"type", "checkbox"}}); },
       [](Node* n) { return set_value(n, "on", 2); }},
      {"set_disabled", [](AttributeSweepTest& t) { return t.el("button"); },
       [](Node* n) {
         set_disabled(n, true);
         return EngineStatus::Ok;
       },
       true},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.label);
    bool succeeded = false;
    std::uint64_t failures = 0;
    // Each pass builds a fresh document and refuses the n-th heap request. The loop ends at the
    // first n beyond the number of requests the operation makes.
    for (std::uint64_t n = 1; n < 100 && !succeeded; ++n) {
      SCOPED_TRACE(n);
      AttributeSweepTest test;
      Node* node = c.build(test);
      test.add(test.doc_root, {node});
      const std::string before = test.dump(nullptr, DumpAnnotations);
      // Counted by walking the list, because a failure must neither add a record nor drop one.
      const std::uint32_t attributes_before = [&] {
        std::uint32_t count = 0;
        for (AttributeRecord* r = node->attributes; r != nullptr; r = r->next) ++count;
        return count;
      }();
      fail_nth_allocation(n);
      const EngineStatus status = c.operation(node);
      // A failure still pending means the operation made fewer than n requests and ran unhindered.
      const bool failure_happened = !allocation_failure_pending();
      // Disarmed before the checks below, whose own allocations must succeed.
      fail_nth_allocation(0);
      if (!failure_happened) {
        EXPECT_EQ(status, EngineStatus::Ok) << last_error();
        EXPECT_NE(test.dump(nullptr, DumpAnnotations), before) << "the operation did something";
        succeeded = true;
      } else {
        ++failures;
        // Ok is accepted after a refused request, but only together with a dump identical to the
        // snapshot.
        if (status != EngineStatus::Ok) {
          EXPECT_EQ(status, EngineStatus::OutOfMemory);
          EXPECT_STREQ(last_error(), "out of memory");
        }
        EXPECT_EQ(test.dump(nullptr, DumpAnnotations), before);
        std::uint32_t attributes_after = 0;
        for (AttributeRecord* r = node->attributes; r != nullptr; r = r->next) ++attributes_after;
        EXPECT_EQ(attributes_after, attributes_before);
      }
      // The document structure is checked on every pass, failed or not.
      EXPECT_EQ(check_tree(test.doc), EngineStatus::Ok) << last_error();
    }
    EXPECT_TRUE(succeeded);
    // Every case that must allocate has to meet at least one refused request, or the sweep proved
    // nothing for it.
    EXPECT_TRUE(c.may_not_allocate || failures > 0) << "the sweep reached no allocation";
  }
}

}  // namespace
}  // namespace dunmere::dom::testing
