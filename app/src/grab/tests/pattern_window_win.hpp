#pragma once
// A real on-screen window for the grabbing tests: a topmost popup whose every
// pixel has its own colour (red = x, green = y inside the window, blue fixed),
// so a picture that is shifted, flipped or has the wrong stride shows it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image.hpp"
#include "model/geometry.hpp"
#include "win_test_support.hpp"

namespace zm::test {

inline constexpr std::uint8_t kPatternBlue = 0x5A;
inline constexpr int kPatternWidth = 240;  // both below 256: x and y fit a colour byte
inline constexpr int kPatternHeight = 160;

struct Bgr {
  std::uint8_t blue, green, red;
  bool operator==(const Bgr&) const = default;
};

inline Bgr pattern_at(int local_x, int local_y) {
  return Bgr{kPatternBlue, static_cast<std::uint8_t>(local_y), static_cast<std::uint8_t>(local_x)};
}
inline COLORREF pattern_colorref(int local_x, int local_y) {
  return RGB(static_cast<BYTE>(local_x), static_cast<BYTE>(local_y), kPatternBlue);
}

// The pointer shape the test windows show; null hides the pointer over them.
inline HCURSOR& window_cursor() {
  static HCURSOR cursor = LoadCursorW(nullptr, IDC_ARROW);
  return cursor;
}

inline LRESULT CALLBACK pattern_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      SetCursor(window_cursor());
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client{};
      GetClientRect(hwnd, &client);
      const int w = client.right;
      const int h = client.bottom;
      std::vector<std::uint8_t> bits(static_cast<std::size_t>(w) * h * 4);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const Bgr c = pattern_at(x, y);
          std::uint8_t* p = bits.data() + (static_cast<std::size_t>(y) * w + x) * 4;
          p[0] = c.blue;
          p[1] = c.green;
          p[2] = c.red;
          p[3] = 0;
        }
      }
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = w;
      info.bmiHeader.biHeight = -h;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 0, h, bits.data(), &info, DIB_RGB_COLORS);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

inline const wchar_t* pattern_window_class() {
  static const wchar_t* name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = pattern_window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZmGrabPatternWindow";
    RegisterClassW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

class PatternWindow {
 public:
  explicit PatternWindow(Point top_left) {
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, pattern_window_class(), L"grab test", WS_POPUP,
                            top_left.x, top_left.y, kPatternWidth, kPatternHeight, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // Shown without activation: Wine treats a window that was activated when
    // it appeared as managed and, with no window manager here, waits two
    // seconds for it on every destruction.
    if (hwnd_) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    rect_ = Rect{top_left.x, top_left.y, top_left.x + kPatternWidth, top_left.y + kPatternHeight};
  }
  ~PatternWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    pump_messages();
  }
  PatternWindow(const PatternWindow&) = delete;
  PatternWindow& operator=(const PatternWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  const Rect& rect() const { return rect_; }

  // Waits until the screen itself shows the pattern at a few places.
  bool wait_shown() const {
    if (!hwnd_) return false;
    UpdateWindow(hwnd_);
    return wait_until([this] {
      const Point probes[] = {{0, 0}, {kPatternWidth - 1, kPatternHeight - 1}, {kPatternWidth / 2, 7}};
      for (const Point p : probes) {
        if (!screen_shows(rect_.left + p.x, rect_.top + p.y, pattern_colorref(p.x, p.y))) return false;
      }
      return true;
    });
  }

  // Makes it the foreground window. The pointer the system reports is the
  // one of the foreground window's thread, so pointer tests need this.
  bool activate() const {
    SetForegroundWindow(hwnd_);
    return wait_until([this] { return GetForegroundWindow() == hwnd_; });
  }

  // A push button inside the window, at window-local `local`.
  HWND add_button(const Rect& local) const {
    HWND button = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, local.left, local.top,
                                  local.right - local.left, local.bottom - local.top, hwnd_, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(button);
    pump_messages();
    return button;
  }

 private:
  HWND hwnd_ = nullptr;
  Rect rect_;
};

// The screen rectangle the current pointer image covers, or nothing when no
// pointer shows.
inline std::optional<Rect> pointer_box() {
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  if (!GetCursorInfo(&cursor) || !cursor.hCursor || !(cursor.flags & CURSOR_SHOWING)) return std::nullopt;
  ICONINFO icon{};
  if (!GetIconInfo(cursor.hCursor, &icon)) return std::nullopt;
  BITMAP bm{};
  int w = 0;
  int h = 0;
  if (icon.hbmColor && GetObjectW(icon.hbmColor, sizeof bm, &bm)) {
    w = bm.bmWidth;
    h = bm.bmHeight;
  } else if (icon.hbmMask && GetObjectW(icon.hbmMask, sizeof bm, &bm)) {
    w = bm.bmWidth;
    h = bm.bmHeight / 2;
  }
  if (icon.hbmColor) DeleteObject(icon.hbmColor);
  if (icon.hbmMask) DeleteObject(icon.hbmMask);
  const int left = cursor.ptScreenPos.x - static_cast<int>(icon.xHotspot);
  const int top = cursor.ptScreenPos.y - static_cast<int>(icon.yHotspot);
  return Rect{left, top, left + w, top + h};
}

// Every pixel of `image` (showing `image_rect`) that lies on `window` and in
// `region` has the window's pattern colour.
inline ::testing::AssertionResult shows_pattern(std::span<const std::uint8_t> pixels, const Rect& image_rect,
                                                const Rect& window, std::optional<Rect> region = std::nullopt) {
  const auto w = image_rect.width();
  const auto h = image_rect.height();
  if (static_cast<std::int64_t>(pixels.size()) != w * h * 4) {
    return ::testing::AssertionFailure() << "buffer of " << pixels.size() << " bytes for " << w << "x" << h;
  }
  std::optional<Rect> area = intersect(image_rect, window);
  if (area && region) area = intersect(*area, *region);
  if (!area) return ::testing::AssertionFailure() << "nothing of the window is in the picture";
  for (int y = area->top; y < area->bottom; ++y) {
    for (int x = area->left; x < area->right; ++x) {
      const std::uint8_t* p = pixels.data() + ((y - image_rect.top) * w + (x - image_rect.left)) * 4;
      const Bgr want = pattern_at(x - window.left, y - window.top);
      const Bgr got{p[0], p[1], p[2]};
      if (got != want) {
        return ::testing::AssertionFailure()
               << "screen pixel (" << x << "," << y << "): got BGR " << int{got.blue} << "," << int{got.green} << ","
               << int{got.red} << " want " << int{want.blue} << "," << int{want.green} << "," << int{want.red};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult shows_pattern(const Image& image, const Rect& image_rect, const Rect& window,
                                                std::optional<Rect> region = std::nullopt) {
  if (image.width != image_rect.width() || image.height != image_rect.height()) {
    return ::testing::AssertionFailure() << "image " << image.width << "x" << image.height << " for a "
                                         << image_rect.width() << "x" << image_rect.height() << " rectangle";
  }
  return shows_pattern(image.pixels, image_rect, window, region);
}

}  // namespace zm::test
