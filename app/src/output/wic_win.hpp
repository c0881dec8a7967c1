#pragma once
// PNG, JPEG, GIF and BMP files through Windows Imaging Component.
#include <windows.h>
#include <ocidl.h>

#include <cstdint>
#include <expected>
#include <functional>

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

}  // namespace zm
