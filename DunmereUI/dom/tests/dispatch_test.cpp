// Dispatch: who hears an event and in what order, and what listeners may do
// to the tree, their own registrations and the document while it runs.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dom/tests/dom_test_support.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere {
namespace {

// A listener that logs its name and then runs an optional action.
struct Probe {
  // Points at the fixture's shared log, so every probe appends to one sequence.
  std::vector<std::string>* log;
  std::string name;
  std::function<void(Event*)> action;
};

// Matches the callback shape on() expects, with user_data carrying the Probe the listener was
// registered with.
void run_probe(Event* event, void* user_data) {
  auto* probe = static_cast<Probe*>(user_data);
  probe->log->push_back(probe->name);
  if (probe->action) probe->action(event);
}

std::string joined(const std::vector<std::string>& log) {
  std::string text;
  for (const std::string& entry : log) text += (text.empty() ? "" : " ") + entry;
  return text;
}

// Each test registers probes through listen and reads the order they ran from log.
class DispatchTest : public dom::testing::DomTest {
 protected:
  // Registers a probe named `name` for `type` on `element`.
  Probe* listen(Node* element, const char* type, std::string name, std::function<void(Event*)> action = {}) {
    // A deque's push_back keeps earlier elements in place, so probe pointers handed out as user
    // data stay valid even when listen is called from inside a running listener.
    probes.push_back(Probe{&log, std::move(name), std::move(action)});
    Probe* probe = &probes.back();
    EXPECT_EQ(on(element, type, std::strlen(type), run_probe, probe), EngineStatus::Ok) << last_error();
    return probe;
  }

  // dispatch reports whether any listener prevented the default; click is the common case.
  bool send(EventType type, Node* target) { return dispatch(EventInit{.type = type, .target = target}); }
  bool click(Node* target) { return send(EventType::Click, target); }

  std::vector<std::string> log;
  std::deque<Probe> probes;  // stable addresses: they are the user data
};

// Listeners on the target run first in registration order, then each ancestor's, and
// current_target follows the element being run. Listeners for other types are skipped.
TEST_F(DispatchTest, RunsTargetThenAncestorsEachInRegistrationOrder) {
  Node* grandparent = append_el("section");
  Node* parent_node = append_el("div", grandparent);
  Node* target = append_el("span", parent_node);
  std::vector<Node*> current;
  auto note_current = [&](Event* event) { current.push_back(event->current_target); };
  listen(grandparent, "click", "grandparent", note_current);
  listen(parent_node, "click", "parent", note_current);
  listen(target, "click", "target-1", note_current);
  listen(target, "mousedown", "target-mousedown");
  listen(target, "click", "target-2", note_current);

  // No listener prevented the default, so dispatch returns false.
  EXPECT_FALSE(click(target));
  EXPECT_EQ(joined(log), "target-1 target-2 parent grandparent");
  EXPECT_EQ(current, (std::vector<Node*>{target, target, parent_node, grandparent}));

  // From the middle of the path only the upper part hears it.
  log.clear();
  click(parent_node);
  EXPECT_EQ(joined(log), "parent grandparent");
}

// stop_propagation still lets the remaining listeners on the current element run, but none on its
// ancestors.
TEST_F(DispatchTest, StoppingPropagationFinishesTheCurrentElementOnly) {
  Node* grandparent = append_el("section");
  Node* parent_node = append_el("div", grandparent);
  Node* target = append_el("span", parent_node);
  listen(grandparent, "click", "grandparent");
  listen(parent_node, "click", "parent");
  listen(target, "click", "target-1", [](Event* event) { stop_propagation(event); });
  listen(target, "click", "target-2");
  click(target);
  EXPECT_EQ(joined(log), "target-1 target-2");

  log.clear();
  // The stop applies only to the dispatch that set it; the next click bubbles normally.
  click(parent_node);
  EXPECT_EQ(joined(log), "parent grandparent");
}

TEST_F(DispatchTest, OnlyBubblingTypesReachTheParent) {
  struct Case {
    const char* type;
    bool bubbles;
  };
  const Case cases[] = {
      {"click", true},         {"dblclick", true},          {"mousedown", true},
      {"mouseup", true},       {"mousemove", true},         {"mouseenter", false},
      {"mouseleave", false},   {"wheel", true},             {"keydown", true},
      {"keyup", true},         {"input", true},             {"change", true},
      {"focus", false},        {"blur", false},             {"scroll", false},
      {"resize", true},        {"contextmenu", true},       {"activate", false},
      {"deactivate", false},   {"compositionstart", true},  {"compositionupdate", true},
      {"compositionend", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Fresh elements for each case keep earlier cases' listeners off the path.
    Node* parent_node = append_el("div");
    Node* child = append_el("span", parent_node);
    listen(parent_node, c.type, "parent");
    listen(child, c.type, "child");
    log.clear();
    // event_type_lookup maps the listener's type name to the EventType that dispatch takes.
    send(dom::event_type_lookup(c.type, std::strlen(c.type)), child);
    EXPECT_EQ(joined(log), c.bubbles ? "child parent" : "child");
  }
}

TEST_F(DispatchTest, ThePathHoldsAtMost256Elements) {
  // A chain of 300 elements, clicked at the deepest: it and its 255
  // nearest ancestors hear the click, the rest do not.
  constexpr int kDepth = 300;
  // chain[0] is the outermost element and chain[299] the deepest.
  std::vector<Node*> chain;
  Node* at = nullptr;
  for (int i = 0; i < kDepth; ++i) {
    at = append_el("div", at);
    chain.push_back(at);
  }
  for (int i = 0; i < kDepth; ++i) listen(chain[static_cast<std::size_t>(i)], "click", std::to_string(i));
  click(chain.back());

  std::vector<std::string> expected;
  // The expected log runs 299 down to 44, which is 256 names.
  for (int i = kDepth - 1; i >= kDepth - 256; --i) expected.push_back(std::to_string(i));
  EXPECT_EQ(log, expected);
  EXPECT_EQ(log.back(), "44");  // the 256th element of the path; "43" would be the 257th
}

// An element never inserted into the document still bubbles to the top of its own subtree.
TEST_F(DispatchTest, ADetachedSubtreeBubblesUpToItsHead) {
  Node* head = create_element(doc, "div", 3);
  ASSERT_NE(head, nullptr);
  Node* child = append_el("span", head);
  listen(head, "click", "head");
  listen(child, "click", "child");
  click(child);
  EXPECT_EQ(joined(log), "child head");
}

// The result reflects only listeners that actually ran. A parent that would prevent the default
// counts for nothing once the target stops propagation.
TEST_F(DispatchTest, ReturnsWhetherAListenerPreventedTheDefault) {
  struct Case {
    const char* name;
    bool target_prevents;
    bool parent_prevents;
    bool stop_at_target;
    bool expected;
  };
  const Case cases[] = {
      {"nobody", false, false, false, false},
      {"target", true, false, false, true},
      {"parent", false, true, false, true},
      {"parent, but propagation stopped first", false, true, true, false},
      {"target, and propagation stopped", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* parent_node = append_el("div");
    Node* target = append_el("span", parent_node);
    // Each case builds new elements, so listeners from earlier iterations stay on elements that
    // are not clicked.
    listen(target, "click", "target", [&c](Event* event) {
      if (c.target_prevents) prevent_default(event);
      if (c.stop_at_target) stop_propagation(event);
    });
    listen(parent_node, "click", "parent", [&c](Event* event) {
      if (c.parent_prevents) prevent_default(event);
    });
    EXPECT_EQ(click(target), c.expected);
  }
}

// A text node, the document root and null are all rejected without running a listener.
TEST_F(DispatchTest, ATargetThatIsNotAnElementRunsNothing) {
  Node* div = append_el("div");
  Node* text = txt("words");
  add(div, {text});
  listen(div, "click", "div");
  EXPECT_FALSE(click(text));
  EXPECT_FALSE(click(doc->root));
  EXPECT_FALSE(click(nullptr));
  EXPECT_TRUE(log.empty());
  // The rejected dispatches must leave no nesting depth behind.
  EXPECT_EQ(doc->dispatch_depth, 0u);
}

// A dispatch runs only the listeners registered before it started. Ones added meanwhile, even on
// an ancestor not yet reached, wait for the next dispatch.
TEST_F(DispatchTest, ListenersAddedDuringADispatchStartWithTheNextOne) {
  Node* parent_node = append_el("div");
  Node* target = append_el("span", parent_node);
  int added = 0;
  // Each call registers a new listener on the target and one on the parent
  // (which the running dispatch has not reached yet).
  listen(target, "click", "adder", [&](Event*) {
    ++added;
    listen(target, "click", "added-target");
    listen(parent_node, "click", "added-parent");
  });
  click(target);
  EXPECT_EQ(joined(log), "adder");
  log.clear();
  click(target);
  EXPECT_EQ(joined(log), "adder added-target added-parent");
  log.clear();
  click(target);
  // Third click: the adder has run twice before, so two of each added listener exist by now.
  EXPECT_EQ(joined(log), "adder added-target added-target added-parent added-parent");
  EXPECT_EQ(added, 3);
}

// Removing the target inside its own listener detaches it but defers destruction. Its id and text
// stay readable through later listeners on it and on the parent, and the node count only drops
// once the dispatch ends.
TEST_F(DispatchTest, ATargetRemovedByItsOwnListenerStaysReadableUntilTheDispatchEnds) {
  Node* parent_node = append_el("div", nullptr, "outer");
  Node* target = append_el("p", parent_node, "gone");
  add(target, {txt("still here")});
  Node* kept = append_el("span", parent_node);
  const std::uint32_t count_before = node_count(doc);

  auto read_target = [&](const char* who) {
    std::optional<std::string_view> id = get_attribute(target, "id", 2);
    log.push_back(std::string(who) + ":" + (id ? std::string(*id) : "-") + ":" +
                  std::string(text_content(target)));
  };
  listen(target, "click", "target", [&](Event* event) {
    remove(event_target(event));
    read_target("target");
    EXPECT_EQ(node_count(doc), count_before);
    EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
  });
  listen(target, "click", "target-later", [&](Event*) { read_target("target-later"); });
  listen(parent_node, "click", "parent", [&](Event*) { read_target("parent"); });

  click(target);
  EXPECT_EQ(joined(log),
            "target target:gone:still here target-later target-later:gone:still here parent "
            "parent:gone:still here");
  // The paragraph and its text node are destroyed after the dispatch, two nodes in all.
  EXPECT_EQ(node_count(doc), count_before - 2);
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
  // No deferred destructions remain queued.
  EXPECT_EQ(doc->deferred_first, nullptr);
  EXPECT_EQ(first_child(parent_node), kept);
  EXPECT_EQ(dump(), "| <div>\n|   id=\"outer\"\n|   <span>\n");
}

// A node removed during a dispatch is pending destruction. Inserting it, one of its descendants,
// or anything into it must fail without changing the tree.
TEST_F(DispatchTest, NodesRemovedDuringADispatchCannotBeInsertedAgain) {
  Node* container = append_el("div");
  Node* target = append_el("p", container);
  Node* removed = append_el("section", container);
  Node* removed_child = append_el("span", removed);
  Node* other = append_el("em", container);
  Node* loose = create_element(doc, "b", 1);
  ASSERT_NE(loose, nullptr);
  const std::uint32_t count_before = node_count(doc);

  listen(target, "click", "target", [&](Event*) {
    remove(removed);
    const std::string before = dump();
    struct Case {
      const char* name;
      Node* parent_node;
      Node* child;
      Node* reference;
    };
    const Case cases[] = {
        {"re-append the removed node", container, removed, nullptr},
        {"re-insert it before a child", container, removed, other},
        {"move its child out", container, removed_child, nullptr},
        {"append into it", removed, loose, nullptr},
        {"append into its child", removed_child, loose, nullptr},
        {"move a live node into it", removed, other, nullptr},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Seeds a different message, so the check below proves insert wrote its own.
      dom::set_last_error("stale");
      EXPECT_EQ(insert(c.parent_node, c.child, c.reference), EngineStatus::BadArgument);
      EXPECT_STREQ(last_error(), "insert: bad argument");
      EXPECT_EQ(dump(), before);
      EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
    }
  });
  click(target);
  EXPECT_EQ(joined(log), "target");
  // The section and its span are freed once the dispatch ends.
  EXPECT_EQ(node_count(doc), count_before - 2);
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
  EXPECT_EQ(dump(), "| <div>\n|   <p>\n|   <em>\n");
}

// A focus dispatch nested in a click removes nodes too. All removals stay pending until the
// outermost dispatch ends, not when the nested one does.
TEST_F(DispatchTest, RemovalsInANestedDispatchWaitForTheOutermostToEnd) {
  Node* container = append_el("div");
  Node* button = append_el("button", container, "b");
  Node* field = append_el("input", container, "f");
  Node* note = append_el("p", container, "n");
  add(note, {txt("note")});
  const std::uint32_t count_before = node_count(doc);

  listen(field, "focus", "focus", [&](Event*) {
    // Depth counts nested dispatches: the focus runs inside the click, so it is 2.
    EXPECT_EQ(doc->dispatch_depth, 2u);
    remove(note);
    remove(field);
  });
  listen(button, "click", "click", [&](Event*) {
    remove(button);
    send(EventType::Focus, field);
    // The inner dispatch has ended, the outer has not: all three are
    // pending and still readable.
    EXPECT_EQ(node_count(doc), count_before);
    EXPECT_EQ(std::string(text_content(note)), "note");
    EXPECT_EQ(get_attribute(field, "id", 2).value_or(""), "f");
    EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
    // The removed nodes are already detached, so the dump shows only the container.
    EXPECT_EQ(dump(), "| <div>\n");
  });
  // The container's listener runs after the button's removal and can still read its tag.
  listen(container, "click", "container", [&](Event*) { EXPECT_EQ(tag_name(button), "button"); });

  click(button);
  EXPECT_EQ(joined(log), "click focus container");
  // Button, input, paragraph and the paragraph's text node: four nodes are freed at the end.
  EXPECT_EQ(node_count(doc), count_before - 4);
  EXPECT_EQ(doc->deferred_first, nullptr);
  EXPECT_EQ(doc->dispatch_depth, 0u);
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
}

// Clearing listeners mid-dispatch stops the ones not yet run, on this element and on ancestors.
// Their records return to the free pool only after the dispatch.
TEST_F(DispatchTest, AListenerClearedDuringADispatchNoLongerRunsAndIsRecycledAfter) {
  Node* parent_node = append_el("div");
  Node* target = append_el("span", parent_node);
  Probe* self = nullptr;
  Probe* later = nullptr;
  Probe* upper = nullptr;
  self = listen(target, "click", "self", [&](Event*) {
    dom::clear_listener(target, EventType::Click, run_probe, self);
    dom::clear_listener(target, EventType::Click, run_probe, later);
    dom::clear_listener(parent_node, EventType::Click, run_probe, upper);
  });
  later = listen(target, "click", "later");
  listen(target, "click", "last");
  upper = listen(parent_node, "click", "upper");
  listen(parent_node, "click", "upper-last");
  const std::size_t free_before = doc->free_listeners.count();

  click(target);
  // "self" was already running when it cleared itself; "later" and "upper" never run.
  EXPECT_EQ(joined(log), "self last upper-last");
  // The three cleared records join the free pool once the dispatch ends.
  EXPECT_EQ(doc->free_listeners.count(), free_before + 3);
  int target_records = 0;
  for (dom::ListenerRecord* r = target->listeners; r != nullptr; r = r->next) ++target_records;
  // Of self, later and last, only "last" keeps a record on the target.
  EXPECT_EQ(target_records, 1);

  log.clear();
  click(target);
  EXPECT_EQ(joined(log), "last upper-last");
}

TEST_F(DispatchTest, ANestedDispatchLeavesClearedRecordsToTheOuterOne) {
  // The outer dispatch is running "first" when a nested dispatch clears
  // "first". Were its record recycled as the nested dispatch ends, the
  // registration that follows would take it over (a fresh record at the
  // tail, next = null) and the outer dispatch, continuing from it, would
  // never reach "second".
  Node* target = append_el("button");
  Probe* first = nullptr;
  listen(target, "focus", "focus", [&](Event*) {
    // Clears "first" while the outer click is still positioned on its record.
    dom::clear_listener(target, EventType::Click, run_probe, first);
  });
  first = listen(target, "click", "first", [&](Event*) {
    send(EventType::Focus, target);
    // A new registration right after the nested dispatch is the one that would take over a
    // recycled record.
    listen(target, "keydown", "registered-after");
  });
  listen(target, "click", "second");
  click(target);
  // The outer dispatch still continues past the cleared record to "second".
  EXPECT_EQ(joined(log), "first focus second");

  log.clear();
  click(target);
  EXPECT_EQ(joined(log), "second");
}

TEST_F(DispatchTest, ARecordClearedOffThePathIsRecycledByTheNextChangeToItsElement) {
  // The dispatch's end only tidies the elements it visited; the record
  // cleared elsewhere waits for the next registration or clearing there.
  Node* target = append_el("button");
  Node* elsewhere = append_el("div");
  Probe* stale = listen(elsewhere, "click", "stale");
  listen(target, "click", "clearer", [&](Event*) {
    dom::clear_listener(elsewhere, EventType::Click, run_probe, stale);
  });
  const std::size_t free_before = doc->free_listeners.count();
  click(target);
  EXPECT_EQ(joined(log), "clearer");
  ASSERT_NE(elsewhere->listeners, nullptr);
  // The cleared record stays in place with a null callback, and nothing was added to the pool.
  EXPECT_EQ(elsewhere->listeners->callback, nullptr);
  EXPECT_EQ(doc->free_listeners.count(), free_before);

  // A new registration on the element recycles the cleared record, then reuses it from the pool,
  // so the pool count comes back to where it was.
  listen(elsewhere, "keyup", "fresh");
  // The cleared record went back and was taken again for the new one.
  EXPECT_EQ(doc->free_listeners.count(), free_before);
  ASSERT_NE(elsewhere->listeners, nullptr);
  // The only record left is the new keyup one; no click listener remains.
  EXPECT_EQ(elsewhere->listeners->type, EventType::KeyUp);
  EXPECT_EQ(elsewhere->listeners->next, nullptr);
  log.clear();
  click(elsewhere);
  EXPECT_TRUE(log.empty());
}

// A release that destroys the document, as the view's does.
struct Owner {
  Document* document = nullptr;
  int releases = 0;
};

void release_document(void* owner) {
  auto* o = static_cast<Owner*>(owner);
  ++o->releases;
  // Destroys the document from inside the release hook and clears the pointer, so the caller can
  // see it is gone.
  dom::document_destroy(o->document);
  o->document = nullptr;
}

// Setting release_requested inside a listener stops every later listener, nested or outer. The
// release runs once, after the outermost dispatch, including when nodes are pending destruction.
TEST_F(DispatchTest, ReleaseAskedInsideAListenerRunsOnceAfterTheOutermostDispatch) {
  struct Case {
    const char* name;
    bool nested;           // the request comes from a nested dispatch
    bool remove_first;     // nodes are pending destruction at release
  };
  const Case cases[] = {
      {"directly", false, false},
      {"from a nested dispatch", true, false},
      {"with nodes pending destruction", false, true},
      {"nested, with nodes pending destruction", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's release destroyed the document, so a new one is opened.
    if (doc == nullptr) {
      ASSERT_TRUE(open_document());
    }
    log.clear();
    Owner owner{doc, 0};
    doc->release = release_document;
    doc->release_owner = &owner;

    Node* container = append_el("div");
    Node* target = append_el("button", container);
    Node* other = append_el("p", container);
    add(other, {txt("text")});
    auto request = [&](Event*) {
      if (c.remove_first) {
        remove(other);
        remove(target);
      }
      // Only sets the flag; the release itself is left to the dispatch.
      doc->release_requested = true;
    };
    listen(target, "focus", "focus", request);
    listen(target, "focus", "focus-after");
    listen(target, "click", "click", [&](Event*) {
      if (c.nested) {
        send(EventType::Focus, target);
        // The nested dispatch has ended but the outer has not, so no release yet.
        EXPECT_EQ(owner.releases, 0);
        // Nothing more runs once the release is asked for, nested or not.
        send(EventType::Click, target);
        EXPECT_EQ(owner.releases, 0);
      } else {
        request(nullptr);
      }
    });
    listen(target, "click", "click-after");
    listen(container, "click", "container");

    click(target);
    EXPECT_EQ(owner.releases, 1);
    // focus-after, click-after and container never run once the release is requested.
    EXPECT_EQ(joined(log), c.nested ? "click focus" : "click");
    document_gone();  // released; the fixture must neither check nor destroy it
  }
}

}  // namespace
}  // namespace dunmere
