// A whole recording session at 1920 x 1080, 30 frames per second, on the
// real clock, into the real codec component (natively: libx264): the
// session, the frame source and the encoder thread as the program runs
// them, over a screen that paints a moving pattern into every frame. What
// it tells: how many frames the source had to drop because the encoder was
// behind, how long the component takes per frame, how many frame buffers are
// alive at most, and how long a stop takes until the file is complete.
//
// One run of ZM_BENCH_SECONDS seconds (60 unless set).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <new>
#include <span>
#include <thread>
#include <vector>

#include "frame_allocations.hpp"
#include "record/codec_linked.hpp"
#include "record/posix_log.hpp"
#include "record/session.hpp"

using zm::bench::g_frame_bytes;
using zm::bench::g_frames_live;
using zm::bench::g_frames_peak;

namespace {

using Clock = std::chrono::steady_clock;

// The component's picture call, timed; the rest passes straight through.
struct Timed {
  zm::CodecApi real;
  std::mutex mutex;
  std::vector<double> video_ms;
};
Timed& timed() {
  static Timed t;
  return t;
}
std::int32_t timed_video(zcd_handle* handle, const std::uint8_t* pixels, std::int32_t stride, std::uint64_t index) {
  const auto t0 = Clock::now();
  const std::int32_t result = timed().real.video(handle, pixels, stride, index);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::lock_guard lock(timed().mutex);
  timed().video_ms.push_back(ms);
  return result;
}

// A screencast: a still desktop with a bar that moves every frame, so the
// encoder has work but most of the picture repeats.
class MovingBarScreen final : public zm::ScreenReader {
 public:
  bool open_duplication() override { return false; }
  void close_duplication() override {}
  bool acquire_frames() override { return false; }
  bool copy_from_duplication(const zm::Rect&, std::span<std::uint8_t>) override { return false; }
  bool grab_gdi(const zm::Rect& rect, std::span<std::uint8_t> dest) override {
    const auto width = static_cast<std::size_t>(rect.width());
    const auto height = static_cast<std::size_t>(rect.height());
    if (desktop_.size() != dest.size()) {
      desktop_.resize(dest.size());
      for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
          std::uint8_t* p = desktop_.data() + (y * width + x) * 4;
          p[0] = static_cast<std::uint8_t>(0x30 + (x / 64) * 8);
          p[1] = static_cast<std::uint8_t>(0x40 + (y / 64) * 8);
          p[2] = static_cast<std::uint8_t>((x ^ y) & 0x1F);
          p[3] = 0xFF;
        }
      }
    }
    std::memcpy(dest.data(), desktop_.data(), dest.size());
    const std::size_t bar = (reads_++ * 16) % width;
    for (std::size_t y = height / 3; y < 2 * height / 3; ++y) {
      std::uint8_t* row = dest.data() + (y * width + bar) * 4;
      std::memset(row, 0xE0, std::min<std::size_t>(64, width - bar) * 4);
    }
    return true;
  }

 private:
  std::vector<std::uint8_t> desktop_;
  std::size_t reads_ = 0;
};

class NoPointer final : public zm::PointerOverlay {
 public:
  void overlay_pointer(std::span<std::uint8_t>, const zm::Rect&) override {}
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void BM_SessionPipeline(benchmark::State& state) {
  const char* env = std::getenv("ZM_BENCH_SECONDS");
  const int seconds = env ? std::max(1, std::atoi(env)) : 60;
  const std::int32_t width = 1920;
  const std::int32_t height = 1080;
  const std::size_t frame_bytes = static_cast<std::size_t>(width) * height * 4;
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zm_bench_session.mp4";

  timed().real = zm::linked_codec_api();
  zm::CodecApi api = timed().real;
  api.video = timed_video;

  for (auto _ : state) {
    timed().video_ms.clear();
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    Clock::time_point ended;

    zm::SessionServices services;
    services.check_codec = [api]() -> zm::CodecCheck { return api; };
    services.start_thread = zm::start_std_thread;
    services.start_frame_source = [](zm::FrameSourceParams params) {
      auto owned = std::make_shared<zm::FrameSourceParams>(std::move(params));
      return zm::start_std_thread([owned] {
        zm::SteadyFrameClock clock;
        MovingBarScreen screen;
        NoPointer pointer;
        zm::run_frame_source(std::move(*owned), clock, screen, pointer);
      });
    };
    services.wake = [&] {
      std::lock_guard lock(mutex);
      ended = Clock::now();
      done = true;
      woken.notify_all();
    };
    services.now_ticks = [] { return zm::SteadyFrameClock().now_ticks(); };
    services.local_time = zm::posix_local_time;
    services.append_log_line = zm::posix_append_log_line;
    services.remove_file = zm::posix_remove_file;

    zm::RecordingRequest request;
    request.output_path = file.string();
    request.format = zm::recording_format::Mp4{};
    request.rect = zm::Rect{0, 0, width, height};
    request.fps = 30;
    request.draw_pointer = false;

    const std::int64_t live_before = g_frames_live.load();
    g_frames_peak = live_before;
    g_frame_bytes = frame_bytes;
    auto session = zm::start_session(request, services);
    if (!session) {
      state.SkipWithError(session.error().raw().c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Clock::time_point stop_at = Clock::now();
    zm::stop_session(*session);
    {
      std::unique_lock lock(mutex);
      woken.wait(lock, [&] { return done; });
    }
    const std::optional<zm::RecordingEnd> end = session->result->take();
    session = std::unexpected(zm::ErrorText::finished(""));
    g_frame_bytes = std::numeric_limits<std::size_t>::max();

    const std::vector<double> ms = timed().video_ms;
    const std::uint64_t frames = end ? end->frames : 0;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["encoded"] = static_cast<double>(ms.size());
    state.counters["dropped"] = static_cast<double>(frames - std::min<std::uint64_t>(frames, ms.size()));
    state.counters["enc_ms_median"] = percentile(ms, 0.5);
    state.counters["enc_ms_p95"] = percentile(ms, 0.95);
    state.counters["peak_frame_buffers"] = static_cast<double>(g_frames_peak.load() - live_before);
    state.counters["stop_to_complete_ms"] = std::chrono::duration<double, std::milli>(ended - stop_at).count();
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["error"] = end && end->error ? 1 : 0;
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_SessionPipeline)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
