// The recording pipeline without a screen: the frame source reads from an
// in-memory desktop as fast as it can (its clock says every frame is already
// due) and a consumer thread takes and drops the frames, the way a fast
// encoder would. What is left is the pipeline's own cost: the read into the
// reused buffer, the copy that is sent, the queue and the hand-over. Its
// yardstick is a plain memcpy of one frame's bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#include "frame_allocations.hpp"
#include "grab/frame_source.hpp"

using zm::bench::g_frame_bytes;
using zm::bench::g_frames_live;
using zm::bench::g_frames_peak;

namespace {

using zm::FrameClock;
using zm::FrameMessage;
using zm::Rect;

// The desktop as one preallocated picture; "GDI" copies it into the buffer.
class MemoryScreen : public zm::ScreenReader {
 public:
  explicit MemoryScreen(std::size_t bytes) : desktop_(bytes) {
    for (std::size_t k = 0; k < bytes; ++k) desktop_[k] = static_cast<std::uint8_t>(k * 7);
  }
  bool open_duplication() override { return false; }
  void close_duplication() override {}
  bool acquire_frames() override { return false; }
  bool copy_from_duplication(const Rect&, std::span<std::uint8_t>) override { return false; }
  bool grab_gdi(const Rect&, std::span<std::uint8_t> dest) override {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(dest.data(), desktop_.data(), std::min(dest.size(), desktop_.size()));
    read_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return true;
  }
  double read_s = 0;  // time spent in the screen read itself, not the pipeline's

 private:
  std::vector<std::uint8_t> desktop_;
};

// Each reading is the due time of the next frame (rounded up), so the source
// never sleeps and never skips an index.
class EveryFrameDueClock : public FrameClock {
 public:
  EveryFrameDueClock(std::uint64_t start, std::uint32_t fps) : start_(start), fps_(fps) {}
  std::uint64_t now_ticks() override {
    const std::uint64_t k = reads_++;
    return start_ + (k * zm::kTicksPerSecond + fps_ - 1) / fps_;
  }
  void sleep_us(std::uint32_t) override { ++sleeps; }
  std::uint64_t sleeps = 0;

 private:
  std::uint64_t start_;
  std::uint32_t fps_;
  std::uint64_t reads_ = 0;
};

class NoPointer : public zm::PointerOverlay {
 public:
  void overlay_pointer(std::span<std::uint8_t>, const Rect&) override {}
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Median time of one memcpy of `bytes` between two warm buffers.
double memcpy_seconds(std::size_t bytes) {
  std::vector<std::uint8_t> from(bytes, 1);
  std::vector<std::uint8_t> to(bytes, 2);
  std::vector<double> runs;
  for (int k = 0; k < 15; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
    runs.push_back(seconds_since(t0));
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

constexpr std::uint32_t kFramesPerRun = 120;

void BM_FramePipeline(benchmark::State& state) {
  const auto width = static_cast<std::int32_t>(state.range(0));
  const auto height = static_cast<std::int32_t>(state.range(1));
  const std::size_t frame_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  MemoryScreen screen(frame_bytes);
  NoPointer pointer;
  const double memcpy_s = memcpy_seconds(frame_bytes);

  g_frame_bytes = frame_bytes;
  std::int64_t peak_buffers = 0;
  std::uint64_t frames = 0;
  std::uint64_t sent = 0;
  std::uint64_t sleeps = 0;
  double busy_s = 0;
  for (auto _ : state) {
    auto [sender, receiver] = zm::make_channel<FrameMessage>();
    auto in_flight = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto pool = state.range(2) ? std::make_shared<zm::FrameBufferPool>() : nullptr;
    const std::int64_t live_before = g_frames_live.load();
    g_frames_peak = live_before;
    const auto t0 = std::chrono::steady_clock::now();

    std::uint64_t received = 0;
    std::thread consumer([&, r = std::move(receiver)]() mutable {
      while (auto message = r.recv()) {
        if (auto* frame = std::get_if<zm::frame_message::Frame>(&*message)) {
          in_flight->fetch_sub(1);  // taken over, as the encoder does on receipt
          ++received;
          if (pool) pool->give_back(std::move(frame->pixels));
        }
      }
    });

    EveryFrameDueClock clock(1'000'000, kFramesPerRun);
    zm::FrameSourceParams params;
    params.sender = std::move(sender);
    params.stop = std::make_shared<std::atomic<bool>>(false);
    params.current_frame = std::make_shared<std::atomic<std::uint64_t>>(0);
    params.in_flight = in_flight;
    params.start_time = 1'000'000;
    params.rect = Rect{0, 0, width, height};
    params.fps = kFramesPerRun;
    params.limit_enabled = true;
    params.limit_seconds = 1;
    params.draw_pointer = false;
    params.buffers = pool;
    zm::run_frame_source(std::move(params), clock, screen, pointer);
    consumer.join();

    busy_s += seconds_since(t0);
    peak_buffers = std::max(peak_buffers, g_frames_peak.load() - live_before);
    frames += kFramesPerRun;
    sent += received;
    sleeps += clock.sleeps;
  }
  g_frame_bytes = std::numeric_limits<std::size_t>::max();

  const double per_frame_s = busy_s / static_cast<double>(frames);
  state.SetBytesProcessed(static_cast<std::int64_t>(frames * frame_bytes));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["sent_frac"] = static_cast<double>(sent) / static_cast<double>(frames);
  state.counters["sleeps"] = static_cast<double>(sleeps);
  state.counters["frame_ms"] = per_frame_s * 1e3;
  state.counters["memcpy_ms"] = memcpy_s * 1e3;
  state.counters["x_memcpy"] = per_frame_s / memcpy_s;
  // Without the read, which stands in for the screen: what the pipeline adds.
  const double own_s = (busy_s - screen.read_s) / static_cast<double>(frames);
  state.counters["own_ms"] = own_s * 1e3;
  state.counters["own_x_memcpy"] = own_s / memcpy_s;
  state.counters["peak_buffers"] = static_cast<double>(peak_buffers);
}
// Third argument: 1 when the consumer hands buffers back for reuse.
BENCHMARK(BM_FramePipeline)->Args({1920, 1080, 0})->Args({1920, 1080, 1})->Args({3840, 2160, 0})->Args({3840, 2160, 1})->UseRealTime()->Unit(benchmark::kMillisecond);

// The yardstick on its own: one frame's bytes between two warm buffers, and the
// same with a fresh destination each time (what sending a copy costs at least).
void BM_FrameMemcpy(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1)) * 4;
  std::vector<std::uint8_t> from(bytes, 1);
  std::vector<std::uint8_t> to(bytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FrameMemcpy)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_FrameCopyToFreshVector(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1)) * 4;
  std::vector<std::uint8_t> from(bytes, 1);
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(from.begin(), from.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FrameCopyToFreshVector)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

}  // namespace
