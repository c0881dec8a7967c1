// A UI document attached to a real parent window: a top-level window of the
// test's own stands in for the application's, and the view's child window is
// inspected with the ordinary window functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dunmere/testing.hpp"
#include "ui/ui_document.hpp"
#include "win/handles_win.hpp"

namespace zm::ui {
namespace {

using dunmere::EngineStatus;

constexpr wchar_t kParentClass[] = L"ZelmoraUiDocumentTestParent";

// Drains every message already queued for this thread without waiting for new ones, so that
// creating, showing and destroying windows has taken effect before a case counts the children.
void pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The flag is set only when RegisterClassExW succeeds, so a failed registration is tried again on
// the next call. DefWindowProcW as the procedure gives the parent no behaviour of its own.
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

// EnumChildWindows visits every descendant, not only direct children, so nested windows are
// counted too. The vector travels through the LPARAM, and the captureless lambda converts to the
// plain callback; returning TRUE keeps the enumeration going.
std::vector<HWND> children(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Names longer than 63 characters are cut off, and a failed call leaves the zeroed buffer, which
// gives an empty string.
std::wstring class_name(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// One top-level window for every case: tearing one down costs seconds
// without a window manager, child windows cost nothing.
class UiDocumentWindowTest : public testing::Test {
 protected:
  // When creation fails, parent_ stays empty and every case then fails its IsWindow assertion in
  // SetUp. SW_SHOWNOACTIVATE shows the window without taking the focus.
  static void SetUpTestSuite() {
    register_parent_class();
    parent_.reset(CreateWindowExW(0, kParentClass, L"UI document test", WS_OVERLAPPEDWINDOW, 40, 40, 520, 400,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (parent_) ShowWindow(parent_.get(), SW_SHOWNOACTIVATE);
    pump_messages();
  }
  static void TearDownTestSuite() { parent_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(IsWindow(parent_.get()));
    // All cases share one parent, so a child left here means an earlier case's view was not
    // destroyed.
    ASSERT_TRUE(children(parent_.get()).empty()) << "a view of an earlier case outlived it";
  }
  // Processes the destruction messages of this case's windows before the next SetUp checks for
  // leftovers.
  void TearDown() override { pump_messages(); }

  static inline UniqueWindow parent_;
};

TEST_F(UiDocumentWindowTest, AttachPutsTheViewIntoTheParentAndDropRemovesIt) {
  {
    UiResult<UiDocument> document = UiDocument::create();
    ASSERT_TRUE(document) << document.error().message;
    UiResult<void> attached = document->attach(parent_.get());
    ASSERT_TRUE(attached) << attached.error().message;
    pump_messages();

    const std::vector<HWND> found = children(parent_.get());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(class_name(found[0]), L"DunmereUIView");
    EXPECT_EQ(GetParent(found[0]), parent_.get());
    EXPECT_TRUE(IsWindowVisible(found[0]));
  }
  // The document left scope at the closing brace; dropping it must have destroyed the view's
  // window.
  pump_messages();
  EXPECT_TRUE(children(parent_.get()).empty());
}

TEST_F(UiDocumentWindowTest, AttachFailuresAreUiErrorsWithTheEngineMessage) {
  UiResult<UiDocument> document = UiDocument::create();
  ASSERT_TRUE(document) << document.error().message;

  // A real handle that is destroyed right away, so attach receives a handle that is not null but
  // no longer names a window.
  HWND gone = CreateWindowExW(0, kParentClass, L"", WS_CHILD, 0, 0, 10, 10, parent_.get(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  EXPECT_EQ(document->attach(gone).error(),
            (UiError{EngineStatus::NativeFailure, "attach: parent is not a window"}));

  // A second attach to the same parent fails with AlreadyAttached and must not add a second view
  // window.
  ASSERT_TRUE(document->attach(parent_.get()));
  EXPECT_EQ(document->attach(parent_.get()).error(),
            (UiError{EngineStatus::AlreadyAttached, "attach: already attached"}));
  EXPECT_EQ(children(parent_.get()).size(), 1u);
}

// The view goes only when the dispatch ends, with its window.
TEST_F(UiDocumentWindowTest, DocumentDroppedInsideItsHandlerTakesTheWindowAlong) {
  // The document sits in a heap-held optional so that the handler can destroy it in the middle of
  // its own dispatch.
  auto holder = std::make_unique<std::optional<UiDocument>>();
  {
    UiResult<UiDocument> created = UiDocument::create();
    ASSERT_TRUE(created) << created.error().message;
    holder->emplace(std::move(*created));
  }
  UiDocument& document = **holder;
  ASSERT_TRUE(document.attach(parent_.get()));
  UiResult<Element> button = document.create_element("button");
  ASSERT_TRUE(button);
  bool window_during_handler = false;
  ASSERT_TRUE(document.on(*button, "click", [&](dunmere::Event*) {
    // Drops the document while its trampoline is still on the stack; the running record survives,
    // and the view window is still there when the next line counts it.
    holder->reset();
    window_during_handler = children(parent_.get()).size() == 1;
  }));
  dunmere::EventInit init;
  init.type = dunmere::EventType::Click;
  init.target = button->node();
  // The dispatch runs the handler synchronously, before this call returns.
  dunmere::dispatch(init);
  EXPECT_TRUE(window_during_handler);
  pump_messages();
  EXPECT_TRUE(children(parent_.get()).empty());
}

}  // namespace
}  // namespace zm::ui
