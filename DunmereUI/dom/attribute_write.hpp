#pragma once
// Changing an attribute's stored value and a node's class list in two steps:
// first everything that can fail (records, buffers, atoms), then the change
// itself, which cannot fail. Operations that touch both (add_class rewrites
// "class", set_attribute rebuilds the class list) prepare both before
// committing either, so running out of memory leaves the node as it was.
#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"

namespace dunmere::dom {

struct AttributeWrite {
  AttributeRecord* record = nullptr;  // the element's own, or a fresh one not yet linked
  bool linked = false;                // the record is already in the element's list
  char* buffer = nullptr;             // new value storage when the record's is too small
  std::uint32_t capacity = 0;
};

// Makes room for a value of `length` bytes in attribute `name` of `element`.
EngineStatus prepare_attribute_write(Node* element, Atom name, std::size_t length, AttributeWrite* write);
// Stores the value; `value` may point into the record's own old value.
void commit_attribute_write(Node* element, AttributeWrite* write, const char* value, std::size_t length);
// Gives back what prepare took; the element is untouched.
void abandon_attribute_write(Node* element, AttributeWrite* write);

struct ClassListBuild {
  Atom* classes = nullptr;
  std::uint16_t count = 0;
  std::uint16_t capacity = 0;
};

// Splits a class attribute value into its distinct names (first appearance
// first, at most kMaxClasses of them), interned.
EngineStatus prepare_class_list(Document* document, const char* value, std::size_t length, ClassListBuild* build);
void commit_class_list(Node* element, ClassListBuild* build);
void abandon_class_list(ClassListBuild* build);

}  // namespace dunmere::dom
