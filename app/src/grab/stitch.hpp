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

// Copies every output's part of `rect` into `dest` at its place; parts on no
// output come out black. False, with `dest` untouched, when an output that
// intersects `rect` has no image or `dest` is not exactly the rectangle's size
// (rect.width() * rect.height() * 4 bytes).
bool stitch_outputs(std::span<const OutputView> outputs, const Rect& rect, std::span<std::uint8_t> dest);

}  // namespace zm
