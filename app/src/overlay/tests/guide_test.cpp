#include "overlay/guide.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace zm {
namespace {

constexpr std::uint8_t kPhases[] = {0, 1, 2, 4, 8, 16, 32, 64, 128};

struct Size {
  std::int32_t w;
  std::int32_t h;
};

// A client's pixels, each either untouched or painted a colour some number of times.
struct Canvas {
  Size size;
  std::vector<std::optional<bool>> colour;
  std::vector<int> paints;

  explicit Canvas(Size s)
      : size(s), colour(static_cast<std::size_t>(s.w) * s.h), paints(static_cast<std::size_t>(s.w) * s.h) {}
  std::size_t at(std::int32_t x, std::int32_t y) const { return static_cast<std::size_t>(y) * size.w + x; }
  bool inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < size.w && y < size.h; }
};

// What painting the walk entry by entry leaves on screen: each pixel has the
// colour of its last entry.
Canvas paint_walk(Size s, std::uint8_t start_phase) {
  Canvas c(s);
  std::uint8_t phase = start_phase;
  for (const Point p : guide_ring(s.w, s.h)) {
    c.colour[c.at(p.x, p.y)] = phase_is_white(phase);
    phase = rotate_phase(phase);
  }
  return c;
}

// The same through the runs; `outside` counts pixels painted off the client.
Canvas paint_runs(Size s, std::uint8_t start_phase, int& outside) {
  Canvas c(s);
  outside = 0;
  for (const GuideRun& run : guide_runs(s.w, s.h, start_phase)) {
    for (std::int32_t y = run.rect.top; y < run.rect.bottom; ++y) {
      for (std::int32_t x = run.rect.left; x < run.rect.right; ++x) {
        if (!c.inside(x, y)) {
          ++outside;
          continue;
        }
        c.colour[c.at(x, y)] = run.white;
        ++c.paints[c.at(x, y)];
      }
    }
  }
  return c;
}

TEST(GuidePhase, SingleSteps) {
  struct Case {
    std::uint8_t from, to;
  };
  // Doubling while a low bit is set; 128 and 0 restart at 1; values off the
  // cycle are pushed out of the top.
  const Case cases[] = {{0, 1}, {1, 2}, {2, 4}, {8, 16}, {64, 128}, {128, 1}, {3, 6}, {192, 128}, {255, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.from});
    EXPECT_EQ(rotate_phase(c.from), c.to);
  }
}

TEST(GuidePhase, ManyStepsAtOnceAgreeWithSingleSteps) {
  for (int start = 0; start < 256; ++start) {
    std::uint8_t stepped = static_cast<std::uint8_t>(start);
    for (std::uint64_t n = 0; n <= 300; ++n) {
      ASSERT_EQ(rotate_phase(static_cast<std::uint8_t>(start), n), stepped)
          << "phase " << start << ", " << n << " steps";
      stepped = rotate_phase(stepped);
    }
  }
  // Far along the cycle: only the count modulo eight matters once on it.
  const std::uint64_t huge = (std::uint64_t{1} << 40) + 3;
  for (const std::uint8_t p : kPhases) {
    SCOPED_TRACE(int{p});
    const std::uint8_t on_cycle = rotate_phase(p, 8);
    EXPECT_EQ(rotate_phase(on_cycle, huge), rotate_phase(on_cycle, huge % 8));
  }
  EXPECT_EQ(rotate_phase(0, huge), rotate_phase(1, huge - 1));
}

TEST(GuidePhase, ColourOfEachPhase) {
  for (const std::uint8_t p : kPhases) {
    SCOPED_TRACE(int{p});
    EXPECT_EQ(phase_is_white(p), p == 16 || p == 32 || p == 64);
  }
}

TEST(GuideRing, FourByThreeClockwiseFromTopLeft) {
  const std::vector<Point> want = {{0, 0}, {1, 0}, {2, 0},  // top
                                   {3, 0}, {3, 1},          // right
                                   {3, 2}, {2, 2}, {1, 2},  // bottom, leftwards
                                   {0, 2}, {0, 1},          // left, upwards
                                   {0, 0}};                 // back at the start
  EXPECT_EQ(guide_ring(4, 3), want);
  EXPECT_EQ(guide_ring_length(4, 3), 11);
}

TEST(GuideRing, LengthAndShape) {
  struct Case {
    Size size;
    std::int64_t length;
  };
  const Case cases[] = {{{2, 2}, 5},        {{3, 3}, 9}, {{4, 3}, 11}, {{17, 9}, 49},
                        {{640, 480}, 2237}, {{1, 1}, 1}, {{1, 5}, 9},  {{6, 1}, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.w << "x" << c.size.h);
    const std::vector<Point> ring = guide_ring(c.size.w, c.size.h);
    EXPECT_EQ(guide_ring_length(c.size.w, c.size.h), c.length);
    ASSERT_EQ(static_cast<std::int64_t>(ring.size()), c.length);
    EXPECT_EQ(ring.front(), (Point{0, 0}));
    EXPECT_EQ(ring.back(), (Point{0, 0}));
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point p = ring[i];
      ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < c.size.w && p.y < c.size.h) << "entry " << i << " off the client";
      ASSERT_TRUE(p.x == 0 || p.y == 0 || p.x == c.size.w - 1 || p.y == c.size.h - 1) << "entry " << i << " inside";
      if (i > 0) {
        const Point q = ring[i - 1];
        EXPECT_EQ(std::abs(p.x - q.x) + std::abs(p.y - q.y), 1) << "a jump before entry " << i;
      }
    }
  }
}

TEST(GuideRing, EmptyClientHasNoRing) {
  const Size sizes[] = {{0, 0}, {0, 7}, {7, 0}, {-3, 4}, {4, -3}, {std::numeric_limits<std::int32_t>::min(), 1}};
  for (const Size s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    EXPECT_EQ(guide_ring_length(s.w, s.h), 0);
    EXPECT_TRUE(guide_ring(s.w, s.h).empty());
    EXPECT_TRUE(guide_runs(s.w, s.h, 16).empty());
  }
}

TEST(GuideRing, OnePixelLineWalksThereAndBack) {
  // Down the line and back up: every entry on the client, no negative count.
  EXPECT_EQ(guide_ring(1, 4), (std::vector<Point>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}));
  EXPECT_EQ(guide_ring(4, 1), (std::vector<Point>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(guide_ring(1, 1), (std::vector<Point>{{0, 0}}));
  // Painted once per pixel, with what the way back leaves: phases 3 to 6 of
  // the walk from 0 are 4, 8, 16, 32, read from the bottom up.
  EXPECT_EQ(guide_runs(1, 4, 0), (std::vector<GuideRun>{{{0, 2, 1, 4}, false}, {{0, 0, 1, 2}, true}}));
  EXPECT_EQ(guide_runs(1, 1, 32), (std::vector<GuideRun>{{{0, 0, 1, 1}, true}}));
}

TEST(GuideRuns, FourByThreeFromPhaseZero) {
  // Walk phases 0,1,2,4,8 black, 16,32,64 white, 128,1,2 black. The first
  // (0, 0) is painted over by the last; no run turns a corner.
  const std::vector<GuideRun> want = {
      {{1, 0, 4, 1}, false},  // top, with the top-right corner
      {{3, 1, 4, 2}, false},  // right: same colour, but the walk turned
      {{1, 2, 4, 3}, true},   // bottom
      {{0, 0, 1, 3}, false},  // left, up to and with (0, 0)
  };
  EXPECT_EQ(guide_runs(4, 3, 0), want);
}

TEST(GuideRuns, CoverExactlyTheRingWithTheWalksColours) {
  const Size sizes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {3, 4}, {2, 9}, {9, 2}, {17, 9}, {1, 12}, {12, 1}, {640, 480}};
  for (const Size s : sizes) {
    for (const std::uint8_t phase : kPhases) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " from phase " << int{phase});
      int outside = 0;
      const Canvas runs = paint_runs(s, phase, outside);
      const Canvas walk = paint_walk(s, phase);
      EXPECT_EQ(outside, 0);
      for (std::int32_t y = 0; y < s.h; ++y) {
        for (std::int32_t x = 0; x < s.w; ++x) {
          const std::size_t i = runs.at(x, y);
          if (walk.colour[i]) {
            ASSERT_EQ(runs.paints[i], 1) << "ring pixel (" << x << "," << y << ")";
            ASSERT_EQ(runs.colour[i], walk.colour[i]) << "colour of (" << x << "," << y << ")";
          } else {
            ASSERT_EQ(runs.paints[i], 0) << "inside pixel (" << x << "," << y << ")";
          }
        }
      }
      for (const GuideRun& run : guide_runs(s.w, s.h, phase)) {
        EXPECT_TRUE(run.rect.width() == 1 || run.rect.height() == 1) << "a run wider than the line";
        EXPECT_GT(run.rect.width() * run.rect.height(), 0);
      }
    }
  }
}

TEST(GuideRuns, ThreeWhiteAndFiveBlackInEveryEightPixels) {
  const Size sizes[] = {{2, 2}, {3, 3}, {4, 3}, {17, 9}, {40, 25}, {1, 12}, {12, 1}};
  for (const Size s : sizes) {
    for (const std::uint8_t phase : kPhases) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " from phase " << int{phase});
      int outside = 0;
      const Canvas c = paint_runs(s, phase, outside);
      // Read the screen along the walk, skipping entries painted over later.
      const std::vector<Point> ring = guide_ring(s.w, s.h);
      std::vector<bool> seen;
      for (std::size_t i = 0; i < ring.size(); ++i) {
        bool later = false;
        for (std::size_t j = i + 1; j < ring.size(); ++j) later = later || ring[j] == ring[i];
        if (!later) seen.push_back(*c.colour[c.at(ring[i].x, ring[i].y)]);
      }
      for (std::size_t i = 0; i + 8 <= seen.size(); ++i) {
        int white = 0;
        for (std::size_t k = i; k < i + 8; ++k) white += seen[k] ? 1 : 0;
        ASSERT_EQ(white, 3) << "pixels " << i << " to " << i + 7;
      }
    }
  }
}

TEST(GuideRuns, MergedIntoFewRectangles) {
  // Two runs per eight pixels, plus a break at each corner.
  const std::int64_t n = guide_ring_length(640, 480);
  const auto runs = guide_runs(640, 480, 1);
  EXPECT_LE(static_cast<std::int64_t>(runs.size()), n / 4 + 5);
  EXPECT_GE(static_cast<std::int64_t>(runs.size()), n / 4 - 5);
}

TEST(GuideAnimation, RepaintsEveryEleventhTick) {
  const std::int64_t n = guide_ring_length(4, 3);  // 11
  GuideAnimation a;
  int repaints = 0;
  for (int tick = 1; tick <= 55; ++tick) {
    const std::uint8_t next_before = a.next;
    const bool repaint = a.tick(n);
    ASSERT_EQ(repaint, tick % 11 == 0) << "tick " << tick;
    if (repaint) {
      ++repaints;
      // The new pattern starts where the last walk ended.
      EXPECT_EQ(a.current, next_before);
      EXPECT_EQ(a.current, rotate_phase(0, static_cast<std::uint64_t>((repaints - 1) * n)));
      EXPECT_EQ(a.next, rotate_phase(0, static_cast<std::uint64_t>(repaints * n)));
    }
  }
  EXPECT_EQ(repaints, 5);
  // From phase 0: the second repaint starts at 1 rotated ten times.
  GuideAnimation b;
  for (int i = 0; i < 22; ++i) b.tick(n);
  EXPECT_EQ(b.current, 4);
}

TEST(GuideAnimation, VanishedWindowKeepsThePhases) {
  GuideAnimation a;
  for (int i = 0; i < 11; ++i) a.tick(guide_ring_length(0, 300));
  EXPECT_EQ(a.ticks, 0);
  EXPECT_EQ(a.current, 0);
  EXPECT_EQ(a.next, 0);
}

TEST(GuideTarget, GrowsTheFrameByOnePixel) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* what;
    Rect frame, target;
  };
  const Case cases[] = {
      {"a button", {100, 60, 180, 84}, {99, 59, 181, 85}},
      {"left of the primary monitor", {-1280, -200, -640, 300}, {-1281, -201, -639, 301}},
      {"no window (empty frame)", {0, 0, 0, 0}, {-1, -1, 1, 1}},
      {"at the ends of the range", {kMin, kMin, kMax, kMax}, {kMin, kMin, kMax, kMax}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(guide_target(c.frame), c.target);
  }
}

}  // namespace
}  // namespace zm
