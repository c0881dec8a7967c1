#include "grab/gdi_win.hpp"

#include <cstddef>
#include <cstring>
#include <utility>

#include "grab/screen_win.hpp"

namespace zm {

std::optional<TopDownDib> create_top_down_dib(HDC dc, std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: rows run top to bottom like Image
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return std::nullopt;
  return TopDownDib{std::move(bitmap), static_cast<std::uint8_t*>(bits)};
}

std::optional<PointerShape> current_pointer() {
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  if (!GetCursorInfo(&cursor) || !cursor.hCursor || !(cursor.flags & CURSOR_SHOWING)) return std::nullopt;
  ICONINFO icon{};
  if (!GetIconInfo(cursor.hCursor, &icon)) return std::nullopt;
  // The bitmaps are copies made for us; they go whatever happens below.
  const UniqueBitmap mask(icon.hbmMask);
  const UniqueBitmap color(icon.hbmColor);
  PointerShape shape;
  shape.cursor = cursor.hCursor;
  shape.left = std::int64_t{cursor.ptScreenPos.x} - icon.xHotspot;
  shape.top = std::int64_t{cursor.ptScreenPos.y} - icon.yHotspot;
  BITMAP bitmap{};
  if (color && GetObjectW(color.get(), sizeof bitmap, &bitmap)) {
    shape.width = bitmap.bmWidth;
    shape.height = bitmap.bmHeight;
  } else if (mask && GetObjectW(mask.get(), sizeof bitmap, &bitmap)) {
    // A monochrome pointer keeps its AND and XOR masks one above the other.
    shape.width = bitmap.bmWidth;
    shape.height = bitmap.bmHeight / 2;
  }
  return shape;
}

namespace {

// Reads `rect` into a DIB of its own and hands its pixels to `take` (width *
// height * 4 bytes) while the DIB still lives. The caller's buffer is
// reached only after the blit: a display driver may hold large transfer
// buffers of its own during the blit (Wine's holds about two screens), and
// the caller's buffer need not exist at that moment.
template <typename Take>
bool read_screen(const Rect& rect, bool draw_pointer, Take take) {
  const std::int64_t w = rect.width();
  const std::int64_t h = rect.height();
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  const auto bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;

  const ScreenDc screen;
  if (!screen) return false;
  const UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  if (!memory) return false;
  const auto dib = create_top_down_dib(memory.get(), static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
  if (!dib) return false;

  const SelectedObject selected(memory.get(), dib->bitmap.get());
  if (!selected.ok()) return false;
  // Only the part on the virtual screen is copied: some display drivers
  // (Wine's among them) return nothing at all for a source that reaches past
  // the screen. The part on no monitor stays black, as duplication leaves it.
  const std::optional<Rect> visible = intersect(rect, virtual_screen_rect());
  if (visible != rect) std::memset(dib->bits, 0, bytes);
  // CAPTUREBLT brings layered windows into the picture.
  if (visible && !BitBlt(memory.get(), visible->left - rect.left, visible->top - rect.top,
                         static_cast<int>(visible->width()), static_cast<int>(visible->height()), screen.get(),
                         visible->left, visible->top, SRCCOPY | CAPTUREBLT)) {
    GdiFlush();
    return false;
  }
  // The pointer goes in while the memory DC is still open, so it is composed
  // over the copied pixels exactly as the screen composes it.
  if (draw_pointer) {
    if (const auto pointer = current_pointer()) {
      DrawIconEx(memory.get(), static_cast<int>(pointer->left - rect.left), static_cast<int>(pointer->top - rect.top),
                 pointer->cursor, 0, 0, 0, nullptr, DI_NORMAL);
    }
  }
  GdiFlush();
  return take(std::span<const std::uint8_t>(dib->bits, bytes));
}

}  // namespace

bool grab_gdi_into(const Rect& rect, bool draw_pointer, std::span<std::uint8_t> dest) {
  const std::int64_t w = rect.width();
  const std::int64_t h = rect.height();
  if (w <= 0 || h <= 0 || dest.size() / 4 / static_cast<std::uint64_t>(w) != static_cast<std::uint64_t>(h)) {
    return false;
  }
  return read_screen(rect, draw_pointer, [&](std::span<const std::uint8_t> pixels) {
    if (dest.size() != pixels.size()) return false;
    std::memcpy(dest.data(), pixels.data(), pixels.size());
    return true;
  });
}

std::optional<Image> grab_gdi(const Rect& rect, bool draw_pointer) {
  std::optional<Image> image;
  read_screen(rect, draw_pointer, [&](std::span<const std::uint8_t> pixels) {
    image.emplace();
    image->width = static_cast<std::uint32_t>(rect.width());
    image->height = static_cast<std::uint32_t>(rect.height());
    image->pixels.assign(pixels.begin(), pixels.end());
    return true;
  });
  return image;
}

}  // namespace zm
