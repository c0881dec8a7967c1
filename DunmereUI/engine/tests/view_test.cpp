// Views without a window system: the attach sequence runs over a host that
// records what it is asked to do, so the order of native calls, the bounds
// the window gets and the repaint requests are checked here; the real Win32
// window is checked under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"
#include "dunmere/testing_host.hpp"
#include "engine/view.hpp"

namespace dunmere {
namespace {

// A window handle the recording host hands out; never dereferenced.
platform::WindowHandle fake_window(std::uintptr_t n) { return reinterpret_cast<platform::WindowHandle>(n); }

// Each call becomes one string in `calls`, in order, naming windows by their handle values, so
// tests compare the exact native sequence.
class RecordingHost final : public platform::WindowHost {
 public:
  std::vector<std::string> calls;
  // While set, create_child fails the way the Win32 host does for a parent
  // that is not a window.
  bool refuse = false;
  void* last_owner = nullptr;
  bool last_composited = false;

  // Owner and composited flag are kept so tests can check what attach passed.
  Result<platform::WindowHandle> create_child(platform::WindowHandle parent, bool composited, void* owner) override {
    calls.push_back("create_child " + name(parent));
    last_owner = owner;
    last_composited = composited;
    if (refuse) return dom::fail(EngineStatus::NativeFailure, "attach: parent is not a window");
    // Handles are multiples of 0x100, so the first window made is 256 and the parent 7 can never
    // be mistaken for one.
    return fake_window(++windows_made_ * 0x100);
  }
  void destroy(platform::WindowHandle window) override { calls.push_back("destroy " + name(window)); }
  void set_bounds(platform::WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height) override {
    calls.push_back("set_bounds " + name(window) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(width) + " " + std::to_string(height));
  }
  void show(platform::WindowHandle window, bool visible) override {
    calls.push_back(std::string(visible ? "show " : "hide ") + name(window));
  }
  void invalidate(platform::WindowHandle window) override { calls.push_back("invalidate " + name(window)); }
  void set_scale_override(platform::WindowHandle window, float scale) override {
    calls.push_back("scale " + name(window) + " " + std::to_string(scale));
  }

 private:
  static std::string name(platform::WindowHandle window) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(window));
  }
  std::uintptr_t windows_made_ = 0;
};

class FixedClock final : public dom::Clock {
 public:
  double now = 0;
  double now_ms() override { return now; }
};

// A parent the recording host reports as 7.
const NativeWindow kParent = fake_window(7);

class ViewTest : public testing::Test {
 protected:
  // view_destroy ignores null, so tests that destroy the view themselves set it to nullptr.
  void TearDown() override { view_destroy(view); }

  View* make_view() {
    view = view_create_with_host(&host);
    return view;
  }

  RecordingHost host;
  View* view = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(ViewTest, CreatesWithTheDefaults) {
  ASSERT_NE(make_view(), nullptr);
  Document* document = view_document(view);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(view_window(view), nullptr);
  // A fresh view sits at 0,0 and is 320 by 240.
  EXPECT_EQ((std::vector<std::int32_t>{view->x, view->y, view->width, view->height}),
            (std::vector<std::int32_t>{0, 0, 320, 240}));
  EXPECT_TRUE(view->visible);
  EXPECT_FALSE(view->composited);
  EXPECT_EQ(view->scale_override, 0.0f);
  EXPECT_FALSE(view_repaint_requested(view));
  // The services are the view's and lent to its document.
  EXPECT_NE(document->measurer, nullptr);
  EXPECT_EQ(document->measurer, view->measurer);
  EXPECT_EQ(document->clipboard, view->clipboard);
  EXPECT_EQ(document->clock, view->clock);
  // The new document holds only its root.
  EXPECT_EQ(node_count(document), 1u);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ViewTest, InstalledServicesWork) {
  ASSERT_NE(make_view(), nullptr);
  Document* document = view_document(view);
  dom::FontSpec font;
  font.size = 10;
  EXPECT_FLOAT_EQ(document->measurer->measure("ab", 2, font).width, 10);
  ASSERT_EQ(document->clipboard->write("copy", 4), EngineStatus::Ok);
  std::string pasted;
  // The read callback gets the context pointer back and copies the text out.
  EXPECT_TRUE(document->clipboard->read(
      [](void* context, const char* text, std::size_t length) {
        static_cast<std::string*>(context)->assign(text, length);
      },
      &pasted));
  EXPECT_EQ(pasted, "copy");
  // Only that time does not go backwards is checked, not any absolute value.
  const double first = document->clock->now_ms();
  EXPECT_GE(document->clock->now_ms(), first);
}

TEST_F(ViewTest, AttachRunsTheSequenceInOrder) {
  ASSERT_NE(make_view(), nullptr);
  set_bounds(view, 10, 20, 300, 200);
  // These fields are set directly before attach, to see how the attach sequence uses them.
  view->scale_override = 1.5f;
  view->composited = true;
  view->previous_frame_valid = true;
  EXPECT_TRUE(host.calls.empty()) << "no window yet, so bounds are only stored";

  ASSERT_EQ(attach(view, kParent), EngineStatus::Ok);
  // The sequence runs create, scale (only when an override is set, printed by std::to_string),
  // bounds, show and invalidate, on window 256.
  EXPECT_EQ(host.calls, (Calls{"create_child 7", "scale 256 1.500000", "set_bounds 256 10 20 300 200", "show 256",
                               "invalidate 256"}));
  EXPECT_EQ(view_window(view), fake_window(256));
  EXPECT_EQ(host.last_owner, view);
  EXPECT_TRUE(host.last_composited);
  // Attaching drops any previous frame and asks for a full repaint.
  EXPECT_FALSE(view->previous_frame_valid);
  EXPECT_TRUE(view_repaint_requested(view));
  Node* root = view_document(view)->root;
  EXPECT_NE(root->dirty & dom::DirtyPaint, 0);

  host.calls.clear();
  set_bounds(view, -5, 6, 70, 80);
  // Once attached, set_bounds goes straight to the window.
  EXPECT_EQ(host.calls, (Calls{"set_bounds 256 -5 6 70 80"}));
}

TEST_F(ViewTest, AttachWithoutScaleOverrideOrVisibility) {
  ASSERT_NE(make_view(), nullptr);
  view->visible = false;
  ASSERT_EQ(attach(view, kParent), EngineStatus::Ok);
  // No scale call with a zero override, and a hidden view is shown as "hide".
  EXPECT_EQ(host.calls, (Calls{"create_child 7", "set_bounds 256 0 0 320 240", "hide 256", "invalidate 256"}));
  EXPECT_FALSE(host.last_composited);
}

struct BoundsCase {
  const char* name;
  std::int32_t width, height;
  const char* host_call;
};

class ViewBounds : public ViewTest, public testing::WithParamInterface<BoundsCase> {};

TEST_P(ViewBounds, StoresWhatWasAskedAndGivesTheWindowAtLeastOnePixel) {
  const BoundsCase& c = GetParam();
  ASSERT_NE(make_view(), nullptr);
  // Before attaching: stored, then applied the same way by attach.
  set_bounds(view, 3, 4, c.width, c.height);
  EXPECT_EQ(view->width, c.width);
  EXPECT_EQ(view->height, c.height);
  ASSERT_EQ(attach(view, kParent), EngineStatus::Ok);
  // Slot 1 is the set_bounds call, since no scale override is set.
  EXPECT_EQ(host.calls.at(1), c.host_call);
  // After attaching: straight to the window.
  host.calls.clear();
  set_bounds(view, 3, 4, c.width, c.height);
  EXPECT_EQ(host.calls, (Calls{c.host_call}));
  EXPECT_EQ(view->width, c.width);
  EXPECT_EQ(view->height, c.height);
}

// Width and height below one reach the window as one, INT32_MIN included, while the view keeps the
// values it was asked for. INT32_MAX passes through as given.
INSTANTIATE_TEST_SUITE_P(View, ViewBounds,
                         testing::Values(BoundsCase{"ZeroWidth", 0, 50, "set_bounds 256 3 4 1 50"},
                                         BoundsCase{"ZeroHeight", 50, 0, "set_bounds 256 3 4 50 1"},
                                         BoundsCase{"Negative", -20, INT32_MIN, "set_bounds 256 3 4 1 1"},
                                         BoundsCase{"OnePixel", 1, 1, "set_bounds 256 3 4 1 1"},
                                         BoundsCase{"Large", INT32_MAX, 9000, "set_bounds 256 3 4 2147483647 9000"}),
                         [](const testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST_F(ViewTest, AttachRefusals) {
  ASSERT_NE(make_view(), nullptr);
  struct Case {
    View* view;
    NativeWindow parent;
    EngineStatus status;
    const char* message;
  };
  // A null view, a null parent or both are refused before the host is asked for anything.
  for (const Case& c : {Case{nullptr, kParent, EngineStatus::BadArgument, "attach: bad argument"},
                        Case{view, nullptr, EngineStatus::BadArgument, "attach: bad argument"},
                        Case{nullptr, nullptr, EngineStatus::BadArgument, "attach: bad argument"}}) {
    EXPECT_EQ(attach(c.view, c.parent), c.status);
    EXPECT_STREQ(last_error(), c.message);
  }
  EXPECT_TRUE(host.calls.empty());

  ASSERT_EQ(attach(view, kParent), EngineStatus::Ok);
  host.calls.clear();
  // A second attach is refused, and the first window stays.
  EXPECT_EQ(attach(view, kParent), EngineStatus::AlreadyAttached);
  EXPECT_STREQ(last_error(), "attach: already attached");
  EXPECT_TRUE(host.calls.empty()) << "a second window must not be made";
  EXPECT_EQ(view_window(view), fake_window(256));
}

TEST_F(ViewTest, HostFailurePassesThroughAndLeavesTheViewUnattached) {
  ASSERT_NE(make_view(), nullptr);
  host.refuse = true;
  EXPECT_EQ(attach(view, kParent), EngineStatus::NativeFailure);
  // The host's own message becomes the last error.
  EXPECT_STREQ(last_error(), "attach: parent is not a window");
  EXPECT_EQ(host.calls, (Calls{"create_child 7"}));
  EXPECT_EQ(view_window(view), nullptr);
  EXPECT_FALSE(view_repaint_requested(view));

  // Nothing was half done: the next attempt runs the whole sequence.
  host.refuse = false;
  host.calls.clear();
  ASSERT_EQ(attach(view, kParent), EngineStatus::Ok);
  EXPECT_EQ(host.calls, (Calls{"create_child 7", "set_bounds 256 0 0 320 240", "show 256", "invalidate 256"}));
}

TEST(View, DefaultHostHasNoWindowsHere) {
  View* view = view_create();
  ASSERT_NE(view, nullptr);
  // The default host here fails attach with the same message the recording host uses for a refused
  // parent.
  EXPECT_EQ(attach(view, kParent), EngineStatus::NativeFailure);
  EXPECT_STREQ(last_error(), "attach: parent is not a window");
  EXPECT_EQ(view_window(view), nullptr);
  view_destroy(view);
}

TEST(View, NullViewIsIgnored) {
  view_destroy(nullptr);
  set_bounds(nullptr, 1, 2, 3, 4);
  view_clear_repaint_request(nullptr);
  EXPECT_EQ(view_document(nullptr), nullptr);
  EXPECT_EQ(view_window(nullptr), nullptr);
  EXPECT_FALSE(view_repaint_requested(nullptr));
}

// The change callback: every change asks for a repaint; outside a frame it
// also stamps the frame time and, with a window, invalidates it.
struct ChangeCase {
  const char* name;
  bool attached;
  bool painting;
  bool frame_time_stored;
  bool invalidated;
};

class ViewChange : public ViewTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ViewChange, RequestsARepaint) {
  const ChangeCase& c = GetParam();
  ASSERT_NE(make_view(), nullptr);
  if (c.attached) {
    ASSERT_EQ(attach(view, kParent), EngineStatus::Ok);
  }
  view_clear_repaint_request(view);
  ASSERT_FALSE(view_repaint_requested(view));
  host.calls.clear();

  // The view owns its clock; lend it a fixed one for the check.
  FixedClock clock;
  // Fixed time, so the stamp compared at the end is a known 1234.5.
  clock.now = 1234.5;
  dom::Clock* own_clock = view->clock;
  // The view's own clock is put back before teardown, so it is never left pointing at this local.
  view->clock = &clock;
  Document* document = view_document(view);
  // -1 marks that no frame time was stamped.
  document->frame_time_ms = -1;
  view->painting = c.painting;

  Node* element = create_element(document, "div", 3);
  ASSERT_NE(element, nullptr);
  // The append is the change that fires the callback.
  ASSERT_EQ(append(document->root, element), EngineStatus::Ok);

  view->painting = false;
  view->clock = own_clock;
  EXPECT_TRUE(view_repaint_requested(view));
  EXPECT_EQ(document->frame_time_ms, c.frame_time_stored ? 1234.5 : -1);
  EXPECT_EQ(!host.calls.empty(), c.invalidated);
  // Any host call made must be the invalidate of window 256.
  for (const std::string& call : host.calls) EXPECT_EQ(call, "invalidate 256");
}

INSTANTIATE_TEST_SUITE_P(View, ViewChange,
                         testing::Values(ChangeCase{"Windowless", false, false, true, false},
                                         ChangeCase{"Attached", true, false, true, true},
                                         ChangeCase{"AttachedWhilePainting", true, true, false, false},
                                         ChangeCase{"WindowlessWhilePainting", false, true, false, false}),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(ViewTest, DestroyTakesTheWindowWithIt) {
  ASSERT_NE(make_view(), nullptr);
  ASSERT_EQ(attach(view, kParent), EngineStatus::Ok);
  host.calls.clear();
  view_destroy(view);
  // Cleared so TearDown does not destroy the view again.
  view = nullptr;
  EXPECT_EQ(host.calls, (Calls{"destroy 256"}));
}

TEST_F(ViewTest, DestroyWithoutWindowCallsNoHost) {
  ASSERT_NE(make_view(), nullptr);
  Document* document = view_document(view);
  Node* element = create_element(document, "p", 1);
  ASSERT_NE(element, nullptr);
  ASSERT_EQ(append(document->root, element), EngineStatus::Ok);
  view_destroy(view);
  view = nullptr;
  EXPECT_TRUE(host.calls.empty());
}

// Every allocation view_create makes is failed in turn: each attempt gives
// no view and "out of memory", and frees what it had (the sanitizer build
// reports any leak).
TEST(View, CreateSurvivesEveryAllocationFailure) {
  RecordingHost host;
  std::uint64_t n = 1;
  View* view = nullptr;
  for (; n < 1000; ++n) {
    // The last error is cleared before each try, so the check after it sees the message of this
    // attempt alone.
    dom::set_last_error("%s", "");
    {
      dom::ScopedAllocationFailure failure(n);
      view = view_create_with_host(&host);
      if (view != nullptr) {
        // A view made while the armed failure is still pending: creation needed fewer than n
        // requests and was not fooled by an earlier one.
        EXPECT_TRUE(dom::allocation_failure_pending()) << "succeeded although allocation " << n << " failed";
        break;
      }
    }
    EXPECT_STREQ(last_error(), "out of memory") << "allocation " << n;
  }
  ASSERT_NE(view, nullptr);
  // Success comes at the first n beyond the number of requests view_create makes, so n must exceed
  // 4.
  EXPECT_GT(n, 4u) << "the view, its document and three services are separate allocations";
  view_destroy(view);
  EXPECT_TRUE(host.calls.empty());
}

// ------------------------------------------------- destroying from a listener

struct DestroyScene {
  RecordingHost* host;
  View* view;
  Node* outer;
  Node* inner;
  std::vector<std::string> heard;
  // 99 marks that record_destroys never ran.
  std::size_t destroys_seen_after_inner_dispatch = 99;
};

void record_destroys(DestroyScene* scene) {
  std::size_t destroys = 0;
  // Counts host calls starting with "destroy".
  for (const std::string& call : scene->host->calls) destroys += call.rfind("destroy", 0) == 0;
  scene->destroys_seen_after_inner_dispatch = destroys;
}

TEST(View, DestroyInsideAListenerWaitsForTheOutermostDispatch) {
  struct Case {
    const char* name;
    bool nested;  // destroy from a listener of a dispatch started by a listener
  };
  for (const Case& c : {Case{"Direct", false}, Case{"Nested", true}}) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    // The scene is passed to each listener as its data.
    DestroyScene scene{&host, view_create_with_host(&host), nullptr, nullptr, {}};
    ASSERT_NE(scene.view, nullptr);
    ASSERT_EQ(attach(scene.view, kParent), EngineStatus::Ok);
    Document* document = view_document(scene.view);
    scene.outer = create_element(document, "div", 3);
    scene.inner = create_element(document, "button", 6);
    ASSERT_EQ(append(document->root, scene.outer), EngineStatus::Ok);
    ASSERT_EQ(append(scene.outer, scene.inner), EngineStatus::Ok);
    host.calls.clear();

    auto destroying = [](Event*, void* data) {
      auto* scene = static_cast<DestroyScene*>(data);
      scene->heard.push_back("destroying");
      // The view is destroyed from inside the dispatch.
      view_destroy(scene->view);
      // Still usable until the dispatch is over.
      scene->heard.push_back(std::string("tag ") + std::string(tag_name(scene->inner)));
    };
    auto later = [](Event*, void* data) { static_cast<DestroyScene*>(data)->heard.push_back("later"); };
    auto bubbled = [](Event*, void* data) { static_cast<DestroyScene*>(data)->heard.push_back("bubbled"); };
    auto redispatch = [](Event*, void* data) {
      auto* scene = static_cast<DestroyScene*>(data);
      scene->heard.push_back("redispatch");
      EventInit init;
      init.type = EventType::Click;
      init.target = scene->inner;
      dispatch(init);
      record_destroys(scene);
      scene->heard.push_back("after inner");
    };

    if (c.nested) {
      ASSERT_EQ(on(scene.inner, "mousedown", 9, redispatch, &scene), EngineStatus::Ok);
      ASSERT_EQ(on(scene.inner, "mousedown", 9, later, &scene), EngineStatus::Ok);
    }
    ASSERT_EQ(on(scene.inner, "click", 5, destroying, &scene), EngineStatus::Ok);
    ASSERT_EQ(on(scene.inner, "click", 5, later, &scene), EngineStatus::Ok);
    ASSERT_EQ(on(scene.outer, "click", 5, bubbled, &scene), EngineStatus::Ok);

    EventInit init;
    init.type = c.nested ? EventType::MouseDown : EventType::Click;
    init.target = scene.inner;
    // In the direct case the later click listener and the bubble to outer are not heard after the
    // destroy. In the nested case neither is the second mousedown listener. The single host
    // destroy comes only once the outermost dispatch ends, which is why destroys_seen is 0 after
    // the inner one.
    dispatch(init);

    if (c.nested) {
      EXPECT_EQ(scene.heard, (Calls{"redispatch", "destroying", "tag button", "after inner"}));
      EXPECT_EQ(scene.destroys_seen_after_inner_dispatch, 0u) << "destroyed under the outer dispatch";
    } else {
      EXPECT_EQ(scene.heard, (Calls{"destroying", "tag button"}));
    }
    EXPECT_EQ(host.calls, (Calls{"destroy 256"}));
  }
}

}  // namespace
}  // namespace dunmere
