// UI documents on the engine's windowless views: the engine is real, events
// are delivered through its own dispatch.
#include "ui/ui_document.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The engine's allocation hook is internal to it; the test reaches it
// through the engine's dom headers (DunmereUI/ is on this test's include
// path only).
#include "dom/alloc.hpp"
#include "dunmere/testing.hpp"

namespace zm::ui {
namespace {

using dunmere::EngineStatus;

// Returns a fresh document or ends the run. ADD_FAILURE records the reason first. std::abort is
// used because ASSERT_* macros can only return from void functions, and every caller needs a
// usable document.
UiDocument make_document() {
  UiResult<UiDocument> created = UiDocument::create();
  if (!created) {
    ADD_FAILURE() << "create: " << created.error().message;
    std::abort();
  }
  return std::move(*created);
}

// Same pattern as make_document, for one unattached element of `document`. The Element handle is
// returned by value, and the tests below compare such handles with ==.
Element make_element(UiDocument& document, std::string_view name) {
  UiResult<Element> element = document.create_element(name);
  if (!element) {
    ADD_FAILURE() << "create_element: " << element.error().message;
    std::abort();
  }
  return *element;
}

// The html element of a document built through the engine's interface, so
// these cases do not depend on the HTML parser.
Element give_root(UiDocument& document) {
  // The element is created unattached, then appended under the engine's document root. Append is
  // only checked with EXPECT, so a refusal is reported, and root() then ends the program on a
  // document without a root, as the death test below shows.
  Element html = make_element(document, "html");
  EXPECT_EQ(dunmere::append(dunmere::document_root(document.document()), html.node()), EngineStatus::Ok);
  return document.root();
}

void click(Element element) {
  // Only the type and target are set. Handlers registered with UiDocument::on therefore run
  // through the engine's own dispatch, not through any call on UiDocument.
  dunmere::EventInit init;
  init.type = dunmere::EventType::Click;
  init.target = element.node();
  dunmere::dispatch(init);
}

TEST(UiDocumentTest, CreateGivesAViewWithAnEmptyDocument) {
  UiDocument document = make_document();
  // A fresh document must already have its view, and document() must be the very document that
  // view reports, before any content is loaded.
  ASSERT_NE(document.view(), nullptr);
  EXPECT_EQ(document.document(), dunmere::view_document(document.view()));
  EXPECT_EQ(dunmere::check_tree(document.document()), EngineStatus::Ok) << dunmere::last_error();
}

TEST(UiDocumentTest, CreateReportsEachAllocationFailureAsOutOfMemory) {
  // Every heap request of view_create in turn; a failure is status 5 with
  // the engine's message, and what was built so far goes again (the leak
  // checker of the sanitizer build sees it otherwise).
  for (std::uint64_t n = 1;; ++n) {
    // The bound makes a creation that keeps failing end the test instead of looping forever.
    ASSERT_LT(n, 1000u) << "view_create never succeeded";
    // n picks which heap request to refuse, counting from 1. Example: if creation makes 3
    // requests, n = 1, 2 and 3 each fail at that request. At n = 4 the armed failure is never
    // reached, so creation must succeed and the loop stops.
    dunmere::dom::fail_nth_allocation(n);
    UiResult<UiDocument> created = UiDocument::create();
    // Read before disarming. No pending failure means the armed request was reached, so this
    // attempt is the one that must report it.
    const bool failed_here = !dunmere::dom::allocation_failure_pending();
    // Disarmed before any assertion, so a failing ASSERT leaves no armed failure behind for later
    // allocations or tests.
    dunmere::dom::fail_nth_allocation(0);
    if (!failed_here) {
      ASSERT_TRUE(created) << "request " << n << ": " << created.error().message;
      break;
    }
    ASSERT_FALSE(created) << "request " << n;
    EXPECT_EQ(created.error(), (UiError{EngineStatus::OutOfMemory, "out of memory"})) << "request " << n;
  }
}

TEST(UiDocumentTest, LoadHtmlOutOfMemoryIsAUiErrorWithTheEngineMessage) {
  constexpr std::string_view kHtml =
      "<html><head><title>t</title></head><body><div id=a class='x y'>text &amp; more</div>"
      "<button disabled>b</button><input type=text value=v></body></html>";
  // Counts injected failures. The final EXPECT_GT proves the HTML made at least one heap request,
  // so the loop tested something.
  std::uint64_t failures = 0;
  for (std::uint64_t n = 1;; ++n) {
    ASSERT_LT(n, 100000u) << "load_html never succeeded";
    // A fresh document each round, so the partial tree left by an earlier failed load cannot
    // change which request fails.
    UiDocument document = make_document();
    dunmere::dom::fail_nth_allocation(n);
    UiResult<void> loaded = document.load_html(kHtml);
    const bool failed_here = !dunmere::dom::allocation_failure_pending();
    dunmere::dom::fail_nth_allocation(0);
    if (!failed_here) {
      ASSERT_TRUE(loaded) << loaded.error().message;
      break;
    }
    ++failures;
    ASSERT_FALSE(loaded) << "request " << n;
    EXPECT_EQ(loaded.error(), (UiError{EngineStatus::OutOfMemory, "html: out of memory"})) << "request " << n;
    // The part built so far stays, and stays consistent.
    EXPECT_EQ(dunmere::check_tree(document.document()), EngineStatus::Ok) << dunmere::last_error();
  }
  EXPECT_GT(failures, 0u);
}

TEST(UiDocumentTest, LoadHtmlGivesTheDocumentItsRoot) {
  UiDocument document = make_document();
  UiResult<void> loaded = document.load_html("<p id=greeting title='hi'>hello</p>");
  ASSERT_TRUE(loaded) << loaded.error().message;
  Element html = document.root();
  // The markup holds only a p, yet root() is an html element after the load.
  EXPECT_EQ(dunmere::tag_name(html.node()), "html");
  // 8 is the length of "greeting"; the engine takes the id as a pointer and a length.
  dunmere::Node* paragraph = dunmere::get_element_by_id(document.document(), "greeting", 8);
  ASSERT_NE(paragraph, nullptr);
  EXPECT_EQ(dunmere::text_content(paragraph), "hello");
}

// Failing engine calls through the wrapper: the status and the engine's
// message as it was at the failure.
struct FailingCall {
  // Label shown through SCOPED_TRACE when a case fails.
  const char* name;
  // Receives a fresh document plus an unattached div and an empty select created in it, and
  // returns what the wrapper call returned.
  std::function<UiResult<void>(UiDocument&, Element div, Element select)> call;
  // Compared whole, status and message, after the engine's message buffer has been overwritten.
  UiError expected;
};

TEST(UiDocumentTest, FailuresCarryTheStatusAndACopyOfTheEngineMessage) {
  // "Click" with a capital is refused, while "click" is accepted elsewhere. The select has no
  // option elements, so any value is refused. std::span of the literal "not a picture" also covers
  // its terminating null, 14 bytes in all.
  const std::vector<FailingCall> cases = {
      {"unknown event type", [](UiDocument& d, Element div, Element) { return d.on(div, "Click", [](dunmere::Event*) {}); },
       {EngineStatus::BadArgument, "on: unknown event type 'Click'"}},
      {"append into itself", [](UiDocument& d, Element div, Element) { return d.append(div, div); },
       {EngineStatus::BadArgument, "insert: would create a cycle or child of text"}},
      {"empty attribute name", [](UiDocument& d, Element div, Element) { return d.set_attribute(div, "", "v"); },
       {EngineStatus::BadArgument, "set_attribute: bad argument"}},
      {"value no option has", [](UiDocument& d, Element, Element select) { return d.set_value(select, "zz"); },
       {EngineStatus::BadArgument, "set_value: no option has the value 'zz'"}},
      {"attach without a parent", [](UiDocument& d, Element, Element) { return d.attach(nullptr); },
       {EngineStatus::BadArgument, "attach: bad argument"}},
      {"picture without data", [](UiDocument& d, Element, Element) { return d.image_set("pic", {}); },
       {EngineStatus::BadArgument, "image_set: bad argument"}},
      {"picture of unknown bytes",
       [](UiDocument& d, Element, Element) { return d.image_set("pic", std::as_bytes(std::span("not a picture"))); },
       {EngineStatus::BadArgument, "image_set: unsupported or corrupt image 'pic'"}},
  };
  for (const FailingCall& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh document per case, so a state left by one case cannot reach the next.
    UiDocument document = make_document();
    Element div = make_element(document, "div");
    Element select = make_element(document, "select");
    UiResult<void> result = c.call(document, div, select);
    ASSERT_FALSE(result);
    // Another failure overwrites the engine's buffer; the error keeps its copy.
    EXPECT_EQ(dunmere::create_element(document.document(), "", 0), nullptr);
    EXPECT_EQ(result.error(), c.expected);
  }
}

TEST(UiDocumentTest, ImageSetRegistersSvgText) {
  UiDocument document = make_document();
  constexpr std::string_view kSvg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
      "<path d=\"M4 4h16v16H4z\"/></svg>";
  // std::span over the string_view covers exactly its characters, with no terminating null, passed
  // as bytes. The SVG text is accepted as image data under the name icon.
  UiResult<void> registered = document.image_set("icon", std::as_bytes(std::span(kSvg)));
  EXPECT_TRUE(registered) << registered.error().message;
}

TEST(UiDocumentTest, CreateElementFailureIsStatusFiveWithTheEngineMessage) {
  UiDocument document = make_document();
  // Elements come from blocks the engine takes in bulk: the next heap
  // request is made by whichever element needs a new block.
  dunmere::dom::ScopedAllocationFailure failing(1);
  // First attempt before the loop. Each later create overwrites `element`, so once the armed
  // failure is consumed the loop stops and `element` holds the refused result.
  UiResult<Element> element = document.create_element("div");
  for (int i = 0; i < 100000 && dunmere::dom::allocation_failure_pending(); ++i)
    element = document.create_element("div");
  // The armed failure was consumed, so the 100000 bound is not what ended the loop.
  ASSERT_FALSE(dunmere::dom::allocation_failure_pending());
  ASSERT_FALSE(element);
  // The plain engine message, without the "html: " or "css: " prefix that the load failures carry.
  EXPECT_EQ(element.error(), (UiError{EngineStatus::OutOfMemory, "out of memory"}));
}

TEST(UiDocumentTest, RejectedHandlerReleasesItsCapturedStateAtOnce) {
  UiDocument document = make_document();
  Element div = make_element(document, "div");
  auto captured = std::make_shared<int>(7);
  // The unknown type is refused, so no handler record is kept.
  UiResult<void> registered = document.on(div, "Click", [captured](dunmere::Event*) {});
  ASSERT_FALSE(registered);
  EXPECT_EQ(registered.error(), (UiError{EngineStatus::BadArgument, "on: unknown event type 'Click'"}));
  // Not kept until the document goes: nothing could ever call it.
  EXPECT_EQ(captured.use_count(), 1);
}

TEST(UiDocumentTest, HandlerRejectedForLackOfMemoryReleasesItsStateToo) {
  UiDocument document = make_document();
  Element div = make_element(document, "div");
  // Listener records come from blocks the engine takes in bulk: register
  // until one registration needs a new block, which is refused.
  std::vector<std::weak_ptr<int>> kept;
  // `last` holds the int captured by the newest registration. It is pushed into `kept` only when a
  // later round starts, so when the loop ends `last` belongs to the refused registration and
  // `kept` to all the accepted ones.
  std::shared_ptr<int> last;
  UiResult<void> registered;
  {
    // Scoped so the failure is disarmed before the assertions below. The loop runs while the
    // failure is pending, so it ends right after the registration that consumed it.
    dunmere::dom::ScopedAllocationFailure failing(1);
    for (int i = 0; i < 100000 && dunmere::dom::allocation_failure_pending(); ++i) {
      if (last) kept.push_back(last);
      last = std::make_shared<int>(i);
      registered = document.on(div, "click", [captured = last](dunmere::Event*) {});
    }
  }
  ASSERT_FALSE(registered);
  EXPECT_EQ(registered.error(), (UiError{EngineStatus::OutOfMemory, "out of memory"}));
  EXPECT_EQ(last.use_count(), 1);
  // The ones registered before it stay with the document.
  ASSERT_FALSE(kept.empty());
  // kept holds weak_ptrs, and reassigning `last` dropped the test's strong pointers. Only the
  // handlers the document stored can keep these ints alive.
  for (const std::weak_ptr<int>& earlier : kept) EXPECT_FALSE(earlier.expired());
}

TEST(UiDocumentTest, HandlersRunInRegistrationOrderWithTheirEvent) {
  UiDocument document = make_document();
  Element button = make_element(document, "button");
  std::vector<std::string> calls;
  // name is copied each iteration and captured by value, while calls and document are captured by
  // reference. Each handler checks that event_target maps the engine event back to a handle ==
  // button.
  for (std::string name : {"first", "second"}) {
    ASSERT_TRUE(document.on(button, "click", [&calls, &document, button, name](dunmere::Event* event) {
      EXPECT_EQ(document.event_target(event), button);
      calls.push_back(name);
    }));
  }
  click(button);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  // A second click runs both handlers again in the same order, so handlers are not removed once
  // they run.
  click(button);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first", "second"}));
}

TEST(UiDocumentTest, HandlerMayOwnMoveOnlyState) {
  UiDocument document = make_document();
  Element button = make_element(document, "button");
  int seen = 0;
  auto owned = std::make_unique<int>(42);
  // The unique_ptr makes the lambda move-only, so registration must accept callables that cannot
  // be copied, which std::function would reject.
  ASSERT_TRUE(document.on(button, "click", [owned = std::move(owned), &seen](dunmere::Event*) { seen = *owned; }));
  click(button);
  EXPECT_EQ(seen, 42);
}

TEST(UiDocumentTest, GetAttributeReturnsACopyThatSurvivesAChange) {
  UiDocument document = make_document();
  Element div = make_element(document, "div");
  // An absent attribute is nullopt, distinct from the present but empty value checked at the end.
  EXPECT_EQ(document.get_attribute(div, "title"), std::nullopt);
  ASSERT_TRUE(document.set_attribute(div, "title", "before"));
  // The test owns this std::optional<std::string>, so the engine moving its storage later cannot
  // change it.
  std::optional<std::string> copy = document.get_attribute(div, "title");
  ASSERT_TRUE(document.set_attribute(div, "title", "a much longer value than before, so the engine moves it"));
  EXPECT_EQ(copy, "before");
  EXPECT_EQ(document.get_attribute(div, "title"), "a much longer value than before, so the engine moves it");
  ASSERT_TRUE(document.set_attribute(div, "title", ""));
  EXPECT_EQ(document.get_attribute(div, "title"), "");  // present but empty is not absent
}

TEST(UiDocumentTest, TreeOperationsReachTheEngine) {
  UiDocument document = make_document();
  // html is built by give_root, not by the parser. Its handle must be the node the engine reports
  // as the document's root.
  Element html = give_root(document);
  EXPECT_EQ(html.node(), dunmere::root(document.document()));
  Element body = make_element(document, "body");
  Element input = make_element(document, "input");
  Element paragraph = make_element(document, "p");
  ASSERT_TRUE(document.append(html, body));
  ASSERT_TRUE(document.append(body, input));
  ASSERT_TRUE(document.append(body, paragraph));
  ASSERT_TRUE(document.set_text_content(paragraph, "hello"));
  ASSERT_TRUE(document.set_value(input, "typed"));
  EXPECT_EQ(dunmere::text_content(paragraph.node()), "hello");
  EXPECT_EQ(dunmere::get_value(input.node()), "typed");
  EXPECT_EQ(dunmere::parent(paragraph.node()), body.node());
  // After the appends and the text and value changes, the engine's own consistency check must
  // still pass.
  EXPECT_EQ(dunmere::check_tree(document.document()), EngineStatus::Ok) << dunmere::last_error();
}

TEST(UiDocumentTest, HandlesOfAnotherDocumentAreRefused) {
  UiDocument mine = make_document();
  UiDocument other = make_document();
  Element own = make_element(mine, "div");
  Element foreign = make_element(other, "div");
  // An empty message: refusals of another document's handles carry no engine text, unlike the
  // engine failures above, whose messages name the call.
  const UiError refused{EngineStatus::BadArgument, ""};
  EXPECT_EQ(mine.append(own, foreign).error(), refused);
  EXPECT_EQ(mine.append(foreign, own).error(), refused);
  EXPECT_EQ(mine.set_attribute(foreign, "title", "x").error(), refused);
  EXPECT_EQ(mine.set_text_content(foreign, "x").error(), refused);
  EXPECT_EQ(mine.set_value(foreign, "x").error(), refused);
  EXPECT_EQ(mine.on(foreign, "click", [](dunmere::Event*) {}).error(), refused);
  // 5 is the length of "title". The refused calls left the foreign node as it was: no title, and
  // no child added by either append.
  EXPECT_EQ(dunmere::get_attribute(foreign.node(), "title", 5), std::nullopt);
  EXPECT_EQ(dunmere::first_child(foreign.node()), nullptr);
}

TEST(UiDocumentTest, MovingTheDocumentKeepsHandlesAndHandlers) {
  UiDocument document = make_document();
  Element button = make_element(document, "button");
  int clicks = 0;
  ASSERT_TRUE(document.on(button, "click", [&clicks](dunmere::Event*) { ++clicks; }));
  UiDocument moved = std::move(document);
  // Handles made before the move are still accepted by the new owner.
  ASSERT_TRUE(moved.set_attribute(button, "title", "still mine"));
  click(button);
  // The handler registered before the move still runs, once per click.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(document.view(), nullptr);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
}

TEST(UiDocumentTest, DropDestroysHandlersThenRunsTheHookThenDestroysTheView) {
  // captured is moved into the handler, so watch expires exactly when the handler's lambda is
  // destroyed.
  auto captured = std::make_shared<int>(1);
  std::weak_ptr<int> watch = captured;
  std::vector<std::string> seen;
  {
    UiDocument document = make_document();
    Element button = make_element(document, "button");
    ASSERT_TRUE(document.on(button, "click", [captured = std::move(captured)](dunmere::Event*) {}));
    dunmere::Document* engine_document = document.document();
    // The hook records the state at the moment it runs. create_element with a name of length 3
    // ("div") returning non-null shows the engine document is still usable.
    document.set_cleanup_hook([&seen, watch, engine_document] {
      seen.push_back(watch.expired() ? "handlers gone" : "handlers alive");
      // The view is still there for the hook.
      seen.push_back(dunmere::create_element(engine_document, "div", 3) != nullptr ? "view alive" : "view gone");
    });
    // Before the drop, the handler still holds the int.
    EXPECT_FALSE(watch.expired());
  }
  // As seen by the hook, the handlers were already destroyed and the view was still alive.
  EXPECT_EQ(seen, (std::vector<std::string>{"handlers gone", "view alive"}));
  EXPECT_TRUE(watch.expired());
}

TEST(UiDocumentTest, MoveAssignmentDropsTheDocumentItReplaces) {
  int hooks = 0;
  UiDocument target = make_document();
  target.set_cleanup_hook([&hooks] { ++hooks; });
  // Assigning a new document runs the replaced one's cleanup hook exactly once, and the target
  // then owns a live view.
  target = make_document();
  EXPECT_EQ(hooks, 1);
  EXPECT_NE(target.view(), nullptr);
}

// The handler drops its own document and then goes on using what it
// captured: the record holding it must outlive the call (the sanitizer
// build reports a use after free otherwise). Handlers after it do not run;
// the view goes when the dispatch ends.
TEST(UiDocumentTest, DocumentDroppedInsideItsOwnHandler) {
  // The optional sits behind a unique_ptr, so the handler can reset it through holder. `document`
  // refers into it and is not used after the click.
  auto holder = std::make_unique<std::optional<UiDocument>>(make_document());
  UiDocument& document = **holder;
  Element button = make_element(document, "button");
  std::vector<std::string> log;
  auto captured = std::make_shared<std::string>("captured");
  std::weak_ptr<std::string> watch = captured;
  document.set_cleanup_hook([&log] { log.push_back("cleanup"); });
  // Drops the document from inside its own call, then still reads *captured and the event.
  ASSERT_TRUE(document.on(button, "click", [&log, &holder, captured = std::move(captured)](dunmere::Event* event) {
    holder->reset();
    log.push_back("after drop: " + *captured);
    // The engine's event and view outlive the call too.
    EXPECT_NE(dunmere::event_target(event), nullptr);
  }));
  auto second = std::make_shared<int>(2);
  std::weak_ptr<int> second_watch = second;
  ASSERT_TRUE(document.on(button, "click", [&log, second = std::move(second)](dunmere::Event*) {
    log.push_back("second");
  }));
  // lock() yields a temporary strong pointer, showing the second handler's state is alive before
  // the click.
  EXPECT_TRUE(second_watch.lock());

  click(button);
  // "cleanup" comes before the line logged after reset(), so the hook ran inside reset(). "second"
  // is absent, so the second handler never ran.
  EXPECT_EQ(log, (std::vector<std::string>{"cleanup", "after drop: captured"}));
  EXPECT_TRUE(watch.expired()) << "the running handler's record outlived its call";
  // The second handler's state is freed even though it never ran.
  EXPECT_TRUE(second_watch.expired());
}

// A handler that dispatches an event reaching itself again, and the inner
// call drops the document: both calls are still running then.
TEST(UiDocumentTest, DocumentDroppedInsideANestedDispatchOfTheSameHandler) {
  auto holder = std::make_unique<std::optional<UiDocument>>(make_document());
  UiDocument& document = **holder;
  Element button = make_element(document, "button");
  auto captured = std::make_shared<std::vector<int>>();
  std::weak_ptr<std::vector<int>> watch = captured;
  int depth = 0;
  // Everything is captured by reference except captured. mine is this call's depth: 1 for the
  // outer call, 2 for the call nested inside it.
  ASSERT_TRUE(document.on(button, "click", [&, captured = std::move(captured)](dunmere::Event* event) {
    const int mine = ++depth;
    if (mine == 1) {
      // Clicking the same target from inside the handler starts a nested dispatch that calls this
      // handler again.
      click(document.event_target(event));
    } else {
      // The inner call drops the document while the outer call is still running. Both calls then
      // push onto captured, so the record must live until the outer call returns.
      holder->reset();
    }
    captured->push_back(mine);
  }));
  click(button);
  // Two calls: the outer one and the nested one, which did not click again.
  EXPECT_EQ(depth, 2);
  // Once both calls returned, the vector was freed along with the handler record.
  EXPECT_TRUE(watch.expired());
}

// ------------------------------------------------------ stylesheets, queries

TEST(UiDocumentTest, LoadCssOfAMovedFromDocumentIsTheEngineBadArgument) {
  UiDocument document = make_document();
  UiDocument moved = std::move(document);
  // The new owner loads CSS normally, so the refusal below comes from the emptied object alone.
  ASSERT_TRUE(moved.load_css("p{color:red}"));
  UiResult<void> loaded = document.load_css("p{color:red}");  // NOLINT(bugprone-use-after-move): on purpose
  ASSERT_FALSE(loaded);
  // Unlike the refusal of foreign handles, this one carries the engine's own message naming
  // load_css.
  EXPECT_EQ(loaded.error(), (UiError{EngineStatus::BadArgument, "load_css: bad argument"}));
}

TEST(UiDocumentTest, LoadCssOutOfMemoryIsAUiErrorWithTheEngineMessage) {
  std::string sheet;
  // 3000 rules such as ".rule12 > p{margin-top:12px}", so parsing makes enough heap requests for
  // failures to be injected.
  for (int i = 0; i < 3000; ++i) {
    sheet += ".rule" + std::to_string(i) + " > p{margin-top:" + std::to_string(i) + "px}\n";
  }
  std::uint64_t failures = 0;
  for (std::uint64_t n = 1;; ++n) {
    ASSERT_LT(n, 5000u) << "load_css never succeeded";
    UiDocument document = make_document();
    dunmere::dom::fail_nth_allocation(n);
    UiResult<void> loaded = document.load_css(sheet);
    const bool failed_here = !dunmere::dom::allocation_failure_pending();
    dunmere::dom::fail_nth_allocation(0);
    if (!failed_here) {
      ASSERT_TRUE(loaded) << loaded.error().message;
      break;
    }
    // A refused request can still end in success when the parse recovers from it. Such rounds are
    // neither counted nor checked.
    if (loaded) continue;  // a refusal the parse could do without
    ++failures;
    EXPECT_EQ(loaded.error(), (UiError{EngineStatus::OutOfMemory, "css: out of memory"})) << "request " << n;
  }
  EXPECT_GT(failures, 0u);
}

// The ids of `elements` in order, joined by spaces ("?" for an element
// without one).
std::string ids_of(const std::vector<Element>& elements) {
  std::string ids;
  for (const Element& element : elements) {
    if (!ids.empty()) ids += ' ';
    // 2 is the length of "id". The view is copied into ids before the next engine call.
    std::optional<std::string_view> id = dunmere::get_attribute(element.node(), "id", 2);
    ids += id ? std::string(*id) : std::string("?");
  }
  return ids;
}

struct QueryCase {
  const char* selector;
  const char* ids;     // on success: the matches in document order
  UiError error;       // status Ok: no error expected
};

TEST(UiDocumentTest, QuerySelectorAllListsMatchesOrReportsTheSelector) {
  // The empty selector is refused with the query_selector_all bad-argument message rather than an
  // invalid-selector one.
  const QueryCase cases[] = {
      {"p", "one two four", {}},
      {".x", "one three", {}},
      // Document order, whatever the order of the list.
      {"#four, #one", "one four", {}},
      {"section > p", "two", {}},
      {"p.missing", "", {}},
      {"table", "", {}},
      {"p[", "", {EngineStatus::BadArgument, "query_selector: invalid selector 'p['"}},
      {"p >", "", {EngineStatus::BadArgument, "query_selector: invalid selector 'p >'"}},
      {":no-such-class", "", {EngineStatus::BadArgument, "query_selector: invalid selector ':no-such-class'"}},
      {"", "", {EngineStatus::BadArgument, "query_selector_all: bad argument"}},
  };
  UiDocument document = make_document();
  // p one (class x), then a section holding p two and div three (class x), then p four. So "p"
  // gives one two four, ".x" gives one three, and "section > p" gives two.
  ASSERT_TRUE(document.load_html("<p id=one class=x>1</p><section><p id=two>2</p><div id=three class=x></div>"
                                 "</section><p id=four>4</p>"));
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.selector);
    UiResult<std::vector<Element>> found = document.query_selector_all(c.selector);
    if (c.error.status == EngineStatus::Ok) {
      ASSERT_TRUE(found) << found.error().message;
      // ids_of joins the matches in the order returned, so this also checks document order.
      EXPECT_EQ(ids_of(*found), c.ids);
    } else {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error(), c.error);
    }
  }
}

TEST(UiDocumentTest, QueriedElementsBelongToTheirDocument) {
  UiDocument document = make_document();
  UiDocument other = make_document();
  ASSERT_TRUE(document.load_html("<ul><li id=a></li><li id=b></li></ul>"));
  ASSERT_TRUE(other.load_html("<ul><li id=c></li></ul>"));
  UiResult<std::vector<Element>> items = document.query_selector_all("li");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  for (const Element& item : *items) {
    // Queried handles are accepted by their own document and refused by the other one, with the
    // empty message.
    ASSERT_TRUE(document.set_attribute(item, "title", "mine"));
    EXPECT_EQ(other.set_attribute(item, "title", "theirs").error(), (UiError{EngineStatus::BadArgument, ""}));
  }
  EXPECT_EQ(document.get_attribute((*items)[1], "title"), "mine");
  // A handle from a query is the same handle as any other of that node.
  UiResult<std::vector<Element>> again = document.query_selector_all("#b");
  ASSERT_TRUE(again);
  ASSERT_EQ(again->size(), 1u);
  // A second query yields a handle == to the first one for the li with id b.
  EXPECT_EQ(again->front(), (*items)[1]);
}

TEST(UiDocumentTest, QueryOfAMovedFromDocumentIsTheEngineBadArgument) {
  UiDocument document = make_document();
  UiDocument moved = std::move(document);
  // A moved-from document answers a query with the engine's query_selector_all bad-argument
  // message.
  UiResult<std::vector<Element>> found = document.query_selector_all("p");  // NOLINT(bugprone-use-after-move)
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), (UiError{EngineStatus::BadArgument, "query_selector_all: bad argument"}));
}

using UiDocumentDeathTest = testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others. A document with no
// element has no root, and root() ends the process with this message.
TEST_F(UiDocumentDeathTest, DocumentWithoutRootEndsTheProgram) {
  UiDocument document = make_document();
  EXPECT_DEATH(document.root(), "document has no root");
}

TEST_F(UiDocumentDeathTest, EventWithoutTargetEndsTheProgram) {
  UiDocument document = make_document();
  // event_target with a null event ends the process rather than returning a handle.
  EXPECT_DEATH(document.event_target(nullptr), "event without target");
}

}  // namespace
}  // namespace zm::ui
