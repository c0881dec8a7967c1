#pragma once
// PNG, JPEG, GIF and BMP files through Windows Imaging Component.
#include <windows.h>
#include <ocidl.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "image/image.hpp"
#include "output/platform.hpp"
#include "text/error_text.hpp"

namespace zm {

// The complete file for the picture. The fourth byte of every pixel is
// ignored: PNG and JPEG are written as 24-bit colour, BMP as 32 bits per
// pixel, GIF with one palette of at most 256 colours taken from the picture
// (error-diffusion dithered). `quality_percent` matters for JPEG only.
// Failure: the system's text for the failing call. Enters COM (single-threaded
// apartment) for the duration of the call.
std::expected<Bytes, ErrorText> encode_with_wic(const Image& image, WicFormat format, std::uint32_t quality_percent);

// Sees the frame's encoder options once they are written and before the
// frame takes them. Some encoders (Wine's JPEG among them) accept an option
// and then ignore it, so what the file looks like cannot tell whether the
// quality was asked for; the options can.
using EncoderOptionsProbe = std::function<void(IPropertyBag2& options)>;
std::expected<Bytes, ErrorText> encode_with_wic(const Image& image, WicFormat format, std::uint32_t quality_percent,
                                                const EncoderOptionsProbe& probe);

// The most pixels a decoded picture may have, and the message-table key that
// says so (the caller's: the output module only knows that there is a limit).
struct PixelLimit {
  std::uint64_t max_pixels = 0;
  std::string_view too_large_key;
};

// Why bytes did not become a picture: the system's text for the failing call
// (detail empty), or `too_large_key` with the announced size as "WxH".
struct DecodeFailure {
  ErrorText text;
  std::string detail;
};

// The first frame of an image file (a browser's PNG screenshot) as an Image:
// converted to 32-bit BGRA without dithering, rows of exactly width * 4
// bytes. The announced size is judged before the pixel buffer is made, so a
// small file that claims a huge picture costs nothing; an empty picture is a
// failure. Enters COM (single-threaded apartment) for the duration of the
// call.
std::expected<Image, DecodeFailure> decode_png_with_wic(std::span<const std::uint8_t> bytes, const PixelLimit& limit);

}  // namespace zm
