// The window guide's paint work for a frame around a whole 1920 x 1080
// monitor: how long turning the walk into rectangles takes (it runs every
// 110 ms while the guide shows) and how many FillRect calls it leaves.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "overlay/guide.hpp"

namespace {

void BM_GuideRuns(benchmark::State& state) {
  const auto width = static_cast<std::int32_t>(state.range(0));
  const auto height = static_cast<std::int32_t>(state.range(1));
  std::uint8_t phase = 1;
  std::size_t rectangles = 0;
  for (auto _ : state) {
    const auto runs = zm::guide_runs(width, height, phase);
    rectangles = runs.size();
    benchmark::DoNotOptimize(runs.data());
    // A new start phase each time, as the animation gives.
    phase = zm::rotate_phase(phase);
  }
  state.counters["rectangles"] = static_cast<double>(rectangles);
  state.counters["ring_pixels"] = static_cast<double>(zm::guide_ring_length(width, height));
}
BENCHMARK(BM_GuideRuns)->Args({1920, 1080})->Args({82, 26})->Unit(benchmark::kMicrosecond);

}  // namespace
