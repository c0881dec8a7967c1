// Tree operations: creating, linking, unlinking and destroying nodes, dirty
// marking, text and the id lookup. Every walk follows parent links in a
// loop, so a tree of any depth costs no stack.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "dom/alloc.hpp"
#include "dom/ascii.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"

namespace dunmere {
namespace dom {
namespace {

constexpr std::uint32_t kFirstTextCapacity = 16;
constexpr std::uint8_t kListHeadFlags = NodeDetachedRoot | NodeDeferredRoot;

bool is_element(const Node* node) { return node != nullptr && node->type == NodeType::Element; }

// Pushes a head on one of the document's lists (linked through its sibling
// fields; parent stays null).
void list_push(Node*& first, Node* node, std::uint8_t flag) {
  node->flags |= flag;
  node->parent = nullptr;
  node->previous_sibling = nullptr;
  node->next_sibling = first;
  if (first != nullptr) first->previous_sibling = node;
  first = node;
}

void list_take(Node*& first, Node* node, std::uint8_t flag) {
  if (node->previous_sibling != nullptr)
    node->previous_sibling->next_sibling = node->next_sibling;
  else
    first = node->next_sibling;
  if (node->next_sibling != nullptr) node->next_sibling->previous_sibling = node->previous_sibling;
  node->previous_sibling = nullptr;
  node->next_sibling = nullptr;
  node->flags &= static_cast<std::uint8_t>(~flag);
}

// The next node after `node` in document order within the subtree headed by
// `head` (generated nodes and their subtrees skipped), or null at its end.
Node* next_in_subtree(Node* node, const Node* head) {
  if (Node* child = first_real_child(node)) return child;
  while (node != head) {
    if (Node* sibling = next_real_sibling(node)) return sibling;
    node = node->parent;
  }
  return nullptr;
}

// The same with generated nodes included, for bookkeeping over every record.
Node* next_any_in_subtree(Node* node, const Node* head) {
  if (node->first_child != nullptr) return node->first_child;
  while (node != head) {
    if (node->next_sibling != nullptr) return node->next_sibling;
    node = node->parent;
  }
  return nullptr;
}

void clear_computed_styles(Node* head) {
  for (Node* node = head; node != nullptr; node = next_any_in_subtree(node, head)) node->computed_style = nullptr;
}

void forget_references(Document* document, const Node* node) {
  Node** references[] = {
      &document->html,         &document->head,           &document->body,
      &document->hovered,      &document->focused,        &document->active,
      &document->open_popup,   &document->open_popup_select, &document->tooltip_owner,
      &document->selection_anchor, &document->selection_focus, &document->drag_node,
  };
  for (Node** reference : references)
    if (*reference == node) *reference = nullptr;
}

// One node whose children are gone: its records back to the free lists.
void free_node(Node* node) {
  Document* document = node->document;
  release_attributes(node);
  release_class_list(node);
  release_listeners(node);
  heap_free(node->text);
  forget_references(document, node);
  std::memset(static_cast<void*>(node), 0, sizeof(Node));
  document->free_nodes.give(node);
  --document->node_count;
}

bool tag_is(const Node* node, TagId id) { return is_element(node) && node->tag_id == id; }

// The html, head and body shortcuts follow the first such element put in
// its place.
void note_shortcuts(Document* document, Node* parent, Node* child) {
  if (parent == document->root && document->html == nullptr && tag_is(child, TagId::Html)) {
    document->html = child;
    for (Node* c = first_real_child(child); c != nullptr; c = next_real_sibling(c)) note_shortcuts(document, child, c);
    return;
  }
  if (parent == document->html && parent != nullptr) {
    if (document->head == nullptr && tag_is(child, TagId::Head)) document->head = child;
    if (document->body == nullptr && tag_is(child, TagId::Body)) document->body = child;
  }
}

// Whether taking `child` away from (or giving it to) a parent restyles the
// parent: structural selectors depend on the children, list items number.
bool parent_restyles(const Document* document, const Node* child) {
  return document->sheets.uses_structural || tag_is(child, TagId::Li);
}

void mark_former_parent(Node* parent, const Node* child) {
  std::uint8_t bits = DirtyLayout | DirtyPaint;
  // Under :has() a removal can change what any ancestor matches; a style
  // mark widens to the whole document.
  if (parent_restyles(parent->document, child) || parent->document->sheets.uses_has) bits |= DirtyStyle;
  // With "+" or "~" the later siblings of the removed child match anew:
  // the parent's subtree is restyled (the parent itself did not change, so
  // its own siblings need nothing, as when a child is inserted).
  if (parent->document->sheets.uses_sibling_combinators) parent->dirty |= DirtyStyle;
  mark(parent, bits);
}

// Where an appended child goes: before a generated ::after, which stays
// last, or at the end.
Node* append_reference(Node* parent) {
  Node* last = parent->last_child;
  return last != nullptr && last->generated == GeneratedAfter ? last : nullptr;
}

// Whether `node` is `subtree` or inside it (a climb from `node`).
bool within(const Node* node, const Node* subtree) {
  for (; node != nullptr; node = node->parent)
    if (node == subtree) return true;
  return false;
}

// A subtree holding the focused element leaves `from` or arrives under it:
// with :focus-within in a sheet, every element ancestor changes.
void mark_focus_ancestors(Node* subtree, Node* from) {
  Document* document = subtree->document;
  if (!document->sheets.uses_focus_within || document->focused == nullptr || !within(document->focused, subtree)) return;
  for (Node* up = from; is_element(up); up = up->parent) {
    if ((up->dirty & DirtyStyle) != 0) continue;
    mark(up, DirtyStyle);
  }
}

void link_before(Node* parent, Node* child, Node* reference) {
  child->parent = parent;
  if (reference == nullptr) {
    child->previous_sibling = parent->last_child;
    child->next_sibling = nullptr;
    if (parent->last_child != nullptr)
      parent->last_child->next_sibling = child;
    else
      parent->first_child = child;
    parent->last_child = child;
    return;
  }
  child->next_sibling = reference;
  child->previous_sibling = reference->previous_sibling;
  if (reference->previous_sibling != nullptr)
    reference->previous_sibling->next_sibling = child;
  else
    parent->first_child = child;
  reference->previous_sibling = child;
}

void mark_descendant_upwards(Node* from) {
  for (Node* up = from; up != nullptr && (up->dirty & DirtyDescendant) == 0; up = up->parent) up->dirty |= DirtyDescendant;
}

}  // namespace

// ----------------------------------------------------------------- records

Result<Node*> node_allocate(Document* document, NodeType type) {
  Result<Node*> taken = document->free_nodes.take(document->arena);
  if (!taken.ok()) return taken.status();
  Node* node = taken.value();
  node->document = document;
  node->type = type;
  node->tag_id = TagId::None;
  ++document->node_count;
  if (type != NodeType::DocumentRoot) list_push(document->detached_first, node, NodeDetachedRoot);
  return node;
}

void node_unlink(Node* node) {
  Document* document = node->document;
  if ((node->flags & NodeDetachedRoot) != 0) {
    list_take(document->detached_first, node, NodeDetachedRoot);
  } else if ((node->flags & NodeDeferredRoot) != 0) {
    list_take(document->deferred_first, node, NodeDeferredRoot);
  } else if (Node* parent = node->parent) {
    if (node->previous_sibling != nullptr)
      node->previous_sibling->next_sibling = node->next_sibling;
    else
      parent->first_child = node->next_sibling;
    if (node->next_sibling != nullptr)
      node->next_sibling->previous_sibling = node->previous_sibling;
    else
      parent->last_child = node->previous_sibling;
  }
  node->parent = nullptr;
  node->previous_sibling = nullptr;
  node->next_sibling = nullptr;
}

void destroy_subtree(Node* head) {
  // Strip the first leaf again and again: children go before their parent,
  // and only parent links are needed to climb back.
  Node* node = head;
  for (;;) {
    while (node->first_child != nullptr) node = node->first_child;
    if (node == head) {
      free_node(node);
      return;
    }
    Node* parent = node->parent;
    parent->first_child = node->next_sibling;
    if (parent->first_child != nullptr)
      parent->first_child->previous_sibling = nullptr;
    else
      parent->last_child = nullptr;
    free_node(node);
    node = parent;
  }
}

void destroy_or_defer(Node* subtree) {
  Document* document = subtree->document;
  if (document->dispatch_depth > 0) {
    // A running listener may still read it; the outermost dispatch frees it.
    clear_computed_styles(subtree);
    list_push(document->deferred_first, subtree, NodeDeferredRoot);
    return;
  }
  destroy_subtree(subtree);
}

void destroy_deferred(Document* document) {
  while (document->deferred_first != nullptr) {
    Node* head = document->deferred_first;
    node_unlink(head);
    destroy_subtree(head);
  }
}

bool pending_destruction(const Node* node) {
  while (node->parent != nullptr) node = node->parent;
  return (node->flags & NodeDeferredRoot) != 0;
}

EngineStatus node_set_text(Node* node, const char* text, std::size_t length) {
  if (length >= UINT32_MAX) return fail_out_of_memory();
  if (length + 1 > node->text_capacity) {
    std::uint64_t capacity = node->text_capacity == 0 ? kFirstTextCapacity : node->text_capacity;
    while (capacity < length + 1) capacity *= 2;
    if (capacity > UINT32_MAX) capacity = UINT32_MAX;
    char* grown = static_cast<char*>(heap_allocate(static_cast<std::size_t>(capacity)));
    if (grown == nullptr) return fail_out_of_memory();
    // `text` may point into the old buffer: copy before freeing it.
    if (length != 0) std::memcpy(grown, text, length);
    heap_free(node->text);
    node->text = grown;
    node->text_capacity = static_cast<std::uint32_t>(capacity);
  } else if (length != 0) {
    std::memmove(node->text, text, length);
  }
  if (node->text != nullptr) node->text[length] = '\0';
  node->text_length = static_cast<std::uint32_t>(length);
  return EngineStatus::Ok;
}

void insert_unmarked(Node* parent, Node* child, Node* reference) {
  node_unlink(child);
  link_before(parent, child, reference != nullptr ? reference : append_reference(parent));
  note_shortcuts(parent->document, parent, child);
}

void append_unmarked(Node* parent, Node* child) { insert_unmarked(parent, child, nullptr); }

// ------------------------------------------------------------------ marking

void mark(Node* node, std::uint8_t bits) {
  if (node == nullptr) return;
  Document* document = node->document;
  // With "+" or "~" in a sheet, an element's change can restyle any later
  // sibling: restyling the parent's subtree covers them all.
  if ((bits & DirtyStyle) != 0 && document->sheets.uses_sibling_combinators && is_element(node->parent))
    node->parent->dirty |= DirtyStyle;
  node->dirty |= bits;
  if ((bits & (DirtyStyle | DirtyLayout)) != 0) document->layout_needed = true;
  if ((bits & DirtyStyle) != 0 && document->sheets.uses_has && document->html != nullptr) {
    document->html->dirty |= DirtyStyle;
    mark_descendant_upwards(document->html->parent);
  }
  mark_descendant_upwards(node->parent);
  if (document->change_callback != nullptr) document->change_callback(document->change_user_data);
}

void refresh_dir(Node* node) {
  if (node == nullptr || !node->document->dir_seen) return;
  for (Node* up = node; up != nullptr; up = up->parent) {
    if (!is_element(up)) continue;
    const AttributeRecord* dir = find_attribute(up, kAtomDir);
    if (dir == nullptr) continue;
    static constexpr char kAuto[] = "auto";
    bool is_auto = dir->length == 4;
    for (std::uint32_t i = 0; is_auto && i < 4; ++i) is_auto = ascii_lower(dir->value[i]) == kAuto[i];
    if (is_auto) mark(up, DirtyStyle);
    return;
  }
}

void focus_changed(Node* old_focus, Node* new_focus) {
  for (Node* node : {old_focus, new_focus}) {
    if (node == nullptr) continue;
    mark(node, DirtyStyle);
    if (!node->document->sheets.uses_focus_within) continue;
    for (Node* up = node->parent; is_element(up); up = up->parent) {
      if ((up->dirty & DirtyStyle) != 0) continue;
      mark(up, DirtyStyle);
    }
  }
}

// ------------------------------------------------------------------- walking

Node* first_real_child(Node* node) {
  if (node == nullptr) return nullptr;
  Node* child = node->first_child;
  while (child != nullptr && child->generated != GeneratedNone) child = child->next_sibling;
  return child;
}

Node* next_real_sibling(Node* node) {
  if (node == nullptr || (node->flags & kListHeadFlags) != 0) return nullptr;
  Node* sibling = node->next_sibling;
  while (sibling != nullptr && sibling->generated != GeneratedNone) sibling = sibling->next_sibling;
  return sibling;
}

}  // namespace dom

using dom::DirtyLayout;
using dom::DirtyPaint;
using dom::DirtyStyle;
using dom::NodeType;

// --------------------------------------------------------------- interface

Node* create_element(Document* document, const char* name, std::size_t length) {
  if (document == nullptr || name == nullptr || length == 0 || length > UINT32_MAX) {
    dom::fail(EngineStatus::BadArgument, "create_element: bad argument");
    return nullptr;
  }
  Result<dom::Atom> tag = document->atoms.intern_name(name, length);
  if (!tag.ok()) {
    if (tag.status() == EngineStatus::OutOfMemory)
      dom::fail_out_of_memory();
    else
      dom::fail(EngineStatus::BadArgument, "create_element: bad argument");
    return nullptr;
  }
  Result<Node*> allocated = dom::node_allocate(document, NodeType::Element);
  if (!allocated.ok()) {
    dom::fail_out_of_memory();
    return nullptr;
  }
  Node* node = allocated.value();
  node->tag = tag.value();
  node->tag_id = dom::tag_lookup(name, length);
  switch (node->tag_id) {
    case dom::TagId::Input:
    case dom::TagId::Textarea: node->input_kind = dom::InputKind::Text; break;
    case dom::TagId::Select: node->input_kind = dom::InputKind::Select; break;
    case dom::TagId::Button: node->input_kind = dom::InputKind::Button; break;
    default: break;
  }
  return node;
}

Node* create_text(Document* document, const char* text, std::size_t length) {
  if (document == nullptr || (text == nullptr && length != 0)) {
    dom::fail(EngineStatus::BadArgument, "create_text: bad argument");
    return nullptr;
  }
  if (length >= UINT32_MAX) {
    dom::fail(EngineStatus::BadArgument, "create_text: bad argument");
    return nullptr;
  }
  Result<Node*> allocated = dom::node_allocate(document, NodeType::Text);
  if (!allocated.ok()) {
    dom::fail_out_of_memory();
    return nullptr;
  }
  Node* node = allocated.value();
  if (dom::node_set_text(node, text, length) != EngineStatus::Ok) {
    dom::node_unlink(node);
    dom::destroy_subtree(node);
    dom::fail_out_of_memory();
    return nullptr;
  }
  return node;
}

EngineStatus insert(Node* parent, Node* child, Node* reference) {
  if (parent == nullptr || child == nullptr || parent->document != child->document)
    return dom::fail(EngineStatus::BadArgument, "insert: bad argument");
  Document* document = parent->document;

  // The child's own climb says whether it is about to be destroyed and
  // whether it is in the document's tree.
  Node* child_top = child;
  while (child_top->parent != nullptr) child_top = child_top->parent;
  const bool child_in_tree = child_top == document->root;
  // The parent's climb answers whether the child is the parent or one of
  // its ancestors, whether the parent is about to be destroyed and whether
  // it is in the tree. Each question may have its answer already: a child
  // without children can only be the parent itself, nothing is pending
  // while the deferred list is empty, and styles need clearing only for a
  // child leaving the tree. So appending fresh nodes, however deep, never
  // climbs (a parser building a deeply nested page stays linear).
  bool child_is_ancestor = child == parent;
  Node* top = nullptr;  // the parent's topmost ancestor, when climbed
  if (child->first_child != nullptr || document->deferred_first != nullptr || child_in_tree) {
    top = parent;
    for (;;) {
      if (top == child) child_is_ancestor = true;
      if (top->parent == nullptr) break;
      top = top->parent;
    }
  }
  if ((child_top->flags & dom::NodeDeferredRoot) != 0 || (top != nullptr && (top->flags & dom::NodeDeferredRoot) != 0))
    return dom::fail(EngineStatus::BadArgument, "insert: bad argument");
  if (parent->type == NodeType::Text || child->type == NodeType::DocumentRoot || child_is_ancestor)
    return dom::fail(EngineStatus::BadArgument, "insert: would create a cycle or child of text");
  if (reference != nullptr && (reference->parent != parent || (reference->flags & dom::NodeDetachedRoot) != 0))
    return dom::fail(EngineStatus::BadArgument, "insert: reference node is not a child");
  // Before itself is where it already is.
  if (reference == child) return EngineStatus::Ok;

  Node* former_parent = child->parent;
  if (former_parent != nullptr) dom::mark_focus_ancestors(child, former_parent);
  dom::node_unlink(child);
  if (former_parent != nullptr) {
    dom::mark_former_parent(former_parent, child);
    // A dir=auto element the child leaves may have taken its direction from it.
    dom::refresh_dir(former_parent);
  }
  dom::link_before(parent, child, reference != nullptr ? reference : dom::append_reference(parent));
  dom::mark_focus_ancestors(child, parent);
  dom::note_shortcuts(document, parent, child);
  document->tree_changed = true;

  dom::mark(child, DirtyStyle | DirtyLayout | DirtyPaint);
  if (dom::parent_restyles(document, child)) dom::mark(parent, DirtyStyle);
  dom::refresh_dir(child);
  // Styles computed in the tree mean nothing under a parent outside it.
  // Nodes outside the tree never hold one, so only a move out of the tree
  // has any to clear (and building a deep detached chain stays linear).
  if (child_in_tree && top != document->root) dom::clear_computed_styles(child);
  return EngineStatus::Ok;
}

EngineStatus append(Node* parent, Node* child) { return insert(parent, child, nullptr); }

void remove(Node* node) {
  if (node == nullptr || node->type == NodeType::DocumentRoot) return;
  // Already going: nothing more to do (only climbed while anything is).
  if (node->document->deferred_first != nullptr && dom::pending_destruction(node)) return;
  Node* former_parent = node->parent;
  if (former_parent != nullptr) dom::mark_focus_ancestors(node, former_parent);
  dom::node_unlink(node);
  if (former_parent != nullptr) {
    node->document->tree_changed = true;
    dom::mark_former_parent(former_parent, node);
    dom::refresh_dir(former_parent);
  }
  dom::destroy_or_defer(node);
}

Node* root(Document* document) { return document == nullptr ? nullptr : document->html; }

Node* parent(Node* node) {
  if (node == nullptr || node->parent == nullptr || node->parent->type == NodeType::DocumentRoot) return nullptr;
  return node->parent;
}

Node* first_child(Node* node) { return dom::first_real_child(node); }

Node* next_sibling(Node* node) { return dom::next_real_sibling(node); }

std::string_view tag_name(Node* element) {
  if (!dom::is_element(element)) return {};
  return element->document->atoms.text(element->tag);
}

std::string_view text_content(Node* node) {
  if (node == nullptr) return {};
  if (node->type == NodeType::Text) return {node->text != nullptr ? node->text : "", node->text_length};
  std::uint64_t total = 0;
  for (Node* n = node; n != nullptr; n = dom::next_in_subtree(n, node))
    if (n->type == NodeType::Text) total += n->text_length;
  Document* document = node->document;
  if (dom::scratch_reserve(document, static_cast<std::size_t>(total) + 1) != EngineStatus::Ok) return {};
  char* out = document->scratch;
  for (Node* n = node; n != nullptr; n = dom::next_in_subtree(n, node)) {
    if (n->type != NodeType::Text || n->text_length == 0) continue;
    std::memcpy(out, n->text, n->text_length);
    out += n->text_length;
  }
  *out = '\0';
  document->scratch_length = 0;  // nothing in it needs keeping across growth
  return {document->scratch, static_cast<std::size_t>(total)};
}

EngineStatus set_text_content(Node* node, const char* text, std::size_t length) {
  if (node == nullptr || node->type == NodeType::DocumentRoot || (text == nullptr && length != 0) ||
      length >= UINT32_MAX)
    return dom::fail(EngineStatus::BadArgument, "set_text_content: bad argument");
  Document* document = node->document;
  if (node->type == NodeType::Text) {
    if (EngineStatus status = dom::node_set_text(node, text, length); status != EngineStatus::Ok) return status;
    dom::mark(node, DirtyLayout | DirtyPaint);
    dom::refresh_dir(node);
    return EngineStatus::Ok;
  }

  Node* only = dom::first_real_child(node);
  if (length != 0 && only != nullptr && only->type == NodeType::Text && dom::next_real_sibling(only) == nullptr) {
    if (EngineStatus status = dom::node_set_text(only, text, length); status != EngineStatus::Ok) return status;
    dom::mark(only, DirtyLayout | DirtyPaint);
    dom::mark(node, DirtyLayout | DirtyPaint);
    dom::refresh_dir(node);
    return EngineStatus::Ok;
  }

  // Everything that can fail comes first, so running out of memory leaves
  // the children as they were.
  Node* replacement = nullptr;
  if (length != 0) {
    replacement = create_text(document, text, length);
    if (replacement == nullptr) return dom::fail_out_of_memory();
  }
  bool had_children = false;
  for (Node* child = dom::first_real_child(node); child != nullptr;) {
    Node* next = dom::next_real_sibling(child);
    dom::mark_focus_ancestors(child, node);
    dom::node_unlink(child);
    dom::destroy_or_defer(child);
    had_children = true;
    child = next;
  }
  if (replacement != nullptr) {
    dom::node_unlink(replacement);
    dom::link_before(node, replacement, dom::append_reference(node));
    dom::mark(replacement, DirtyStyle | DirtyLayout | DirtyPaint);
  }
  if (had_children || replacement != nullptr) document->tree_changed = true;
  std::uint8_t bits = DirtyLayout | DirtyPaint;
  // :empty counts text children too: losing the last child or gaining the
  // first both change it; under :has() losing children can change what any
  // ancestor matches.
  if ((had_children || replacement != nullptr) && (document->sheets.uses_structural || document->sheets.uses_has))
    bits |= DirtyStyle;
  dom::mark(node, bits);
  dom::refresh_dir(node);
  return EngineStatus::Ok;
}

Node* get_element_by_id(Document* document, const char* id, std::size_t length) {
  if (document == nullptr || id == nullptr || length == 0) return nullptr;
  dom::Atom atom = document->atoms.lookup(id, length);
  if (atom == dom::kNoAtom) return nullptr;
  Node* start = document->root;
  for (Node* n = start; n != nullptr; n = dom::next_in_subtree(n, start))
    if (n->type == NodeType::Element && n->id == atom) return n;
  return nullptr;
}

}  // namespace dunmere
