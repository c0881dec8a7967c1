/*
 * Checks a size a decoder announces before any pixel buffer is made, and reads the size a PNG file
 * states in its header without decoding it. Both read only the given numbers or bytes; nothing is
 * allocated here.
 */
#include "output/decoded_size.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace zm {

DecodedSize judge_decoded_size(std::uint32_t width, std::uint32_t height, std::uint64_t max_pixels) {
  if (width == 0 || height == 0) return DecodedSize::Empty;
  // Both sides fit in 32 bits, so their 64-bit product cannot wrap.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();
  // Integer division makes the byte limit 1073741823 pixels: 32768 x 32768 is 1073741824 pixels
  // and is refused, one pixel over, even when `max_pixels` would allow it.
  if (pixels > max_pixels || pixels > kMaxBytes / 4) return DecodedSize::TooLarge;
  return DecodedSize::Fits;
}

namespace {

// Reads a big-endian 32-bit value; the span must hold at least four bytes, which the 24-byte check
// in png_header_size guarantees for every call.
std::uint32_t be32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace

std::optional<PictureSize> png_header_size(std::span<const std::uint8_t> file) {
  constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr std::array<std::uint8_t, 4> kHeaderType{'I', 'H', 'D', 'R'};
  // Signature, chunk length, chunk type, width, height.
  if (file.size() < 24) return std::nullopt;
  if (!std::equal(kSignature.begin(), kSignature.end(), file.begin())) return std::nullopt;
  // The IHDR chunk's length field, bytes 8 to 11, must state 13.
  if (be32(file.subspan(8, 4)) != 13) return std::nullopt;
  if (!std::equal(kHeaderType.begin(), kHeaderType.end(), file.begin() + 12)) return std::nullopt;
  // Width and height are returned as stated, zero included; judging them is left to
  // judge_decoded_size.
  return PictureSize{be32(file.subspan(16, 4)), be32(file.subspan(20, 4))};
}

std::string decoded_size_text(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace zm
