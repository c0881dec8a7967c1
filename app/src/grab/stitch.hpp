#pragma once
// Building one picture of a rectangle from the images of several monitors,
// each at its desktop position. Pure: the Win32 side maps each monitor's
// staging texture and hands its rows here.
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/geometry.hpp"

namespace zm {

// One monitor's image as mapped memory: rows of `row_pitch` bytes (at least
// width * 4), BGRA, covering `desktop`.
struct OutputView {
  Rect desktop;
  const std::uint8_t* data = nullptr;  // null: this output has no image yet
  std::size_t row_pitch = 0;
};

// Whether some single output contains `r` completely (then no zero fill is needed).
bool any_output_contains(std::span<const Rect> outputs, const Rect& r);

// Copies the part of `out` that intersects `rect` into `dest`, which holds
// rect.width() * rect.height() * 4 bytes; nothing when they do not intersect.
void copy_intersection(const OutputView& out, const Rect& rect, std::span<std::uint8_t> dest);

// The whole copy: zero-fills first unless one output contains `rect`, then
// copies every intersecting output. False when an intersecting output has no
// image, or `dest` is not exactly the rectangle's size.
bool stitch_outputs(std::span<const OutputView> outputs, const Rect& rect, std::span<std::uint8_t> dest);

}  // namespace zm
