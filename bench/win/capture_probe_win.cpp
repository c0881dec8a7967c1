// Measures a one-shot capture of the whole 1280 x 800 screen, the way the
// capture flow asks for it (explicit rectangle, no pointer). Under Wine desktop
// duplication is missing, so this is the GDI path plus the cost of finding
// that out; the two parts are measured on their own as well.
//   scripts/with-wine.sh wine build/windows/bin/zm_capture_probe.exe [runs]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "grab/capture.hpp"
#include "grab/dxgi_win.hpp"
#include "grab/gdi_win.hpp"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
  double median_ms = 0;
  double min_ms = 0;
  double max_ms = 0;
  int failures = 0;
};

// One unmeasured run first: it loads the drivers the later runs reuse.
Figures measure(int runs, const std::function<bool()>& once) {
  once();
  std::vector<double> ms;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!once()) ++failures;
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return {median(ms), *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), failures};
}

void print(const char* what, const Figures& f) {
  std::printf("%-40s median %8.2f ms (min %.2f, max %.2f)%s\n", what, f.median_ms, f.min_ms, f.max_ms,
              f.failures ? " [some runs failed]" : "");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const zm::Rect screen{0, 0, 1280, 800};

  const Figures capture = measure(runs, [&] {
    const auto result = zm::capture_once(zm::CaptureTarget::explicit_rect(screen), false);
    return result.has_value() && result->image.width == 1280 && result->image.height == 800;
  });
  const Figures gdi = measure(runs, [&] { return zm::grab_gdi(screen, false).has_value(); });
  bool duplication_opened = false;
  const Figures duplication = measure(runs, [&] {
    duplication_opened = zm::open_duplication().has_value();
    return true;
  });

  std::printf("runs: %d\n", runs);
  print("capture_once Explicit 1280x800", capture);
  print("  of which grab_gdi 1280x800", gdi);
  print(duplication_opened ? "  of which open_duplication (opened)" : "  of which open_duplication (unavailable)",
        duplication);
  return capture.failures ? 1 : 0;
}
