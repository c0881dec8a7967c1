#pragma once
// Reading the screen with GDI, and the small GDI owners the grabbing code
// shares: every DC, bitmap and selection has exactly one owner here.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>

#include "grab/geometry.hpp"
#include "image/image.hpp"

namespace zm {

// The DC of the whole screen, released with ReleaseDC.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;

  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HDC dc_;
};

struct MemoryDcDeleter {
  void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
using UniqueMemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// Keeps an object selected into a DC and puts the previous one back, so the
// DC and the object can be deleted afterwards.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

  bool ok() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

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
