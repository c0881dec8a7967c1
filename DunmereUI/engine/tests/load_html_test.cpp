// load_html on windowless views: argument checks, replacing a tree (also
// from inside a listener of the old one), the marking and callbacks around
// the parse, the window-inactive class and running out of memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"
#include "dunmere/testing_host.hpp"
#include "engine/view.hpp"

namespace dunmere {
namespace {

// Renders the tree as text for comparison with literal dumps; if dumping fails, the returned
// string carries the error message, so a comparison fails and shows why.
std::string dump(Document* document) {
  std::string_view text;
  if (dump_tree(document, nullptr, 0, &text) != EngineStatus::Ok) return std::string("dump failed: ") + last_error();
  return std::string(text);
}

// Each test gets a fresh windowless view. The destructor runs check_tree before destroying it, so
// a test that leaves an inconsistent tree fails even when its own expectations pass.
class LoadHtml : public ::testing::Test {
 protected:
  LoadHtml() : view(view_create()), document(view_document(view)) {}
  ~LoadHtml() override {
    if (document != nullptr) {
      EXPECT_EQ(check_tree(document), EngineStatus::Ok) << last_error();
    }
    view_destroy(view);
  }

  EngineStatus load(std::string_view text) { return load_html(view, text.data(), text.size()); }

  View* view;
  Document* document;
};

TEST_F(LoadHtml, BadArguments) {
  struct Case {
    const char* name;
    View* view;
    const char* text;
    std::size_t length;
  };
  const Case cases[] = {
      {"null view", nullptr, "<p>", 3},
      {"null view, null text", nullptr, nullptr, 0},
      {"null text with a length", view, nullptr, 1},
  };
  // A page is loaded first so the final dump comparison can show that no rejected call touched the
  // tree. Every case reports the same message.
  ASSERT_EQ(load("<p>kept"), EngineStatus::Ok);
  const std::string before = dump(document);
  for (const Case& c : cases) {
    EXPECT_EQ(load_html(c.view, c.text, c.length), EngineStatus::BadArgument) << c.name;
    EXPECT_STREQ(last_error(), "load_html: bad argument") << c.name;
  }
  EXPECT_EQ(dump(document), before);
}

TEST_F(LoadHtml, NullTextWithZeroLengthIsTheEmptyDocument) {
  // A null pointer with zero length is accepted as empty text. The parser still builds html and
  // body, and root() returns the html element.
  ASSERT_EQ(load_html(view, nullptr, 0), EngineStatus::Ok);
  EXPECT_EQ(dump(document), "| <html>\n|   <body>\n");
  EXPECT_EQ(tag_name(root(document)), "html");
}

TEST_F(LoadHtml, ReplacesTheTreeAndItsShortcuts) {
  ASSERT_EQ(load("<title>t</title><div id=old>a</div>"), EngineStatus::Ok);
  const std::uint32_t first_count = node_count(document);
  ASSERT_NE(document->head, nullptr);

  ASSERT_EQ(load("<p id=new>b"), EngineStatus::Ok);
  EXPECT_EQ(dump(document), "| <html>\n|   <body>\n|     <p>\n|       id=\"new\"\n|       \"b\"\n");
  EXPECT_EQ(get_element_by_id(document, "old", 3), nullptr);
  EXPECT_NE(get_element_by_id(document, "new", 3), nullptr);
  // clear_tree resets the head, html and body shortcuts before the parse, and this page gives the
  // parser no head to set again.
  EXPECT_EQ(document->head, nullptr);  // the new page has none
  EXPECT_NE(document->html, nullptr);
  EXPECT_EQ(document->body, document->html->first_child);
  // The old nodes are gone, not kept on some list (the root plus html,
  // body, p and the text remain).
  EXPECT_EQ(node_count(document), 5u);
  EXPECT_LT(node_count(document), first_count);
}

TEST_F(LoadHtml, NodesCreatedButNotInsertedSurvive) {
  // The loose span is not a child of the root, so clear_tree's loop never reaches it and it can
  // still be appended after the reload.
  Node* loose = create_element(document, "span", 4);
  ASSERT_NE(loose, nullptr);
  ASSERT_EQ(load("<p>"), EngineStatus::Ok);
  ASSERT_EQ(append(document->body, loose), EngineStatus::Ok);
  EXPECT_EQ(tag_name(document->body->last_child), "span");
}

TEST_F(LoadHtml, ReferencesToOldNodesAreCleared) {
  ASSERT_EQ(load("<button id=b>x</button>"), EngineStatus::Ok);
  Node* button = get_element_by_id(document, "b", 1);
  // Both pointers refer to the old button. The test expects the reload to reset them, since the
  // old nodes are destroyed.
  document->hovered = button;
  document->focused = button;
  ASSERT_EQ(load("<p>"), EngineStatus::Ok);
  EXPECT_EQ(document->hovered, nullptr);
  EXPECT_EQ(document->focused, nullptr);
}

// Records what the first callback saw: the root's dirty bits and whether any child was left,
// showing it ran after clearing and before the parse.
struct Calls {
  int count = 0;
  std::uint8_t root_dirty_at_first = 0;
  bool html_present_at_first = true;
  Document* document = nullptr;
};

void count_call(void* user_data) {
  Calls* calls = static_cast<Calls*>(user_data);
  if (calls->count++ == 0) {
    calls->root_dirty_at_first = calls->document->root->dirty;
    calls->html_present_at_first = calls->document->root->first_child != nullptr;
  }
}

// One callback with the old tree gone, one with the new tree built; the
// parse in between calls nothing, however many nodes it makes.
TEST_F(LoadHtml, MarksTheRootBeforeAndAfterWithOneCallbackEach) {
  ASSERT_EQ(load("<p>old"), EngineStatus::Ok);
  Calls calls;
  calls.document = document;
  document->change_callback = count_call;
  document->change_user_data = &calls;
  // Resetting these makes the flags checked afterwards come from this load alone, not from the
  // first one.
  document->tree_changed = false;
  document->root->dirty = 0;

  // Several elements, attributes, an inline style and an image still yield exactly two callbacks,
  // one from each mark_replaced in load_html.
  ASSERT_EQ(load("<div class=a><span id=s style=\"color:red\">x</span><img src=a.svg></div>"), EngineStatus::Ok);
  EXPECT_EQ(calls.count, 2);
  EXPECT_FALSE(calls.html_present_at_first);
  const std::uint8_t all = dom::DirtyStyle | dom::DirtyLayout | dom::DirtyPaint;
  EXPECT_EQ(calls.root_dirty_at_first & all, all);
  EXPECT_EQ(document->root->dirty & all, all);
  EXPECT_TRUE(document->tree_changed);
  EXPECT_TRUE(document->layout_needed);
}

TEST_F(LoadHtml, RequestsARepaintOfTheView) {
  // The repaint request starts cleared, so a true value afterwards can only come from this load.
  view_clear_repaint_request(view);
  ASSERT_EQ(load("<p>"), EngineStatus::Ok);
  EXPECT_TRUE(view_repaint_requested(view));
}

TEST_F(LoadHtml, InactiveWindowClassReappliedToTheNewHtml) {
  // Input handling normally sets this flag; here it is set directly. The class is added next to
  // the page's own class.
  document->window_inactive = true;
  ASSERT_EQ(load("<html class=page><p>"), EngineStatus::Ok);
  EXPECT_TRUE(has_class(document->html, "ui-window-inactive", 18));
  EXPECT_TRUE(has_class(document->html, "page", 4));

  document->window_inactive = false;
  // The html that carried the class was destroyed, so a page loaded with the flag cleared has no
  // such class.
  ASSERT_EQ(load("<p>"), EngineStatus::Ok);
  EXPECT_FALSE(has_class(document->html, "ui-window-inactive", 18));
}

struct ReloadFromListener {
  View* view;
  std::string_view target_tag;
  bool old_tree_readable = false;
  // Starts as a failure, so a listener that never ran leaves the test failing.
  EngineStatus status = EngineStatus::BadArgument;
};

void reload_on_click(Event* event, void* user_data) {
  auto* state = static_cast<ReloadFromListener*>(user_data);
  Node* target = event_target(event);
  static constexpr std::string_view kPage = "<p id=after>new</p>";
  state->status = load_html(state->view, kPage.data(), kPage.size());
  // The listener's own nodes are only queued: still readable here.
  state->old_tree_readable = tag_name(target) == "button" && text_content(target) == "go";
}

TEST_F(LoadHtml, FromInsideAListenerOfTheOldTree) {
  ASSERT_EQ(load("<div id=outer><button id=go>go</button></div>"), EngineStatus::Ok);
  Node* button = get_element_by_id(document, "go", 2);
  ASSERT_NE(button, nullptr);
  ReloadFromListener state{view, "button"};
  // Listeners go on the button and on its ancestor, so the click's propagation can run load_html
  // again while the first reload's nodes are still queued.
  ASSERT_EQ(on(button, "click", 5, reload_on_click, &state), EngineStatus::Ok);
  ASSERT_EQ(on(get_element_by_id(document, "outer", 5), "click", 5, reload_on_click, &state), EngineStatus::Ok);

  EventInit init;
  init.type = EventType::Click;
  init.target = button;
  dispatch(init);
  EXPECT_EQ(state.status, EngineStatus::Ok);
  EXPECT_TRUE(state.old_tree_readable);
  EXPECT_EQ(check_tree(document), EngineStatus::Ok) << last_error();
  EXPECT_EQ(document->deferred_first, nullptr);  // freed when the dispatch ended
  EXPECT_EQ(dump(document), "| <html>\n|   <body>\n|     <p>\n|       id=\"after\"\n|       \"new\"\n");
}

TEST_F(LoadHtml, OutOfMemoryKeepsAConsistentPartialTree) {
  // Allocation n is made to fail for n = 1, 2, … until one load completes. Every attempt must
  // leave a tree that check_tree accepts.
  const std::string page =
      "<html><head><title>x</title></head><body class=a><div id=d class='b c'>" + std::string(300, 't') +
      "<input type=checkbox checked><span>&amp;</span></div></body></html>";
  bool succeeded = false;
  for (std::uint64_t n = 1; n < 10000 && !succeeded; ++n) {
    // Each attempt starts from a page whose text shows whether the old tree was cleared.
    ASSERT_EQ(load("<p>before"), EngineStatus::Ok);
    EngineStatus status;
    {
      dom::ScopedAllocationFailure failure(n);
      status = load(page);
      // A failure still pending means the n-th allocation was never reached, so this load ran with
      // no injected failure and must have succeeded.
      succeeded = dom::allocation_failure_pending();
    }
    ASSERT_EQ(check_tree(document), EngineStatus::Ok) << "allocation " << n << ": " << last_error();
    if (succeeded) {
      EXPECT_EQ(status, EngineStatus::Ok);
      break;
    }
    EXPECT_EQ(status, EngineStatus::OutOfMemory) << "allocation " << n;
    EXPECT_STREQ(last_error(), "html: out of memory") << "allocation " << n;
    // The old tree went before the parse started.
    EXPECT_EQ(std::string(text_content(document_root(document))).find("before"), std::string::npos);
    // mark_replaced sets this before the parse starts, so it holds even when the parse fails.
    EXPECT_TRUE(document->tree_changed);
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
}  // namespace dunmere
