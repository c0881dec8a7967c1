#include "overlay/guide.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

namespace zm {

// ---------------------------------------------------------------- phases

std::uint8_t rotate_phase(std::uint8_t phase) {
  if (phase & 0x7F) return static_cast<std::uint8_t>(phase << 1);
  return 1;
}

std::uint8_t rotate_phase(std::uint8_t phase, std::uint64_t times) {
  // Any value reaches a power of two within eight steps (0 and 128 in one);
  // from there the powers of two go round in a cycle of eight.
  while (times > 0 && !std::has_single_bit(phase)) {
    phase = rotate_phase(phase);
    --times;
  }
  if (times == 0) return phase;
  const auto bit = static_cast<unsigned>(std::countr_zero(phase));
  return static_cast<std::uint8_t>(1u << ((bit + times % 8) % 8));
}

bool phase_is_white(std::uint8_t phase) { return static_cast<std::uint8_t>(phase << 1) > 31; }

// ---------------------------------------------------------------- the ring

namespace {

// Calls `visit` with every entry of the walk, in order, without building the
// list. 64-bit counters so a client as wide as the coordinate range still
// ends its loops.
template <typename Visit>
void walk_ring(std::int32_t width, std::int32_t height, Visit&& visit) {
  if (width <= 0 || height <= 0) return;
  const std::int64_t w = width;
  const std::int64_t h = height;
  auto at = [](std::int64_t x, std::int64_t y) {
    return Point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  };
  for (std::int64_t x = 0; x <= w - 2; ++x) visit(at(x, 0));
  for (std::int64_t y = 0; y <= h - 2; ++y) visit(at(w - 1, y));
  for (std::int64_t x = w - 1; x >= 1; --x) visit(at(x, h - 1));
  for (std::int64_t y = h - 1; y >= 1; --y) visit(at(0, y));
  visit(at(0, 0));
}

// How many leading entries of the walk are painted over by later ones: the
// first (0, 0) of a real ring; the whole outward half of a one-pixel line.
std::int64_t hidden_entries(std::int32_t width, std::int32_t height) {
  const std::int64_t n = guide_ring_length(width, height);
  if (n <= 1) return 0;
  if (width == 1 || height == 1) return (n - 1) / 2;
  return 1;
}

// Grows rectangles pixel by pixel: a pixel joins the current run when it has
// the run's colour and continues its row or column in the run's direction.
class RunBuilder {
 public:
  explicit RunBuilder(std::vector<GuideRun>& out) : out_(out) {}

  void add(Point p, bool white) {
    if (open_ && white == run_.white && continues(p)) {
      if (dx_ == 0 && dy_ == 0) {
        dx_ = p.x - last_.x;
        dy_ = p.y - last_.y;
      }
      run_.rect.left = std::min(run_.rect.left, p.x);
      run_.rect.top = std::min(run_.rect.top, p.y);
      run_.rect.right = std::max(run_.rect.right, p.x + 1);
      run_.rect.bottom = std::max(run_.rect.bottom, p.y + 1);
    } else {
      finish();
      run_ = GuideRun{Rect{p.x, p.y, p.x + 1, p.y + 1}, white};
      dx_ = 0;
      dy_ = 0;
      open_ = true;
    }
    last_ = p;
  }

  void finish() {
    if (open_) out_.push_back(run_);
    open_ = false;
  }

 private:
  bool continues(Point p) const {
    const std::int64_t step_x = std::int64_t{p.x} - last_.x;
    const std::int64_t step_y = std::int64_t{p.y} - last_.y;
    // A single pixel takes either neighbour along a row or column.
    if (dx_ == 0 && dy_ == 0) return std::abs(step_x) + std::abs(step_y) == 1;
    return step_x == dx_ && step_y == dy_;
  }

  std::vector<GuideRun>& out_;
  GuideRun run_;
  Point last_;
  std::int64_t dx_ = 0;
  std::int64_t dy_ = 0;
  bool open_ = false;
};

}  // namespace

std::int64_t guide_ring_length(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  return 2 * std::int64_t{width} + 2 * std::int64_t{height} - 3;
}

std::vector<Point> guide_ring(std::int32_t width, std::int32_t height) {
  std::vector<Point> ring;
  ring.reserve(static_cast<std::size_t>(guide_ring_length(width, height)));
  walk_ring(width, height, [&](Point p) { ring.push_back(p); });
  return ring;
}

std::vector<GuideRun> guide_runs(std::int32_t width, std::int32_t height, std::uint8_t start_phase) {
  std::vector<GuideRun> runs;
  // Two runs per eight pixels (five black, three white), plus the corners.
  runs.reserve(static_cast<std::size_t>(guide_ring_length(width, height) / 4 + 8));
  RunBuilder builder(runs);
  const std::int64_t hidden = hidden_entries(width, height);
  std::int64_t index = 0;
  std::uint8_t phase = start_phase;
  walk_ring(width, height, [&](Point p) {
    if (index >= hidden) builder.add(p, phase_is_white(phase));
    phase = rotate_phase(phase);
    ++index;
  });
  builder.finish();
  return runs;
}

// ---------------------------------------------------------------- animation

bool GuideAnimation::tick(std::int64_t ring_length) {
  if (ticks < 10) {
    ++ticks;
    return false;
  }
  ticks = 0;
  current = next;
  next = rotate_phase(next, static_cast<std::uint64_t>(std::max<std::int64_t>(ring_length, 0)));
  return true;
}

Rect guide_target(const Rect& frame) {
  auto grow = [](std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
  };
  return Rect{grow(std::int64_t{frame.left} - 1), grow(std::int64_t{frame.top} - 1),
              grow(std::int64_t{frame.right} + 1), grow(std::int64_t{frame.bottom} + 1)};
}

}  // namespace zm
