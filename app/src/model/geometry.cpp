#include "model/geometry.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace zm {

namespace {

constexpr std::int64_t kCoordMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kCoordMax = std::numeric_limits<std::int32_t>::max();
// The widest span two 32-bit coordinates can describe.
constexpr std::int64_t kMaxExtent = kCoordMax - kCoordMin;

// One axis of rect_with_size: start and exclusive end, size kept.
std::pair<std::int32_t, std::int32_t> place(std::int32_t start, std::int64_t size) {
  size = std::clamp<std::int64_t>(size, 0, kMaxExtent);
  std::int64_t first = std::min<std::int64_t>(start, kCoordMax - size);
  return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(first + size)};
}

}  // namespace

bool contains(const Rect& outer, const Rect& inner) {
  if (inner.width() <= 0 || inner.height() <= 0) return true;
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::optional<Rect> intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return std::nullopt;
  return r;
}

Rect rect_with_size(std::int32_t left, std::int32_t top, std::int64_t width, std::int64_t height) {
  auto [l, r] = place(left, width);
  auto [t, b] = place(top, height);
  return Rect{l, t, r, b};
}

}  // namespace zm
