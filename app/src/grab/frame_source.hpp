#pragma once
// The recording's frame source: reads the screen at a fixed rate on its own
// thread and sends frames to the encoder. The schedule and every decision live
// here, portable; the screen, the clock and the pointer come through small
// interfaces so the loop runs deterministically in tests.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/geometry.hpp"
#include "recording/frame_pool.hpp"
#include "recording/frame_queue.hpp"

namespace zm {

inline constexpr std::uint64_t kTicksPerSecond = 10'000'000;  // 100-ns ticks

// Performance-counter value to 100-ns ticks without overflowing 64 bits
// (the plain counter * 10^7 / frequency overflows after about a day of uptime
// at 10 MHz). A frequency below 2 is taken as 1.
std::uint64_t ticks_from_counter(std::uint64_t counter, std::uint64_t frequency);

// When frame `index` falls due: start + index * 10^7 / fps ticks, exact and
// saturating instead of wrapping for absurd indices.
std::uint64_t frame_due_time(std::uint64_t start, std::uint64_t index, std::uint32_t fps);
// How many frame periods have passed from `start` to `now`: (now - start) * fps
// / 10^7, 0 when `now` lies before `start`.
std::uint64_t frames_elapsed(std::uint64_t start, std::uint64_t now, std::uint32_t fps);

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual std::uint64_t now_ticks() = 0;             // same clock as the session's start time
  virtual void sleep_us(std::uint32_t microseconds) = 0;
  // Raised timer resolution for the loop's lifetime (timeBeginPeriod(1) on Windows).
  virtual void begin_precise_timing() {}
  virtual void end_precise_timing() {}
};

// std::chrono::steady_clock and std::this_thread::sleep_for; leaves the timer
// resolution alone. Serves native runs, where no performance counter is at hand.
class SteadyFrameClock final : public FrameClock {
 public:
  std::uint64_t now_ticks() override;
  void sleep_us(std::uint32_t microseconds) override;
};

// The screen as the frame source reads it: desktop duplication, with GDI as
// the fallback. Buffers are rect.width() * rect.height() * 4 bytes; a read
// that fails may leave its buffer partly written.
class ScreenReader {
 public:
  virtual ~ScreenReader() = default;
  virtual bool open_duplication() = 0;
  virtual void close_duplication() = 0;
  virtual bool acquire_frames() = 0;  // timeout 0; failure leaves the set unusable
  virtual bool copy_from_duplication(const Rect& rect, std::span<std::uint8_t> dest) = 0;
  virtual bool grab_gdi(const Rect& rect, std::span<std::uint8_t> dest) = 0;  // without pointer
};

class PointerOverlay {
 public:
  virtual ~PointerOverlay() = default;
  virtual void overlay_pointer(std::span<std::uint8_t> pixels, const Rect& rect) = 0;
};

// Reports the recorded area's current top-left corner (for example the area
// window being moved while recording); the size never changes.
class PositionSource {
 public:
  virtual ~PositionSource() = default;
  virtual std::optional<Rect> position() = 0;
};

class LogWriter {
 public:
  virtual ~LogWriter() = default;
  virtual void write_line(std::string_view line) = 0;
};

struct FrameSourceParams {
  Sender<FrameMessage> sender;
  std::shared_ptr<LogWriter> log;  // optional
  std::string label;               // written with the log line
  bool limit_enabled = false;
  std::uint32_t limit_seconds = 0;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<std::atomic<std::uint64_t>> current_frame;
  std::shared_ptr<std::atomic<std::uint64_t>> in_flight;
  std::uint64_t start_time = 0;  // ticks, read once
  Rect rect;
  std::shared_ptr<PositionSource> position;  // optional
  std::uint32_t fps = 30;                    // never 0
  // Optional: buffers the encoder hands back, filled again instead of
  // allocating a new one for every frame.
  std::shared_ptr<FrameBufferPool> buffers;
  bool draw_pointer = true;
};

inline constexpr std::uint64_t kMaxFramesInFlight = 3;
inline constexpr std::uint32_t kMaxSleepMicroseconds = 10'000;

// Runs until the stop flag is set, the limit is reached or the receiver is
// gone; always ends by sending End with the frame count and setting the stop flag.
void run_frame_source(FrameSourceParams params, FrameClock& clock, ScreenReader& screen, PointerOverlay& pointer);

}  // namespace zm
