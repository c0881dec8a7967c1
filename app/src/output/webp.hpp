#pragma once
// Still WebP pictures through libwebp.
#include <cstdint>
#include <expected>

#include "image/image.hpp"
#include "output/request.hpp"
#include "text/error_text.hpp"

namespace zm {

// Lossy below 100, lossless at 100. Fails with a message key.
std::expected<Bytes, ErrorText> encode_webp(const Image& image, std::uint32_t quality_percent);

}  // namespace zm
