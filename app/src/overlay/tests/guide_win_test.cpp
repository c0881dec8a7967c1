// The guide as a real window under the real pointer: where it goes, what the
// pointer and WindowFromPoint see through it, and what the screen shows.
#include "overlay/guide_win.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "grab/gdi_win.hpp"
#include "grab/screen_win.hpp"
#include "grab/tests/pattern_window_win.hpp"
#include "overlay/guide.hpp"

namespace zm {
namespace {

using test::move_pointer;
using test::PatternWindow;
using test::pump_messages;
using test::wait_until;

Rect window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return to_rect(r);
}

HWND find_guide() { return FindWindowW(kGuideWindowClass, nullptr); }

int count_guides() {
  int count = 0;
  EnumWindows(
      [](HWND window, LPARAM counter) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring_view(name) == kGuideWindowClass) ++*reinterpret_cast<int*>(counter);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

Point centre(const Rect& r) {
  return Point{static_cast<std::int32_t>(r.left + r.width() / 2), static_cast<std::int32_t>(r.top + r.height() / 2)};
}

HWND window_at(Point p) { return WindowFromPoint(POINT{p.x, p.y}); }

// Black and white as a grabbed pixel: true white, false black, nothing for any
// other colour.
std::optional<bool> dash_colour(const Image& image, std::int64_t x, std::int64_t y) {
  const std::uint8_t* p = image.pixels.data() + (y * image.width + x) * 4;
  if (p[0] == 255 && p[1] == 255 && p[2] == 255) return true;
  if (p[0] == 0 && p[1] == 0 && p[2] == 0) return false;
  return std::nullopt;
}

// The screen along the guide's walk, leaving out the first (0, 0), which the
// last entry paints over; nothing if a ring pixel is neither black nor white.
std::optional<std::vector<bool>> ring_on_screen(const Rect& guide) {
  const std::optional<Image> shot = grab_gdi(guide, false);
  if (!shot) return std::nullopt;
  const std::vector<Point> walk =
      zm::guide_ring(static_cast<std::int32_t>(guide.width()), static_cast<std::int32_t>(guide.height()));
  std::vector<bool> seen;
  for (std::size_t i = 1; i < walk.size(); ++i) {
    const std::optional<bool> c = dash_colour(*shot, walk[i].x, walk[i].y);
    if (!c) return std::nullopt;
    seen.push_back(*c);
  }
  return seen;
}

bool three_white_in_every_eight(const std::vector<bool>& pixels) {
  if (pixels.size() < 8) return false;
  for (std::size_t i = 0; i + 8 <= pixels.size(); ++i) {
    int white = 0;
    for (std::size_t k = i; k < i + 8; ++k) white += pixels[k] ? 1 : 0;
    if (white != 3) return false;
  }
  return true;
}

class Guide : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog_.wait_shown());
    ASSERT_TRUE(other_.wait_shown());
    button_ = dialog_.add_button(Rect{40, 50, 140, 80});
    ASSERT_NE(button_, nullptr);
    // The main window stands left of the guide's top-left corner around the
    // button, reaching just up to it (hidden: only its rectangle matters).
    const Rect b = button_rect();
    main_ = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, b.left - 51, b.top - 21, 50, 40, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(main_, nullptr);
    ASSERT_TRUE(move_pointer(centre(b)));
  }
  void TearDown() override {
    destroy_guide();
    if (main_) DestroyWindow(main_);
    pump_messages();
  }

  Rect button_rect() const { return window_rect(button_); }

  // Pumps until the guide frames `frame`, grown by one pixel.
  static bool guide_frames(const Rect& frame) {
    const Rect want = guide_target(frame);
    return wait_until([&] {
      HWND guide = find_guide();
      return guide && window_rect(guide) == want;
    });
  }

  PatternWindow dialog_{Point{100, 100}};
  PatternWindow other_{Point{600, 360}};
  HWND button_ = nullptr;
  HWND main_ = nullptr;
};

TEST_F(Guide, FramesTheControlUnderThePointerWithoutTakingTheFocus) {
  HWND foreground = GetForegroundWindow();
  show_guide(main_);
  ASSERT_TRUE(guide_frames(button_rect()));

  HWND guide = find_guide();
  const auto ex_style = GetWindowLongPtrW(guide, GWL_EXSTYLE);
  EXPECT_EQ(ex_style & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
            WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  const auto style = GetWindowLongPtrW(guide, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_EQ(GetWindowTextLengthW(guide), 0);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(guide, GCLP_HCURSOR)), LoadCursorW(nullptr, IDC_CROSS));
  EXPECT_EQ(
      SendMessageW(guide, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(guide), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
      MA_NOACTIVATE);
  EXPECT_EQ(GetForegroundWindow(), foreground);
}

TEST_F(Guide, PointerAndHitTestsPassThroughItsInside) {
  show_guide(main_);
  const Rect b = button_rect();
  ASSERT_TRUE(guide_frames(b));
  HWND guide = find_guide();
  struct Case {
    const char* what;
    Point at;
    HWND want;
  };
  const Case cases[] = {
      {"the button's middle", centre(b), button_},
      {"the button's top-left pixel, just inside the ring", {b.left, b.top}, button_},
      {"the button's bottom-right pixel", {b.right - 1, b.bottom - 1}, button_},
      {"the ring's top-left corner", {b.left - 1, b.top - 1}, guide},
      {"the ring's top edge", {b.left + 20, b.top - 1}, guide},
      {"the ring's bottom-right corner", {b.right, b.bottom}, guide},
      {"beside the ring, on the dialog", {b.left - 2, b.top + 5}, dialog_.hwnd()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(window_at(c.at), c.want);
  }
}

TEST_F(Guide, FollowsThePointerFromWindowToWindow) {
  show_guide(main_);
  ASSERT_TRUE(guide_frames(button_rect()));
  struct Case {
    const char* what;
    Point at;
    HWND window;
  };
  const Case cases[] = {
      {"the dialog beside the button", {dialog_.rect().left + 10, dialog_.rect().top + 10}, dialog_.hwnd()},
      {"another window", centre(other_.rect()), other_.hwnd()},
      {"back onto the button", centre(button_rect()), button_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(move_pointer(c.at));
    EXPECT_TRUE(guide_frames(window_frame_rect(c.window)));
  }
}

TEST_F(Guide, PointerOnTheRingFramesTheMainWindow) {
  show_guide(main_);
  const Rect b = button_rect();
  ASSERT_TRUE(guide_frames(b));
  // Onto the guide's own corner. The frame around the main window passes
  // through the same pixel, so it stays there instead of growing.
  ASSERT_TRUE(move_pointer(Point{b.left - 1, b.top - 1}));
  ASSERT_TRUE(guide_frames(window_rect(main_)));
  Sleep(100);
  pump_messages();
  EXPECT_EQ(window_rect(find_guide()), guide_target(window_rect(main_)));
}

TEST_F(Guide, ShowingTwiceKeepsOneGuide) {
  show_guide(main_);
  ASSERT_TRUE(guide_frames(button_rect()));
  HWND first = find_guide();
  show_guide(main_);
  pump_messages();
  EXPECT_EQ(find_guide(), first);
  EXPECT_EQ(count_guides(), 1);
}

TEST_F(Guide, DestroyingRemovesIt) {
  show_guide(main_);
  ASSERT_TRUE(guide_frames(button_rect()));
  HWND guide = find_guide();
  destroy_guide();
  EXPECT_FALSE(IsWindow(guide));
  EXPECT_EQ(find_guide(), nullptr);
  destroy_guide();  // nothing left to destroy
  pump_messages();
  EXPECT_EQ(window_at(centre(button_rect())), button_);

  // A destroyed guide can be shown again.
  show_guide(main_);
  EXPECT_TRUE(guide_frames(button_rect()));
  EXPECT_EQ(count_guides(), 1);
}

TEST_F(Guide, ScreenShowsCrawlingDashes) {
  const Rect b = button_rect();
  const std::optional<Image> before = grab_gdi(b, false);
  ASSERT_TRUE(before);
  show_guide(main_);
  ASSERT_TRUE(guide_frames(b));
  const Rect g = guide_target(b);

  // The whole ring, read along the walk: only black and white, three white
  // in every eight pixels.
  std::optional<std::vector<bool>> first;
  ASSERT_TRUE(wait_until([&] {
    first = ring_on_screen(g);
    return first && three_white_in_every_eight(*first);
  }));
  // Along the top edge alone, as the eye sees it.
  const std::optional<Image> shot = grab_gdi(g, false);
  ASSERT_TRUE(shot);
  std::set<std::uint32_t> colours;
  std::vector<bool> top;
  for (std::int64_t x = 1; x < g.width(); ++x) {
    const std::uint8_t* p = shot->pixels.data() + x * 4;
    colours.insert(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16);
    top.push_back(p[0] == 255);
  }
  EXPECT_EQ(colours, (std::set<std::uint32_t>{0x000000, 0xFFFFFF}));
  EXPECT_TRUE(three_white_in_every_eight(top));

  // The inside is the button as it was.
  const std::optional<Image> inside = grab_gdi(b, false);
  ASSERT_TRUE(inside);
  EXPECT_TRUE(inside->pixels == before->pixels);

  // The dashes move.
  EXPECT_TRUE(wait_until([&] {
    const auto now = ring_on_screen(g);
    return now && three_white_in_every_eight(*now) && *now != *first;
  }));
}

}  // namespace
}  // namespace zm
