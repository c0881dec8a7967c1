#pragma once
// Registered raster pictures as pixels for the painting code: frame 0,
// 32-bit premultiplied BGRA, decoded in full so the bitmap no longer needs
// the registered bytes (a later image_set may replace them while the
// renderer still caches the bitmap).
#include <windows.h>

#include <wincodec.h>

#include <cstddef>
#include <cstdint>

#include "image/registry.hpp"
#include "win/com_win.hpp"

namespace dunmere::image {

// Empty when the bytes do not decode (the picture is then drawn as nothing)
// or memory runs out.
zm::ComPtr<IWICBitmapSource> decode_bitmap(const std::uint8_t* data, std::size_t length);

// A registry entry's picture. Empty as well for entries still pending (no
// data) and for SVG, which is drawn from its shapes instead.
zm::ComPtr<IWICBitmapSource> decode_bitmap(const dom::ImageEntry& entry);

}  // namespace dunmere::image
