#include "output/clipboard.hpp"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "text/utf16.hpp"

namespace zm {
namespace {

void put_u16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::optional<DibSize> clipboard_dib_size(std::uint32_t width, std::uint32_t height) {
  constexpr std::uint64_t kLongMax = std::numeric_limits<std::int32_t>::max();
  if (width > kLongMax || height > kLongMax) return std::nullopt;
  DibSize size;
  size.stride = (std::uint64_t{width} * 3 + 3) / 4 * 4;
  // Both factors are below 2^33, so the product cannot wrap.
  const std::uint64_t rows = size.stride * height;
  if (rows > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  size.total = kDibHeaderSize + rows;
  if (size.total > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return size;
}

std::optional<Bytes> clipboard_dib(const Image& image) {
  const auto size = clipboard_dib_size(image.width, image.height);
  if (!size) return std::nullopt;
  const std::size_t width = image.width;
  const std::size_t height = image.height;
  if (image.pixels.size() != width * height * 4) return std::nullopt;

  Bytes block;
  try {
    // Zero-filled, which is also the rows' padding.
    block.resize(static_cast<std::size_t>(size->total));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }

  std::uint8_t* header = block.data();
  put_u32(header + 0, kDibHeaderSize);
  put_u32(header + 4, image.width);
  put_u32(header + 8, image.height);
  put_u16(header + 12, 1);
  put_u16(header + 14, 24);
  put_u32(header + 16, 0);  // BI_RGB
  put_u32(header + 20, static_cast<std::uint32_t>(size->stride * height));

  const std::size_t stride = static_cast<std::size_t>(size->stride);
  const std::uint8_t* source_rows = image.pixels.data();
  std::uint8_t* rows = block.data() + kDibHeaderSize;
  for (std::size_t y = 0; y < height; ++y) {
    // Bottom-up: the picture's last row is the block's first.
    const std::uint8_t* source = source_rows + (height - 1 - y) * width * 4;
    std::uint8_t* target = rows + y * stride;
    if (width == 0) continue;
    // Four bytes per pixel are copied and the next pixel overwrites the
    // fourth; only the row's last pixel is copied as three bytes, so nothing
    // is written past the row's colour bytes.
    for (std::size_t x = 0; x + 1 < width; ++x) std::memcpy(target + x * 3, source + x * 4, 4);
    std::memcpy(target + (width - 1) * 3, source + (width - 1) * 4, 3);
  }
  return block;
}

Bytes clipboard_text(std::string_view utf8) {
  const std::u16string units = utf8_to_utf16(utf8);
  Bytes bytes((units.size() + 1) * 2, 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(units[i]);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  return bytes;
}

}  // namespace zm
