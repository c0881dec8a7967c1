// Drawing the frozen screen of a drag selection.
//
// BM_RenderFull/W/H   the whole picture dimmed around a selection, as the
//                     overlay draws it before it appears.
// BM_RenderCopy/W/H   the same call with the whole picture selected: every
//                     pixel copied, none dimmed. Three bytes of four are
//                     written per pixel, so this is the floor the rule "the
//                     fourth byte is never written" sets, lookups aside.
// BM_Memcpy/W/H       memcpy of the same number of bytes: the floor any
//                     full redraw is held against (goal: render <= 3x).
// BM_DragStep         one pointer move that grows an 800 x 600 selection by a
//                     pixel on a 1920 x 1080 screen: the state's step plus the
//                     render of what it asks to repaint. Set against
//                     BM_RenderFull/1920/1080, it shows what drawing only the
//                     union of the old and the new selection saves.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "overlay/drag.hpp"

namespace {

zm::Image screen_picture(std::uint32_t width, std::uint32_t height) {
  zm::Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(image.stride() * height);
  std::uint32_t state = 0x9E3779B9u;
  for (auto& byte : image.pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state);
  }
  return image;
}

void render_whole(benchmark::State& state, bool all_selected) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  const zm::Image frozen = screen_picture(width, height);
  std::vector<std::uint8_t> shown(frozen.pixels.size());
  const zm::Rect whole{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  const zm::Rect selection =
      all_selected ? whole
                   : zm::Rect{static_cast<std::int32_t>(width / 4), static_cast<std::int32_t>(height / 4),
                              static_cast<std::int32_t>(width / 2), static_cast<std::int32_t>(height / 2)};
  for (auto _ : state) {
    zm::render_selection(frozen, shown, whole, selection);
    benchmark::DoNotOptimize(shown.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(shown.size()));
}

void BM_RenderFull(benchmark::State& state) { render_whole(state, false); }
BENCHMARK(BM_RenderFull)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_RenderCopy(benchmark::State& state) { render_whole(state, true); }
BENCHMARK(BM_RenderCopy)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1)) * 4;
  const zm::Image frozen = screen_picture(static_cast<std::uint32_t>(state.range(0)),
                                          static_cast<std::uint32_t>(state.range(1)));
  std::vector<std::uint8_t> shown(bytes);
  for (auto _ : state) {
    std::memcpy(shown.data(), frozen.pixels.data(), bytes);
    benchmark::DoNotOptimize(shown.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Memcpy)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state) {
  const zm::Image frozen = screen_picture(1920, 1080);
  std::vector<std::uint8_t> shown(frozen.pixels.size());
  zm::render_selection(frozen, shown, {0, 0, 1920, 1080}, {});
  zm::DragState drag(zm::PictureSize{1920, 1080});
  drag.press({500, 200});
  drag.move({1300, 800});  // 800 x 600
  std::int32_t right = 1300;
  for (auto _ : state) {
    // One pixel wider, then one narrower again, so every step is the same size.
    right = right == 1300 ? 1301 : 1300;
    const zm::DragStep step = drag.move({right, 800});
    if (step.repaint) zm::render_selection(frozen, shown, *step.repaint, drag.selection());
    benchmark::DoNotOptimize(shown.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
