#pragma once
// The application's side of a DunmereUI view: a UI document owns the view
// and the handlers registered through it, turns the engine's status codes
// into error values carrying the engine's message, and hands out element
// handles tied to it. What it does not cover (reading events, walking
// children, classes, form state) is called on the engine directly, with
// view(), document() and Element::node().
//
// Everything here runs on the UI thread, like the engine itself.
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dunmere/dunmere.hpp"
#include "dunmere/types.hpp"

namespace zm::ui {

// A failed engine call: its status and a copy of the engine's message at
// that moment (empty when it left none).
struct UiError {
  dunmere::EngineStatus status = dunmere::EngineStatus::Ok;
  std::string message;

  bool operator==(const UiError&) const = default;
};

template <class T>
using UiResult = std::expected<T, UiError>;

// What runs when a registered event reaches its element. It may own state
// (captures are moved in, not copied) and lives as long as the document.
using Handler = std::move_only_function<void(dunmere::Event*)>;
using CleanupHook = std::move_only_function<void()>;

namespace detail {
struct DocumentState;
}

// An engine node of one particular UI document. Only that document accepts
// it; the handle must not be used after the document is dropped.
class Element {
 public:
  dunmere::Node* node() const { return node_; }
  bool operator==(const Element&) const = default;

 private:
  friend class UiDocument;
  Element(dunmere::Node* node, const detail::DocumentState* owner) : node_(node), owner_(owner) {}

  dunmere::Node* node_;
  const detail::DocumentState* owner_;
};

class UiDocument {
 public:
  // A new view with an empty document; status 5 when the engine has no
  // memory for one.
  static UiResult<UiDocument> create();

  // A moved-from document may only be dropped or assigned to.
  UiDocument(UiDocument&& other) noexcept;
  UiDocument& operator=(UiDocument&& other) noexcept;
  UiDocument(const UiDocument&) = delete;
  UiDocument& operator=(const UiDocument&) = delete;
  // Handler records first, then the cleanup hook, then the view. Dropped
  // from inside one of its own handlers, the records of the handlers still
  // running stay until they return.
  ~UiDocument();

  UiResult<void> attach(dunmere::NativeWindow parent);
  UiResult<void> load_html(std::string_view text);
  // Replaces the author stylesheet; only running out of memory fails
  // ("css: out of memory", the part read stays in effect).
  UiResult<void> load_css(std::string_view text);
  UiResult<void> image_set(std::string_view name, std::span<const std::byte> data);

  UiResult<Element> create_element(std::string_view name);
  // The elements matching the selector list, in document order; empty when
  // none does. A selector that does not parse is an error (status 1 with
  // the engine's "query_selector: invalid selector '...'"), never an empty
  // list: a mistyped selector must not quietly leave a feature without its
  // elements.
  UiResult<std::vector<Element>> query_selector_all(std::string_view selector);
  // The html element; a document without one ends the program.
  Element root();
  UiResult<void> append(Element parent, Element child);
  UiResult<void> set_attribute(Element element, std::string_view name, std::string_view value);
  UiResult<void> set_text_content(Element element, std::string_view text);
  // A copy of the value (the engine's own text changes with the attribute).
  std::optional<std::string> get_attribute(Element element, std::string_view name);
  UiResult<void> set_value(Element element, std::string_view text);

  UiResult<void> on(Element element, std::string_view event_name, Handler handler);
  // The element the event was aimed at; an event without one ends the
  // program.
  Element event_target(const dunmere::Event* event);

  // Runs once when the document is dropped, after the handlers are gone and
  // before the view is.
  void set_cleanup_hook(CleanupHook hook);

  // For the engine calls the wrapper does not cover.
  dunmere::View* view() const;
  dunmere::Document* document() const;

 private:
  explicit UiDocument(detail::DocumentState* state) : state_(state) {}
  // A handle of another document (or of a moved-from one) is a bad
  // argument; the engine has no message for it, so the error carries none.
  UiResult<void> check_owner(Element element) const;
  void drop();

  detail::DocumentState* state_ = nullptr;
};

}  // namespace zm::ui
