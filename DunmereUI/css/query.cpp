// Selector queries: the selector text is read into the document's scratch
// sheet (cleared first, so repeated queries do not grow it), and the tree is
// walked in document order with an explicit cursor, never by recursion, so
// a document of any depth is queried in constant stack.
#include "css/cascade.hpp"
#include "dom/document.hpp"
#include "dom/node.hpp"

namespace dunmere::css {
namespace {

bool matches_any(const SelectorList& list, const Node* element, MatchContext& context) {
  for (const ComplexSelector& selector : list.view()) {
    if (match_selector(selector, element, PseudoElement::None, context)) return true;
  }
  return false;
}

// The next node after `node` in document order below `head`, not entering
// `node`'s children when `enter` is false; null at the end.
Node* next_in_order(Node* node, const Node* head, bool enter) {
  if (enter && node->first_child != nullptr) return node->first_child;
  while (node != head && node->next_sibling == nullptr) node = node->parent;
  return node == head ? nullptr : node->next_sibling;
}

}  // namespace

ParseStatus parse_query(Document* document, const char* text, std::size_t length, SelectorList& out) {
  if (document == nullptr || document->styles == nullptr || text == nullptr) return ParseStatus::Invalid;
  Stylesheet& scratch = document->styles->scratch;
  // The memo is keyed by selector addresses, which the cleared sheet
  // hands out again: whatever an open pass learnt must go.
  match_pass_end(document->styles->match);
  sheet_clear(scratch);
  return parse_selector_list(text, length, scratch.arena, document->atoms, out);
}

void for_each_match(Document* document, const SelectorList& list, QueryVisitor visit, void* context) {
  if (document == nullptr || document->styles == nullptr || document->root == nullptr || visit == nullptr) return;
  MatchContext& match = document->styles->match;
  const Node* head = document->root;
  Node* node = head->first_child;
  // One pass over an unchanging tree: what matching learns at one element
  // serves the next ones.
  match_pass_begin(match);
  while (node != nullptr) {
    // Generated nodes (and whatever hangs below them) are the engine's own,
    // never an answer to a query.
    const bool generated = node->generated != 0;
    if (!generated && node->type == dom::NodeType::Element && matches_any(list, node, match)) {
      if (!visit(context, node)) break;
    }
    node = next_in_order(node, head, !generated);
  }
  match_pass_end(match);
}

}  // namespace dunmere::css
