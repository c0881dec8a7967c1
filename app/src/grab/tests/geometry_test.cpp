#include "grab/geometry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace zm {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Geometry, ContainsAndIntersect) {
  const Rect primary{0, 0, 1920, 1080};
  struct Case {
    const char* what;
    Rect other;
    bool inside;
    std::optional<Rect> common;
  };
  const Case cases[] = {
      {"same rectangle", primary, true, primary},
      {"inner", {10, 20, 30, 40}, true, Rect{10, 20, 30, 40}},
      {"touching the right edge from inside", {1900, 0, 1920, 1080}, true, Rect{1900, 0, 1920, 1080}},
      {"one column past the right edge", {1900, 0, 1921, 1080}, false, Rect{1900, 0, 1920, 1080}},
      {"monitor to the left, sharing an edge", {-1280, 0, 0, 1024}, false, std::nullopt},
      {"spanning from the left monitor", {-100, 50, 100, 60}, false, Rect{0, 50, 100, 60}},
      {"below, sharing an edge", {0, 1080, 10, 1090}, false, std::nullopt},
      {"empty inside", {5, 5, 5, 9}, true, std::nullopt},
      {"empty far away", {5000, 5000, 5000, 5000}, true, std::nullopt},
      {"covering everything", {kMin, kMin, kMax, kMax}, false, primary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(contains(primary, c.other), c.inside);
    EXPECT_EQ(intersect(primary, c.other), c.common);
    EXPECT_EQ(intersect(c.other, primary), c.common);
  }
}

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
