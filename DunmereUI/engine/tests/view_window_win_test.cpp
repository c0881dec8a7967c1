// The view's real child window under Wine: a top-level window of the test's
// own stands in for the application's, and the child is inspected with the
// ordinary window functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dom/document.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing_host.hpp"
#include "engine/view.hpp"
#include "platform/view_window_win.hpp"
#include "win/handles_win.hpp"

namespace dunmere {
namespace {

constexpr wchar_t kParentClass[] = L"DunmereViewTestParent";

void pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void register_parent_class() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kParentClass;
  registered = RegisterClassExW(&window_class) != 0;
}

// Reads into a 64-character zeroed buffer, so a longer class name comes back cut short and a
// failed call gives an empty string.
std::wstring class_name(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The child's rectangle in the parent's client coordinates, which is what
// set_bounds speaks.
RECT rect_in_parent(HWND child) {
  // GetWindowRect gives screen coordinates; mapping the two corner points from the desktop into
  // the parent turns them into the parent's client coordinates.
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Formats as "left,top widthxheight", so a RECT of {10, 20, 210, 120} reads "10,20 200x100".
std::string describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// EnumChildWindows visits every descendant, not just direct children; the callback bumps the int
// passed through LPARAM and returns TRUE so enumeration never stops early.
int child_count(HWND parent) {
  int count = 0;
  EnumChildWindows(
      parent, [](HWND, LPARAM counter) -> BOOL { return ++*reinterpret_cast<int*>(counter), TRUE; },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// One top-level window serves every case: without a window manager, tearing
// a top-level window down costs seconds here, child windows cost nothing.
class ViewWindowTest : public testing::Test {
 protected:
  // If creation fails, parent_ stays empty and every case then stops at the IsWindow assertion in
  // SetUp.
  static void SetUpTestSuite() {
    register_parent_class();
    // Shown without activation, as the application's windows appear.
    parent_.reset(CreateWindowExW(0, kParentClass, L"Dunmere view test", WS_OVERLAPPEDWINDOW, 40, 40, 520, 400,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (parent_) ShowWindow(parent_.get(), SW_SHOWNOACTIVATE);
    pump_messages();
  }
  static void TearDownTestSuite() { parent_.reset(); }

  // Each case starts from a parent with no children, so counts and owner lookups see only this
  // case's windows.
  void SetUp() override {
    ASSERT_TRUE(IsWindow(parent_.get()));
    ASSERT_EQ(child_count(parent_.get()), 0) << "a view of an earlier case outlived it";
    view_ = view_create();
    ASSERT_NE(view_, nullptr);
  }
  // view_destroy returns at once on null, so cases that destroyed the view themselves and cleared
  // view_ pass through; pumping delivers the messages destruction queued before the next case
  // starts.
  void TearDown() override {
    view_destroy(view_);
    pump_messages();
  }

  // Null while the view is not attached.
  HWND child() const { return static_cast<HWND>(view_window(view_)); }

  // Static inline so the single parent made in SetUpTestSuite is shared by all cases.
  static inline zm::UniqueWindow parent_;
  View* view_ = nullptr;
};

TEST_F(ViewWindowTest, AttachCreatesAVisibleChildAtTheStoredBounds) {
  // Bounds stored before attach are applied when the window is created.
  set_bounds(view_, 10, 20, 200, 100);
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  HWND window = child();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(class_name(window), L"DunmereUIView");
  EXPECT_EQ(GetParent(window), parent_.get());
  EXPECT_EQ(describe(rect_in_parent(window)), "10,20 200x100");
  EXPECT_TRUE(IsWindowVisible(window));

  // Only these bits are required; other style bits may also be set.
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const LONG_PTR wanted = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  EXPECT_EQ(style & wanted, wanted);
  // A view that is not composited keeps its redirection bitmap.
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_NOREDIRECTIONBITMAP, 0);
  EXPECT_NE(GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS, 0u);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)), LoadCursorW(nullptr, IDC_ARROW));
  // The view is known from the first message on.
  EXPECT_EQ(platform::view_window_owner(window), view_);
  // The parent was not created by a view, so no owner is found for it.
  EXPECT_EQ(platform::view_window_owner(parent_.get()), nullptr);
}

TEST_F(ViewWindowTest, AttachUsesTheDefaultBounds) {
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  // view_create_with_host stores 320x240, and View{} leaves x and y at zero.
  EXPECT_EQ(describe(rect_in_parent(child())), "0,0 320x240");
}

TEST_F(ViewWindowTest, SetBoundsMovesTheWindowAndKeepsAZeroWidth) {
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  // The stored width stays 0 while at_least_one hands the window 1; likewise the -1 height below
  // becomes a height of 1 on screen.
  set_bounds(view_, 10, 20, 0, 50);
  EXPECT_EQ(describe(rect_in_parent(child())), "10,20 1x50");
  EXPECT_EQ(view_->width, 0);
  EXPECT_EQ(view_->height, 50);
  set_bounds(view_, -30, 5, 150, -1);
  EXPECT_EQ(describe(rect_in_parent(child())), "-30,5 150x1");
  EXPECT_EQ(view_->height, -1);
}

TEST_F(ViewWindowTest, SecondAttachIsRefused) {
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  HWND first = child();
  // The refusal comes before create_child, so the first window is kept and no second child
  // appears.
  EXPECT_EQ(attach(view_, parent_.get()), EngineStatus::AlreadyAttached);
  EXPECT_STREQ(last_error(), "attach: already attached");
  EXPECT_EQ(child(), first);
  EXPECT_EQ(child_count(parent_.get()), 1);
}

TEST_F(ViewWindowTest, ParentThatIsNotAWindowIsRefused) {
  // Creating and then destroying a child yields a handle that was real once but is no longer a
  // window.
  HWND gone = CreateWindowExW(0, kParentClass, L"", WS_CHILD, 0, 0, 10, 10, parent_.get(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  for (HWND parent : {reinterpret_cast<HWND>(0x12345), gone}) {
    EXPECT_EQ(attach(view_, parent), EngineStatus::NativeFailure);
    EXPECT_STREQ(last_error(), "attach: parent is not a window");
    // A failed create never sets view->window.
    EXPECT_EQ(child(), nullptr);
  }
  // The refusals left nothing behind that would stop a real attach.
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  EXPECT_EQ(child_count(parent_.get()), 1);
}

TEST_F(ViewWindowTest, HiddenViewAttachesHidden) {
  // Set before attach, which passes it to the host's show call.
  view_->visible = false;
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  ASSERT_TRUE(IsWindow(child()));
  EXPECT_FALSE(IsWindowVisible(child()));
}

TEST_F(ViewWindowTest, CompositedViewHasNoRedirectionBitmap) {
  // The flag reaches the host's create_child and decides the extended style.
  view_->composited = true;
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  EXPECT_NE(GetWindowLongPtrW(child(), GWL_EXSTYLE) & WS_EX_NOREDIRECTIONBITMAP, 0);
}

TEST_F(ViewWindowTest, DocumentChangeInvalidatesTheWindow) {
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  // Painting validates what was invalid (nothing is drawn yet).
  pump_messages();
  EXPECT_FALSE(GetUpdateRect(child(), nullptr, FALSE));
  view_clear_repaint_request(view_);

  Document* document = view_document(view_);
  Node* element = create_element(document, "div", 3);
  ASSERT_NE(element, nullptr);
  // The append runs on_document_changed, which sets the flag and invalidates because no paint is
  // in progress.
  ASSERT_EQ(append(document->root, element), EngineStatus::Ok);
  EXPECT_TRUE(GetUpdateRect(child(), nullptr, FALSE));
  EXPECT_TRUE(view_repaint_requested(view_));
  pump_messages();
  EXPECT_FALSE(GetUpdateRect(child(), nullptr, FALSE));
}

TEST_F(ViewWindowTest, DestroyingTheViewDestroysTheWindow) {
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  HWND window = child();
  ASSERT_TRUE(IsWindow(window));
  view_destroy(view_);
  // Cleared so TearDown's view_destroy does nothing.
  view_ = nullptr;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(child_count(parent_.get()), 0);
}

TEST_F(ViewWindowTest, TwoViewsInOneParent) {
  // The fixture tears down only view_, so this view is destroyed within the case.
  View* second = view_create();
  ASSERT_NE(second, nullptr);
  set_bounds(view_, 0, 0, 100, 50);
  set_bounds(second, 0, 60, 100, 50);
  ASSERT_EQ(attach(view_, parent_.get()), EngineStatus::Ok) << last_error();
  ASSERT_EQ(attach(second, parent_.get()), EngineStatus::Ok) << last_error();
  HWND second_window = static_cast<HWND>(view_window(second));
  EXPECT_NE(second_window, child());
  EXPECT_EQ(platform::view_window_owner(second_window), second);
  EXPECT_EQ(describe(rect_in_parent(second_window)), "0,60 100x50");
  view_destroy(second);
  // Destroying one view leaves the other view's window in place.
  EXPECT_FALSE(IsWindow(second_window));
  EXPECT_TRUE(IsWindow(child()));
}

}  // namespace
}  // namespace dunmere
