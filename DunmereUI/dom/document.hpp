#pragma once
// A document: its storage, its tree and the bookkeeping shared by the tree
// operations, attributes, form state and dispatch. Internal to the engine.
#include <cstddef>
#include <cstdint>

#include "dom/arena.hpp"
#include "dom/atoms.hpp"
#include "dom/node.hpp"
#include "dom/services.hpp"
#include "dom/status.hpp"

namespace dunmere {

namespace css {
struct StyleState;
}  // namespace css

namespace dom {

// What the stylesheets tell dirty marking. The cascade fills it in; until
// then no sheet uses anything.
struct SheetUse {
  bool uses_has = false;         // some author selector has :has()
  bool uses_structural = false;  // :first-child, :nth-*, :empty, ...
  // "+" or "~": a change to one element can restyle its later siblings,
  // so the parent is marked instead.
  bool uses_sibling_combinators = false;
  // :focus-within: a focus change restyles the ancestors of the old and the
  // new focused element.
  bool uses_focus_within = false;
  // Whether an attribute selector of the user-agent or author sheet names
  // `name`; null means none does.
  bool (*mentions_attribute)(const Document* document, Atom name) = nullptr;
};

struct ImageRegistry;

using ChangeCallback = void (*)(void* user_data);
// Runs once the outermost dispatch has ended, when the owner asked to go
// away during it; it destroys the document among other things.
using ReleaseCallback = void (*)(void* owner);

}  // namespace dom

struct Document {
  dom::Arena arena;
  dom::AtomTable atoms;
  Node* root;  // node type DocumentRoot
  Node* html;
  Node* head;
  Node* body;
  dom::FreeList<Node> free_nodes;
  dom::FreeList<dom::AttributeRecord> free_attributes;
  dom::FreeList<dom::ListenerRecord> free_listeners;
  std::uint32_t node_count;  // every live node, the root included

  // Heads of subtrees that are not in the tree: created and not yet
  // inserted, and removed during a dispatch. Both are doubly linked through
  // the heads' sibling fields.
  Node* detached_first;
  Node* deferred_first;

  std::uint32_t dispatch_depth;
  std::uint64_t dispatch_serial;  // bumped as each dispatch starts
  bool release_requested;
  // Some listener was cleared while a dispatch ran; the outermost one
  // recycles such records at its end.
  bool listeners_cleared;
  dom::ReleaseCallback release;
  void* release_owner;

  dom::SheetUse sheets;
  // The sheets, style arenas and restyle state (css/cascade.hpp); made by
  // the view, null in documents made without one.
  css::StyleState* styles;
  bool layout_needed;
  float viewport_width;
  float viewport_height;

  dom::TextMeasurer* measurer;
  dom::ImageDecoder* image_decoder;
  // Named pictures (image/registry.hpp); created with the first image_set
  // or lookup, freed with the document.
  dom::ImageRegistry* images;
  dom::Clipboard* clipboard;
  dom::Clock* clock;
  double frame_time_ms;

  // Interaction state (input handling). Destroying a node clears every
  // reference to it here.
  Node* hovered;
  Node* focused;
  Node* active;
  Node* open_popup;
  Node* open_popup_select;
  Node* tooltip_owner;
  Node* selection_anchor;
  Node* selection_focus;
  Node* drag_node;
  bool caret_visible;
  bool window_inactive;
  bool tooltip_showing;
  bool dir_seen;

  // Returned strings (text_content, class rewriting); doubles from 256.
  char* scratch;
  std::uint32_t scratch_length;
  std::uint32_t scratch_capacity;
  // dump_tree's text.
  char* dump;
  std::uint32_t dump_length;
  std::uint32_t dump_capacity;

  bool tree_changed;
  dom::ChangeCallback change_callback;
  void* change_user_data;
};

namespace dom {

// ------------------------------------------------------ document (document.cpp)

// An empty document: atoms interned, the root node, nothing else. Services
// and callbacks are installed by the caller.
Result<Document*> document_create();
// Frees everything, whatever state the tree is in. Null is ignored.
void document_destroy(Document* document);

// Makes room for `bytes` in the scratch buffer (doubling from 256); the
// buffer's old content is kept. Lengths beyond 32 bits are out of memory.
EngineStatus scratch_reserve(Document* document, std::size_t bytes);

// ------------------------------------------------------------- tree (tree.cpp)

// Node record from the free list or the arena, counted, detached.
Result<Node*> node_allocate(Document* document, NodeType type);
// Takes `node` out of wherever it is linked (parent, detached or deferred
// list) without marking; it is then linked nowhere.
void node_unlink(Node* node);
// After node_unlink: destroys the subtree now, or when a dispatch runs,
// queues it on the deferred list.
void destroy_or_defer(Node* subtree);
// Destroys every queued subtree (the outermost dispatch calls it at its end).
void destroy_deferred(Document* document);
// True when `node` or an ancestor heads the deferred list.
bool pending_destruction(const Node* node);

// Replaces a node's text buffer (text of a text node, typed value of a
// control). Out of memory leaves the old text.
EngineStatus node_set_text(Node* node, const char* text, std::size_t length);

// Dirty marking: bits, the layout-needed flag, :has(), the descendant bit up
// the ancestors, then the change callback.
void mark(Node* node, std::uint8_t bits);
// The nearest element ancestor-or-self with a dir attribute decides; "auto"
// marks it style-dirty. Only once the document has seen a dir attribute.
void refresh_dir(Node* node);

// Appends `child` (linked nowhere, or a detached head) as the last child of
// `parent` with no dirty marking, tree-changed flag or change callback; the
// html/head/body shortcuts still follow. For building a fresh tree in one
// go (the HTML parser), whose caller marks the root once at the end.
void append_unmarked(Node* parent, Node* child);
// The same, before `reference` (a child of `parent`).
void insert_unmarked(Node* parent, Node* child, Node* reference);

// A focus change from `old_focus` to `new_focus` (either may be null):
// marks both style-dirty, and their ancestors too when a sheet uses
// :focus-within.
void focus_changed(Node* old_focus, Node* new_focus);

// Non-generated children only.
Node* first_real_child(Node* node);
Node* next_real_sibling(Node* node);

// ---------------------------------------------------- attributes (attributes.cpp)

AttributeRecord* find_attribute(const Node* element, Atom name);
// Interned-name form of set_attribute with every side effect; the HTML
// parser uses it too.
EngineStatus set_attribute_atom(Node* element, Atom name, const char* value, std::size_t length);
// set_attribute_atom's side effects without its dirty marking, for the HTML
// parser. `known_absent`: the caller knows the element has no attribute
// `name` yet, so the record list is not searched (an element with very many
// attributes stays linear to build).
EngineStatus set_attribute_unmarked(Node* element, Atom name, const char* value, std::size_t length,
                                    bool known_absent);
// Recycles the node's attribute records and frees their values.
void release_attributes(Node* node);
// Whether setting or removing attribute `name` restyles.
bool attribute_affects_style(const Document* document, Atom name);

// ---------------------------------------------------------- classes (classes.cpp)

// Rebuilds the class list from a class attribute value.
EngineStatus rebuild_class_list(Node* element, const char* value, std::size_t length);
void release_class_list(Node* node);

// ---------------------------------------------------------- listeners (events.cpp)

void release_listeners(Node* node);
// Clears the callback of a registered listener; it is unlinked once no
// dispatch runs (the binding uses this when a handler goes away).
void clear_listener(Node* element, EventType type, EventCallback callback, void* user_data);

// ------------------------------------------------------------- tree (tree.cpp)

// Frees a subtree that is linked nowhere, now, whatever dispatch runs
// (document destruction and the end of the outermost dispatch use it).
void destroy_subtree(Node* head);

}  // namespace dom
}  // namespace dunmere
