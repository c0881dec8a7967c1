// load_html: replaces a view's tree with the parse of its text. The parser
// links nodes without marking; the root is marked around the whole build,
// so one document costs two change callbacks, not one per node.
#include <cstddef>

#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"
#include "engine/view.hpp"
#include "html/parser.hpp"

namespace dunmere {
namespace {

constexpr char kWindowInactiveClass[] = "ui-window-inactive";

// Every child of the root goes; while a listener runs they are only queued,
// since the dispatch may still be looking at them.
void clear_tree(Document* document) {
  while (Node* child = document->root->first_child) {
    dom::node_unlink(child);
    dom::destroy_or_defer(child);
  }
  document->html = nullptr;
  document->head = nullptr;
  document->body = nullptr;
}

void mark_replaced(Document* document) {
  document->tree_changed = true;
  // Runs the change callback.
  dom::mark(document->root, dom::DirtyStyle | dom::DirtyLayout | dom::DirtyPaint);
}

}  // namespace

EngineStatus load_html(View* view, const char* text, std::size_t length) {
  if (view == nullptr || (text == nullptr && length != 0))
    return dom::fail(EngineStatus::BadArgument, "load_html: bad argument");
  Document* document = view->document;

  clear_tree(document);
  mark_replaced(document);

  EngineStatus status = html::parse_html(document, text, length);

  // The window's activation state is kept on the document (input handling
  // sets it); a new html element must show it like the one it replaces.
  if (document->window_inactive && document->html != nullptr) {
    if (add_class(document->html, kWindowInactiveClass, sizeof kWindowInactiveClass - 1) != EngineStatus::Ok)
      status = dom::fail(EngineStatus::OutOfMemory, "html: out of memory");
  }

  mark_replaced(document);
  return status;
}

}  // namespace dunmere
