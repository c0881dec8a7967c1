// Building the clipboard's CF_DIB block of a full-HD capture, against the
// floor for touching that many bytes: one memcpy of a block of the same size
// into a buffer that already exists. clipboard_dib also allocates its block
// (zero-filled) each time, as the copy does in use.
//
// BM_ClipboardDib      clipboard_dib of a 1920 x 1080 picture.
// BM_MemcpyDibSized    memcpy of 40 + 5760 * 1080 bytes.
// Both report bytes per second of the block written.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "output/clipboard.hpp"

namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

zm::Image capture() {
  zm::Image image;
  image.width = kWidth;
  image.height = kHeight;
  image.pixels.resize(std::size_t{kWidth} * kHeight * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 4099);
  return image;
}

void BM_ClipboardDib(benchmark::State& state) {
  const zm::Image image = capture();
  std::size_t size = 0;
  for (auto _ : state) {
    auto block = zm::clipboard_dib(image);
    benchmark::DoNotOptimize(block);
    size = block ? block->size() : 0;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ClipboardDib)->Unit(benchmark::kMicrosecond);

void BM_MemcpyDibSized(benchmark::State& state) {
  const std::size_t size = zm::clipboard_dib_size(kWidth, kHeight)->total;
  const std::vector<std::uint8_t> source(size, 0x5A);
  std::vector<std::uint8_t> target(size);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), size);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_MemcpyDibSized)->Unit(benchmark::kMicrosecond);

}  // namespace
