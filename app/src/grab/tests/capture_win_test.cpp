#include "grab/capture.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "grab/dxgi_win.hpp"
#include "pattern_window_win.hpp"

namespace zm {
namespace {

using test::PatternWindow;
using test::shows_pattern;

constexpr Point kWindowAt{600, 300};
constexpr Rect kWindow{600, 300, 840, 460};
constexpr Rect kScreen{0, 0, 1280, 800};  // the display with-wine.sh provides

class CaptureOnce : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window.wait_shown()); }
  PatternWindow window{kWindowAt};
};

struct ExplicitCase {
  std::string name;
  Rect asked;
  Rect captured;  // after the size clamp
};

void PrintTo(const ExplicitCase& c, std::ostream* os) { *os << c.name; }

class CaptureOnceExplicit : public CaptureOnce, public ::testing::WithParamInterface<ExplicitCase> {};

INSTANTIATE_TEST_SUITE_P(
    Rectangles, CaptureOnceExplicit,
    ::testing::Values(ExplicitCase{"TheWindow", kWindow, kWindow},
                      ExplicitCase{"PartOfTheWindow", {650, 333, 700, 400}, {650, 333, 700, 400}},
                      // A 0 x 0 target still yields a picture: one pixel at its corner.
                      ExplicitCase{"EmptyBecomesOnePixel", {700, 350, 700, 350}, {700, 350, 701, 351}},
                      ExplicitCase{"InvertedBecomesOnePixel", {710, 360, 650, 320}, {710, 360, 711, 361}},
                      // Never larger than the virtual screen; the position is kept.
                      ExplicitCase{"LargerThanTheScreen", {-10, -20, 5000, 3000}, {-10, -20, 1270, 780}}),
    [](const auto& info) { return info.param.name; });

TEST_P(CaptureOnceExplicit, ReadsTheClampedRectangle) {
  const ExplicitCase& c = GetParam();

  const auto capture = capture_once(CaptureTarget::explicit_rect(c.asked), false);

  ASSERT_TRUE(capture.has_value()) << capture.error();
  EXPECT_EQ(capture->rect, c.captured);
  EXPECT_TRUE(shows_pattern(capture->image, c.captured, window.rect()));
}

TEST_F(CaptureOnce, MonitorUnderPointerReadsTheWholeMonitor) {
  ASSERT_TRUE(test::move_pointer({100, 700}));

  const auto capture = capture_once(CaptureTarget::monitor_under_pointer(), false);

  ASSERT_TRUE(capture.has_value()) << capture.error();
  EXPECT_EQ(capture->rect, kScreen);
  EXPECT_TRUE(shows_pattern(capture->image, kScreen, window.rect()));
}

TEST_F(CaptureOnce, WindowUnderPointerReadsThatWindow) {
  ASSERT_TRUE(test::move_pointer({kWindow.left + 5, kWindow.bottom - 5}));

  const auto capture = capture_once(CaptureTarget::window_under_pointer(), false);

  ASSERT_TRUE(capture.has_value()) << capture.error();
  EXPECT_EQ(capture->rect, kWindow);
  EXPECT_TRUE(shows_pattern(capture->image, kWindow, window.rect()));
}

// Where desktop duplication is missing (Wine here, remote sessions) it fails
// quietly and the picture comes from GDI; where it works it gives the same
// pixels.
TEST_F(CaptureOnce, DuplicationOrItsFallbackGivesTheScreenPixels) {
  std::optional<DuplicationSet> set = open_duplication();
  RecordProperty("desktop_duplication", set ? "open" : "unavailable");
  if (set) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWindow.width() * kWindow.height() * 4));
    ASSERT_TRUE(acquire_frames(*set, 100));
    ASSERT_TRUE(copy_from_duplication(*set, kWindow, pixels));
    EXPECT_TRUE(shows_pattern(pixels, kWindow, window.rect()));
  }
  set.reset();

  const auto capture = capture_once(CaptureTarget::explicit_rect(kWindow), true);

  ASSERT_TRUE(capture.has_value()) << capture.error();
  EXPECT_EQ(capture->rect, kWindow);
  EXPECT_EQ(capture->image.width, 240u);
  EXPECT_EQ(capture->image.height, 160u);
}

}  // namespace
}  // namespace zm
