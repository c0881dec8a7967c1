#pragma once
// What the Windows probes share: timing and the figures' summary, a process's
// memory sampled while something runs, the background they measure against
// (plain, or striped for a screenshot) and waiting for the screen to show a
// colour. Acting on the desktop (pumping, pixels, input) is
// tests/support/win_test_support.hpp, shared with the tests.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "grab/screen_win.hpp"
#include "overlay/drag.hpp"
#include "win/handles_win.hpp"
#include "win/window_class_win.hpp"
#include "win_test_support.hpp"

namespace zm::probe {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- figures

inline double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double mib(double bytes) { return bytes / (1024.0 * 1024.0); }

// Nearest rank; -1 for no figures.
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const std::size_t rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size()) + 0.999999);
  return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

inline double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline void print_row(const char* what, const std::vector<double>& v, const char* unit) {
  if (v.empty()) {
    std::printf("%-48s no figures\n", what);
    return;
  }
  std::printf("%-48s median %8.2f %s  p90 %8.2f  (min %.2f, max %.2f, n %zu)\n", what, median(v), unit,
              percentile(v, 90), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()),
              v.size());
}

// The first moment `done` holds, checked every millisecond; nothing after
// `limit`.
inline std::optional<Clock::time_point> moment_when(const std::function<bool()>& done,
                                                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (done()) return Clock::now();
    Sleep(1);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- memory

// Wine 8 leaves PrivateUsage at 0; PagefileUsage, the process's resident
// anonymous memory, is the nearest it has. Whether that was read is kept for
// the output's labels.
inline std::atomic<bool> g_pagefile_instead{false};

inline std::uint64_t memory_of(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
    return 0;
  }
  if (counters.PrivateUsage != 0) return counters.PrivateUsage;
  g_pagefile_instead = true;
  return counters.PagefileUsage;
}

struct MemoryPeak {
  std::uint64_t before = 0;
  std::uint64_t peak = 0;
  double before_mib() const { return mib(static_cast<double>(before)); }
  double extra_mib() const { return mib(static_cast<double>(peak) - static_cast<double>(before)); }
};

// The memory of `process` just before `step` and its peak while `step` runs,
// sampled every millisecond on a thread of its own.
template <typename Step>
MemoryPeak memory_during(HANDLE process, Step&& step) {
  MemoryPeak m;
  m.before = m.peak = memory_of(process);
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done) {
      m.peak = std::max(m.peak, memory_of(process));
      Sleep(1);
    }
  });
  step();
  done = true;
  sampler.join();
  m.peak = std::max(m.peak, memory_of(process));
  return m;
}

// ---------------------------------------------------------------- the screen

inline constexpr COLORREF kPlain = RGB(200, 150, 100);

// What the drag overlay shows a colour as.
inline COLORREF dimmed(COLORREF c) {
  return RGB(dim_byte(GetRValue(c)), dim_byte(GetGValue(c)), dim_byte(GetBValue(c)));
}

inline LRESULT CALLBACK background_procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg != WM_ERASEBKGND) return DefWindowProcW(hwnd, msg, wparam, lparam);
  RECT r{};
  GetClientRect(hwnd, &r);
  const HDC dc = reinterpret_cast<HDC>(wparam);
  const HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
  if (GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 0) {
    SetDCBrushColor(dc, kPlain);
    FillRect(dc, &r, brush);
    return 1;
  }
  // Stripes of many colours, so a screenshot shows dim and bright apart.
  const int stripe = 40;
  for (int x = 0; x < r.right; x += stripe) {
    const int k = x / stripe;
    SetDCBrushColor(dc, RGB((k * 67) % 256, (k * 131 + 80) % 256, (k * 29 + 160) % 256));
    const RECT band{x, 0, x + stripe, r.bottom};
    FillRect(dc, &band, brush);
  }
  return 1;
}

// A window over the whole virtual screen in kPlain (or striped), shown
// without activation (Wine, without a window manager, otherwise waits two
// seconds on its destruction).
inline UniqueWindow show_background(bool striped = false) {
  constexpr wchar_t kClass[] = L"ZmProbeBackground";
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  register_window_class(instance, kClass, background_procedure, IDC_ARROW);
  const Rect screen = virtual_screen_rect();
  UniqueWindow window(CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"background", WS_POPUP, screen.left, screen.top,
                                      static_cast<int>(screen.width()), static_cast<int>(screen.height()), nullptr,
                                      nullptr, instance, nullptr));
  if (window) {
    SetWindowLongPtrW(window.get(), GWLP_USERDATA, striped ? 1 : 0);
    ShowWindow(window.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(window.get());
  }
  return window;
}

// The middle of the virtual screen, where the probes look for a colour.
inline Point screen_centre() {
  const Rect screen = virtual_screen_rect();
  return Point{static_cast<std::int32_t>(screen.left + screen.width() / 2),
               static_cast<std::int32_t>(screen.top + screen.height() / 2)};
}

// Pumps this thread's windows until the screen shows `want` at `at`; false
// after about five seconds.
inline bool wait_for_colour(COLORREF want, Point at) {
  return test::wait_until([&] { return test::screen_shows(at.x, at.y, want); }, std::chrono::seconds(5));
}

}  // namespace zm::probe
