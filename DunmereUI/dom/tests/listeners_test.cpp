// Registering listeners, clearing them and reading events inside them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dom/tests/dom_test_support.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere {
namespace {

// The fixture adds nothing to DomTest; the tests use its doc and its helpers such as append_el.
class ListenerTest : public dom::testing::DomTest {};

// on takes an explicit length, so this wrapper gets it from strlen for terminated names. That is
// why the null-type case below calls on directly instead.
EngineStatus on_named(Node* element, const char* type, EventCallback callback, void* user_data) {
  return on(element, type, std::strlen(type), callback, user_data);
}

// count_call and other_count_call have the same body but different addresses. They let two
// listeners count into the same int while differing only in their callback.
void count_call(Event*, void* user_data) { ++*static_cast<int*>(user_data); }
void other_count_call(Event*, void* user_data) { ++*static_cast<int*>(user_data); }

// Sends a click at target with every other EventInit field left at its default; callers here
// ignore the bool result.
bool click(Node* target) { return dispatch(EventInit{.type = EventType::Click, .target = target}); }

// Listeners are keyed on (type, callback, user_data). The second on with the same triple returns
// Ok but adds nothing, so one click counts 1, not 2.
TEST_F(ListenerTest, TheSameTripleRegisteredTwiceRunsOnce) {
  Node* div = append_el("div");
  int calls = 0;
  EXPECT_EQ(on_named(div, "click", count_call, &calls), EngineStatus::Ok);
  EXPECT_EQ(on_named(div, "click", count_call, &calls), EngineStatus::Ok);
  click(div);
  EXPECT_EQ(calls, 1);
}

TEST_F(ListenerTest, EachDifferenceInTheTripleIsItsOwnListener) {
  // Against a base listener (click, count_call, &first), each row registers
  // one more that differs in one part; `first_calls`/`second_calls` are what
  // one click adds to the two counters.
  struct Case {
    const char* name;
    const char* type;
    EventCallback callback;
    // When true, the second registration passes &second as its user data instead of &first.
    bool second_word;
    int first_calls;
    int second_calls;
  };
  // Traced: in "other callback", other_count_call also increments first, so one click leaves first
  // at 2 and second at 0. In "other type", the mousedown listener is never fired by a click, so
  // only the base listener counts.
  const Case cases[] = {
      {"same triple", "click", count_call, false, 1, 0},
      {"other user data", "click", count_call, true, 1, 1},
      {"other callback", "click", other_count_call, false, 2, 0},
      {"other type", "mousedown", count_call, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new div for each row keeps the rows from sharing listener lists.
    Node* div = append_el("div");
    int first = 0;
    int second = 0;
    ASSERT_EQ(on_named(div, "click", count_call, &first), EngineStatus::Ok);
    ASSERT_EQ(on_named(div, c.type, c.callback, c.second_word ? &second : &first), EngineStatus::Ok);
    click(div);
    EXPECT_EQ(first, c.first_calls);
    EXPECT_EQ(second, c.second_calls);
  }
}

TEST_F(ListenerTest, BadArgumentsAreRefusedAndRegisterNothing) {
  Node* div = append_el("div");
  // The text node is here only to show that on refuses nodes that are not elements.
  Node* text = create_text(doc, "t", 1);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(append(div, text), EngineStatus::Ok);
  int calls = 0;
  struct Case {
    const char* name;
    Node* element;
    const char* type;
    EventCallback callback;
  };
  // Each row breaks exactly one requirement: a non-null element that is neither text nor the
  // document root, a non-null type and a non-null callback. All of them give the same generic
  // message, never the unknown-type one.
  const Case cases[] = {
      {"null element", nullptr, "click", count_call},
      {"text node", text, "click", count_call},
      {"document root", doc->root, "click", count_call},
      {"null type", div, nullptr, count_call},
      {"null callback", div, "click", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dom::set_last_error("stale");
    // The null-type row still passes length 5, so it passes only if the null check comes before
    // any byte of the type is read.
    EXPECT_EQ(on(c.element, c.type, 5, c.callback, &calls), EngineStatus::BadArgument);
    EXPECT_STREQ(last_error(), "on: bad argument");
  }
  click(div);
  EXPECT_EQ(calls, 0);
  // Checks that no failed call left a record behind on either node.
  EXPECT_EQ(div->listeners, nullptr);
  EXPECT_EQ(text->listeners, nullptr);
}

TEST_F(ListenerTest, TypeNamesMatchExactlyAndUnknownOnesAreQuoted) {
  Node* div = append_el("div");
  int calls = 0;
  struct Case {
    std::string name;
    const char* message;  // null: accepted
  };
  // Type names match exactly and are case-sensitive. A prefix, a longer name, a leading space or
  // an "on" prefix all fail, and the empty name is quoted as ''.
  const Case cases[] = {
      {"Click", "on: unknown event type 'Click'"},
      {"CLICK", "on: unknown event type 'CLICK'"},
      {"clic", "on: unknown event type 'clic'"},
      {"clicks", "on: unknown event type 'clicks'"},
      {" click", "on: unknown event type ' click'"},
      {"", "on: unknown event type ''"},
      {"onclick", "on: unknown event type 'onclick'"},
      {"click", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dom::set_last_error("stale");
    const EngineStatus status = on(div, c.name.data(), c.name.size(), count_call, &calls);
    if (c.message == nullptr) {
      EXPECT_EQ(status, EngineStatus::Ok);
      // A successful on leaves the old message as it was; it does not clear the last error.
      EXPECT_STREQ(last_error(), "stale");
    } else {
      EXPECT_EQ(status, EngineStatus::BadArgument);
      EXPECT_STREQ(last_error(), c.message);
    }
  }
  click(div);
  // Only the "click" row registered a listener, so one click gives exactly one call.
  EXPECT_EQ(calls, 1);
}

TEST_F(ListenerTest, OnlyTheGivenLengthOfTheTypeNameIsRead) {
  Node* div = append_el("div");
  int calls = 0;
  // "click" followed by bytes that are not part of the name.
  EXPECT_EQ(on(div, "clickety", 5, count_call, &calls), EngineStatus::Ok);
  const char unknown[] = {'f', 'o', 'c', 'X'};  // no terminator anywhere
  // Length 3 reads "foc", which is not a known type. The message quotes exactly those three bytes
  // and never reaches the unterminated 'X'.
  EXPECT_EQ(on(div, unknown, 3, count_call, &calls), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "on: unknown event type 'foc'");
  click(div);
  // Only the listener from the first call exists, so one click gives one call.
  EXPECT_EQ(calls, 1);
}

TEST_F(ListenerTest, AHugeUnknownNameIsCutToTheMessageBuffer) {
  Node* div = append_el("div");
  int calls = 0;
  // Not terminated: the engine must stop at the given length.
  std::vector<char> name(100000, 'x');
  // 100000 unterminated 'x' bytes: the message must come from the given length and still fit the
  // buffer.
  EXPECT_EQ(on(div, name.data(), name.size(), count_call, &calls), EngineStatus::BadArgument);
  const std::string message = last_error();
  ASSERT_EQ(message.size(), kLastErrorCapacity - 1);
  const std::string prefix = "on: unknown event type '";
  EXPECT_EQ(message.substr(0, prefix.size()), prefix);
  // Everything after the prefix is 'x'. The cut falls inside the name, so the closing quote is
  // lost.
  EXPECT_EQ(message.substr(prefix.size()), std::string(message.size() - prefix.size(), 'x'));
}

// What a listener saw through the accessors.
struct Seen {
  Node* target = nullptr;
  KeyCode key = KeyCode::None;
  std::uint32_t modifiers = 0;
  std::int32_t button = 0;
  int calls = 0;
};

// Stores what each accessor reports in the Seen passed as user data, so the test can compare after
// dispatch; calls counts the invocations.
void record_accessors(Event* event, void* user_data) {
  auto* seen = static_cast<Seen*>(user_data);
  seen->target = event_target(event);
  seen->key = event_key(event);
  seen->modifiers = event_modifiers(event);
  seen->button = event_button(event);
  ++seen->calls;
}

TEST_F(ListenerTest, AccessorsShowOnlyWhatTheEventKindCarries) {
  // Every event is sent with key, modifiers and button all set; the
  // accessors must hide what its kind does not carry.
  struct Case {
    const char* type;
    bool key;
    bool modifiers;
    bool button;
  };
  // Mouse kinds show modifiers and button but no key. keydown and keyup show key and modifiers but
  // no button. Every other kind shows only its target.
  const Case cases[] = {
      {"click", false, true, true},        {"dblclick", false, true, true},
      {"mousedown", false, true, true},    {"mouseup", false, true, true},
      {"mousemove", false, true, true},    {"mouseenter", false, true, true},
      {"mouseleave", false, true, true},   {"wheel", false, true, true},
      {"contextmenu", false, true, true},  {"keydown", true, true, false},
      {"keyup", true, true, false},        {"input", false, false, false},
      {"change", false, false, false},     {"focus", false, false, false},
      {"blur", false, false, false},       {"scroll", false, false, false},
      {"resize", false, false, false},     {"activate", false, false, false},
      {"deactivate", false, false, false}, {"compositionstart", false, false, false},
      {"compositionupdate", false, false, false}, {"compositionend", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Node* div = append_el("div");
    Seen seen;
    ASSERT_EQ(on_named(div, c.type, record_accessors, &seen), EngineStatus::Ok);
    EventInit init;
    // The EventType comes from the same name that was registered, so the listener and the
    // dispatched type always match.
    init.type = dom::event_type_lookup(c.type, std::strlen(c.type));
    init.target = div;
    init.key = KeyCode::Enter;
    init.modifiers = ModShift | ModMeta;
    // Right has the value 2, which is why a kind that carries a button expects 2 below.
    init.button = static_cast<std::int32_t>(MouseButton::Right);
    dispatch(init);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.target, div);
    EXPECT_EQ(seen.key, c.key ? KeyCode::Enter : KeyCode::None);
    EXPECT_EQ(seen.modifiers, c.modifiers ? (ModShift | ModMeta) : 0u);
    EXPECT_EQ(seen.button, c.button ? 2 : 0);
  }
}

// Each accessor returns its zero value for a null event, and prevent_default and stop_propagation
// accept null without failing.
TEST(EventAccessors, IgnoreANullEvent) {
  EXPECT_EQ(event_target(nullptr), nullptr);
  EXPECT_EQ(event_key(nullptr), KeyCode::None);
  EXPECT_EQ(event_modifiers(nullptr), 0u);
  EXPECT_EQ(event_button(nullptr), 0);
  prevent_default(nullptr);
  stop_propagation(nullptr);
}

// Clearing when no dispatch is running puts the record on doc->free_listeners at once, so the free
// count grows by exactly one.
TEST_F(ListenerTest, ClearingOutsideADispatchRecyclesTheRecordAtOnce) {
  Node* div = append_el("div");
  int first = 0;
  int second = 0;
  int third = 0;
  ASSERT_EQ(on_named(div, "click", count_call, &first), EngineStatus::Ok);
  ASSERT_EQ(on_named(div, "click", count_call, &second), EngineStatus::Ok);
  ASSERT_EQ(on_named(div, "click", count_call, &third), EngineStatus::Ok);
  const std::size_t free_before = doc->free_listeners.count();

  // A triple that does not match anything changes nothing.
  dom::clear_listener(div, EventType::MouseDown, count_call, &second);
  dom::clear_listener(div, EventType::Click, other_count_call, &second);
  EXPECT_EQ(doc->free_listeners.count(), free_before);

  dom::clear_listener(div, EventType::Click, count_call, &second);
  EXPECT_EQ(doc->free_listeners.count(), free_before + 1);
  int records = 0;
  // Only the two remaining records are left in the list, each with a callback; no empty
  // placeholder is kept.
  for (dom::ListenerRecord* r = div->listeners; r != nullptr; r = r->next) {
    EXPECT_NE(r->callback, nullptr);
    ++records;
  }
  EXPECT_EQ(records, 2);
  click(div);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(third, 1);

  // Ignored: null element, a text node, a null callback.
  dom::clear_listener(nullptr, EventType::Click, count_call, &first);
  dom::clear_listener(div, EventType::Click, nullptr, &first);
  click(div);
  // first goes from 1 to 2: the ignored clear calls left its listener in place.
  EXPECT_EQ(first, 2);
}

TEST_F(ListenerTest, RegisteringAndClearingOverAndOverTakesNoMoreStorage) {
  Node* div = append_el("div");
  int calls = 0;
  // Each cycle adds two records and clears both, so the next cycle can take its records from the
  // free list.
  auto cycle = [&] {
    ASSERT_EQ(on_named(div, "click", count_call, &calls), EngineStatus::Ok);
    ASSERT_EQ(on_named(div, "keydown", count_call, &calls), EngineStatus::Ok);
    dom::clear_listener(div, EventType::Click, count_call, &calls);
    dom::clear_listener(div, EventType::KeyDown, count_call, &calls);
  };
  cycle();
  // The total is measured after one warm-up cycle, once the recycled records exist. 100000 more
  // cycles must not grow the arena at all.
  const std::size_t total = doc->arena.total();
  for (int i = 0; i < 100000; ++i) cycle();
  EXPECT_EQ(doc->arena.total(), total);
  EXPECT_EQ(div->listeners, nullptr);
}

TEST_F(ListenerTest, ReleasingANodesListenersGivesEveryRecordBack) {
  Node* div = append_el("div");
  int calls = 0;
  ASSERT_EQ(on_named(div, "click", count_call, &calls), EngineStatus::Ok);
  ASSERT_EQ(on_named(div, "keyup", count_call, &calls), EngineStatus::Ok);
  ASSERT_EQ(on_named(div, "focus", count_call, &calls), EngineStatus::Ok);
  const std::size_t free_before = doc->free_listeners.count();
  // Three records were registered, and all three go back to the free list; the node's list is left
  // empty.
  dom::release_listeners(div);
  EXPECT_EQ(div->listeners, nullptr);
  EXPECT_EQ(doc->free_listeners.count(), free_before + 3);
  // A null node is accepted and does nothing.
  dom::release_listeners(nullptr);
}

// Leaves the arena's current chunk with less room than a listener record,
// so the next record has to come from the heap.
void fill_current_chunk(dom::Arena& arena) {
  // Allocates 8 bytes at a time until reserved() grows, which means a new chunk was opened. That
  // chunk already holds the 8 bytes that opened it, and the next allocation uses all but 8 of the
  // rest.
  const std::size_t reserved = arena.reserved();
  while (arena.reserved() == reserved) ASSERT_TRUE(arena.allocate(8).ok());
  // A fresh chunk with 8 bytes used; leave 8.
  ASSERT_TRUE(arena.allocate(arena.chunk_size() - 16).ok());
  // Exactly one chunk, its header plus chunk_size bytes, was added, so the large allocation fit in
  // that new chunk.
  ASSERT_EQ(arena.reserved(), reserved + sizeof(dom::ArenaChunk) + arena.chunk_size());
}

TEST_F(ListenerTest, OutOfMemoryWhileRegisteringChangesNothing) {
  Node* div = append_el("div");
  int first = 0;
  int second = 0;
  ASSERT_EQ(on_named(div, "click", count_call, &first), EngineStatus::Ok);
  fill_current_chunk(doc->arena);
  // A failed ASSERT inside fill_current_chunk only returns from the helper; this check stops the
  // test itself.
  ASSERT_FALSE(HasFatalFailure());

  // n picks which failure is armed. It rises each round until a registration finishes without
  // using the armed failure; the bound of 50 stops an endless loop.
  std::uint64_t n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 50u);
    SCOPED_TRACE(n);
    const std::size_t total = doc->arena.total();
    EngineStatus status;
    bool failure_hit;
    {
      dom::ScopedAllocationFailure failure(n);
      status = on_named(div, "click", count_call, &second);
      // The armed failure counts as hit when it is no longer pending after the call.
      failure_hit = !dom::allocation_failure_pending();
    }
    if (!failure_hit) {
      EXPECT_EQ(status, EngineStatus::Ok);
      break;
    }
    // Each failed attempt must report OutOfMemory, leave the arena total unchanged and keep only
    // the first record in the list.
    EXPECT_EQ(status, EngineStatus::OutOfMemory);
    EXPECT_STREQ(last_error(), "out of memory");
    EXPECT_EQ(doc->arena.total(), total);
    ASSERT_NE(div->listeners, nullptr);
    EXPECT_EQ(div->listeners->next, nullptr);
  }
  // n above 1 proves at least one attempt hit the failure, so registration did ask for memory
  // beyond the full chunk.
  EXPECT_GT(n, 1u) << "the full chunk should have forced a heap request";
  click(div);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(ListenerTest, ARecycledRecordIsReusedWithoutAllocating) {
  Node* div = append_el("div");
  int calls = 0;
  ASSERT_EQ(on_named(div, "click", count_call, &calls), EngineStatus::Ok);
  dom::clear_listener(div, EventType::Click, count_call, &calls);
  fill_current_chunk(doc->arena);
  ASSERT_FALSE(HasFatalFailure());
  // The failure stays pending, so registering mouseup reused the cleared click record and asked
  // for no memory, even though the chunk is full.
  dom::ScopedAllocationFailure failure(1);
  EXPECT_EQ(on_named(div, "mouseup", count_call, &calls), EngineStatus::Ok);
  EXPECT_TRUE(dom::allocation_failure_pending());
}

}  // namespace
}  // namespace dunmere
