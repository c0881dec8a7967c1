#include "ui/ui_document.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "sys/fatal.hpp"

namespace zm::ui {

namespace detail {

struct DocumentState;

// One registration: the engine's listener carries a pointer to this record
// as its user data, so the record stays at one address until the document
// goes (records are held by unique_ptr, never moved).
struct HandlerRecord {
  std::string event_name;
  Handler handler;
  dunmere::Node* element = nullptr;
  DocumentState* state = nullptr;
  // Trampolines of this record that have not returned yet (a handler may
  // dispatch an event that reaches itself again).
  int running = 0;
};

struct DocumentState {
  dunmere::View* view = nullptr;
  std::vector<std::unique_ptr<HandlerRecord>> handlers;
  CleanupHook cleanup;
  // Trampolines of any record that have not returned yet.
  int running = 0;
  // The document was dropped while handlers were running; the last
  // trampoline to return frees what is left.
  bool dropped = false;
};

}  // namespace detail

using detail::DocumentState;
using detail::HandlerRecord;

namespace {

// The engine's message belongs to the next failure on this thread, so it is
// copied before anything else reaches the engine.
UiError error_from(dunmere::EngineStatus status) {
  const char* message = dunmere::last_error();
  return UiError{status, message != nullptr ? std::string(message) : std::string()};
}

UiResult<void> checked(dunmere::EngineStatus status) {
  if (status == dunmere::EngineStatus::Ok) return {};
  return std::unexpected(error_from(status));
}

// An exception must not unwind through the engine's frames (built without
// exceptions): one escaping a handler ends the program here instead.
void trampoline(dunmere::Event* event, void* user_data) noexcept {
  HandlerRecord* record = static_cast<HandlerRecord*>(user_data);
  DocumentState* state = record->state;
  ++record->running;
  ++state->running;
  record->handler(event);
  --record->running;
  if (--state->running == 0 && state->dropped) delete state;  // the record goes with it
}

}  // namespace

UiResult<UiDocument> UiDocument::create() {
  dunmere::View* view = dunmere::view_create();
  if (view == nullptr) return std::unexpected(error_from(dunmere::EngineStatus::OutOfMemory));
  auto* state = new DocumentState();
  state->view = view;
  return UiDocument(state);
}

UiDocument::UiDocument(UiDocument&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

UiDocument& UiDocument::operator=(UiDocument&& other) noexcept {
  if (this != &other) {
    drop();
    state_ = std::exchange(other.state_, nullptr);
  }
  return *this;
}

UiDocument::~UiDocument() { drop(); }

void UiDocument::drop() {
  DocumentState* state = std::exchange(state_, nullptr);
  if (state == nullptr) return;

  // Records of handlers that are running now stay: their trampoline still
  // has to return through them. The engine stops calling listeners once the
  // view is destroyed inside a dispatch, so nothing reaches the others.
  std::erase_if(state->handlers, [](const std::unique_ptr<HandlerRecord>& record) { return record->running == 0; });
  if (CleanupHook hook = std::exchange(state->cleanup, nullptr)) hook();
  dunmere::view_destroy(std::exchange(state->view, nullptr));

  if (state->running == 0)
    delete state;
  else
    state->dropped = true;
}

UiResult<void> UiDocument::check_owner(Element element) const {
  if (state_ != nullptr && element.owner_ == state_ && element.node_ != nullptr) return {};
  // Not the engine's failure, so there is no engine message to copy.
  return std::unexpected(UiError{dunmere::EngineStatus::BadArgument, std::string()});
}

UiResult<void> UiDocument::attach(dunmere::NativeWindow parent) {
  return checked(dunmere::attach(view(), parent));
}

UiResult<void> UiDocument::load_html(std::string_view text) {
  return checked(dunmere::load_html(view(), text.data(), text.size()));
}

UiResult<void> UiDocument::load_css(std::string_view text) {
  return checked(dunmere::load_css(view(), text.data(), text.size()));
}

UiResult<void> UiDocument::image_set(std::string_view name, std::span<const std::byte> data) {
  return checked(dunmere::image_set(document(), name.data(), name.size(), data.data(), data.size()));
}

UiResult<Element> UiDocument::create_element(std::string_view name) {
  dunmere::Node* node = dunmere::create_element(document(), name.data(), name.size());
  if (node == nullptr) return std::unexpected(error_from(dunmere::EngineStatus::OutOfMemory));
  return Element(node, state_);
}

UiResult<std::vector<Element>> UiDocument::query_selector_all(std::string_view selector) {
  // The checked form tells a selector that does not parse from one that
  // matches nothing; the plain one answers 0 for both.
  dunmere::Document* doc = document();
  std::size_t count = 0;
  dunmere::EngineStatus status =
      dunmere::query_selector_all_checked(doc, selector.data(), selector.size(), nullptr, 0, &count);
  if (status != dunmere::EngineStatus::Ok) return std::unexpected(error_from(status));
  std::vector<Element> elements;
  if (count == 0) return elements;

  std::vector<dunmere::Node*> slots(count, nullptr);
  std::size_t filled = 0;
  status = dunmere::query_selector_all_checked(doc, selector.data(), selector.size(), slots.data(), slots.size(),
                                               &filled);
  if (status != dunmere::EngineStatus::Ok) return std::unexpected(error_from(status));
  const std::size_t kept = std::min(count, filled);
  elements.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    if (slots[i] != nullptr) elements.push_back(Element(slots[i], state_));
  }
  return elements;
}

Element UiDocument::root() {
  dunmere::Node* node = dunmere::root(document());
  if (node == nullptr) fatal_error("document has no root");
  return Element(node, state_);
}

UiResult<void> UiDocument::append(Element parent, Element child) {
  if (auto owned = check_owner(parent); !owned) return owned;
  if (auto owned = check_owner(child); !owned) return owned;
  return checked(dunmere::append(parent.node_, child.node_));
}

UiResult<void> UiDocument::set_attribute(Element element, std::string_view name, std::string_view value) {
  if (auto owned = check_owner(element); !owned) return owned;
  return checked(dunmere::set_attribute(element.node_, name.data(), name.size(), value.data(), value.size()));
}

UiResult<void> UiDocument::set_text_content(Element element, std::string_view text) {
  if (auto owned = check_owner(element); !owned) return owned;
  return checked(dunmere::set_text_content(element.node_, text.data(), text.size()));
}

std::optional<std::string> UiDocument::get_attribute(Element element, std::string_view name) {
  if (!check_owner(element)) return std::nullopt;
  std::optional<std::string_view> value = dunmere::get_attribute(element.node_, name.data(), name.size());
  if (!value) return std::nullopt;
  return std::string(*value);
}

UiResult<void> UiDocument::set_value(Element element, std::string_view text) {
  if (auto owned = check_owner(element); !owned) return owned;
  return checked(dunmere::set_value(element.node_, text.data(), text.size()));
}

UiResult<void> UiDocument::on(Element element, std::string_view event_name, Handler handler) {
  if (auto owned = check_owner(element); !owned) return owned;
  auto record = std::make_unique<HandlerRecord>();
  record->event_name = std::string(event_name);
  record->handler = std::move(handler);
  record->element = element.node_;
  record->state = state_;
  const std::string& name = record->event_name;
  // Room first: once the engine holds the record, keeping it must not fail.
  state_->handlers.reserve(state_->handlers.size() + 1);
  const dunmere::EngineStatus status =
      dunmere::on(element.node_, name.data(), name.size(), trampoline, record.get());
  if (status != dunmere::EngineStatus::Ok) {
    UiError error = error_from(status);
    record.reset();  // the handler and what it captured go now, not with the document
    return std::unexpected(std::move(error));
  }
  state_->handlers.push_back(std::move(record));
  return {};
}

Element UiDocument::event_target(const dunmere::Event* event) {
  dunmere::Node* target = dunmere::event_target(event);
  if (target == nullptr) fatal_error("event without target");
  return Element(target, state_);
}

void UiDocument::set_cleanup_hook(CleanupHook hook) { state_->cleanup = std::move(hook); }

dunmere::View* UiDocument::view() const { return state_ != nullptr ? state_->view : nullptr; }

dunmere::Document* UiDocument::document() const { return dunmere::view_document(view()); }

}  // namespace zm::ui
