// Measures a one-shot capture of the whole virtual screen, the way the
// capture flow asks for it (explicit rectangle, no pointer), against GDI alone
// in the same run. Where desktop duplication is missing (Wine) the first call
// pays for finding that out and later calls should cost what GDI costs; the
// duplication attempt is measured on its own as well.
//   cd build/windows && ../../scripts/with-wine.sh wine bin/zm_capture_probe.exe [runs]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "grab/capture.hpp"
#include "grab/dxgi_win.hpp"
#include "grab/gdi_win.hpp"
#include "grab/screen_win.hpp"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
  std::vector<double> ms;
  int failures = 0;

  double median_ms() const { return median(ms); }
  void print(const char* what) const {
    std::printf("%-44s median %8.2f ms (min %.2f, max %.2f)%s\n", what, median_ms(),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                failures ? " [some runs failed]" : "");
  }
};

double time_ms(const std::function<bool()>& once, bool& ok) {
  const auto t0 = std::chrono::steady_clock::now();
  ok = once();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Runs every callable once unmeasured (it loads the drivers the later runs
// reuse, and a capture learns there whether duplication can work), then
// `runs` rounds taking them in turn, so each sees the same conditions.
std::vector<Figures> measure_in_turn(int runs, const std::vector<std::function<bool()>>& candidates,
                                     std::vector<double>& first_ms) {
  std::vector<Figures> figures(candidates.size());
  for (const auto& once : candidates) {
    bool ok = false;
    first_ms.push_back(time_ms(once, ok));
  }
  for (int i = 0; i < runs; ++i) {
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      bool ok = false;
      figures[k].ms.push_back(time_ms(candidates[k], ok));
      if (!ok) ++figures[k].failures;
    }
  }
  return figures;
}

std::string describe(const std::expected<zm::DuplicationSet, zm::DuplicationFailure>& opened) {
  if (opened) return "opened";
  char text[64];
  std::snprintf(text, sizeof text, "failed 0x%08lX, %s", static_cast<unsigned long>(opened.error().hresult),
                opened.error().permanent() ? "for good" : "may pass");
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const zm::Rect screen = zm::virtual_screen_rect();
  const auto width = static_cast<std::uint32_t>(screen.width());
  const auto height = static_cast<std::uint32_t>(screen.height());

  std::vector<double> first_ms;
  const std::vector<Figures> figures = measure_in_turn(
      runs,
      {[&] {
         const auto result = zm::capture_once(zm::CaptureTarget::explicit_rect(screen), false);
         return result.has_value() && result->image.width == width && result->image.height == height;
       },
       [&] { return zm::grab_gdi(screen, false).has_value(); }},
      first_ms);
  const Figures& capture = figures[0];
  const Figures& gdi = figures[1];

  // Straight to the system, past the remembered answer: what every call
  // would pay if nothing were remembered.
  std::string duplication_outcome;
  Figures duplication;
  for (int i = 0; i < runs; ++i) {
    bool ok = false;
    duplication.ms.push_back(time_ms(
        [&] {
          duplication_outcome = describe(zm::open_duplication());
          return true;
        },
        ok));
  }

  char size[32];
  std::snprintf(size, sizeof size, "%ux%u", width, height);
  std::printf("screen %s, runs: %d (after one unmeasured call each)\n", size, runs);
  std::printf("%-44s %8.2f ms\n", "capture_once, first call", first_ms[0]);
  capture.print("capture_once, second and later calls");
  gdi.print("grab_gdi alone");
  std::printf("%-44s %8.2fx\n", "capture_once / grab_gdi (medians)", capture.median_ms() / gdi.median_ms());
  duplication.print(("open_duplication (" + duplication_outcome + ")").c_str());
  std::printf("duplication still tried by capture_once: %s\n",
              zm::process_duplication_support().worth_trying() ? "yes" : "no, the platform refused it for good");
  return capture.failures ? 1 : 0;
}
