#pragma once
// Building and printing small trees in tests without the HTML parser: a
// fixture owning one document, short helpers for nodes, and the dump as a
// std::string.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dom/document.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere::dom::testing {

// The dump of `document` (from `start`, or all of it). A failing dump is a
// test failure of its own (two failed dumps must not compare equal
// unnoticed); the failure message stands in for the text.
inline std::string dump(Document* document, Node* start = nullptr, std::uint32_t options = 0) {
  std::string_view text;
  if (dump_tree(document, start, options, &text) != EngineStatus::Ok) {
    ADD_FAILURE() << "dump_tree failed: " << last_error();
    return std::string("dump failed: ") + last_error();
  }
  return std::string(text);
}

// Clears every dirty bit, so the next operation's marks stand alone.
inline void clear_dirty(Document* document) {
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
}

// The names in `node`'s class list, in order, joined by `separator`.
inline std::string class_names(const Node* node, std::string_view separator) {
  std::string names;
  for (std::uint32_t i = 0; i < node->class_count; ++i) {
    if (i > 0) names += separator;
    names += node->document->atoms.text(node->classes[i]);
  }
  return names;
}

// One document per test; check_tree must pass when the test ends.
class DomTest : public ::testing::Test {
 public:  // reachable from the lambdas of case tables
  DomTest() { open_document(); }
  ~DomTest() override { document_destroy(doc); }

  // Replaces the test's document (if any) with a fresh one; false when
  // that fails.
  bool open_document() {
    document_destroy(doc);
    Result<Document*> created = document_create();
    EXPECT_TRUE(created.ok());
    doc = created.ok() ? created.value() : nullptr;
    doc_root = doc != nullptr ? doc->root : nullptr;
    return doc != nullptr;
  }
  // For a test whose document was destroyed by the code under test (its
  // release hook): neither TearDown nor the destructor may touch it.
  void document_gone() {
    doc = nullptr;
    doc_root = nullptr;
  }

  void TearDown() override {
    if (doc != nullptr) {
      EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
    }
  }

  Node* el(std::string_view tag) {
    Node* node = create_element(doc, tag.data(), tag.size());
    EXPECT_NE(node, nullptr) << last_error();
    return node;
  }
  Node* txt(std::string_view text) {
    Node* node = create_text(doc, text.data(), text.size());
    EXPECT_NE(node, nullptr) << last_error();
    return node;
  }
  // Appends each child to `parent` and returns `parent`, so trees nest:
  // add(el("ul"), {add(el("li"), {txt("x")})}).
  Node* add(Node* parent, std::initializer_list<Node*> children) {
    for (Node* child : children) EXPECT_EQ(append(parent, child), EngineStatus::Ok) << last_error();
    return parent;
  }
  // An element with attributes given as name/value pairs.
  Node* el(std::string_view tag, std::initializer_list<std::pair<std::string_view, std::string_view>> attributes) {
    Node* node = el(tag);
    for (const auto& [name, value] : attributes)
      EXPECT_EQ(set_attribute(node, name.data(), name.size(), value.data(), value.size()), EngineStatus::Ok)
          << last_error();
    return node;
  }

  // An element appended to `parent` (the document root when null), with
  // the id `id` when one is given.
  Node* append_el(std::string_view tag, Node* parent = nullptr, const char* id = nullptr) {
    Node* node = el(tag);
    if (id != nullptr) {
      const std::string_view value(id);
      EXPECT_EQ(set_attribute(node, "id", 2, value.data(), value.size()), EngineStatus::Ok) << last_error();
    }
    EXPECT_EQ(append(parent != nullptr ? parent : doc->root, node), EngineStatus::Ok) << last_error();
    return node;
  }

  std::string dump(Node* start = nullptr, std::uint32_t options = 0) { return testing::dump(doc, start, options); }
  void clear_dirty() { testing::clear_dirty(doc); }

  Document* doc = nullptr;
  Node* doc_root = nullptr;
};

}  // namespace dunmere::dom::testing
