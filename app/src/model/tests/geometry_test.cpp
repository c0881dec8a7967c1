#include "model/geometry.hpp"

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

}  // namespace
}  // namespace zm
