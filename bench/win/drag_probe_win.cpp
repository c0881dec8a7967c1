// How long the drag selection takes to appear, and what memory it holds.
//
// Each run: the call to run_drag_selection starts the clock; a second thread,
// polling the screen every millisecond with GetPixel, stops it when the screen
// shows the dimmed colour of the plain background, then presses Esc. The same
// thread samples the process's private bytes meanwhile; the figure is the peak
// during the drag minus the value just before the call. capture_once of the
// virtual screen is timed on its own in every run as well, for its share of
// the drag's time. One drag and one capture go first, unmeasured (the first
// capture learns whether desktop duplication can work at all).
//
//   cd build/windows && ../../scripts/with-wine.sh wine bin/zm_drag_probe.exe [runs]
//
// The peer, ImageMagick reading the same display, is timed from the shell in
// the same session (a Unix process started from here cannot be waited on):
//   ../../scripts/with-wine.sh bash -c 'wine bin/zm_drag_probe.exe 20; for i in $(seq 20); do
//     s=$(date +%s%N); import -window root rgb:/dev/null; echo $(( ($(date +%s%N) - s) / 1000 )) us; done'
//   ... zm_drag_probe.exe --hold SECONDS   one drag with a selection held on a
//                                          striped screen, for a screenshot
#include <windows.h>
#include <mmsystem.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "grab/capture.hpp"
#include "grab/screen_win.hpp"
#include "overlay/drag_win.hpp"
#include "win/handles_win.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr COLORREF kPlain = RGB(200, 150, 100);
bool g_striped = false;

COLORREF dimmed(COLORREF c) {
  return RGB(zm::dim_byte(GetRValue(c)), zm::dim_byte(GetGValue(c)), zm::dim_byte(GetBValue(c)));
}

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print_row(const char* what, const std::vector<double>& v, const char* unit) {
  std::printf("%-46s median %8.2f %s (min %.2f, max %.2f)\n", what, median(v), unit,
              *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

// Wine 8 leaves PrivateUsage at 0; its PagefileUsage is the process's
// resident anonymous memory, the nearest it has. Which one was read is said
// in the output.
std::atomic<bool> g_pagefile_instead{false};

std::uint64_t private_bytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return 0;
  }
  if (counters.PrivateUsage != 0) return counters.PrivateUsage;
  g_pagefile_instead = true;
  return counters.PagefileUsage;
}

COLORREF screen_pixel(int x, int y) {
  const zm::ScreenDc screen;
  return GetPixel(screen.get(), x, y);
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool pump_until(COLORREF want, int x, int y) {
  for (int i = 0; i < 500; ++i) {
    pump();
    if (screen_pixel(x, y) == want) return true;
    Sleep(10);
  }
  return false;
}

void press_escape() {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = VK_ESCAPE;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof in[0]);
}

// ---------------------------------------------------------------- the background

LRESULT CALLBACK background_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_ERASEBKGND) {
    RECT r{};
    GetClientRect(hwnd, &r);
    HDC dc = reinterpret_cast<HDC>(wparam);
    if (!g_striped) {
      HBRUSH brush = CreateSolidBrush(kPlain);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      return 1;
    }
    // Stripes of many colours, so a screenshot shows dim and bright apart.
    const int stripe = 40;
    for (int x = 0; x < r.right; x += stripe) {
      const int k = x / stripe;
      HBRUSH brush = CreateSolidBrush(RGB((k * 67) % 256, (k * 131 + 80) % 256, (k * 29 + 160) % 256));
      const RECT band{x, 0, x + stripe, r.bottom};
      FillRect(dc, &band, brush);
      DeleteObject(brush);
    }
    return 1;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// A window over the whole virtual screen, shown without activation (Wine,
// without a window manager, otherwise waits on its destruction).
zm::UniqueWindow show_background() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = background_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZmDragProbeBackground";
  RegisterClassW(&wc);
  const zm::Rect screen = zm::virtual_screen_rect();
  zm::UniqueWindow window(CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"background", WS_POPUP, screen.left,
                                          screen.top, static_cast<int>(screen.width()),
                                          static_cast<int>(screen.height()), nullptr, nullptr, wc.hInstance, nullptr));
  if (window) {
    ShowWindow(window.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(window.get());
  }
  return window;
}

// ---------------------------------------------------------------- one measured drag

struct DragFigures {
  double until_shown_ms = -1;   // call -> dimmed colour on the screen
  double until_return_ms = -1;  // call -> the call returned (Esc, then the window's destruction)
  std::int64_t extra_private = 0;  // peak during the drag - before
  std::int64_t extra_shown = 0;    // while the overlay is up and drawn - before
  bool ended_cancelled = false;
};

DragFigures measured_drag(HWND main_window, int probe_x, int probe_y) {
  const COLORREF want = dimmed(kPlain);
  std::atomic<bool> started{false};
  std::atomic<bool> returned{false};
  Clock::time_point t0;
  Clock::time_point seen;
  bool seen_ok = false;
  std::uint64_t peak = 0;
  std::uint64_t at_shown = 0;

  const std::uint64_t before = private_bytes();
  std::thread watcher([&] {
    while (!started) std::this_thread::yield();
    for (;;) {
      peak = std::max(peak, private_bytes());
      if (screen_pixel(probe_x, probe_y) == want) {
        seen = Clock::now();
        seen_ok = true;
        at_shown = private_bytes();
        break;
      }
      if (ms_between(t0, Clock::now()) > 20000) break;
      Sleep(1);
    }
    press_escape();
    while (!returned) {
      peak = std::max(peak, private_bytes());
      Sleep(1);
    }
  });
  t0 = Clock::now();
  started = true;
  const zm::DragOutcome outcome = zm::run_drag_selection(main_window);
  const Clock::time_point back = Clock::now();
  returned = true;
  watcher.join();

  DragFigures f;
  if (seen_ok) f.until_shown_ms = ms_between(t0, seen);
  f.until_return_ms = ms_between(t0, back);
  f.extra_private = static_cast<std::int64_t>(peak) - static_cast<std::int64_t>(before);
  f.extra_shown = static_cast<std::int64_t>(at_shown) - static_cast<std::int64_t>(before);
  f.ended_cancelled = outcome.kind == zm::DragOutcome::Kind::Cancelled;
  return f;
}

int hold(int seconds) {
  g_striped = true;
  const zm::UniqueWindow background = show_background();
  pump();
  Sleep(300);
  pump();
  std::thread user([seconds] {
    for (int i = 0; i < 500 && !FindWindowW(L"ZelmoraDrag", nullptr); ++i) Sleep(10);
    Sleep(300);
    const zm::Rect screen = zm::virtual_screen_rect();
    auto at = [&](int x, int y) {
      INPUT in{};
      in.type = INPUT_MOUSE;
      in.mi.dx = static_cast<LONG>((std::int64_t{x} * 65536 + screen.width() - 1) / screen.width());
      in.mi.dy = static_cast<LONG>((std::int64_t{y} * 65536 + screen.height() - 1) / screen.height());
      in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
      SendInput(1, &in, sizeof in);
      Sleep(50);
    };
    INPUT button{};
    button.type = INPUT_MOUSE;
    at(200, 150);
    button.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &button, sizeof button);
    at(400, 300);
    at(700, 500);
    std::printf("holding the selection (200,150)-(700,500) for %d s\n", seconds);
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(seconds) * 1000);
    press_escape();
    button.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &button, sizeof button);
  });
  const zm::DragOutcome outcome = zm::run_drag_selection(nullptr);
  user.join();
  std::printf("drag ended: %s\n", outcome.kind == zm::DragOutcome::Kind::Cancelled ? "cancelled" : "not cancelled");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--hold") == 0) return hold(std::max(1, std::atoi(argv[2])));
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  timeBeginPeriod(1);

  const zm::UniqueWindow background = show_background();
  const zm::Rect screen = zm::virtual_screen_rect();
  const int probe_x = static_cast<int>(screen.left + screen.width() / 2);
  const int probe_y = static_cast<int>(screen.top + screen.height() / 2);
  if (!background || !pump_until(kPlain, probe_x, probe_y)) {
    std::printf("the plain background did not appear\n");
    return 1;
  }
  const double screen_bytes = static_cast<double>(screen.width()) * static_cast<double>(screen.height()) * 4;

  // Unmeasured: the first capture finds out about duplication, the first drag
  // registers its class and loads what it draws with.
  const auto first_capture_t0 = Clock::now();
  (void)zm::capture_once(zm::CaptureTarget::explicit_rect(screen), false);
  const double first_capture_ms = ms_between(first_capture_t0, Clock::now());
  const DragFigures first = measured_drag(nullptr, probe_x, probe_y);
  pump_until(kPlain, probe_x, probe_y);

  std::vector<double> shown, returned, capture, extra_mib, shown_mib, capture_mib;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    {
      std::atomic<bool> done{false};
      std::uint64_t peak = 0;
      const std::uint64_t before = private_bytes();
      std::thread sampler([&] {
        while (!done) {
          peak = std::max(peak, private_bytes());
          Sleep(1);
        }
      });
      const auto c0 = Clock::now();
      const auto captured = zm::capture_once(zm::CaptureTarget::explicit_rect(screen), false);
      capture.push_back(ms_between(c0, Clock::now()));
      done = true;
      sampler.join();
      if (!captured) ++failures;
      capture_mib.push_back(static_cast<double>(static_cast<std::int64_t>(peak) - static_cast<std::int64_t>(before)) /
                            (1024.0 * 1024.0));
    }

    const DragFigures f = measured_drag(nullptr, probe_x, probe_y);
    if (f.until_shown_ms < 0 || !f.ended_cancelled) ++failures;
    if (f.until_shown_ms >= 0) shown.push_back(f.until_shown_ms);
    returned.push_back(f.until_return_ms);
    extra_mib.push_back(static_cast<double>(f.extra_private) / (1024.0 * 1024.0));
    shown_mib.push_back(static_cast<double>(f.extra_shown) / (1024.0 * 1024.0));
    // The background must be back before the next drag freezes the screen.
    if (!pump_until(kPlain, probe_x, probe_y)) ++failures;
  }
  timeEndPeriod(1);
  if (shown.empty()) {
    std::printf("the dimmed screen was never seen\n");
    return 1;
  }

  std::printf("screen %lldx%lld, runs: %d (after one unmeasured drag: %.2f ms to show; first capture %.2f ms)\n",
              static_cast<long long>(screen.width()), static_cast<long long>(screen.height()), runs,
              first.until_shown_ms, first_capture_ms);
  print_row("drag: call -> dimmed screen seen", shown, "ms");
  print_row("capture_once alone", capture, "ms");
  std::printf("%-46s %8.1f %%\n", "capture_once's share of the drag (medians)", 100 * median(capture) / median(shown));
  print_row("drag: call -> returned after Esc", returned, "ms");
  print_row(g_pagefile_instead ? "memory (PagefileUsage): peak during - before" : "private bytes: peak during - before",
            extra_mib, "MiB");
  print_row("  of which while the overlay is up", shown_mib, "MiB");
  print_row("  capture_once alone: peak - before", capture_mib, "MiB");
  const double goal_mib = (2 * screen_bytes + 1024 * 1024) / (1024.0 * 1024.0);
  std::printf("%-46s %8.2f MiB (screen %.2f MiB)\n", "memory goal (2 x screen + 1 MiB)", goal_mib,
              screen_bytes / (1024.0 * 1024.0));
  std::printf("failures: %d\n", failures);
  return failures ? 1 : 0;
}
