#include "grab/target.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zm {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Geometry, ClampCaptureRect) {
  const Rect two_monitors{-1280, -200, 1920, 1080};  // 3200 x 1280
  struct Case {
    const char* what;
    Rect in;
    Rect screen;
    Rect out;
  };
  const Case cases[] = {
      {"fits: unchanged", {-1000, -100, 500, 700}, two_monitors, {-1000, -100, 500, 700}},
      {"0 x 0 becomes 1 x 1", {100, 200, 100, 200}, two_monitors, {100, 200, 101, 201}},
      {"inverted becomes 1 x 1 at its left/top", {100, 200, 50, 150}, two_monitors, {100, 200, 101, 201}},
      {"wider and taller than the screen", {-5000, -5000, 5000, 5000}, two_monitors, {-5000, -5000, -1800, -3720}},
      {"position off screen is not clamped", {90000, -90000, 90010, -89990}, two_monitors,
       {90000, -90000, 90010, -89990}},
      {"empty virtual screen counts as 1 x 1", {0, 0, 640, 480}, {0, 0, 0, 0}, {0, 0, 1, 1}},
      {"inverted virtual screen counts as 1 x 1", {0, 0, 640, 480}, {10, 10, 0, 0}, {0, 0, 1, 1}},
      // Widths near 2^32 must not wrap in 32 bits.
      {"full coordinate range", {kMin, kMin, kMax, kMax}, {kMin, kMin, kMax, kMax}, {kMin, kMin, kMax, kMax}},
      {"full range clamped to the screen", {kMin, kMin, kMax, kMax}, two_monitors,
       {kMin, kMin, kMin + 3200, kMin + 1280}},
      // No room to the right of left/top: the size wins over the position.
      {"1 x 1 at the largest coordinate", {kMax, kMax, kMax, kMax}, two_monitors, {kMax - 1, kMax - 1, kMax, kMax}},
      {"size kept at the top end", {kMax - 5, 0, kMax, 10}, {0, 0, 100, 100}, {kMax - 5, 0, kMax, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rect got = clamp_capture_rect(c.in, c.screen);
    EXPECT_EQ(got, c.out);
    EXPECT_GE(got.width(), 1);
    EXPECT_GE(got.height(), 1);
  }
}

}  // namespace
}  // namespace zm
