#pragma once
// The LZW coding of a GIF image: the minimum code size byte, the codes packed
// low bit first into sub-blocks of at most 255 bytes, and the empty block
// that ends them.
#include <cstdint>
#include <span>
#include <vector>

namespace zm {

// The bit length of the largest index, at least 2 (GIF allows no less).
int lzw_min_code_size(std::span<const std::uint8_t> indices);

// Appends the image data of `indices` to `out`. Every index must fit in
// `min_code_size` bits (2 to 8). The stream opens with a clear code, its codes
// grow from min_code_size + 1 to 12 bits, a full table is cleared and started
// again, and the end code closes it.
void append_lzw_image_data(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> indices, int min_code_size);

}  // namespace zm
