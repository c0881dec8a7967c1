#include "grab/gdi_win.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "grab/screen_win.hpp"
#include "pattern_window_win.hpp"

namespace zm {
namespace {

using test::PatternWindow;
using test::shows_pattern;

// Which corner of the virtual screen a case's coordinates count from.
enum class From { TopLeft, BottomRight };

struct GrabCase {
  std::string name;
  From from;
  Point window_at;  // where the pattern window sits
  Rect grab;        // what is grabbed
};

void PrintTo(const GrabCase& c, std::ostream* os) { *os << c.name; }

class GdiGrab : public ::testing::TestWithParam<GrabCase> {};

// The windows sit against the screen's edges so the grabbed rectangles can
// reach past them, whatever size the display has (the pattern window is
// 240 x 160).
INSTANTIATE_TEST_SUITE_P(
    Rectangles, GdiGrab,
    ::testing::Values(GrabCase{"WholeWindow", From::TopLeft, {300, 200}, {300, 200, 540, 360}},
                      GrabCase{"InnerPartOffsetInBothAxes", From::TopLeft, {300, 200}, {317, 251, 410, 300}},
                      GrabCase{"SinglePixel", From::TopLeft, {300, 200}, {333, 244, 334, 245}},
                      GrabCase{"PastTopLeftCorner", From::TopLeft, {0, 0}, {-50, -30, 200, 100}},
                      GrabCase{"PastBottomRightCorner", From::BottomRight, {-240, -160}, {-180, -100, 60, 60}},
                      GrabCase{"WhollyPastTheRightEdge", From::BottomRight, {-240, -160}, {20, -200, 120, -150}}),
    [](const auto& info) { return info.param.name; });

// The case's window position and rectangle on the real screen.
std::pair<Point, Rect> placed(const GrabCase& c) {
  const Rect screen = virtual_screen_rect();
  const Point origin = c.from == From::TopLeft ? Point{screen.left, screen.top} : Point{screen.right, screen.bottom};
  return {Point{origin.x + c.window_at.x, origin.y + c.window_at.y},
          Rect{origin.x + c.grab.left, origin.y + c.grab.top, origin.x + c.grab.right, origin.y + c.grab.bottom}};
}

bool black_outside_the_screen(const Image& image, const Rect& r) {
  const Rect screen = virtual_screen_rect();
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (contains(screen, Rect{x, y, x + 1, y + 1})) continue;
      const std::uint8_t* p = image.pixels.data() + ((y - r.top) * image.width + (x - r.left)) * 4;
      if (p[0] != 0 || p[1] != 0 || p[2] != 0) return false;
    }
  }
  return true;
}

// The on-screen part must be exact and the picture keeps the rectangle's
// size; whatever lies past the screen is black.
TEST_P(GdiGrab, ReturnsTheScreenPixelsOfTheRectangleTopDown) {
  const auto [window_at, grab] = placed(GetParam());
  PatternWindow window(window_at);
  ASSERT_TRUE(window.wait_shown());

  const std::optional<Image> image = grab_gdi(grab, false);

  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, grab.width());
  EXPECT_EQ(image->height, grab.height());
  EXPECT_EQ(image->pixels.size(), image->stride() * image->height);
  if (intersect(grab, window.rect())) {
    EXPECT_TRUE(shows_pattern(*image, grab, window.rect()));
  }
  EXPECT_TRUE(black_outside_the_screen(*image, grab));
}

TEST(GdiGrabInto, FillsTheCallersBufferAndRefusesAWrongSize) {
  PatternWindow window({400, 300});
  ASSERT_TRUE(window.wait_shown());
  const Rect r{410, 320, 500, 400};

  std::vector<std::uint8_t> exact(static_cast<std::size_t>(r.width() * r.height() * 4));
  ASSERT_TRUE(grab_gdi_into(r, false, exact));
  EXPECT_TRUE(shows_pattern(exact, r, window.rect()));

  std::vector<std::uint8_t> short_by_one_row(static_cast<std::size_t>(r.width() * (r.height() - 1) * 4));
  EXPECT_FALSE(grab_gdi_into(r, false, short_by_one_row));
}

TEST(GdiGrab, EmptyOrInvertedRectangleFails) {
  EXPECT_FALSE(grab_gdi(Rect{10, 10, 10, 50}, false).has_value());
  EXPECT_FALSE(grab_gdi(Rect{10, 10, 50, 10}, false).has_value());
  EXPECT_FALSE(grab_gdi(Rect{50, 50, 10, 10}, false).has_value());
}

// The pointer is drawn only when asked for; where it is drawn is checked
// against overlay_pointer in the screen tests.
TEST(GdiGrab, DrawsThePointerOnlyWhenAsked) {
  PatternWindow window({200, 150});
  ASSERT_TRUE(window.wait_shown());
  ASSERT_TRUE(window.activate());
  ASSERT_TRUE(test::move_pointer({260, 190}));
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  const std::optional<Rect> box = test::pointer_box();
  ASSERT_TRUE(box.has_value()) << "no pointer showing";

  const std::optional<Image> without = grab_gdi(window.rect(), false);
  const std::optional<Image> with = grab_gdi(window.rect(), true);

  ASSERT_TRUE(without && with);
  EXPECT_TRUE(shows_pattern(*without, window.rect(), window.rect()));
  EXPECT_NE(without->pixels, with->pixels);
  // Below the pointer image the picture is untouched.
  EXPECT_TRUE(shows_pattern(*with, window.rect(), window.rect(), Rect{200, box->bottom, 440, 310}));
}

}  // namespace
}  // namespace zm
