#pragma once
// Whether a picture a decoder announces may be unpacked at all. Decoders
// report a size before they hold a single pixel, and a few hundred bytes of
// PNG can claim 100000 x 100000: the size is judged before any buffer is
// made, in 64 bits, against a limit the caller sets.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zm {

enum class DecodedSize { Fits, Empty, TooLarge };

// Empty when either side is 0. Too large above `max_pixels`, and whenever a
// row of 4-byte pixels or the whole buffer would not fit in 32 bits (the
// copy that fills the buffer counts its bytes in 32 bits and would wrap).
DecodedSize judge_decoded_size(std::uint32_t width, std::uint32_t height, std::uint64_t max_pixels);

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PictureSize&) const = default;
};

// The size a PNG file announces in its header (the signature, then the
// 13-byte IHDR chunk, which must come first); nothing when the bytes do not
// begin that way. Read before any decoder sees the file: some decoders
// (Wine's) unpack the whole picture while the file is opened, into a buffer
// whose size they count in 32 bits, so a file claiming 65536 x 65536 pixels
// gets a buffer of 0 bytes, which is then written to.
std::optional<PictureSize> png_header_size(std::span<const std::uint8_t> file);

// "WxH" in decimal, as the user reads a refused size.
std::string decoded_size_text(std::uint32_t width, std::uint32_t height);

}  // namespace zm
