// The styling part of the flat interface: loading the author sheet, the
// selector queries, and the viewport and restyle entry points for tools and
// tests. Argument checks and messages live here; the work is css's.
#include <cstddef>

#include "css/cascade.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"
#include "engine/view.hpp"

namespace dunmere {
namespace {

// Selector texts go into the message through "%.*s"; the buffer holds no
// more than its capacity anyway, and the width must fit an int.
int quoted_width(std::size_t length) {
  return length > kLastErrorCapacity ? static_cast<int>(kLastErrorCapacity) : static_cast<int>(length);
}

// Parses `selector` for a query. Ok, or the failure already reported:
// BadArgument with the invalid-selector message, OutOfMemory.
EngineStatus read_query(Document* document, const char* selector, std::size_t length, css::SelectorList& out) {
  switch (css::parse_query(document, selector, length, out)) {
    case css::ParseStatus::Ok:
      return EngineStatus::Ok;
    case css::ParseStatus::OutOfMemory:
      return dom::fail_out_of_memory();
    default:
      // Both query functions report a selector that does not parse under
      // the one name.
      return dom::fail(EngineStatus::BadArgument, "query_selector: invalid selector '%.*s'", quoted_width(length),
                       selector);
  }
}

bool query_arguments_valid(const Document* document, const char* selector, std::size_t length) {
  return document != nullptr && document->styles != nullptr && selector != nullptr && length != 0;
}

struct Collector {
  Node** out;
  std::size_t capacity;
  std::size_t count;
};

bool collect(void* context, Node* element) {
  auto* collector = static_cast<Collector*>(context);
  if (collector->count < collector->capacity) collector->out[collector->count] = element;
  ++collector->count;
  return true;
}

bool take_first(void* context, Node* element) {
  *static_cast<Node**>(context) = element;
  return false;
}

// The shared body of both query_selector_all forms; `count` is written on
// every path.
EngineStatus query_all(Document* document, const char* selector, std::size_t length, Node** out,
                       std::size_t capacity, std::size_t& count) {
  count = 0;
  if (!query_arguments_valid(document, selector, length) || (out == nullptr && capacity != 0)) {
    return dom::fail(EngineStatus::BadArgument, "query_selector_all: bad argument");
  }
  css::SelectorList list;
  if (EngineStatus status = read_query(document, selector, length, list); status != EngineStatus::Ok) return status;
  Collector collector{out, capacity, 0};
  css::for_each_match(document, list, collect, &collector);
  count = collector.count;
  return EngineStatus::Ok;
}

}  // namespace

EngineStatus load_css(View* view, const char* text, std::size_t length) {
  if (view == nullptr || view->document == nullptr || (text == nullptr && length != 0)) {
    return dom::fail(EngineStatus::BadArgument, "load_css: bad argument");
  }
  // An empty sheet may come as a null pointer; the parser always gets text.
  static constexpr char kEmpty[] = "";
  return css::load_author_sheet(view->document, text != nullptr ? text : kEmpty, length);
}

Node* query_selector(Document* document, const char* selector, std::size_t length) {
  if (!query_arguments_valid(document, selector, length)) {
    dom::fail(EngineStatus::BadArgument, "query_selector: bad argument");
    return nullptr;
  }
  css::SelectorList list;
  if (read_query(document, selector, length, list) != EngineStatus::Ok) return nullptr;
  Node* first = nullptr;
  css::for_each_match(document, list, take_first, &first);
  return first;
}

std::size_t query_selector_all(Document* document, const char* selector, std::size_t length, Node** out,
                               std::size_t capacity) {
  std::size_t count = 0;
  query_all(document, selector, length, out, capacity, count);
  return count;
}

EngineStatus query_selector_all_checked(Document* document, const char* selector, std::size_t length, Node** out,
                                        std::size_t capacity, std::size_t* count) {
  if (count == nullptr) return dom::fail(EngineStatus::BadArgument, "query_selector_all: bad argument");
  return query_all(document, selector, length, out, capacity, *count);
}

void set_viewport(Document* document, float width, float height) { css::set_viewport(document, width, height); }
void restyle_document(Document* document) { css::restyle(document); }

}  // namespace dunmere
