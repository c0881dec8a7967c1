/*
 * Answers questions about screens, windows and the pointer by asking the system on each call, and
 * draws the pointer into an already captured picture. resolve_target turns a CaptureTarget into a
 * screen rectangle, falling back to the monitor under the pointer whenever a window target finds
 * no window. overlay_pointer relies on current_pointer and create_top_down_dib: it copies the
 * pixels behind the pointer into a DIB the pointer's size, has GDI draw the pointer over them,
 * then copies the result back.
 */
#include "grab/screen_win.hpp"

#include <dwmapi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <optional>

#include "grab/gdi_win.hpp"

namespace zm {

// Left and top can be negative when a monitor lies left of or above the primary one; right and
// bottom are derived from them, so the rectangle is exact.
Rect virtual_screen_rect() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  return Rect{left, top, left + width, top + height};
}

Point cursor_pos() {
  POINT p{};
  if (!GetCursorPos(&p)) return Point{};
  return Point{p.x, p.y};
}

std::uint32_t pixel_at_cursor() {
  const Point p = cursor_pos();
  const ScreenDc screen;
  // GetPixel also yields CLR_INVALID for a point it cannot read, so callers see one failure value
  // either way.
  if (!screen) return CLR_INVALID;
  return GetPixel(screen.get(), p.x, p.y);
}

Rect window_frame_rect(HWND window) { return window_rects(window).frame; }

WindowRects window_rects(HWND window) {
  RECT outer{};
  // A failed call leaves a zero rectangle, so both results are (0, 0, 0, 0) unless DWM answers
  // below.
  if (!GetWindowRect(window, &outer)) outer = RECT{};
  // Both start as the window rectangle; only `frame` is replaced, and only when DWM succeeds.
  WindowRects rects{to_rect(outer), to_rect(outer)};
  // Without composition, and for child controls, DWM has no answer; the
  // window rectangle is then the visible frame.
  RECT frame{};
  if (SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame))) {
    rects.frame = to_rect(frame);
  }
  return rects;
}

namespace {

Rect monitor_under_pointer() {
  const Point p = cursor_pos();
  // NEAREST gives a monitor even for a point on no monitor, so null is not expected here, but it
  // is still checked.
  HMONITOR monitor = MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // The whole monitor, taskbar included: a full-screen capture shows what the user sees.
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return virtual_screen_rect();
  return to_rect(info.rcMonitor);
}

}  // namespace

Rect resolve_target(const CaptureTarget& target) {
  HWND window = nullptr;
  switch (target.kind) {
    // The explicit rectangle comes back as given; no size clamp is applied here.
    case CaptureTarget::Kind::Explicit:
      return target.rect;
    case CaptureTarget::Kind::MonitorUnderPointer:
      return monitor_under_pointer();
    case CaptureTarget::Kind::ForegroundWindow:
      window = GetForegroundWindow();
      break;
    case CaptureTarget::Kind::WindowUnderPointer: {
      // The innermost child: a control of another program is a target of its own.
      const Point p = cursor_pos();
      window = WindowFromPoint(POINT{p.x, p.y});
      break;
    }
  }
  // GetForegroundWindow can return null, for example while focus is changing hands.
  if (!window) return monitor_under_pointer();
  return window_frame_rect(window);
}

void overlay_pointer(std::span<std::uint8_t> pixels, const Rect& rect) {
  const std::int64_t buffer_w = rect.width();
  const std::int64_t buffer_h = rect.height();
  if (buffer_w <= 0 || buffer_h <= 0) return;
  // Division instead of multiplying w * h * 4 avoids overflow: a 40 x 25 rect needs 4000 bytes,
  // and 3999 bytes give 3999 / 4 / 40 = 24 < 25, so nothing is drawn.
  if (pixels.size() / 4 / static_cast<std::uint64_t>(buffer_w) < static_cast<std::uint64_t>(buffer_h)) return;

  const std::optional<PointerShape> pointer = current_pointer();
  if (!pointer) return;
  const std::int64_t image_left = pointer->left;
  const std::int64_t image_top = pointer->top;
  const std::int64_t image_w = pointer->width;
  const std::int64_t image_h = pointer->height;
  // A zero size is left when neither of the pointer's bitmaps could be read.
  if (image_w <= 0 || image_h <= 0) return;
  // The pointer image on the screen, and the part of it the buffer shows.
  if (image_left < INT32_MIN || image_top < INT32_MIN || image_left + image_w > INT32_MAX ||
      image_top + image_h > INT32_MAX) {
    return;
  }
  const Rect image_on_screen{static_cast<std::int32_t>(image_left), static_cast<std::int32_t>(image_top),
                             static_cast<std::int32_t>(image_left + image_w),
                             static_cast<std::int32_t>(image_top + image_h)};
  const std::optional<Rect> visible = intersect(image_on_screen, rect);
  if (!visible) return;

  const UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
  if (!memory) return;
  // The DIB has the whole pointer image's size, so DrawIconEx at (0, 0) places it exactly even
  // when only part of it shows.
  const auto dib = create_top_down_dib(memory.get(), static_cast<std::int32_t>(image_w), static_cast<std::int32_t>(image_h));
  if (!dib) return;
  const SelectedObject selected(memory.get(), dib->bitmap.get());
  if (!selected.ok()) return;

  // The pointer is drawn over the real pixels behind it, so the DIB first
  // receives the part of the picture it covers.
  const auto run = static_cast<std::size_t>(visible->width()) * 4;
  // Example: rect (100, 50)-(104, 52) and a 32 x 32 pointer image at (102, 49) give visible (102,
  // 50)-(104, 52), run 8 bytes, buffer_offset(50) = (0 * 4 + 2) * 4 = 8 and dib_offset(50) = (1 *
  // 32 + 0) * 4 = 128.
  const auto buffer_offset = [&](std::int64_t y) {
    return static_cast<std::size_t>((y - rect.top) * buffer_w + (visible->left - rect.left)) * 4;
  };
  const auto dib_offset = [&](std::int64_t y) {
    return static_cast<std::size_t>((y - image_top) * image_w + (visible->left - image_left)) * 4;
  };
  for (std::int64_t y = visible->top; y < visible->bottom; ++y) {
    std::memcpy(dib->bits + dib_offset(y), pixels.data() + buffer_offset(y), run);
  }
  // DI_NORMAL applies both masks, so an inverting pointer inverts the real pixels copied in above.
  DrawIconEx(memory.get(), 0, 0, pointer->cursor, 0, 0, 0, nullptr, DI_NORMAL);
  // GDI may batch drawing; the flush makes the pointer land in the bits before they are read.
  GdiFlush();
  // Only the visible rows and columns go back; the rest of the DIB never reaches the picture.
  for (std::int64_t y = visible->top; y < visible->bottom; ++y) {
    std::memcpy(pixels.data() + buffer_offset(y), dib->bits + dib_offset(y), run);
  }
}

}  // namespace zm
