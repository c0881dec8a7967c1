#pragma once
// The records of a document's tree. They live in the document's arena and
// free lists (never one heap object per node); variable-size parts (attribute
// values, class lists, text) are single heap blocks owned by their record.
#include <cstddef>
#include <cstdint>

#include "dom/atoms.hpp"
#include "dom/tables.hpp"
#include "dunmere/types.hpp"

namespace dunmere {

namespace dom {

struct AttributeRecord {
  AttributeRecord* next;  // first: the free list links through it
  char* value;            // NUL-terminated heap copy; null while empty and never grown
  Atom name;
  std::uint32_t length;
  std::uint32_t capacity;  // 0, 16, 32, 64, ...
};

struct ListenerRecord {
  ListenerRecord* next;  // first: the free list links through it
  EventCallback callback;  // null once cleared; unlinked when no dispatch runs
  void* user_data;
  EventType type;
  // The dispatch serial current at registration: a dispatch only calls
  // listeners registered before it started.
  std::uint64_t registered_at;
};

// Bookkeeping bits of a node that are not part of the DOM state.
enum NodeFlag : std::uint8_t {
  // The node heads a detached subtree: it sits in the document's detached
  // list (linked through its sibling fields).
  NodeDetachedRoot = 1,
  // The node heads a subtree removed during a dispatch: it sits in the
  // deferred-destruction list (linked through its sibling fields).
  NodeDeferredRoot = 2,
  // The node's computed style is one record shared with similar siblings:
  // whatever writes into it takes a private copy first (css writable_style).
  NodeStyleShared = 4,
};

inline constexpr std::uint16_t kMaxClasses = 65535;

}  // namespace dom

struct Node {
  Document* document;
  Node* parent;  // null for the document root and the heads of the two lists
  Node* first_child;
  Node* last_child;
  Node* next_sibling;
  Node* previous_sibling;
  dom::AttributeRecord* attributes;  // newest first
  dom::ListenerRecord* listeners;    // registration order
  void* computed_style;
  void* layout_box;
  void* layout_extra;
  void* control_state;
  dom::Atom* classes;  // heap array
  std::uint16_t class_count;
  std::uint16_t class_capacity;  // 4, 8, ..., 32768, then 65535
  dom::Atom id;
  dom::Atom tag;
  dom::TagId tag_id;
  dom::NodeType type;
  std::uint8_t dirty;  // dom::DirtyBit
  std::uint16_t state;  // dom::StateBit
  bool value_changed;
  dom::InputKind input_kind;
  std::uint8_t generated;  // dom::GeneratedKind
  std::uint8_t flags;      // dom::NodeFlag
  float scroll_x;
  float scroll_y;
  char* text;  // heap, NUL-terminated; null while empty and never grown
  std::uint32_t text_length;
  std::uint32_t text_capacity;
};

struct Event {
  EventType type;
  Node* target;
  Node* current_target;
  bool stop_propagation;
  bool default_prevented;
  KeyCode key;
  std::uint32_t modifiers;
  std::uint32_t key_words[2];
  float x;
  float y;
  std::int32_t button;
  const char* text;
  std::size_t text_length;
};

}  // namespace dunmere
