#pragma once
// Reading the screen with GDI, and the pointer as GDI draws it.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "model/geometry.hpp"
#include "image/image.hpp"
#include "win/handles_win.hpp"

namespace zm {

// The pointer as the screen shows it now: its handle, where its image's
// top-left corner lies on the screen (position minus hotspot), and the
// image's size. Nothing when no pointer is showing.
struct PointerShape {
  HCURSOR cursor = nullptr;
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
};
std::optional<PointerShape> current_pointer();

// A top-down 32-bit DIB section; `bits` points at width * height * 4 bytes
// owned by `bitmap`.
struct TopDownDib {
  UniqueBitmap bitmap;
  std::uint8_t* bits = nullptr;
};
std::optional<TopDownDib> create_top_down_dib(HDC dc, std::int32_t width, std::int32_t height);

// The picture of `rect` as the screen shows it (layered windows included),
// with the pointer drawn in when `draw_pointer` is set. Nothing on failure.
std::optional<Image> grab_gdi(const Rect& rect, bool draw_pointer);

// The same into a caller's buffer of exactly rect.width() * rect.height() * 4
// bytes, so a recording can reuse one buffer for every frame.
bool grab_gdi_into(const Rect& rect, bool draw_pointer, std::span<std::uint8_t> dest);

}  // namespace zm
