// Listener registration, dispatch along the target's ancestors and the
// event accessors.
//
// Re-entrancy is the hard part: a listener may register and clear
// listeners, remove nodes (the target too), dispatch again or ask for the
// whole view to go away. Two rules keep the running dispatch safe without
// copying anything: listener records are never handed back to the free list
// while any dispatch runs (clearing only nulls the callback), and nodes
// removed meanwhile are queued instead of destroyed, so every path pointer
// and every `next` link stays valid until the outermost dispatch ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere {

namespace dom {
namespace {

// The longest propagation path; ancestors beyond it never see the event.
constexpr std::size_t kMaxPathLength = 256;

bool is_element(const Node* node) { return node != nullptr && node->type == NodeType::Element; }

// Unlinks and recycles the element's cleared listeners. Only while no
// dispatch runs: a running one may be iterating over them.
void sweep_cleared_listeners(Node* element) {
  ListenerRecord** link = &element->listeners;
  while (*link != nullptr) {
    ListenerRecord* record = *link;
    if (record->callback == nullptr) {
      *link = record->next;
      element->document->free_listeners.give(record);
    } else {
      link = &record->next;
    }
  }
}

}  // namespace

void release_listeners(Node* node) {
  if (node == nullptr) return;
  ListenerRecord* record = node->listeners;
  node->listeners = nullptr;
  while (record != nullptr) {
    ListenerRecord* next = record->next;
    node->document->free_listeners.give(record);
    record = next;
  }
}

void clear_listener(Node* element, EventType type, EventCallback callback, void* user_data) {
  if (!is_element(element) || callback == nullptr) return;
  for (ListenerRecord* record = element->listeners; record != nullptr; record = record->next) {
    if (record->type == type && record->callback == callback && record->user_data == user_data) {
      record->callback = nullptr;
      if (element->document->dispatch_depth > 0) element->document->listeners_cleared = true;
      break;
    }
  }
  if (element->document->dispatch_depth == 0) sweep_cleared_listeners(element);
}

}  // namespace dom

EngineStatus on(Node* element, const char* type, std::size_t type_length, EventCallback callback,
                void* user_data) {
  if (!dom::is_element(element) || type == nullptr || callback == nullptr)
    return dom::fail(EngineStatus::BadArgument, "on: bad argument");
  const EventType code = dom::event_type_lookup(type, type_length);
  if (code == EventType::None) {
    // The message buffer cannot show more than this of the name anyway, and
    // a longer precision would only make the formatter scan further.
    const int shown = static_cast<int>(std::min<std::size_t>(type_length, kLastErrorCapacity));
    return dom::fail(EngineStatus::BadArgument, "on: unknown event type '%.*s'", shown, type);
  }

  Document* document = element->document;
  if (document->dispatch_depth == 0) dom::sweep_cleared_listeners(element);
  dom::ListenerRecord* last = nullptr;
  for (dom::ListenerRecord* record = element->listeners; record != nullptr; record = record->next) {
    if (record->type == code && record->callback == callback && record->user_data == user_data)
      return EngineStatus::Ok;
    last = record;
  }

  Result<dom::ListenerRecord*> taken = document->free_listeners.take(document->arena);
  if (!taken.ok()) return dom::fail_out_of_memory();
  dom::ListenerRecord* record = taken.value();
  record->next = nullptr;
  record->callback = callback;
  record->user_data = user_data;
  record->type = code;
  // A dispatch that is running now has a serial no lower than this, so it
  // leaves the new listener to the next dispatch.
  record->registered_at = document->dispatch_serial;
  if (last == nullptr)
    element->listeners = record;
  else
    last->next = record;
  return EngineStatus::Ok;
}

bool dispatch(const EventInit& init) {
  Node* target = init.target;
  if (!dom::is_element(target)) return false;
  Document* document = target->document;

  Event event{};
  event.type = init.type;
  event.target = target;
  event.key = init.key;
  event.modifiers = init.modifiers;
  event.key_words[0] = init.key_words[0];
  event.key_words[1] = init.key_words[1];
  event.x = init.x;
  event.y = init.y;
  event.button = init.button;
  event.text = init.text;
  event.text_length = init.text_length;

  ++document->dispatch_depth;
  const std::uint64_t serial = ++document->dispatch_serial;

  // The path is fixed before any listener runs; what listeners do to the
  // tree afterwards does not change who hears this event.
  Node* path[dom::kMaxPathLength];
  std::size_t path_length = 0;
  const EventType type = init.type;
  const bool bubbles = dom::event_bubbles(type);
  for (Node* node = target; dom::is_element(node) && path_length < dom::kMaxPathLength; node = node->parent) {
    path[path_length++] = node;
    if (!bubbles) break;
  }

  for (std::size_t i = 0; i < path_length && !event.stop_propagation && !document->release_requested; ++i) {
    Node* element = path[i];
    event.current_target = element;
    for (dom::ListenerRecord* record = element->listeners; record != nullptr; record = record->next) {
      if (document->release_requested) break;
      if (record->type != type || record->callback == nullptr || record->registered_at >= serial) continue;
      record->callback(&event, record->user_data);
    }
  }

  const bool prevented = event.default_prevented;
  if (--document->dispatch_depth > 0) return prevented;

  if (document->release_requested && document->release != nullptr) {
    // The owner's release destroys the document: nothing here may touch it
    // afterwards, deferred nodes and listener records go with it.
    document->release(document->release_owner);
    return prevented;
  }
  if (document->listeners_cleared) {
    document->listeners_cleared = false;
    for (std::size_t i = 0; i < path_length; ++i) dom::sweep_cleared_listeners(path[i]);
  }
  if (document->deferred_first != nullptr) dom::destroy_deferred(document);
  return prevented;
}

Node* event_target(const Event* event) { return event != nullptr ? event->target : nullptr; }

KeyCode event_key(const Event* event) {
  return event != nullptr && event_is_key(event->type) ? event->key : KeyCode::None;
}

std::uint32_t event_modifiers(const Event* event) {
  if (event == nullptr) return 0;
  return event_is_key(event->type) || event_is_mouse(event->type) ? event->modifiers : 0;
}

std::int32_t event_button(const Event* event) {
  return event != nullptr && event_is_mouse(event->type) ? event->button : 0;
}

void prevent_default(Event* event) {
  if (event != nullptr) event->default_prevented = true;
}

void stop_propagation(Event* event) {
  if (event != nullptr) event->stop_propagation = true;
}

}  // namespace dunmere
