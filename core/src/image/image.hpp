#pragma once
// A picture as the capture code hands it on: 4 bytes per pixel in the order
// blue, green, red, fourth byte; rows top to bottom; stride exactly width * 4.
// The fourth byte of a screen capture is not an alpha value to rely on.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zm {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

  std::size_t stride() const { return static_cast<std::size_t>(width) * 4; }
  bool empty() const { return width == 0 || height == 0; }
};

}  // namespace zm
