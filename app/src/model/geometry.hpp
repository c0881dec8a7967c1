#pragma once
// Screen geometry: physical pixels of the virtual desktop, origin at the top
// left of the primary monitor; monitors left of or above it are negative.
#include <cstdint>
#include <optional>

namespace zm {

// The layout of the system's RECT: right and bottom exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  std::int64_t width() const { return std::int64_t{right} - left; }
  std::int64_t height() const { return std::int64_t{bottom} - top; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

// True when `inner` lies completely inside `outer` (an empty inner counts as inside).
bool contains(const Rect& outer, const Rect& inner);
// The common part, or nullopt when they do not overlap.
std::optional<Rect> intersect(const Rect& a, const Rect& b);

// A rectangle of `width` x `height` (each taken as at least 0) with its top-left
// corner at (left, top). Where it would reach past the 32-bit coordinate
// range it is moved back just far enough to keep its size, because every
// buffer of a capture is sized from the rectangle.
Rect rect_with_size(std::int32_t left, std::int32_t top, std::int64_t width, std::int64_t height);

}  // namespace zm
