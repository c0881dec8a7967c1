// How close to its due time each frame is read, with the real clock and real
// sleeps: a 10-second recording at 30 fps of a tiny area. Each read stamps the
// clock into the frame's first pixels, so lateness is measured where the
// screen is read, not where the consumer happens to wake up; the latter is
// reported too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "grab/frame_source.hpp"

namespace {

using zm::Rect;

class StampingScreen : public zm::ScreenReader {
 public:
  explicit StampingScreen(zm::FrameClock& clock) : clock_(clock) {}
  bool open_duplication() override { return false; }
  void close_duplication() override {}
  bool acquire_frames() override { return false; }
  bool copy_from_duplication(const Rect&, std::span<std::uint8_t>) override { return false; }
  bool grab_gdi(const Rect&, std::span<std::uint8_t> dest) override {
    const std::uint64_t now = clock_.now_ticks();
    std::memcpy(dest.data(), &now, sizeof now);
    return true;
  }

 private:
  zm::FrameClock& clock_;
};

class NoPointer : public zm::PointerOverlay {
 public:
  void overlay_pointer(std::span<std::uint8_t>, const Rect&) override {}
};

double percentile_ms(std::vector<double> ticks, double fraction) {
  if (ticks.empty()) return 0;
  std::sort(ticks.begin(), ticks.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(ticks.size() - 1) + 0.5);
  return ticks[std::min(at, ticks.size() - 1)] / 1e4;
}

void BM_FrameSchedule(benchmark::State& state) {
  constexpr std::uint32_t kFps = 30;
  constexpr std::uint32_t kSeconds = 10;
  std::vector<double> read_late;
  std::vector<double> recv_late;
  std::uint64_t end_count = 0;
  for (auto _ : state) {
    zm::SteadyFrameClock clock;
    StampingScreen screen(clock);
    NoPointer pointer;
    auto [sender, receiver] = zm::make_channel<zm::FrameMessage>();
    auto in_flight = std::make_shared<std::atomic<std::uint64_t>>(0);
    const std::uint64_t start = clock.now_ticks();

    std::thread consumer([&, r = std::move(receiver)]() mutable {
      while (auto message = r.recv()) {
        const std::uint64_t now = clock.now_ticks();
        if (auto* frame = std::get_if<zm::frame_message::Frame>(&*message)) {
          in_flight->fetch_sub(1);
          std::uint64_t read_at = 0;
          std::memcpy(&read_at, frame->pixels.data(), sizeof read_at);
          const std::uint64_t due = zm::frame_due_time(start, frame->index, kFps);
          read_late.push_back(static_cast<double>(read_at) - static_cast<double>(due));
          recv_late.push_back(static_cast<double>(now) - static_cast<double>(due));
        } else if (auto* end = std::get_if<zm::frame_message::End>(&*message)) {
          end_count = end->frame_count;
        }
      }
    });

    zm::FrameSourceParams params;
    params.sender = std::move(sender);
    params.stop = std::make_shared<std::atomic<bool>>(false);
    params.current_frame = std::make_shared<std::atomic<std::uint64_t>>(0);
    params.in_flight = in_flight;
    params.start_time = start;
    params.rect = Rect{0, 0, 64, 64};
    params.fps = kFps;
    params.limit_enabled = true;
    params.limit_seconds = kSeconds;
    params.draw_pointer = false;
    zm::run_frame_source(std::move(params), clock, screen, pointer);
    consumer.join();
  }
  state.counters["frames"] = static_cast<double>(read_late.size());
  state.counters["end"] = static_cast<double>(end_count);
  state.counters["late_med_ms"] = percentile_ms(read_late, 0.5);
  state.counters["late_p99_ms"] = percentile_ms(read_late, 0.99);
  state.counters["late_max_ms"] = percentile_ms(read_late, 1.0);
  state.counters["recv_med_ms"] = percentile_ms(recv_late, 0.5);
  state.counters["recv_p99_ms"] = percentile_ms(recv_late, 0.99);
}
BENCHMARK(BM_FrameSchedule)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
