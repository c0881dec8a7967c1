// Looking at a tree from outside: the consistency check and the text dump
// that tests compare. The dump's format:
//
//   one line per node: "| " + 2*depth spaces + content + "\n"; the root's
//   children (or the given start node) at depth 0;
//   an element is "<tag>", followed at depth+1 by its attributes, one per
//   line, name="value", sorted by the name's bytes;
//   a text node is "text" in double quotes; bytes are copied verbatim;
//   generated nodes (only with DumpGenerated) are <::before>, <::after> and
//   <::marker>;
//   with DumpAnnotations, after the attributes at depth+1: "~state: " with
//   the set bits among hover active focus disabled checked, "~dirty: " with
//   the set bits among style layout paint descendant (each line left out
//   when empty), and ~value: "..." for a control whose value was typed or set;
//   then, at depth+1, whatever lines the caller's annotation callback adds
//   (layers above dom, such as computed styles, speak through it).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dunmere/testing.hpp"

namespace dunmere {
namespace {

using dom::NodeType;

// ------------------------------------------------------------------ check

// Walks one subtree in document order, checking each node's child list
// before going down into it, so every link followed has been checked.
// `budget` bounds the steps: a cycle runs it out.
EngineStatus check_subtree(Document* document, Node* head, std::uint64_t& budget, std::uint64_t& count) {
  // One `budget` is spent across the tree and both lists, one step per node, and `count` tallies
  // every node visited for check_tree's comparison against node_count.
  Node* node = head;
  while (node != nullptr) {
    if (budget == 0) return dom::fail(EngineStatus::BadArgument, "check_tree: cycle or more nodes than counted");
    --budget;
    ++count;
    if (node->document != document) return dom::fail(EngineStatus::BadArgument, "check_tree: node of another document");
    // Only the head may carry a detached or deferred flag; any node below it with one fails.
    if (node != head && (node->flags & (dom::NodeDetachedRoot | dom::NodeDeferredRoot)) != 0)
      return dom::fail(EngineStatus::BadArgument, "check_tree: list flag on a linked node");
    if (node != document->root && node->type == NodeType::DocumentRoot)
      return dom::fail(EngineStatus::BadArgument, "check_tree: second document root");
    if (node->type == NodeType::Text && node->first_child != nullptr)
      return dom::fail(EngineStatus::BadArgument, "check_tree: text node with children");
    Node* previous = nullptr;
    // The child walk gets its own limit, one more than the budget left, so a sibling list that
    // loops back on itself ends in an error instead of running forever.
    std::uint64_t steps = budget + 1;
    for (Node* child = node->first_child; child != nullptr; child = child->next_sibling) {
      if (steps-- == 0) return dom::fail(EngineStatus::BadArgument, "check_tree: cycle in a child list");
      if (child->parent != node) return dom::fail(EngineStatus::BadArgument, "check_tree: child's parent link disagrees");
      if (child->previous_sibling != previous)
        return dom::fail(EngineStatus::BadArgument, "check_tree: previous-sibling link disagrees");
      previous = child;
    }
    // After the walk `previous` is the last child reached, or null when there are none.
    if (node->last_child != previous) return dom::fail(EngineStatus::BadArgument, "check_tree: last-child link disagrees");

    if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    while (node != head && node->next_sibling == nullptr) node = node->parent;
    node = node == head ? nullptr : node->next_sibling;
  }
  return EngineStatus::Ok;
}

EngineStatus check_list(Document* document, Node* first, std::uint8_t flag, std::uint64_t& budget,
                        std::uint64_t& count) {
  // Each head must carry exactly this list's flag and not the other, have no parent, link back to
  // the head before it, and not be the document root. Example: a detached head with
  // NodeDeferredRoot also set fails the flag check.
  Node* previous = nullptr;
  for (Node* head = first; head != nullptr; head = head->next_sibling) {
    // Tested here but spent inside check_subtree, once per node including the head.
    if (budget == 0) return dom::fail(EngineStatus::BadArgument, "check_tree: cycle or more nodes than counted");
    if ((head->flags & flag) == 0 || (head->flags & ~flag & (dom::NodeDetachedRoot | dom::NodeDeferredRoot)) != 0)
      return dom::fail(EngineStatus::BadArgument, "check_tree: list head without its flag");
    if (head->parent != nullptr) return dom::fail(EngineStatus::BadArgument, "check_tree: list head with a parent");
    if (head->previous_sibling != previous) return dom::fail(EngineStatus::BadArgument, "check_tree: list links disagree");
    if (head->type == NodeType::DocumentRoot)
      return dom::fail(EngineStatus::BadArgument, "check_tree: document root in a list");
    if (EngineStatus status = check_subtree(document, head, budget, count); status != EngineStatus::Ok) return status;
    previous = head;
  }
  return EngineStatus::Ok;
}

// ------------------------------------------------------------------- dump

class Writer {
 public:
  // Each Writer starts the dump from empty, reusing the document's buffer.
  explicit Writer(Document* document) : document_(document) { document_->dump_length = 0; }

  // One byte past the content is always reserved for a NUL. After a failed growth every later put
  // returns false without writing, so callers may ignore single results and check ok() once.
  bool put(std::string_view text) {
    if (!ok_) return false;
    std::uint64_t needed = static_cast<std::uint64_t>(document_->dump_length) + text.size() + 1;
    if (needed > document_->dump_capacity && !grow(needed)) return false;
    if (!text.empty()) std::memcpy(document_->dump + document_->dump_length, text.data(), text.size());
    document_->dump_length += static_cast<std::uint32_t>(text.size());
    document_->dump[document_->dump_length] = '\0';
    return true;
  }

  void line_start(std::uint32_t depth) {
    put("| ");
    // Results are ignored: a failure sticks in ok_.
    for (std::uint32_t i = 0; i < depth; ++i) put("  ");
  }

  bool ok() const { return ok_; }

 private:
  // Starts at 256 and doubles, capped at 32 bits. Example: 250 bytes used and a 10-byte put need
  // 261, so 256 becomes 512; the old content is copied and the old buffer freed.
  bool grow(std::uint64_t needed) {
    if (needed > UINT32_MAX) return ok_ = false;
    std::uint64_t capacity = document_->dump_capacity == 0 ? 256 : document_->dump_capacity;
    while (capacity < needed) capacity *= 2;
    if (capacity > UINT32_MAX) capacity = UINT32_MAX;
    char* grown = static_cast<char*>(dom::heap_allocate(static_cast<std::size_t>(capacity)));
    if (grown == nullptr) return ok_ = false;
    if (document_->dump_length != 0) std::memcpy(grown, document_->dump, document_->dump_length);
    dom::heap_free(document_->dump);
    document_->dump = grown;
    document_->dump_capacity = static_cast<std::uint32_t>(capacity);
    return true;
  }

  Document* document_;
  bool ok_ = true;
};

// A node's attributes in name order, in a heap array reused across nodes.
class AttributeOrder {
 public:
  ~AttributeOrder() { dom::heap_free(records_); }

  // The array grows only for a node with more attributes than any before; it is refilled, not
  // copied. Names compare as string_views, by byte value with a prefix first: "id" before "ids".
  // False means the allocation failed.
  bool sort(const Document* document, const Node* element) {
    std::size_t count = 0;
    for (const dom::AttributeRecord* a = element->attributes; a != nullptr; a = a->next) ++count;
    if (count > capacity_) {
      auto* grown = static_cast<const dom::AttributeRecord**>(dom::heap_allocate(count * sizeof(void*)));
      if (grown == nullptr) return false;
      dom::heap_free(records_);
      records_ = grown;
      capacity_ = count;
    }
    count_ = 0;
    for (const dom::AttributeRecord* a = element->attributes; a != nullptr; a = a->next) records_[count_++] = a;
    std::sort(records_, records_ + count_, [document](const dom::AttributeRecord* x, const dom::AttributeRecord* y) {
      return document->atoms.text(x->name) < document->atoms.text(y->name);
    });
    return true;
  }

  const dom::AttributeRecord* const* begin() const { return records_; }
  const dom::AttributeRecord* const* end() const { return records_ + count_; }

 private:
  const dom::AttributeRecord** records_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
};

void put_bit_names(Writer& out, std::uint32_t depth, std::string_view label, std::uint32_t bits,
                   const std::string_view* names, std::size_t name_count) {
  // Only the low name_count bits are named; with none set the whole line is left out. Example:
  // state bits 0b00101 print "~state: hover focus".
  if ((bits & ((1u << name_count) - 1)) == 0) return;
  out.line_start(depth);
  out.put(label);
  bool first = true;
  for (std::size_t i = 0; i < name_count; ++i) {
    if ((bits & (1u << i)) == 0) continue;
    if (!first) out.put(" ");
    out.put(names[i]);
    first = false;
  }
  out.put("\n");
}

// The sink handed to an annotation callback: its lines go at one depth.
struct AnnotationSink {
  Writer* out;
  std::uint32_t depth;
};

// Returns the final put's result, so the callback learns when a line could not be written.
bool add_annotation_line(void* sink, std::string_view line) {
  auto& target = *static_cast<AnnotationSink*>(sink);
  target.out->line_start(target.depth);
  target.out->put(line);
  return target.out->put("\n");
}

bool dump_node(Writer& out, AttributeOrder& order, const Document* document, Node* node, std::uint32_t depth,
               std::uint32_t options, DumpAnnotate annotate, void* context) {
  out.line_start(depth);
  // The generated kind is tested before the node type, so a generated node prints as its
  // pseudo-element; any kind other than before and after prints as marker.
  if (node->generated != dom::GeneratedNone) {
    switch (node->generated) {
      case dom::GeneratedBefore: out.put("<::before>\n"); break;
      case dom::GeneratedAfter: out.put("<::after>\n"); break;
      default: out.put("<::marker>\n"); break;
    }
  } else if (node->type == NodeType::Text) {
    out.put("\"");
    out.put({node->text != nullptr ? node->text : "", node->text_length});
    out.put("\"\n");
  } else {
    out.put("<");
    out.put(document->atoms.text(node->tag));
    out.put(">\n");
    // A failed sort stops this node at once; dump_tree reports it as out of memory.
    if (!order.sort(document, node)) return false;
    for (const dom::AttributeRecord* a : order) {
      out.line_start(depth + 1);
      out.put(document->atoms.text(a->name));
      out.put("=\"");
      out.put({a->value != nullptr ? a->value : "", a->length});
      out.put("\"\n");
    }
  }
  if ((options & DumpAnnotations) != 0) {
    static constexpr std::string_view kStates[] = {"hover", "active", "focus", "disabled", "checked"};
    static constexpr std::string_view kDirty[] = {"style", "layout", "paint", "descendant"};
    put_bit_names(out, depth + 1, "~state: ", node->state, kStates, 5);
    put_bit_names(out, depth + 1, "~dirty: ", node->dirty, kDirty, 4);
    // Only elements with value_changed set show their text buffer.
    if (node->type == NodeType::Element && node->value_changed) {
      out.line_start(depth + 1);
      out.put("~value: \"");
      out.put({node->text != nullptr ? node->text : "", node->text_length});
      out.put("\"\n");
    }
  }
  // The callback runs only while the writer still works; its lines sit at depth+1, after the
  // built-in annotations.
  if (annotate != nullptr && out.ok()) {
    AnnotationSink sink{&out, depth + 1};
    annotate(context, node, add_annotation_line, &sink);
  }
  return out.ok();
}

bool shown(const Node* node, std::uint32_t options) {
  return node->generated == dom::GeneratedNone || (options & DumpGenerated) != 0;
}

Node* first_shown_child(Node* node, std::uint32_t options) {
  Node* child = node->first_child;
  while (child != nullptr && !shown(child, options)) child = child->next_sibling;
  return child;
}

Node* next_shown_sibling(Node* node, std::uint32_t options) {
  // A list head's next sibling is the next subtree on the detached or deferred list, not a real
  // sibling, so a dump starting at such a head stays in its own subtree.
  if ((node->flags & (dom::NodeDetachedRoot | dom::NodeDeferredRoot)) != 0) return nullptr;
  Node* sibling = node->next_sibling;
  while (sibling != nullptr && !shown(sibling, options)) sibling = sibling->next_sibling;
  return sibling;
}

}  // namespace

EngineStatus check_tree(Document* document) {
  if (document == nullptr || document->root == nullptr) return dom::fail(EngineStatus::BadArgument, "check_tree: bad argument");
  Node* root = document->root;
  // The root must stand alone, with no links and no flags.
  if (root->parent != nullptr || root->next_sibling != nullptr || root->previous_sibling != nullptr || root->flags != 0)
    return dom::fail(EngineStatus::BadArgument, "check_tree: document root is linked");
  // One more than node_count: a walk meeting exactly one node too many still finishes and fails on
  // the count comparison below, while a cycle runs the budget out.
  std::uint64_t budget = static_cast<std::uint64_t>(document->node_count) + 1;
  std::uint64_t count = 0;
  if (EngineStatus s = check_subtree(document, root, budget, count); s != EngineStatus::Ok) return s;
  if (EngineStatus s = check_list(document, document->detached_first, dom::NodeDetachedRoot, budget, count);
      s != EngineStatus::Ok)
    return s;
  if (EngineStatus s = check_list(document, document->deferred_first, dom::NodeDeferredRoot, budget, count);
      s != EngineStatus::Ok)
    return s;
  if (count != document->node_count) return dom::fail(EngineStatus::BadArgument, "check_tree: node count disagrees");
  // The html, head and body shortcuts are only checked for belonging to this document and being
  // elements, not for being in the tree.
  const Node* shortcuts[] = {document->html, document->head, document->body};
  for (const Node* shortcut : shortcuts)
    if (shortcut != nullptr && (shortcut->document != document || shortcut->type != NodeType::Element))
      return dom::fail(EngineStatus::BadArgument, "check_tree: stale shortcut");
  return EngineStatus::Ok;
}

EngineStatus dump_tree(Document* document, Node* start, std::uint32_t options, std::string_view* out) {
  return dump_tree(document, start, options, nullptr, nullptr, out);
}

EngineStatus dump_tree(Document* document, Node* start, std::uint32_t options, DumpAnnotate annotate, void* context,
                       std::string_view* out) {
  if (document == nullptr || out == nullptr || (start != nullptr && start->document != document))
    return dom::fail(EngineStatus::BadArgument, "dump_tree: bad argument");
  Writer writer(document);
  AttributeOrder order;
  Node* head = start == nullptr ? document->root : start;
  // The root itself has no line: its children stand at depth 0.
  Node* node = head;
  std::uint32_t depth = 0;
  if (head->type == NodeType::DocumentRoot) {
    node = first_shown_child(head, options);
  } else if (!shown(head, options)) {
    node = nullptr;
  }
  while (node != nullptr) {
    if (!dump_node(writer, order, document, node, depth, options, annotate, context)) {
      // The buffer is reset to an empty string, so no partial dump is left.
      document->dump_length = 0;
      if (document->dump != nullptr) document->dump[0] = '\0';
      return dom::fail_out_of_memory();
    }
    if (Node* child = first_shown_child(node, options)) {
      node = child;
      ++depth;
      continue;
    }
    // Climbs until a shown sibling appears, lowering depth once per level left; reaching head ends
    // the walk, and children of the root climb straight to it without a decrement. Example: from a
    // grandchild of the root with no later siblings, the climb reaches its parent (depth 1 to 0),
    // then tries that parent's sibling.
    while (node != head) {
      if (Node* sibling = next_shown_sibling(node, options)) {
        node = sibling;
        break;
      }
      node = node->parent;
      if (node == head) break;
      --depth;
    }
    if (node == head) node = nullptr;
  }
  *out = std::string_view(document->dump != nullptr ? document->dump : "", document->dump_length);
  return EngineStatus::Ok;
}

}  // namespace dunmere
