#include "grab/stitch.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace zm {
namespace {

constexpr std::uint8_t kPadding = 0xEE;  // bytes past each row's pixels; must never show up
constexpr std::uint8_t kStale = 0x55;    // what the destination held before

// A monitor's mapped staging memory. Every pixel encodes its own desktop
// position and the monitor, so a pixel copied from the wrong place is caught.
struct Monitor {
  Rect desktop;
  std::uint8_t id;
  std::size_t extra_pitch;  // bytes of padding after every row
  std::vector<std::uint8_t> memory;

  Monitor(Rect d, std::uint8_t monitor_id, std::size_t extra) : desktop(d), id(monitor_id), extra_pitch(extra) {
    memory.assign(pitch() * static_cast<std::size_t>(desktop.height()), kPadding);
    for (std::int32_t y = desktop.top; y < desktop.bottom; ++y)
      for (std::int32_t x = desktop.left; x < desktop.right; ++x) {
        const auto p = pixel(x, y);
        std::copy(p.begin(), p.end(),
                  memory.begin() + static_cast<std::ptrdiff_t>((y - desktop.top) * pitch() + (x - desktop.left) * 4));
      }
  }
  std::size_t pitch() const { return static_cast<std::size_t>(desktop.width()) * 4 + extra_pitch; }
  std::array<std::uint8_t, 4> pixel(std::int32_t x, std::int32_t y) const {
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), id, 0xA0};
  }
  OutputView view() const { return {desktop, memory.data(), pitch()}; }
};

// Left monitor with negative coordinates, taller primary monitor with padded rows.
class Stitch : public ::testing::Test {
 protected:
  Monitor left_{{-4, 0, 0, 3}, 1, 0};
  Monitor primary_{{0, 0, 6, 4}, 2, 12};
  std::vector<OutputView> views_{left_.view(), primary_.view()};

  std::array<std::uint8_t, 4> expected_at(std::int32_t x, std::int32_t y) const {
    for (const Monitor* m : {&left_, &primary_})
      if (x >= m->desktop.left && x < m->desktop.right && y >= m->desktop.top && y < m->desktop.bottom)
        return m->pixel(x, y);
    return {0, 0, 0, 0};
  }

  void expect_picture(const Rect& r, const std::vector<std::uint8_t>& dest) const {
    ASSERT_EQ(dest.size(), static_cast<std::size_t>(r.width() * r.height() * 4));
    for (std::int32_t y = r.top; y < r.bottom; ++y)
      for (std::int32_t x = r.left; x < r.right; ++x) {
        const std::size_t at = static_cast<std::size_t>(((y - r.top) * r.width() + (x - r.left)) * 4);
        const std::array<std::uint8_t, 4> got{dest[at], dest[at + 1], dest[at + 2], dest[at + 3]};
        ASSERT_EQ(got, expected_at(x, y)) << "desktop pixel " << x << "," << y;
      }
  }
};

TEST_F(Stitch, PicturesFromEveryOutputAtTheirDesktopPositions) {
  struct Case {
    const char* what;
    Rect rect;
  };
  const Case cases[] = {
      {"spanning both monitors", {-2, 1, 3, 3}},
      {"only on the left monitor (negative coordinates)", {-4, 0, -1, 2}},
      {"only on the primary monitor, padded rows", {1, 1, 6, 4}},
      {"below the shorter left monitor: zeros there", {-2, 2, 2, 6}},
      {"on no monitor at all", {100, 100, 102, 101}},
      {"whole bounding box", {-4, 0, 6, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> dest(static_cast<std::size_t>(c.rect.width() * c.rect.height() * 4), kStale);
    ASSERT_TRUE(stitch_outputs(views_, c.rect, dest));
    expect_picture(c.rect, dest);
  }
}

TEST_F(Stitch, OutputWithoutImageFailsOnlyWhenItIsNeeded) {
  views_[0].data = nullptr;
  std::vector<std::uint8_t> dest(3 * 2 * 4, kStale);
  EXPECT_FALSE(stitch_outputs(views_, {-1, 0, 2, 2}, dest));
  EXPECT_EQ(dest, std::vector<std::uint8_t>(3 * 2 * 4, kStale)) << "a failed stitch leaves the buffer alone";
  EXPECT_TRUE(stitch_outputs(views_, {1, 0, 4, 2}, dest));
  expect_picture({1, 0, 4, 2}, dest);
}

TEST_F(Stitch, DestinationOfTheWrongSizeFails) {
  const Rect r{-2, 1, 3, 3};
  for (std::size_t size : {std::size_t{0}, std::size_t{5 * 2 * 4 - 1}, std::size_t{5 * 2 * 4 + 4}}) {
    std::vector<std::uint8_t> dest(size, kStale);
    EXPECT_FALSE(stitch_outputs(views_, r, dest)) << size;
    EXPECT_EQ(dest, std::vector<std::uint8_t>(size, kStale)) << size;
  }
  std::vector<std::uint8_t> none;
  EXPECT_FALSE(stitch_outputs(views_, {3, 3, 1, 1}, none));  // inverted rectangle
}

// Where no single output holds the whole rectangle, the parts on no output
// must come out black rather than keep what the buffer held before; where one
// output does hold it, its pixels cover everything.
TEST_F(Stitch, NothingStaleSurvivesWhetherOrNotOneOutputHoldsTheRectangle) {
  struct Case {
    const char* what;
    Rect rect;
  };
  const Case cases[] = {
      {"exactly the left monitor", {-4, 0, 0, 3}},
      {"the primary monitor's bottom right corner", {2, 2, 6, 4}},
      {"split between both, on a monitor everywhere", {-1, 0, 1, 1}},
      {"running off the bottom of the primary monitor", {0, 3, 1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> dest(static_cast<std::size_t>(c.rect.width() * c.rect.height() * 4), kStale);
    ASSERT_TRUE(stitch_outputs(views_, c.rect, dest));
    expect_picture(c.rect, dest);
  }

  std::vector<std::uint8_t> no_outputs(2 * 1 * 4, kStale);
  ASSERT_TRUE(stitch_outputs({}, {0, 0, 2, 1}, no_outputs));
  EXPECT_EQ(no_outputs, std::vector<std::uint8_t>(2 * 1 * 4, 0));
}

// Each output writes its own part of the picture and nothing else: the order
// of the outputs does not matter, a lone output leaves the rest black, and an
// output away from the rectangle adds nothing.
TEST_F(Stitch, EachOutputWritesOnlyItsOwnPart) {
  const Rect r{-2, 1, 3, 3};
  const auto bytes = static_cast<std::size_t>(r.width() * r.height() * 4);
  std::vector<std::uint8_t> forward(bytes, kStale);
  std::vector<std::uint8_t> backward(bytes, kStale);
  ASSERT_TRUE(stitch_outputs(views_, r, forward));
  const std::vector<OutputView> reversed(views_.rbegin(), views_.rend());
  ASSERT_TRUE(stitch_outputs(reversed, r, backward));
  EXPECT_EQ(forward, backward);

  const OutputView primary_only[] = {primary_.view()};
  std::vector<std::uint8_t> alone(bytes, kStale);
  ASSERT_TRUE(stitch_outputs(primary_only, r, alone));
  for (std::int32_t y = r.top; y < r.bottom; ++y)
    for (std::int32_t x = r.left; x < r.right; ++x) {
      const std::size_t at = static_cast<std::size_t>(((y - r.top) * r.width() + (x - r.left)) * 4);
      const std::array<std::uint8_t, 4> got{alone[at], alone[at + 1], alone[at + 2], alone[at + 3]};
      const std::array<std::uint8_t, 4> want = x >= 0 ? primary_.pixel(x, y) : std::array<std::uint8_t, 4>{};
      EXPECT_EQ(got, want) << x << "," << y;
    }

  std::vector<std::uint8_t> elsewhere(2 * 1 * 4, kStale);
  ASSERT_TRUE(stitch_outputs(primary_only, {50, 50, 52, 51}, elsewhere));
  EXPECT_EQ(elsewhere, std::vector<std::uint8_t>(2 * 1 * 4, 0));
}

}  // namespace
}  // namespace zm
