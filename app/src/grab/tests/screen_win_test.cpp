#include "grab/screen_win.hpp"

#include <windows.h>

#include <dwmapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "grab/gdi_win.hpp"
#include "pattern_window_win.hpp"

namespace zm {
namespace {

using test::PatternWindow;
using test::shows_pattern;

Rect window_rect_of(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return to_rect(r);
}

BOOL CALLBACK add_monitor(HMONITOR, HDC, LPRECT monitor, LPARAM all) {
  reinterpret_cast<std::vector<Rect>*>(all)->push_back(to_rect(*monitor));
  return TRUE;
}

// The bounding box of every monitor as the system lists them one by one.
TEST(VirtualScreenRect, BoundsEveryMonitor) {
  std::vector<Rect> monitors;
  ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors)));
  ASSERT_FALSE(monitors.empty());
  Rect bounds = monitors.front();
  for (const Rect& m : monitors) {
    bounds = Rect{std::min(bounds.left, m.left), std::min(bounds.top, m.top), std::max(bounds.right, m.right),
                  std::max(bounds.bottom, m.bottom)};
  }
  EXPECT_EQ(virtual_screen_rect(), bounds);
  EXPECT_TRUE(contains(virtual_screen_rect(), test::primary_monitor()));
}

class WithPatternWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window.wait_shown()); }
  PatternWindow window{{150, 120}};
};

// Without an answer from DWM (no composition, a child control) the visible
// frame is the window rectangle.
TEST_F(WithPatternWindow, FrameFallsBackToTheWindowRectangle) {
  HWND button = window.add_button(Rect{20, 30, 120, 70});
  RECT dwm_frame{};
  const HRESULT dwm = DwmGetWindowAttribute(window.hwnd(), DWMWA_EXTENDED_FRAME_BOUNDS, &dwm_frame, sizeof dwm_frame);
  char hresult[16];
  std::snprintf(hresult, sizeof hresult, "0x%08lX", static_cast<unsigned long>(dwm));
  RecordProperty("dwm_extended_frame_bounds", hresult);

  EXPECT_EQ(window_frame_rect(window.hwnd()), window.rect());
  EXPECT_EQ(window_frame_rect(button), (Rect{170, 150, 270, 190}));
  EXPECT_EQ(window_frame_rect(button), window_rect_of(button));

  const WindowRects both = window_rects(window.hwnd());
  EXPECT_EQ(both.window, window.rect());
  EXPECT_EQ(both.frame, window.rect());
}

TEST(WindowFrameRect, GoneWindowGivesAnEmptyRectangle) {
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);

  EXPECT_EQ(window_frame_rect(gone), Rect{});
  const WindowRects both = window_rects(gone);
  EXPECT_EQ(both.window, Rect{});
  EXPECT_EQ(both.frame, Rect{});
}

class ResolveTarget : public WithPatternWindow {};

TEST_F(ResolveTarget, ExplicitRectangleIsReturnedUnchanged) {
  const Rect odd{-300, 5000, -310, 4990};  // not even well formed: resolving never edits it
  EXPECT_EQ(resolve_target(CaptureTarget::explicit_rect(odd)), odd);
}

TEST_F(ResolveTarget, MonitorUnderPointerIsTheWholeMonitor) {
  const Rect monitor = test::primary_monitor();
  ASSERT_TRUE(test::move_pointer({monitor.right - 80, monitor.bottom - 100}));
  EXPECT_EQ(resolve_target(CaptureTarget::monitor_under_pointer()), monitor);
}

TEST_F(ResolveTarget, WindowUnderPointerIsTheInnermostWindow) {
  HWND button = window.add_button(Rect{20, 30, 120, 70});
  ASSERT_NE(button, nullptr);

  ASSERT_TRUE(test::move_pointer({150 + 200, 120 + 100}));
  EXPECT_EQ(resolve_target(CaptureTarget::window_under_pointer()), window.rect());

  // Over the button the target is the button, not the window around it.
  ASSERT_TRUE(test::move_pointer({150 + 50, 120 + 40}));
  EXPECT_EQ(resolve_target(CaptureTarget::window_under_pointer()), (Rect{170, 150, 270, 190}));
}

TEST_F(ResolveTarget, ForegroundWindowIsTheActiveWindow) {
  ASSERT_TRUE(window.activate());
  const Rect monitor = test::primary_monitor();
  ASSERT_TRUE(test::move_pointer({monitor.right - 280, monitor.bottom - 100}));  // the pointer plays no part
  EXPECT_EQ(resolve_target(CaptureTarget::foreground_window()), window.rect());
}

struct PixelCase {
  std::string name;
  Point local;
};

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class PixelAtCursor : public ::testing::TestWithParam<PixelCase> {};

INSTANTIATE_TEST_SUITE_P(Points, PixelAtCursor,
                         ::testing::Values(PixelCase{"TopLeft", {0, 0}}, PixelCase{"BottomRight", {239, 159}},
                                           PixelCase{"Inside", {17, 123}}),
                         [](const auto& info) { return info.param.name; });

// Red, green and blue all differ, so a swapped byte order shows.
TEST_P(PixelAtCursor, IsTheColourUnderThePointerRedInTheLowestByte) {
  const Point local = GetParam().local;
  PatternWindow window({500, 400});
  ASSERT_TRUE(window.wait_shown());
  ASSERT_TRUE(test::move_pointer({500 + local.x, 400 + local.y}));

  const std::uint32_t colour = pixel_at_cursor();

  EXPECT_EQ(colour, test::pattern_colorref(local.x, local.y));
  EXPECT_EQ(colour & 0xFF, static_cast<std::uint32_t>(local.x));
  EXPECT_EQ(colour >> 24, 0u);
}

// --- drawing the pointer into a picture -------------------------------------

constexpr Point kWindowAt{300, 200};
constexpr Point kPointerAt{360, 240};

// A monochrome pointer with its hot spot away from the corner: white, then
// inverting, then black bands over a transparent rest. The system arrow under
// Wine is a colour pointer, so both ways of sizing a pointer are exercised.
HCURSOR create_banded_cursor() {
  BYTE and_plane[32 * 4];
  BYTE xor_plane[32 * 4];
  for (int row = 0; row < 32; ++row) {
    const bool white = row < 8;                   // AND 0, XOR 1
    const bool inverting = row >= 8 && row < 16;  // AND 1, XOR 1
    const bool black = row >= 16 && row < 20;     // AND 0, XOR 0
    for (int byte = 0; byte < 4; ++byte) {
      const bool drawn_column = byte < 2;  // the left 16 pixels
      and_plane[row * 4 + byte] = (drawn_column && (white || black)) ? 0x00 : 0xFF;
      xor_plane[row * 4 + byte] = (drawn_column && (white || inverting)) ? 0xFF : 0x00;
    }
  }
  return CreateCursor(GetModuleHandleW(nullptr), 9, 6, 32, 32, and_plane, xor_plane);
}

enum class Shape { SystemArrow, BandedMonochrome };
void PrintTo(Shape shape, std::ostream* os) { *os << (shape == Shape::SystemArrow ? "Arrow" : "Banded"); }

class OverlayPointer : public ::testing::Test {
 protected:
  void SetUp() override {
    banded_ = create_banded_cursor();
    ASSERT_NE(banded_, nullptr);
    ASSERT_TRUE(window.wait_shown());
    ASSERT_TRUE(window.activate());
    show(LoadCursorW(nullptr, IDC_ARROW));
    ASSERT_TRUE(test::move_pointer(kPointerAt));
  }
  void TearDown() override {
    show(LoadCursorW(nullptr, IDC_ARROW));
    if (banded_) DestroyCursor(banded_);
  }

  void show(HCURSOR cursor) {
    test::window_cursor() = cursor;
    SetCursor(cursor);
    test::pump_messages();
  }

  // The screen without the pointer, as desktop duplication would deliver it.
  std::vector<std::uint8_t> plain(const Rect& r) {
    std::optional<Image> image = grab_gdi(r, false);
    return image ? image->pixels : std::vector<std::uint8_t>{};
  }

  PatternWindow window{kWindowAt};
  HCURSOR banded_ = nullptr;
};

struct OverlayCase {
  std::string name;
  Rect rect;
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.name; }

class OverlayPointerPlaced : public OverlayPointer,
                             public ::testing::WithParamInterface<std::tuple<Shape, OverlayCase>> {};

INSTANTIATE_TEST_SUITE_P(
    Rectangles, OverlayPointerPlaced,
    ::testing::Combine(::testing::Values(Shape::SystemArrow, Shape::BandedMonochrome),
                       ::testing::Values(OverlayCase{"PointerInside", {310, 210, 440, 300}},
                                         OverlayCase{"ClippedAtLeftAndTop", {363, 244, 460, 320}},
                                         OverlayCase{"ClippedAtRightAndBottom", {310, 210, 365, 246}},
                                         OverlayCase{"PointerOutside", {305, 205, 330, 225}})),
    [](const auto& info) {
      const char* shape = std::get<0>(info.param) == Shape::SystemArrow ? "Arrow" : "Banded";
      return std::string(shape) + "_" + std::get<1>(info.param).name;
    });

// GDI draws the pointer straight onto the screen copy; drawing it afterwards
// into a copy without pointer must give the same picture, clipped the same way.
TEST_P(OverlayPointerPlaced, MatchesThePointerAsGdiDrawsIt) {
  const auto& [shape, c] = GetParam();
  const Rect r = c.rect;
  if (shape == Shape::BandedMonochrome) show(banded_);
  const std::optional<Rect> box = test::pointer_box();
  ASSERT_TRUE(box.has_value()) << "no pointer showing";

  std::vector<std::uint8_t> pixels = plain(r);
  ASSERT_TRUE(shows_pattern(pixels, r, window.rect()));
  overlay_pointer(pixels, r);
  const std::optional<Image> gdi_with_pointer = grab_gdi(r, true);

  ASSERT_TRUE(gdi_with_pointer.has_value());
  EXPECT_EQ(pixels, gdi_with_pointer->pixels);
  // Nothing outside the pointer image changes...
  for (const Rect outside : {Rect{r.left, r.top, r.right, box->top}, Rect{r.left, box->bottom, r.right, r.bottom},
                             Rect{r.left, r.top, box->left, r.bottom}, Rect{box->right, r.top, r.right, r.bottom}}) {
    EXPECT_TRUE(!intersect(outside, r) || shows_pattern(pixels, r, window.rect(), outside));
  }
  // ...and inside it the pointer shows wherever it reaches the picture.
  if (intersect(*box, r)) {
    EXPECT_FALSE(shows_pattern(pixels, r, window.rect(), *box));
  } else {
    EXPECT_TRUE(shows_pattern(pixels, r, window.rect()));
  }
}

// The banded pointer's inverting band over the dark pattern comes out light,
// as the screen shows it; its hot spot sits on the pointer position.
TEST_F(OverlayPointer, InvertingPointerIsComposedOverTheScreen) {
  show(banded_);
  const Rect r{310, 210, 440, 300};
  std::vector<std::uint8_t> pixels = plain(r);

  overlay_pointer(pixels, r);

  const auto at = [&](int x, int y) {
    const std::uint8_t* p = pixels.data() + ((y - r.top) * r.width() + (x - r.left)) * 4;
    return test::Bgr{p[0], p[1], p[2]};
  };
  const int left = kPointerAt.x - 9;
  const int top = kPointerAt.y - 6;
  EXPECT_EQ(at(left, top), (test::Bgr{255, 255, 255}));            // white band, first pixel
  EXPECT_EQ(at(left + 15, top + 19), (test::Bgr{0, 0, 0}));        // black band, last pixel
  EXPECT_EQ(at(left + 16, top), test::pattern_at(left + 16 - kWindowAt.x, top - kWindowAt.y));  // transparent
  const test::Bgr under = test::pattern_at(left + 3 - kWindowAt.x, top + 10 - kWindowAt.y);
  EXPECT_EQ(at(left + 3, top + 10), (test::Bgr{static_cast<std::uint8_t>(255 - under.blue),
                                               static_cast<std::uint8_t>(255 - under.green),
                                               static_cast<std::uint8_t>(255 - under.red)}));
}

TEST_F(OverlayPointer, ShortBufferIsLeftAlone) {
  const Rect r{310, 210, 440, 300};
  std::vector<std::uint8_t> pixels = plain(r);
  pixels.resize(pixels.size() - 4);
  const std::vector<std::uint8_t> before = pixels;

  overlay_pointer(pixels, r);

  EXPECT_EQ(pixels, before);
}

class ShowCountHidden {
 public:
  ShowCountHidden() {
    while (ShowCursor(FALSE) >= 0) ++hidden_;
    ++hidden_;
  }
  ~ShowCountHidden() {
    for (int i = 0; i < hidden_; ++i) ShowCursor(TRUE);
  }
  ShowCountHidden(const ShowCountHidden&) = delete;
  ShowCountHidden& operator=(const ShowCountHidden&) = delete;

 private:
  int hidden_ = 0;
};

// A hidden pointer (as while typing) and a window that shows no pointer shape
// both leave the picture as the screen is.
TEST_F(OverlayPointer, HiddenPointerIsNotDrawn) {
  const Rect r{310, 210, 440, 300};
  // Both the pointer drawn over a plain picture and a grab with the pointer
  // show the window and nothing else.
  const auto expect_no_pointer_drawn = [&] {
    std::vector<std::uint8_t> pixels = plain(r);
    overlay_pointer(pixels, r);
    EXPECT_TRUE(shows_pattern(pixels, r, window.rect()));
    const std::optional<Image> gdi = grab_gdi(r, true);
    ASSERT_TRUE(gdi.has_value());
    EXPECT_TRUE(shows_pattern(*gdi, r, window.rect()));
  };
  {
    const ShowCountHidden hidden;
    CURSORINFO cursor{};
    cursor.cbSize = sizeof cursor;
    ASSERT_TRUE(GetCursorInfo(&cursor));
    EXPECT_FALSE(cursor.flags & CURSOR_SHOWING);
    ASSERT_NO_FATAL_FAILURE(expect_no_pointer_drawn());
  }
  {
    show(nullptr);
    ASSERT_FALSE(test::pointer_box().has_value());
    expect_no_pointer_drawn();
  }
}

}  // namespace
}  // namespace zm
