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
#include <optional>
#include <thread>
#include <vector>

#include "grab/capture.hpp"
#include "grab/screen_win.hpp"
#include "overlay/drag_win.hpp"
#include "probe_support_win.hpp"
#include "win/handles_win.hpp"
#include "win_test_support.hpp"

namespace {

using zm::probe::Clock;
using zm::probe::kPlain;
using zm::probe::mib;
using zm::probe::ms_between;

std::uint64_t private_bytes() { return zm::probe::memory_of(GetCurrentProcess()); }

// ---------------------------------------------------------------- one measured drag

struct DragFigures {
  double until_shown_ms = -1;   // call -> dimmed colour on the screen
  double until_return_ms = -1;  // call -> the call returned (Esc, then the window's destruction)
  std::int64_t extra_private = 0;  // peak during the drag - before
  std::int64_t extra_shown = 0;    // while the overlay is up and drawn - before
  bool ended_cancelled = false;
};

DragFigures measured_drag(HWND main_window, zm::Point probe) {
  const COLORREF want = zm::probe::dimmed(kPlain);
  std::atomic<bool> started{false};
  std::atomic<bool> returned{false};
  Clock::time_point t0;
  std::optional<Clock::time_point> seen;
  std::uint64_t peak = 0;
  std::uint64_t at_shown = 0;

  const std::uint64_t before = private_bytes();
  std::thread watcher([&] {
    while (!started) std::this_thread::yield();
    seen = zm::probe::moment_when([&] {
      peak = std::max(peak, private_bytes());
      return zm::test::screen_pixel(probe.x, probe.y) == want;
    });
    if (seen) at_shown = private_bytes();
    zm::test::key_input(VK_ESCAPE);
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
  if (seen) f.until_shown_ms = ms_between(t0, *seen);
  f.until_return_ms = ms_between(t0, back);
  f.extra_private = static_cast<std::int64_t>(peak) - static_cast<std::int64_t>(before);
  f.extra_shown = static_cast<std::int64_t>(at_shown) - static_cast<std::int64_t>(before);
  f.ended_cancelled = outcome.kind == zm::DragOutcome::Kind::Cancelled;
  return f;
}

int hold(int seconds) {
  const zm::UniqueWindow background = zm::probe::show_background(true);
  zm::test::pump_for(std::chrono::milliseconds(300));
  std::thread user([seconds] {
    zm::test::poll_until([] { return FindWindowW(L"ZelmoraDrag", nullptr) != nullptr; }, std::chrono::seconds(5));
    Sleep(300);
    zm::test::mouse_input_at({200, 150});
    zm::test::mouse_input_at({200, 150}, MOUSEEVENTF_LEFTDOWN);
    zm::test::mouse_input_at({400, 300});
    zm::test::mouse_input_at({700, 500});
    std::printf("holding the selection (200,150)-(700,500) for %d s\n", seconds);
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(seconds) * 1000);
    zm::test::key_input(VK_ESCAPE);
    zm::test::mouse_input_at({700, 500}, MOUSEEVENTF_LEFTUP);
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

  const zm::UniqueWindow background = zm::probe::show_background();
  const zm::Rect screen = zm::virtual_screen_rect();
  const zm::Point probe = zm::probe::screen_centre();
  if (!background || !zm::probe::wait_for_colour(kPlain, probe)) {
    std::printf("the plain background did not appear\n");
    return 1;
  }
  const double screen_bytes = static_cast<double>(screen.width()) * static_cast<double>(screen.height()) * 4;

  // Unmeasured: the first capture finds out about duplication, the first drag
  // registers its class and loads what it draws with.
  const auto first_capture_t0 = Clock::now();
  (void)zm::capture_once(zm::CaptureTarget::explicit_rect(screen), false);
  const double first_capture_ms = ms_between(first_capture_t0, Clock::now());
  const DragFigures first = measured_drag(nullptr, probe);
  zm::probe::wait_for_colour(kPlain, probe);

  std::vector<double> shown, returned, capture, extra_mib, shown_mib, capture_mib;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    bool captured = false;
    const zm::probe::MemoryPeak memory = zm::probe::memory_during(GetCurrentProcess(), [&] {
      const auto c0 = Clock::now();
      captured = zm::capture_once(zm::CaptureTarget::explicit_rect(screen), false).has_value();
      capture.push_back(ms_between(c0, Clock::now()));
    });
    if (!captured) ++failures;
    capture_mib.push_back(memory.extra_mib());

    const DragFigures f = measured_drag(nullptr, probe);
    if (f.until_shown_ms < 0 || !f.ended_cancelled) ++failures;
    if (f.until_shown_ms >= 0) shown.push_back(f.until_shown_ms);
    returned.push_back(f.until_return_ms);
    extra_mib.push_back(mib(static_cast<double>(f.extra_private)));
    shown_mib.push_back(mib(static_cast<double>(f.extra_shown)));
    // The background must be back before the next drag freezes the screen.
    if (!zm::probe::wait_for_colour(kPlain, probe)) ++failures;
  }
  timeEndPeriod(1);
  if (shown.empty()) {
    std::printf("the dimmed screen was never seen\n");
    return 1;
  }

  std::printf("screen %lldx%lld, runs: %d (after one unmeasured drag: %.2f ms to show; first capture %.2f ms)\n",
              static_cast<long long>(screen.width()), static_cast<long long>(screen.height()), runs,
              first.until_shown_ms, first_capture_ms);
  zm::probe::print_row("drag: call -> dimmed screen seen", shown, "ms");
  zm::probe::print_row("capture_once alone", capture, "ms");
  std::printf("%-48s %8.1f %%\n", "capture_once's share of the drag (medians)",
              100 * zm::probe::median(capture) / zm::probe::median(shown));
  zm::probe::print_row("drag: call -> returned after Esc", returned, "ms");
  zm::probe::print_row(zm::probe::g_pagefile_instead ? "memory (PagefileUsage): peak during - before"
                                                     : "private bytes: peak during - before",
            extra_mib, "MiB");
  zm::probe::print_row("  of which while the overlay is up", shown_mib, "MiB");
  zm::probe::print_row("  capture_once alone: peak - before", capture_mib, "MiB");
  std::printf("%-48s %8.2f MiB (screen %.2f MiB)\n", "memory goal (2 x screen + 1 MiB)",
              mib(2 * screen_bytes + 1024 * 1024), mib(screen_bytes));
  std::printf("failures: %d\n", failures);
  return failures ? 1 : 0;
}
