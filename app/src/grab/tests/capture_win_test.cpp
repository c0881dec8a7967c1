#include "grab/capture.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "grab/dxgi_win.hpp"
#include "grab/screen_win.hpp"
#include "pattern_window_win.hpp"

namespace zm {
namespace {

using test::PatternWindow;
using test::shows_pattern;

constexpr Point kWindowAt{600, 300};
constexpr Rect kWindow{600, 300, 840, 460};

class CaptureOnce : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window.wait_shown()); }
  PatternWindow window{kWindowAt};
};

struct ExplicitCase {
  std::string name;
  Rect asked;
  // After the size clamp; nothing: the virtual screen's size at the asked corner.
  std::optional<Rect> captured;
};

void PrintTo(const ExplicitCase& c, std::ostream* os) { *os << c.name; }

class CaptureOnceExplicit : public CaptureOnce, public ::testing::WithParamInterface<ExplicitCase> {};

INSTANTIATE_TEST_SUITE_P(
    Rectangles, CaptureOnceExplicit,
    ::testing::Values(ExplicitCase{"TheWindow", kWindow, kWindow},
                      ExplicitCase{"PartOfTheWindow", {650, 333, 700, 400}, Rect{650, 333, 700, 400}},
                      // A 0 x 0 target still yields a picture: one pixel at its corner.
                      ExplicitCase{"EmptyBecomesOnePixel", {700, 350, 700, 350}, Rect{700, 350, 701, 351}},
                      ExplicitCase{"InvertedBecomesOnePixel", {710, 360, 650, 320}, Rect{710, 360, 711, 361}},
                      // Never larger than the virtual screen; the position is kept.
                      ExplicitCase{"LargerThanTheScreen", {-10, -20, 100'000, 100'000}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_P(CaptureOnceExplicit, ReadsTheClampedRectangle) {
  const ExplicitCase& c = GetParam();
  const Rect screen = virtual_screen_rect();
  const Rect captured = c.captured.value_or(rect_with_size(c.asked.left, c.asked.top, screen.width(), screen.height()));

  const auto capture = capture_once(CaptureTarget::explicit_rect(c.asked), false);

  ASSERT_TRUE(capture.has_value()) << capture.error().raw();
  EXPECT_EQ(capture->rect, captured);
  EXPECT_TRUE(shows_pattern(capture->image, captured, window.rect()));
}

TEST_F(CaptureOnce, MonitorUnderPointerReadsTheWholeMonitor) {
  const Rect monitor = test::primary_monitor();
  ASSERT_TRUE(test::move_pointer({monitor.left + 100, monitor.bottom - 100}));

  const auto capture = capture_once(CaptureTarget::monitor_under_pointer(), false);

  ASSERT_TRUE(capture.has_value()) << capture.error().raw();
  EXPECT_EQ(capture->rect, monitor);
  EXPECT_TRUE(shows_pattern(capture->image, monitor, window.rect()));
}

TEST_F(CaptureOnce, WindowUnderPointerReadsThatWindow) {
  ASSERT_TRUE(test::move_pointer({kWindow.left + 5, kWindow.bottom - 5}));

  const auto capture = capture_once(CaptureTarget::window_under_pointer(), false);

  ASSERT_TRUE(capture.has_value()) << capture.error().raw();
  EXPECT_EQ(capture->rect, kWindow);
  EXPECT_TRUE(shows_pattern(capture->image, kWindow, window.rect()));
}

// Where desktop duplication is missing (Wine here, remote sessions) it fails
// quietly and the picture comes from GDI; where it works it gives the same
// pixels. A platform that answers it cannot duplicate at all is remembered,
// so later captures go straight to GDI.
TEST_F(CaptureOnce, DuplicationOrItsFallbackGivesTheScreenPixels) {
  bool unsupported = false;
  {
    std::expected<DuplicationSet, DuplicationFailure> set = open_duplication();
    char outcome[48] = "open";
    if (!set) {
      std::snprintf(outcome, sizeof outcome, "failed 0x%08lX%s", static_cast<unsigned long>(set.error().hresult),
                    set.error().permanent() ? " for good" : "");
    }
    RecordProperty("desktop_duplication", outcome);
    if (set) {
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWindow.width() * kWindow.height() * 4));
      ASSERT_TRUE(acquire_frames(*set, 100));
      ASSERT_TRUE(copy_from_duplication(*set, kWindow, pixels));
      EXPECT_TRUE(shows_pattern(pixels, kWindow, window.rect()));
    }
    unsupported = !set && set.error().permanent();
  }  // the set goes before capture_once opens its own

  const auto capture = capture_once(CaptureTarget::explicit_rect(kWindow), true);

  ASSERT_TRUE(capture.has_value()) << capture.error().raw();
  EXPECT_EQ(capture->rect, kWindow);
  EXPECT_EQ(capture->image.width, 240u);
  EXPECT_EQ(capture->image.height, 160u);
  if (unsupported) {
    EXPECT_FALSE(process_duplication_support().worth_trying());
  }
}

}  // namespace
}  // namespace zm
