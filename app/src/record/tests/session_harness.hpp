#pragma once
// Whole recording sessions in a native test: the real session code and the
// real frame source, over a screen that paints every read a new shade, a
// clock that moves only when the frame source sleeps, std::threads that are
// counted, and a wake-up that the test can wait for. The codec comes from
// the fake (with or without the real component behind it).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "grab/frame_source.hpp"
#include "record/posix_log.hpp"
#include "record/session.hpp"
#include "record/tests/fake_codec.hpp"

namespace zm::test {

// Every read succeeds and paints the frame one shade further, so the frames
// the writer gets differ from one another.
class ShadeScreen final : public ScreenReader {
 public:
  bool open_duplication() override { return false; }
  void close_duplication() override {}
  bool acquire_frames() override { return false; }
  bool copy_from_duplication(const Rect&, std::span<std::uint8_t>) override { return false; }
  bool grab_gdi(const Rect&, std::span<std::uint8_t> dest) override {
    const auto shade = static_cast<std::uint8_t>(reads_++ * 8);
    for (std::size_t i = 0; i + 3 < dest.size(); i += 4) {
      dest[i] = shade;
      dest[i + 1] = static_cast<std::uint8_t>(255 - shade);
      dest[i + 2] = 0x40;
      dest[i + 3] = 0xFF;
    }
    return true;
  }

 private:
  std::uint32_t reads_ = 0;
};

// Time moves only when the frame source sleeps; the thread yields meanwhile
// so the encoder gets its turn.
class SleepDrivenClock final : public FrameClock {
 public:
  std::uint64_t now_ticks() override { return t_; }
  void sleep_us(std::uint32_t us) override {
    t_ += std::uint64_t{us} * 10;
    std::this_thread::yield();
  }

 private:
  std::uint64_t t_ = 0;
};

class NoPointer final : public PointerOverlay {
 public:
  void overlay_pointer(std::span<std::uint8_t>, const Rect&) override {}
};

class SessionHarness {
 public:
  FakeCodec codec;
  // Until this is opened, the frame source waits before its first read.
  std::promise<void> gate;
  bool gated = false;
  std::atomic<int> threads_started{0};
  std::atomic<int> threads_running{0};
  std::atomic<bool> codec_missing{false};

  SessionServices services() {
    SessionServices s;
    s.check_codec = [this]() -> CodecCheck {
      if (codec_missing.load()) return std::unexpected(CodecMissing{});
      return codec.api();
    };
    s.start_thread = [this](std::function<void()> body) { return counted(std::move(body)); };
    std::shared_future<void> opened = opened_;
    const bool wait_for_gate = gated;
    s.start_frame_source = [this, opened, wait_for_gate](FrameSourceParams params) {
      auto owned = std::make_shared<FrameSourceParams>(std::move(params));
      return counted([owned, opened, wait_for_gate] {
        if (wait_for_gate) opened.wait();
        SleepDrivenClock clock;
        ShadeScreen screen;
        NoPointer pointer;
        run_frame_source(std::move(*owned), clock, screen, pointer);
      });
    };
    s.wake = [this] {
      std::lock_guard lock(mutex_);
      ++wakes_;
      woken_.notify_all();
    };
    s.now_ticks = [] { return std::uint64_t{0}; };
    s.local_time = [] { return LocalStamp{2024, 0, 6, 11, 9, 30, 15}; };
    s.append_log_line = posix_append_log_line;
    s.remove_file = posix_remove_file;
    s.open_output_file = open_posix_output_file;
    return s;
  }

  // Waits for the encoder's wake-up. The limit only keeps a broken session
  // from hanging the run; it is no claim about speed.
  bool wait_for_wake() {
    std::unique_lock lock(mutex_);
    return woken_.wait_for(lock, std::chrono::seconds(60), [&] { return wakes_ > 0; });
  }
  int wakes() {
    std::lock_guard lock(mutex_);
    return wakes_;
  }

 private:
  JoinableThread counted(std::function<void()> body) {
    ++threads_started;
    ++threads_running;
    return start_std_thread([this, body = std::move(body)] {
      body();
      --threads_running;
    });
  }

  std::shared_future<void> opened_ = gate.get_future().share();
  std::mutex mutex_;
  std::condition_variable woken_;
  int wakes_ = 0;
};

}  // namespace zm::test
