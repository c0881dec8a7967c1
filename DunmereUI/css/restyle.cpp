// Restyle: brings the computed styles of a document up to date.
//
// A full pass (the root style-dirty, or the style arena grown too far past
// the last full pass) computes every style into the other arena while the
// old records stay readable, compares, then swaps the arenas and empties
// the old one. Otherwise only dirty subtrees are computed, into the current
// arena. Records equal to a near sibling's are shared. Every walk is a loop
// over parent and sibling links: no stack grows with the document's depth.
#include <cstdint>

#include "css/generated.hpp"
#include "dom/alloc.hpp"
#include "dom/document.hpp"

namespace dunmere::css {
namespace {

// An incremental pass compacts once its arena holds more than twice the
// bytes of the last full pass and more than this beyond them.
constexpr std::size_t kCompactionSlack = 1024 * 1024;
// Sharing with the element at the same place under the parent's previous
// sibling is tried for the first few children only, so finding it stays
// constant time.
constexpr std::uint32_t kCousinReach = 16;

constexpr dom::ArenaMark kEmptyArena{nullptr, 0, 0};

bool is_element(const Node* node) {
  return node != nullptr && node->type == dom::NodeType::Element && node->generated == dom::GeneratedNone;
}

Node* previous_element(Node* node) {
  for (node = node->previous_sibling; node != nullptr; node = node->previous_sibling)
    if (is_element(node)) return node;
  return nullptr;
}

Node* next_element(Node* node) {
  for (node = node->next_sibling; node != nullptr; node = node->next_sibling)
    if (is_element(node)) return node;
  return nullptr;
}

Node* first_element(Node* parent) {
  Node* child = parent->first_child;
  return child == nullptr || is_element(child) ? child : next_element(child);
}

const ComputedStyle* style_of(const Node* node) {
  return node != nullptr ? static_cast<const ComputedStyle*>(node->computed_style) : nullptr;
}

// The style a child computes against: none under the document root.
const ComputedStyle* parent_style(const Node* node) {
  const Node* parent = node->parent;
  return parent == nullptr || parent->type == dom::NodeType::DocumentRoot ? nullptr : style_of(parent);
}

// The next node in document order, generated subtrees skipped; with
// `descend` false the children of `node` are skipped too. `forced` is
// cleared once the walk leaves its subtree. Null at the end of `head`.
Node* next_node(Node* node, const Node* head, bool descend, Node*& forced) {
  if (descend) {
    if (Node* child = dom::first_real_child(node)) return child;
  }
  while (node != head) {
    if (node == forced) forced = nullptr;
    if (Node* sibling = dom::next_real_sibling(node)) return sibling;
    node = node->parent;
  }
  return nullptr;
}

// An earlier element whose record equals `style`: the previous element
// sibling, the one before it, or the element at the same place among the
// children of the parent's previous sibling.
Node* share_candidate(Node* element, const ComputedStyle& style) {
  Node* first = previous_element(element);
  Node* second = first != nullptr ? previous_element(first) : nullptr;
  for (Node* candidate : {first, second}) {
    if (candidate != nullptr && style_of(candidate) != nullptr && same_style(*style_of(candidate), style))
      return candidate;
  }
  Node* parent = element->parent;
  if (!is_element(parent)) return nullptr;
  Node* uncle = previous_element(parent);
  if (uncle == nullptr) return nullptr;
  std::uint32_t index = 0;
  for (Node* sibling = first; sibling != nullptr && index <= kCousinReach; sibling = previous_element(sibling)) ++index;
  if (index > kCousinReach) return nullptr;
  Node* cousin = first_element(uncle);
  for (std::uint32_t i = 0; cousin != nullptr && i < index; ++i) cousin = next_element(cousin);
  if (cousin != nullptr && style_of(cousin) != nullptr && same_style(*style_of(cousin), style)) return cousin;
  return nullptr;
}

// Computes `element`'s style into `arena` and installs it (shared when a
// near element has an equal one). False when memory ran out: the element
// keeps what it had.
bool compute(Document* document, Node* element, dom::Arena& arena) {
  const dom::ArenaMark mark = arena.mark();
  ComputedStyle* style = nullptr;
  if (cascade_style(document, element, PseudoElement::None, parent_style(element), arena, style) != ParseStatus::Ok ||
      style == nullptr) {
    arena.rewind(mark);
    return false;
  }
  if (Node* twin = share_candidate(element, *style)) {
    arena.rewind(mark);
    element->computed_style = twin->computed_style;
    element->flags |= dom::NodeStyleShared;
    twin->flags |= dom::NodeStyleShared;
  } else {
    element->computed_style = style;
    element->flags &= static_cast<std::uint8_t>(~dom::NodeStyleShared);
  }
  return true;
}

// What follows a newly installed style: dirty marking and the hook.
void installed(StyleState& styles, Node* element, const ComputedStyle* old_style) {
  const ComputedStyle* new_style = style_of(element);
  if (old_style == new_style) return;
  mark_style_change(element, old_style, new_style);
  if (styles.installed_hook != nullptr) styles.installed_hook(styles.installed_context, element, old_style, new_style);
}

// The old style pointers of a full pass, with the shared flag in the low
// bit (records are 8-byte aligned), so a pass that runs out of memory can
// put every node back as it was.
std::uintptr_t saved_style(const Node* node) {
  return reinterpret_cast<std::uintptr_t>(node->computed_style) | ((node->flags & dom::NodeStyleShared) != 0 ? 1u : 0u);
}

void restore_style(Node* node, std::uintptr_t saved) {
  node->computed_style = reinterpret_cast<void*>(saved & ~static_cast<std::uintptr_t>(1));
  if ((saved & 1u) != 0)
    node->flags |= dom::NodeStyleShared;
  else
    node->flags &= static_cast<std::uint8_t>(~dom::NodeStyleShared);
}

// Every style computed afresh into the other arena, then the arenas
// swapped. False when memory ran out: every node keeps its style and the
// root stays style-dirty, so the next restyle tries again.
bool full_pass(Document* document) {
  StyleState& styles = *document->styles;
  dom::Arena& target = styles.arenas[1 - styles.current];
  target.rewind(kEmptyArena);
  Node* root = document->root;
  const std::size_t capacity = document->node_count;
  auto* saved = static_cast<std::uintptr_t*>(dom::heap_allocate(capacity * sizeof(std::uintptr_t) + 1));
  if (saved == nullptr) return false;
  const bool was_viewport_dependent = styles.viewport_dependent;
  styles.viewport_dependent = false;

  // First every record, parents before children; nothing is marked yet.
  std::size_t count = 0;
  bool failed = false;
  Node* forced = nullptr;
  for (Node* node = next_node(root, root, true, forced); node != nullptr; node = next_node(node, root, true, forced)) {
    if (count == capacity) {
      failed = true;  // cannot happen: the count covers every node
      break;
    }
    saved[count++] = saved_style(node);
    if (node->type == dom::NodeType::Text) {
      node->computed_style = const_cast<ComputedStyle*>(parent_style(node));
      node->flags &= static_cast<std::uint8_t>(~dom::NodeStyleShared);
    } else if (!compute(document, node, target)) {
      failed = true;
      break;
    }
  }
  if (failed) {
    std::size_t index = 0;
    for (Node* node = next_node(root, root, true, forced); node != nullptr && index < count;
         node = next_node(node, root, true, forced))
      restore_style(node, saved[index++]);
    target.rewind(kEmptyArena);
    styles.viewport_dependent = was_viewport_dependent;
    dom::heap_free(saved);
    return false;
  }

  // Then, with the old records still readable, what changed, and the
  // generated children (whose old records must not outlive the swap: any
  // that cannot be redone is removed). The new arena is already the
  // current one, so a record copied by writable_style from the hook lands
  // where it survives.
  const std::uint8_t old_index = styles.current;
  styles.current = static_cast<std::uint8_t>(1 - old_index);
  OrdinalCache ordinals;
  std::size_t index = 0;
  for (Node* node = next_node(root, root, true, forced); node != nullptr; node = next_node(node, root, true, forced)) {
    const auto* old_style = reinterpret_cast<const ComputedStyle*>(saved[index++] & ~static_cast<std::uintptr_t>(1));
    node->dirty &= static_cast<std::uint8_t>(~dom::DirtyStyle);
    if (node->type != dom::NodeType::Element) continue;
    installed(styles, node, old_style);
    if (!update_generated(document, node, target, ordinals)) dom::mark(node, dom::DirtyStyle);
  }
  dom::heap_free(saved);
  root->dirty &= static_cast<std::uint8_t>(~dom::DirtyStyle);

  styles.arenas[old_index].rewind(kEmptyArena);
  styles.arenas_swapped = true;
  styles.full_pass_bytes = styles.arenas[styles.current].total();
  return true;
}

// Style-dirty elements with their whole subtrees, into the current arena;
// elsewhere only down branches marked descendant-dirty.
void dirty_pass(Document* document) {
  StyleState& styles = *document->styles;
  dom::Arena& arena = styles.arenas[styles.current];
  Node* root = document->root;
  OrdinalCache ordinals;
  Node* forced = nullptr;  // the style-dirty element whose subtree is being redone
  bool descend = true;
  for (Node* node = next_node(root, root, descend, forced); node != nullptr;
       node = next_node(node, root, descend, forced)) {
    if (forced == nullptr && (node->dirty & dom::DirtyStyle) == 0) {
      descend = (node->dirty & dom::DirtyDescendant) != 0;
      if (descend && node->type == dom::NodeType::Element) keep_after_last(node);
      continue;
    }
    if (forced == nullptr) forced = node;
    descend = true;
    if (node->type == dom::NodeType::Text) {
      node->computed_style = const_cast<ComputedStyle*>(parent_style(node));
      node->dirty &= static_cast<std::uint8_t>(~dom::DirtyStyle);
      continue;
    }
    if (node->type != dom::NodeType::Element) continue;
    const ComputedStyle* old_style = style_of(node);
    // Out of memory: the element keeps its style and stays style-dirty
    // (its ancestors marked, so the next restyle comes back to it).
    if (!compute(document, node, arena)) {
      dom::mark(node, dom::DirtyStyle);
      continue;
    }
    node->dirty &= static_cast<std::uint8_t>(~dom::DirtyStyle);
    installed(styles, node, old_style);
    if (!update_generated(document, node, arena, ordinals)) dom::mark(node, dom::DirtyStyle);
  }
}

}  // namespace

void restyle(Document* document) {
  if (document == nullptr || document->styles == nullptr || document->root == nullptr) return;
  StyleState& styles = *document->styles;
  Node* root = document->root;
  // Matching keeps what it learns for the length of one pass: the tree
  // does not change while styles are computed (generated nodes aside,
  // which matching never looks at).
  MatchContext& match = styles.match;
  if ((root->dirty & dom::DirtyStyle) != 0) {
    match_pass_begin(match);
    full_pass(document);
    match_pass_end(match);
    return;
  }
  if ((root->dirty & dom::DirtyDescendant) == 0) return;
  match_pass_begin(match);
  dirty_pass(document);
  match_pass_end(match);
  const std::size_t bytes = styles.arenas[styles.current].total();
  if (bytes > 2 * styles.full_pass_bytes && bytes > styles.full_pass_bytes + kCompactionSlack) {
    match_pass_begin(match);
    full_pass(document);
    match_pass_end(match);
  }
}

ComputedStyle* writable_style(Node* node) {
  if (node == nullptr || node->computed_style == nullptr || node->document->styles == nullptr) return nullptr;
  auto* style = static_cast<ComputedStyle*>(node->computed_style);
  // A text node's record is its parent's: it always gets its own.
  const bool text = node->type == dom::NodeType::Text;
  if (!text && (node->flags & dom::NodeStyleShared) == 0) return style;
  StyleState& styles = *node->document->styles;
  Result<ComputedStyle*> copy = styles.arenas[styles.current].allocate_record<ComputedStyle>();
  if (!copy.ok()) return nullptr;
  *copy.value() = *style;
  node->computed_style = copy.value();
  node->flags &= static_cast<std::uint8_t>(~dom::NodeStyleShared);
  if (!text) {
    // The element's text follows its element's record.
    for (Node* child = node->first_child; child != nullptr; child = child->next_sibling)
      if (child->type == dom::NodeType::Text && child->computed_style == style) child->computed_style = copy.value();
  }
  return copy.value();
}

}  // namespace dunmere::css
