#include "overlay/guide_win.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "grab/screen_win.hpp"
#include "overlay/guide.hpp"
#include "win/handles_win.hpp"
#include "win/window_class_win.hpp"

namespace zm {
namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMilliseconds = 10;

struct GuideRecord {
  UniqueWindow window;
  HWND main_window = nullptr;
  GuideAnimation animation;
};

// The guide of this thread. A window belongs to the thread that made it, so
// the record is per thread too.
std::optional<GuideRecord>& guide_record() {
  thread_local std::optional<GuideRecord> record;
  return record;
}

GuideRecord* record_of(HWND window) {
  auto& record = guide_record();
  return record && record->window.get() == window ? &*record : nullptr;
}

std::int32_t size_for_system(std::int64_t size) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 0, std::numeric_limits<std::int32_t>::max()));
}

void follow(HWND guide, HWND main_window) {
  const Point p = cursor_pos();
  HWND under = WindowFromPoint(POINT{p.x, p.y});
  // Only the ring is hit-testable, so this means the pointer rests on it;
  // following the guide itself would grow it by a pixel every tick.
  if (under == guide) under = main_window;
  const Rect target = guide_target(window_frame_rect(under));
  RECT now{};
  if (GetWindowRect(guide, &now) && to_rect(now) == target) return;
  SetWindowPos(guide, nullptr, target.left, target.top, size_for_system(target.width()),
               size_for_system(target.height()), SWP_NOACTIVATE | SWP_NOZORDER);
}

// Keeps only the outermost pixel of the window: the outer rectangle minus
// the one inset by a pixel.
void cut_to_ring(HWND guide) {
  RECT r{};
  if (!GetWindowRect(guide, &r)) return;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  UniqueRegion ring(CreateRectRgn(0, 0, w, h));
  if (!ring) return;
  // CreateRectRgn orders its corners, so an inset of a window narrower than
  // three pixels would not be empty; such a window is all ring anyway.
  if (w > 2 && h > 2) {
    UniqueRegion inside(CreateRectRgn(1, 1, w - 1, h - 1));
    if (!inside || CombineRgn(ring.get(), ring.get(), inside.get(), RGN_DIFF) == ERROR) return;
  }
  if (SetWindowRgn(guide, ring.get(), TRUE)) ring.release();  // the window owns it now
}

void on_tick(HWND guide) {
  GuideRecord* record = record_of(guide);
  follow(guide, record ? record->main_window : nullptr);
  if (!record) return;
  RECT client{};
  GetClientRect(guide, &client);
  if (record->animation.tick(guide_ring_length(client.right, client.bottom))) InvalidateRect(guide, nullptr, FALSE);
}

void paint(HWND guide) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(guide, &ps);
  if (dc) {
    RECT client{};
    GetClientRect(guide, &client);
    const GuideRecord* record = record_of(guide);
    const std::uint8_t phase = record ? record->animation.current : 0;
    auto* white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    auto* black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const GuideRun& run : guide_runs(client.right, client.bottom, phase)) {
      const RECT r{run.rect.left, run.rect.top, run.rect.right, run.rect.bottom};
      FillRect(dc, &r, run.white ? white : black);
    }
  }
  EndPaint(guide, &ps);
}

LRESULT CALLBACK guide_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_SIZE:
      cut_to_ring(hwnd);
      return 0;
    case WM_TIMER:
      if (wparam == kTickTimer) {
        on_tick(hwnd);
        return 0;
      }
      break;
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCDESTROY: {
      // Destroyed by someone else (the thread ending, a parent): the record
      // must not destroy it a second time.
      auto& record = guide_record();
      if (record && record->window.get() == hwnd) {
        (void)record->window.release();
        record.reset();
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

void show_guide(HWND main_window) {
  auto& record = guide_record();
  if (record) return;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!register_window_class(instance, kGuideWindowClass, guide_proc, IDC_CROSS)) return;
  UniqueWindow window(CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kGuideWindowClass, L"",
                                      WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr));
  if (!window) return;
  HWND guide = window.get();
  record.emplace(GuideRecord{std::move(window), main_window, GuideAnimation{}});
  follow(guide, main_window);
  ShowWindow(guide, SW_SHOWNA);
  SetTimer(guide, kTickTimer, kTickMilliseconds, nullptr);
}

void destroy_guide() {
  auto& record = guide_record();
  if (!record) return;
  // Forgotten before the window goes, so its last messages find no record.
  UniqueWindow window = std::move(record->window);
  record.reset();
  window.reset();
}

}  // namespace zm
