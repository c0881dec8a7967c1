// Programs of interface calls on one view's document. The input bytes are
// read as a sequence of operations (create, insert with any reference,
// remove, attributes, classes, text, form state, listeners and clearing
// them, dispatch, dumps, failing allocations); listeners registered by the program act when a
// dispatch reaches them: they remove their target or another node, move
// nodes, try to re-insert nodes removed during the dispatch, register more
// listeners, dispatch again or destroy the view. After every operation the
// tree must pass check_tree, and a few facts every caller relies on are
// checked on the spot (an attribute reads back as set, an insert puts the
// child where asked, a node removed during a dispatch cannot come back, no
// listener runs in the dispatch that registered it or after the view went
// away). A broken fact ends the process with a message on stderr.
//
// Built by the fuzz preset as a libFuzzer executable; the native builds link
// the same entry into a test that replays corpus/fuzz_dom_ops. Besides the
// flat interface it uses two engine-internal hooks: the allocator's failure
// hook and clear_listener (what the application binding calls).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dom/tables.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace {

using dunmere::Document;
using dunmere::EngineStatus;
using dunmere::Event;
using dunmere::EventType;
using dunmere::Node;
using dunmere::View;

// Handles the program can name: enough for interesting shapes, few enough
// that a byte picks a meaningful one.
constexpr std::size_t kMaxNodes = 64;
constexpr std::size_t kMaxPending = 64;
constexpr std::size_t kMaxActions = 128;
constexpr std::size_t kMaxActionBytes = 16;
constexpr int kMaxDispatchNesting = 3;
constexpr std::size_t kMaxSteps = 4096;
// Listeners that dispatch again multiply; past this many calls in one input
// they do nothing, so every input ends quickly.
constexpr std::uint32_t kListenerCallBudget = 4000;
// Bulk shapes (long class lists, deep chains) cost time linear or worse in
// their size; one input gets this much of them: one list at the class cap,
// so that an input stays well inside the one-second limit on a busy machine.
constexpr std::uint32_t kBulkBudget = 75000;
constexpr std::uint32_t kChainBudget = 3000;

[[noreturn]] void fault(const char* what, const char* detail = "") {
  std::fprintf(stderr, "fuzz_dom_ops: %s%s%s (last error: %s)\n", what, *detail ? ": " : "", detail,
               dunmere::last_error());
  std::abort();
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
  bool done() const { return pos_ >= size_; }
  std::string_view take(std::size_t n) {
    n = std::min(n, size_ - pos_);
    const std::string_view bytes(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Text handed to the engine: pointer and length, which may disagree on
// purpose (a null pointer with a length, a length beyond 32 bits).
struct Text {
  const char* data;
  std::size_t length;
  std::string_view view() const { return data ? std::string_view(data, length) : std::string_view(); }
};

const char kLongElementName[] = "Custom-Element-Whose-Name-Is-Far-Longer-Than-Any-Tag-In-The-Table-AND-Mixed-Case";
const char kLongAttributeName[] = "DATA-Attribute-Name-Beyond-Sixty-Four-Bytes-So-Lower-Casing-Takes-The-Heap-Path";
const char kLongPlainName[] = "Aria-Described-By-Something-Long-Enough-To-Need-The-Heap-When-Lower-Cased-Here";

const char* const kElementNames[] = {
    "div",  "span", "input", "select",  "option",    "textarea", "li",    "ul",
    "button", "label", "p",  "html",    "body",      "head",     "section", "x-widget",
    "DIV",  "Input", "OPTION", kLongElementName,
};

const char* const kAttributeNames[] = {
    "id",    "class", "disabled", "dir",   "type",   "checked",     "selected", "name",
    "value", "data-x", "title",   "style", "placeholder", "ID",     "Class",    "DATA-X",
    "data-", "data-i", "src",     "width", kLongAttributeName, kLongPlainName,
};

const char* const kValues[] = {
    "",     "a",     "a  b a", " x\ty\nz\f\r", "checkbox", "radio", "submit", "reset", "button", "text",
    "auto", "AUTO",  "rtl",    "ltr",          "g",        "h",     "1",      "0",     "on",     "sel",
    "hero", "combo", "card-save q-quality on",
};

const char* const kClassNames[] = {"a", "b", "on", "sel", "hero", "A", "", "q-ocr", kLongElementName};

const char* const kEventNames[] = {
    "click",   "dblclick",         "mousedown",         "mouseup",       "mousemove",  "mouseenter",
    "mouseleave", "wheel",         "keydown",           "keyup",         "input",      "change",
    "focus",   "blur",             "scroll",            "resize",        "contextmenu", "activate",
    "deactivate", "compositionstart", "compositionupdate", "compositionend", "Click",    "",
    "mouseEnter", kLongPlainName,
};

template <typename T, std::size_t N>
constexpr std::size_t count_of(T (&)[N]) {
  return N;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool same(std::string_view a, std::string_view b) { return a == b; }

class Program;

// What a listener does when it runs; its operation bytes are decoded when it
// runs, so the nodes they name are the ones in the table at that moment.
struct Action {
  Program* program;
  std::uint8_t kind;
  std::uint8_t bytes[kMaxActionBytes];
  std::size_t length;
  const char* type_name;
  std::size_t type_length;
  EventType type;
  // The number of dispatches started when it was first registered.
  std::uint64_t registered_at;
};

void on_event(Event* event, void* user_data);

class Program {
 public:
  explicit Program(View* view)
      : view_(view), document_(dunmere::view_document(view)), root_(dunmere::document_root(document_)) {
    if (!document_ || !root_) fault("a new view has no document or no root node");
    nodes_.push_back(root_);
  }

  void run(Reader& reader) {
    for (std::size_t steps = 0; steps < kMaxSteps && !reader.done() && !gone_; ++steps) {
      step(reader);
      if (!gone_) check();
    }
    if (!gone_) {
      dunmere::view_destroy(view_);
      gone_ = true;
    }
  }

  void listener_ran(Event* event, Action& action) {
    if (destroy_requested_) fault("a listener ran after its view was destroyed");
    if (serials_.empty()) fault("a listener ran outside any dispatch");
    if (!(action.registered_at < serials_.back())) fault("a listener registered during a dispatch ran in it");
    if (dunmere::event_target(event) != targets_.back()) fault("event_target is not the dispatched target");
    if (++listener_calls_ > kListenerCallBudget) return;
    if (trace_) std::fprintf(stderr, "%*slistener %u\n", depth_ * 2, "", action.kind % 16u);
    Reader reader(action.bytes, action.length);
    switch (action.kind % 16) {
      case 0:
        break;
      case 1:
        dunmere::stop_propagation(event);
        break;
      case 2:
        dunmere::prevent_default(event);
        break;
      case 3:
      case 4:
        remove_node(dunmere::event_target(event));
        // Removed during the dispatch, it stays readable until the dispatch
        // returns.
        (void)dunmere::tag_name(dunmere::event_target(event));
        (void)dunmere::text_content(dunmere::event_target(event));
        (void)dunmere::get_attribute(dunmere::event_target(event), "id", 2);
        break;
      case 5:
        destroy_view();
        return;
      case 6:
      case 7:
        reinsert_pending(reader);
        break;
      case 8:
        step(reader);
        dunmere::stop_propagation(event);
        break;
      default:
        step(reader);
        break;
    }
    if (!destroy_requested_) check();
  }

 private:
  // FUZZ_DOM_OPS_TRACE=1 prints each operation and its status (reading a
  // reproducer).
  const bool trace_ = std::getenv("FUZZ_DOM_OPS_TRACE") != nullptr;

  enum Op : std::uint8_t {
    OpCreateElement,
    OpCreateText,
    OpInsert,
    OpAppend,
    OpRemove,
    OpSetAttribute,
    OpRemoveAttribute,
    OpAddClass,
    OpRemoveClass,
    OpSetTextContent,
    OpSetValue,
    OpSetDisabled,
    OpSetChecked,
    OpSelectIndex,
    OpOn,
    OpDispatch,
    OpRead,
    OpDump,
    OpFailAllocation,
    OpBulkClasses,
    OpChain,
    OpView,
    OpClearListener,
    OpCount,
  };
  static constexpr const char* kOpNames[OpCount] = {
      "create_element", "create_text", "insert",      "append",   "remove",      "set_attribute",
      "remove_attribute", "add_class", "remove_class", "set_text_content", "set_value", "set_disabled",
      "set_checked",    "select_index", "on",         "dispatch", "read",        "dump_tree",
      "fail_allocation", "bulk_classes", "chain",     "view",        "clear_listener",
  };

  void check() {
    if (dunmere::check_tree(document_) != EngineStatus::Ok) fault("check_tree");
  }

  void step(Reader& reader) {
    if (gone_ || destroy_requested_) return;
    const Op op = static_cast<Op>(reader.byte() % OpCount);
    status_ = EngineStatus::Ok;
    run_op(op, reader);
    if (trace_) {
      std::fprintf(stderr, "%*s%s -> %d (%zu live, %zu removed)\n", depth_ * 2, "", kOpNames[op],
                   static_cast<int>(status_), nodes_.size(), pending_.size());
    }
  }

  void run_op(Op op, Reader& reader) {
    switch (op) {
      case OpCreateElement: create_element(reader); break;
      case OpCreateText: create_text(reader); break;
      case OpInsert: insert(reader, true); break;
      case OpAppend: insert(reader, false); break;
      case OpRemove: remove_node(pick(reader)); break;
      case OpSetAttribute: set_attribute(reader); break;
      case OpRemoveAttribute: remove_attribute(reader); break;
      case OpAddClass: change_class(reader, true); break;
      case OpRemoveClass: change_class(reader, false); break;
      case OpSetTextContent: set_text_content(reader); break;
      case OpSetValue: set_value(reader); break;
      case OpSetDisabled: set_disabled(reader); break;
      case OpSetChecked:
        dunmere::set_checked(pick(reader), reader.byte() & 1);
        called();
        status_ = EngineStatus::Ok;
        break;
      case OpSelectIndex: select_index(reader); break;
      case OpOn: on(reader); break;
      case OpDispatch: dispatch(reader); break;
      case OpRead: read(reader); break;
      case OpDump: dump(reader); break;
      case OpFailAllocation: fail_allocation(reader); break;
      case OpBulkClasses: bulk_classes(reader); break;
      case OpChain: chain(reader); break;
      case OpView: view_op(reader); break;
      case OpClearListener: clear_listener(reader); break;
      case OpCount: break;
    }
  }

  // ------------------------------------------------------------- the tables

  // Any named node: the live ones, during a dispatch also those removed in
  // it, and null.
  Node* pick(Reader& reader) {
    const std::size_t total = nodes_.size() + pending_.size() + 1;
    std::size_t index = reader.byte() % total;
    if (index < nodes_.size()) return nodes_[index];
    index -= nodes_.size();
    if (index < pending_.size()) return pending_[index];
    return nullptr;
  }

  bool is_pending(const Node* node) const {
    return std::find(pending_.begin(), pending_.end(), node) != pending_.end();
  }
  bool is_known(const Node* node) const {
    return std::find(nodes_.begin(), nodes_.end(), node) != nodes_.end() || is_pending(node);
  }

  void remember(Node* node, Reader& reader) {
    if (!node || is_known(node)) return;
    if (nodes_.size() < kMaxNodes) {
      nodes_.push_back(node);
    } else {
      // Forgetting a handle is harmless: the document still owns the node.
      nodes_[1 + reader.byte() % (kMaxNodes - 1)] = node;
    }
  }

  // Whether `child` is among `parent`'s children as a caller sees them
  // (parent() cannot tell a child of the document root from a detached node).
  static bool is_child_of(Node* child, Node* parent) {
    for (Node* c = dunmere::first_child(parent); c; c = dunmere::next_sibling(c)) {
      if (c == child) return true;
    }
    return false;
  }

  // The engine call an operation is about has returned: an armed allocation
  // failure is meant for it alone, not for the reads that check it.
  void called() {
    if (failure_armed_) dunmere::dom::fail_nth_allocation(0);
  }

  static bool is_element(Node* node) { return node && !dunmere::tag_name(node).empty(); }
  bool is_text(Node* node) const { return node && node != root_ && dunmere::tag_name(node).empty(); }

  // Whether `ancestor` is `node` or above it. parent() answers null at the
  // document root and at the head of a detached or removed subtree, which
  // is where the walk should stop anyway.
  static bool within(Node* node, Node* ancestor) {
    for (Node* n = node; n; n = dunmere::parent(n)) {
      if (n == ancestor) return true;
    }
    return false;
  }

  // The live table entries an operation is about to destroy (or, during a
  // dispatch, queue for destruction): asked before the call, while the
  // links can still be read.
  std::vector<Node*> doomed_by(Node* head, bool head_included) const {
    std::vector<Node*> doomed;
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
      Node* n = nodes_[i];
      if ((head_included || n != head) && within(n, head)) doomed.push_back(n);
    }
    return doomed;
  }

  void forget(const std::vector<Node*>& doomed) {
    for (Node* n : doomed) {
      nodes_.erase(std::find(nodes_.begin(), nodes_.end(), n));
      if (depth_ > 0 && pending_.size() < kMaxPending) pending_.push_back(n);
    }
  }

  // ------------------------------------------------------------ parameters

  Text pick_text(Reader& reader, const char* const* list, std::size_t count) {
    const std::uint8_t choice = reader.byte();
    if (choice < count) return {list[choice], std::strlen(list[choice])};
    switch (choice) {
      case 250: return {nullptr, 0};
      case 251: return {nullptr, 5};
      // Beyond 32 bits: refused, never cut to the 3 bytes that are there.
      case 252: return {"abc", (std::size_t{1} << 32) + 3};
      default: break;
    }
    const std::string_view bytes = reader.take(reader.byte() % 48);
    return {bytes.data(), bytes.size()};
  }

  // ------------------------------------------------------------ operations

  void create_element(Reader& reader) {
    const Text name = pick_text(reader, kElementNames, count_of(kElementNames));
    Node* node = dunmere::create_element(document_, name.data, name.length);
    called();
    const bool valid = name.data && name.length > 0 && name.length <= UINT32_MAX;
    status_ = node ? EngineStatus::Ok : valid ? EngineStatus::OutOfMemory : EngineStatus::BadArgument;
    if (!node) {
      if (valid && !failure_armed_) fault("create_element failed on a valid name");
      return;
    }
    if (!valid) fault("create_element accepted a bad name");
    if (!same(dunmere::tag_name(node), lower_ascii(name.view()))) fault("tag_name is not the lower-cased name");
    remember(node, reader);
  }

  void create_text(Reader& reader) {
    const Text text = pick_text(reader, kValues, count_of(kValues));
    Node* node = dunmere::create_text(document_, text.data, text.length);
    called();
    const bool valid = (text.data || text.length == 0) && text.length <= UINT32_MAX;
    status_ = node ? EngineStatus::Ok : valid ? EngineStatus::OutOfMemory : EngineStatus::BadArgument;
    if (!node) {
      if (valid && !failure_armed_) fault("create_text failed on valid text");
      return;
    }
    if (!valid) fault("create_text accepted bad text");
    if (!same(dunmere::text_content(node), text.view())) fault("a new text node does not read back");
    remember(node, reader);
  }

  void insert(Reader& reader, bool with_reference) {
    Node* parent = pick(reader);
    Node* child = pick(reader);
    Node* reference = nullptr;
    if (with_reference) {
      switch (reader.byte() % 6) {
        case 0: reference = nullptr; break;
        case 1: reference = child; break;
        case 2: reference = dunmere::first_child(parent); break;
        case 3: reference = dunmere::next_sibling(child); break;
        case 4: reference = dunmere::first_child(pick(reader)); break;  // often another parent's
        default: reference = pick(reader); break;
      }
    }
    const bool child_of_parent = child && parent && is_child_of(child, parent);
    const EngineStatus status = dunmere::insert(parent, child, reference);
    called();
    status_ = status;
    if (status != EngineStatus::Ok) return;
    if (reference == child && child) {
      // Before itself: nothing moves.
      if (!child_of_parent) fault("insert before itself succeeded for a node that is not a child");
      return;
    }
    if (is_pending(child) || is_pending(parent)) fault("insert linked a node removed during the dispatch");
    if (is_text(parent)) fault("insert made a child of a text node");
    if (!is_child_of(child, parent) || (parent != root_ && dunmere::parent(child) != parent)) {
      fault("insert left the child elsewhere");
    }
    if (dunmere::next_sibling(child) != reference) fault("insert put the child before another node");
  }

  void remove_node(Node* node) {
    if (!node || node == root_) {
      dunmere::remove(node);
      return;
    }
    const std::vector<Node*> doomed = doomed_by(node, true);
    dunmere::remove(node);
    called();
    forget(doomed);
    status_ = EngineStatus::Ok;
  }

  void reinsert_pending(Reader& reader) {
    if (pending_.empty()) return;
    Node* removed = pending_[reader.byte() % pending_.size()];
    Node* live = nodes_[reader.byte() % nodes_.size()];
    if (dunmere::insert(live, removed, nullptr) == EngineStatus::Ok) {
      fault("a node removed during the dispatch was inserted again");
    }
    if (dunmere::insert(removed, live, nullptr) == EngineStatus::Ok) {
      fault("a node was inserted into a subtree removed during the dispatch");
    }
  }

  void set_attribute(Reader& reader) {
    Node* node = pick(reader);
    const Text name = pick_text(reader, kAttributeNames, count_of(kAttributeNames));
    const Text value = pick_text(reader, kValues, count_of(kValues));
    const EngineStatus status = dunmere::set_attribute(node, name.data, name.length, value.data, value.length);
    called();
    status_ = status;
    const bool valid = is_element(node) && name.data && name.length > 0 && name.length <= UINT32_MAX &&
                       (value.data || value.length == 0) && value.length <= UINT32_MAX;
    if (status != EngineStatus::Ok) {
      if (valid && !failure_armed_) fault("set_attribute failed on valid arguments");
      return;
    }
    if (!valid) fault("set_attribute accepted bad arguments");
    const auto read = dunmere::get_attribute(node, name.data, name.length);
    if (!read || *read != value.view()) fault("an attribute does not read back as set", name.data);
  }

  void remove_attribute(Reader& reader) {
    Node* node = pick(reader);
    const Text name = pick_text(reader, kAttributeNames, count_of(kAttributeNames));
    dunmere::remove_attribute(node, name.data, name.length);
    called();
    status_ = EngineStatus::Ok;
    if (is_element(node) && name.data && name.length > 0 && name.length <= UINT32_MAX &&
        dunmere::has_attribute(node, name.data, name.length)) {
      fault("a removed attribute is still there");
    }
  }

  void change_class(Reader& reader, bool add) {
    Node* node = pick(reader);
    const Text name = pick_text(reader, kClassNames, count_of(kClassNames));
    const EngineStatus status = add ? dunmere::add_class(node, name.data, name.length)
                                    : dunmere::remove_class(node, name.data, name.length);
    called();
    status_ = status;
    if (status != EngineStatus::Ok) return;
    if (!is_element(node) || !name.data || name.length == 0) fault("a class change accepted bad arguments");
    if (dunmere::has_class(node, name.data, name.length) != add) fault("has_class disagrees with the change");
  }

  void set_text_content(Reader& reader) {
    Node* node = pick(reader);
    const Text text = pick_text(reader, kValues, count_of(kValues));
    std::vector<Node*> doomed;
    if (is_element(node)) {
      Node* only = dunmere::first_child(node);
      const bool in_place = text.length > 0 && is_text(only) && !dunmere::next_sibling(only);
      if (!in_place) doomed = doomed_by(node, false);
    }
    const EngineStatus status = dunmere::set_text_content(node, text.data, text.length);
    called();
    status_ = status;
    if (status != EngineStatus::Ok) return;
    forget(doomed);
    if (!same(dunmere::text_content(node), text.view())) fault("text_content differs from what was set");
    remember(dunmere::first_child(node), reader);
  }

  void set_value(Reader& reader) {
    Node* node = pick(reader);
    const Text text = pick_text(reader, kValues, count_of(kValues));
    const EngineStatus status = dunmere::set_value(node, text.data, text.length);
    called();
    status_ = status;
    if (status != EngineStatus::Ok) return;
    const std::string_view tag = dunmere::tag_name(node);
    if ((tag == "input" || tag == "textarea") && !same(dunmere::get_value(node), text.view())) {
      fault("a control's value does not read back");
    }
  }

  void set_disabled(Reader& reader) {
    Node* node = pick(reader);
    const bool disabled = reader.byte() & 1;
    dunmere::set_disabled(node, disabled);
    called();
    status_ = EngineStatus::Ok;
    if (is_element(node) && !failure_armed_ && dunmere::has_attribute(node, "disabled", 8) != disabled) {
      fault("set_disabled is not reflected in the attribute");
    }
  }

  void select_index(Reader& reader) {
    Node* node = pick(reader);
    const std::int32_t index = static_cast<std::int32_t>(reader.byte() % 8) - 2;
    const EngineStatus status = dunmere::select_index(node, index);
    called();
    status_ = status;
    if (status == EngineStatus::Ok && index >= 0 && dunmere::selected_index(node) != index) {
      fault("selected_index differs from the index selected");
    }
  }

  void on(Reader& reader) {
    Node* node = pick(reader);
    const std::uint8_t choice = reader.byte();
    Action* action = nullptr;
    if ((choice & 0x80) && action_count_ > 0) {
      // The same listener again: on the same element it must change nothing.
      action = &actions_[choice % action_count_];
    } else {
      if (action_count_ == kMaxActions) return;
      action = &actions_[action_count_];
      const Text type = pick_text(reader, kEventNames, count_of(kEventNames));
      if (type.length > UINT32_MAX) return;
      action->program = this;
      action->kind = reader.byte();
      action->length = reader.byte() % (kMaxActionBytes + 1);
      const std::string_view bytes = reader.take(action->length);
      std::memcpy(action->bytes, bytes.data(), bytes.size());
      action->length = bytes.size();
      action->type_name = type.data;
      action->type_length = type.length;
      action->type = type.data ? dunmere::dom::event_type_lookup(type.data, type.length) : EventType::None;
      action->registered_at = dispatches_started_;
    }
    const EngineStatus status = dunmere::on(node, action->type_name, action->type_length, on_event, action);
    called();
    status_ = status;
    if (status == EngineStatus::Ok && action == &actions_[action_count_]) ++action_count_;
  }

  // What the binding does when a handler goes away: the record is cleared
  // at once and unlinked only once no dispatch runs.
  void clear_listener(Reader& reader) {
    Node* node = pick(reader);
    if (!node || action_count_ == 0) return;
    Action& action = actions_[reader.byte() % action_count_];
    dunmere::dom::clear_listener(node, action.type, on_event, &action);
    called();
  }

  void dispatch(Reader& reader) {
    dunmere::EventInit init;
    init.type = static_cast<EventType>(reader.byte() % 23);
    init.target = pick(reader);
    init.key = static_cast<dunmere::KeyCode>(reader.byte() + 200);
    init.modifiers = reader.byte() & 15;
    init.button = reader.byte() % 3;
    init.x = reader.byte();
    init.y = reader.byte();
    init.text = "typed";
    init.text_length = reader.byte() % 6;
    if (depth_ >= kMaxDispatchNesting) return;
    ++depth_;
    serials_.push_back(++dispatches_started_);
    targets_.push_back(init.target);
    (void)dunmere::dispatch(init);
    called();
    targets_.pop_back();
    serials_.pop_back();
    --depth_;
    status_ = EngineStatus::Ok;
    if (depth_ == 0) {
      // The outermost dispatch has ended: what it removed is gone, and so is
      // the view when a listener destroyed it.
      pending_.clear();
      if (destroy_requested_) gone_ = true;
    }
  }

  void read(Reader& reader) {
    Node* node = pick(reader);
    // The scratch buffer may have to grow: the one read here that can fail.
    (void)dunmere::text_content(node);
    called();
    (void)dunmere::tag_name(node);
    (void)dunmere::get_value(node);
    (void)dunmere::selected_index(node);
    (void)dunmere::root(document_);
    // The children, as a caller walks them; check_tree would catch a loop,
    // the bound keeps a broken one from hanging the input first.
    std::size_t children = 0;
    for (Node* c = dunmere::first_child(node); c && children < 100000; c = dunmere::next_sibling(c)) ++children;
    const Text id = pick_text(reader, kValues, count_of(kValues));
    Node* found = dunmere::get_element_by_id(document_, id.data, id.length);
    if (found) {
      const auto value = dunmere::get_attribute(found, "id", 2);
      if (!value || *value != id.view()) fault("get_element_by_id found an element with another id");
    }
    status_ = EngineStatus::Ok;
  }

  // A dump indents each line by its depth, so its size grows with the
  // square of the depth: once deep chains exist, no more dumps.
  bool deep() const { return kChainBudget - chain_left_ > 400; }

  void dump(Reader& reader) {
    Node* start = pick(reader);
    if (deep()) return;
    if (start == root_) start = nullptr;
    std::string_view out;
    const EngineStatus status = dunmere::dump_tree(document_, start, reader.byte() & 3, &out);
    called();
    status_ = status;
    if (status != EngineStatus::Ok && !failure_armed_) fault("dump_tree failed");
  }

  // The next operation runs with the n-th heap request failing. When it
  // reports running out of memory, the tree must be as it was.
  void fail_allocation(Reader& reader) {
    if (failure_armed_ || deep()) return;
    const std::uint64_t n = 1 + reader.byte() % 24;
    std::string_view text;
    if (dunmere::dump_tree(document_, nullptr, dunmere::DumpGenerated | dunmere::DumpAnnotations, &text) !=
        EngineStatus::Ok) {
      fault("dump_tree failed");
    }
    const std::string before(text);
    const std::uint32_t count = dunmere::node_count(document_);
    const bool in_dispatch = depth_ > 0;
    status_ = EngineStatus::Ok;
    failure_armed_ = true;
    const std::size_t listener_calls = listener_calls_;
    dunmere::dom::fail_nth_allocation(n);
    step(reader);
    dunmere::dom::fail_nth_allocation(0);
    failure_armed_ = false;
    // A listener's own operations may have failed and changed the tree in
    // between; compare only calls that ran no listener.
    if (status_ != EngineStatus::OutOfMemory || gone_ || destroy_requested_ || listener_calls != listener_calls_) {
      return;
    }
    if (std::strcmp(dunmere::last_error(), "out of memory") != 0) fault("running out of memory says something else");
    if (dunmere::node_count(document_) != count) fault("running out of memory changed the node count");
    if (dunmere::dump_tree(document_, nullptr, dunmere::DumpGenerated | dunmere::DumpAnnotations, &text) !=
        EngineStatus::Ok) {
      fault("dump_tree failed");
    }
    if (text != before) {
      std::fprintf(stderr, "before:\n%s\nafter:\n%.*s\n", before.c_str(), static_cast<int>(text.size()), text.data());
      fault("running out of memory changed the tree", in_dispatch ? "during a dispatch" : "");
    }
  }

  // A class attribute of up to 70 000 names: the list stops at 65 535 and
  // add_class beyond it is refused.
  void bulk_classes(Reader& reader) {
    Node* node = pick(reader);
    // Mostly short lists (the capacity steps); now and then one at the cap.
    const std::uint8_t size = reader.byte();
    const std::uint32_t count = size < 240 ? size : 65533u + (size - 240) % 4 * ((size - 240) / 4 % 2 ? 1 : 1500);
    if (count > bulk_left_ || !is_element(node)) return;
    bulk_left_ -= count;
    std::string value;
    value.reserve(count * 7);
    for (std::uint32_t i = 0; i < count; ++i) {
      value += 'c';
      value += std::to_string(i);
      value += ' ';
    }
    status_ = dunmere::set_attribute(node, "class", 5, value.data(), value.size());
    called();
    if (status_ != EngineStatus::Ok) {
      if (!failure_armed_) fault("a long class attribute was refused");
      return;
    }
    const auto read = dunmere::get_attribute(node, "class", 5);
    if (!read || *read != value) fault("a long class attribute does not read back");
    if (count > 65535 && dunmere::has_class(node, "c65535", 6)) fault("the class list kept more than 65 535 names");
    if (count >= 65535) {
      if (!dunmere::has_class(node, "c65534", 6)) fault("the class list lost its last admitted name");
      if (dunmere::add_class(node, "extra", 5) == EngineStatus::Ok) fault("add_class went beyond 65 535 names");
    }
  }

  // A chain of nested elements hung below a live node, deeper than any
  // fixed-size stack the walks might use; its deepest element is a checked
  // radio of group "g".
  void chain(Reader& reader) {
    Node* parent = pick(reader);
    // Deeper than 256 (the dispatch path's cap) in a few hundred steps;
    // now and then a few thousand.
    const std::uint8_t size = reader.byte();
    const std::uint32_t depth = size < 248 ? 1 + size * 2u : 500u * (size - 245);
    if (failure_armed_ || depth > chain_left_ || is_pending(parent) || !(parent == root_ || is_element(parent))) return;
    chain_left_ -= depth;
    Node* head = dunmere::create_element(document_, "div", 3);
    if (!head) fault("create_element failed");
    Node* tail = head;
    for (std::uint32_t i = 1; i < depth; ++i) {
      Node* next = dunmere::create_element(document_, i + 1 == depth ? "input" : "div", i + 1 == depth ? 5 : 3);
      if (!next || dunmere::append(tail, next) != EngineStatus::Ok) fault("building a chain failed");
      tail = next;
    }
    (void)dunmere::set_attribute(tail, "type", 4, "radio", 5);
    (void)dunmere::set_attribute(tail, "name", 4, "g", 1);
    if (dunmere::append(parent, head) != EngineStatus::Ok) fault("hanging a chain failed");
    dunmere::set_checked(tail, true);
    status_ = EngineStatus::Ok;
    remember(head, reader);
    remember(tail, reader);
  }

  void view_op(Reader& reader) {
    switch (reader.byte() % 4) {
      case 0:
        dunmere::set_bounds(view_, reader.byte() - 128, reader.byte() - 128, reader.byte() - 16, reader.byte() - 16);
        break;
      case 1:
        // No window host here accepts a parent.
        if (dunmere::attach(view_, reader.byte() & 1 ? nullptr : reinterpret_cast<void*>(0x1234)) ==
            EngineStatus::Ok) {
          fault("attach accepted a parent that is no window");
        }
        break;
      case 2:
        (void)dunmere::view_document(view_);
        break;
      default:
        destroy_view();
        break;
    }
    status_ = EngineStatus::Ok;
  }

  void destroy_view() {
    dunmere::view_destroy(view_);
    // Inside a listener the view goes when the outermost dispatch returns.
    if (depth_ > 0) {
      destroy_requested_ = true;
    } else {
      gone_ = true;
    }
  }

  View* view_;
  Document* document_;
  Node* root_;
  std::vector<Node*> nodes_;    // live; [0] is the document root
  std::vector<Node*> pending_;  // removed during the running dispatch
  Action actions_[kMaxActions] = {};
  std::size_t action_count_ = 0;
  int depth_ = 0;
  std::uint64_t dispatches_started_ = 0;
  std::vector<std::uint64_t> serials_;
  std::vector<Node*> targets_;
  std::uint32_t listener_calls_ = 0;
  std::uint32_t bulk_left_ = kBulkBudget;
  std::uint32_t chain_left_ = kChainBudget;
  bool failure_armed_ = false;
  EngineStatus status_ = EngineStatus::Ok;
  bool destroy_requested_ = false;
  bool gone_ = false;
};

void on_event(Event* event, void* user_data) {
  Action* action = static_cast<Action*>(user_data);
  action->program->listener_ran(event, *action);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dunmere::dom::fail_nth_allocation(0);
  Reader reader(data, size);
  // The first byte may make view_create itself run out of memory.
  const std::uint8_t header = reader.byte();
  View* view = nullptr;
  if (header % 8 == 7) {
    dunmere::dom::fail_nth_allocation(1 + header / 8 % 16);
    view = dunmere::view_create();
    const bool failed = !dunmere::dom::allocation_failure_pending();
    dunmere::dom::fail_nth_allocation(0);
    if (!view) {
      if (!failed) fault("view_create failed without running out of memory");
      if (std::strcmp(dunmere::last_error(), "out of memory") != 0) fault("view_create's failure says something else");
      return 0;
    }
  } else {
    view = dunmere::view_create();
    if (!view) fault("view_create failed");
  }
  auto program = std::make_unique<Program>(view);
  program->run(reader);
  return 0;
}
