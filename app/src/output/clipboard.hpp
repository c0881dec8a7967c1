#pragma once
// What the clipboard is given, built without the system: a captured picture
// as a packed 24-bit device-independent bitmap (the CF_DIB block every
// program that pastes pictures reads) and text as UTF-16 (CF_UNICODETEXT).
// Handing the bytes over is clipboard_win.*.
#include <cstdint>
#include <optional>
#include <string_view>

#include "image/image.hpp"
#include "output/request.hpp"

namespace zm {

// The bitmap header in front of the rows (BITMAPINFOHEADER), no colour table.
inline constexpr std::uint32_t kDibHeaderSize = 40;

struct DibSize {
  std::uint64_t stride = 0;  // width * 3 rounded up to a multiple of 4
  std::uint64_t total = 0;   // header and rows
};

// The block's row stride and size; nullopt when the header cannot state the
// picture: width or height beyond the header's signed 32-bit fields, or rows
// of more than 4 GiB - 1 bytes, which its 32-bit image size cannot hold.
std::optional<DibSize> clipboard_dib_size(std::uint32_t width, std::uint32_t height);

// The picture as a packed DIB: the header (40 bytes, positive height, one
// plane, 24 bits, BI_RGB, image size = stride * height, the rest zero), then
// the rows from the last to the first, blue, green, red of each pixel (the
// fourth byte dropped), each row padded with zeros to the stride. nullopt
// when clipboard_dib_size refuses the size, when the pixel buffer does not
// hold width * height * 4 bytes, or when the block cannot be allocated.
std::optional<Bytes> clipboard_dib(const Image& image);

// The text as UTF-16 little-endian units and one zero unit (empty text gives
// two bytes). Invalid UTF-8 becomes U+FFFD.
Bytes clipboard_text(std::string_view utf8);

}  // namespace zm
