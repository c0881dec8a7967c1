#include "grab/frame_source.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace zm {

namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// floor(a * b / c) with a 128-bit intermediate, saturated to 64 bits.
std::uint64_t mul_div(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  const unsigned __int128 q = static_cast<unsigned __int128>(a) * b / c;
  return q > kU64Max ? kU64Max : static_cast<std::uint64_t>(q);
}

std::uint64_t add_saturated(std::uint64_t a, std::uint64_t b) { return b > kU64Max - a ? kU64Max : a + b; }

}  // namespace

std::uint64_t ticks_from_counter(std::uint64_t counter, std::uint64_t frequency) {
  if (frequency < 2) frequency = 1;
  // Whole seconds and the remainder apart, so the usual case never leaves 64
  // bits; the remainder times 10^7 only needs more once the frequency passes
  // about 1.8 THz.
  const std::uint64_t seconds = counter / frequency;
  const std::uint64_t rest = counter % frequency;
  if (seconds > kU64Max / kTicksPerSecond) return kU64Max;
  return add_saturated(seconds * kTicksPerSecond, mul_div(rest, kTicksPerSecond, frequency));
}

std::uint64_t frame_due_time(std::uint64_t start, std::uint64_t index, std::uint32_t fps) {
  return add_saturated(start, mul_div(index, kTicksPerSecond, std::max<std::uint32_t>(fps, 1)));
}

std::uint64_t frames_elapsed(std::uint64_t start, std::uint64_t now, std::uint32_t fps) {
  if (now <= start) return 0;
  return mul_div(now - start, std::max<std::uint32_t>(fps, 1), kTicksPerSecond);
}

std::uint64_t SteadyFrameClock::now_ticks() {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, static_cast<std::intmax_t>(kTicksPerSecond)>>;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void SteadyFrameClock::sleep_us(std::uint32_t microseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void run_frame_source(FrameSourceParams params, FrameClock& clock, ScreenReader& screen, PointerOverlay& pointer) {
  // The session always hands these over; a missing one gets a private stand-in
  // so the loop never dereferences null.
  if (!params.stop) params.stop = std::make_shared<std::atomic<bool>>(false);
  if (!params.current_frame) params.current_frame = std::make_shared<std::atomic<std::uint64_t>>(0);
  if (!params.in_flight) params.in_flight = std::make_shared<std::atomic<std::uint64_t>>(0);
  const std::uint32_t fps = std::max<std::uint32_t>(params.fps, 1);

  bool duplication = screen.open_duplication();
  if (params.log) params.log->write_line("==== " + params.label + " " + (duplication ? "DXGI" : "GDI"));

  const std::int64_t width = std::max<std::int64_t>(params.rect.width(), 0);
  const std::int64_t height = std::max<std::int64_t>(params.rect.height(), 0);
  Rect rect = rect_with_size(params.rect.left, params.rect.top, width, height);
  const std::size_t frame_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // Every read lands in `scratch` and becomes the frame only when it
  // succeeds: a read that fails half way must not damage the frame that a
  // failed read repeats. Both buffers live as long as the loop, so this costs
  // a swap per frame, never an allocation.
  std::vector<std::uint8_t> frame(frame_bytes, 0);
  std::vector<std::uint8_t> scratch(frame_bytes, 0);

  clock.begin_precise_timing();
  std::uint64_t i = 0;
  bool frame_exists = false;
  bool reopened = false;
  const std::uint64_t limit = static_cast<std::uint64_t>(fps) * params.limit_seconds;

  for (;;) {
    if (params.stop->load()) break;

    const std::uint64_t now = clock.now_ticks();
    const std::uint64_t due = frame_due_time(params.start_time, i, fps);
    if (now < due) {
      // Rounded up: a sub-microsecond remainder must not turn into a busy loop.
      const std::uint64_t remaining_us = (due - now + 9) / 10;
      clock.sleep_us(static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining_us, kMaxSleepMicroseconds)));
      continue;
    }

    // Frames that fell due while this thread was late are skipped, never sent twice.
    i = std::max(i, frames_elapsed(params.start_time, now, fps));
    if (params.limit_enabled && i >= limit) break;

    if (params.position) {
      if (auto moved = params.position->position()) rect = rect_with_size(moved->left, moved->top, width, height);
    }

    bool read = false;
    bool repeat = false;
    while (duplication) {
      if (!screen.acquire_frames()) {
        // Access lost (a locked workstation, a mode change): one fresh set is
        // worth a try, a second loss means GDI for the rest of the recording.
        screen.close_duplication();
        if (reopened) {
          duplication = false;
          break;
        }
        reopened = true;
        duplication = screen.open_duplication();
        continue;
      }
      read = screen.copy_from_duplication(rect, scratch);
      break;
    }
    if (!read) read = screen.grab_gdi(rect, scratch);
    if (read) {
      frame.swap(scratch);
    } else {
      if (!frame_exists) {
        // Nothing to repeat yet: this index stays a gap on the time line.
        params.current_frame->store(++i);
        continue;
      }
      repeat = true;
    }
    // A repeated frame already carries the pointer from when it was read.
    if (params.draw_pointer && !repeat) pointer.overlay_pointer(frame, rect);

    frame_exists = true;
    if (params.in_flight->load() < kMaxFramesInFlight) {
      params.in_flight->fetch_add(1);
      std::vector<std::uint8_t> pixels = params.buffers ? params.buffers->take() : std::vector<std::uint8_t>{};
      pixels.assign(frame.begin(), frame.end());
      if (!params.sender.send(frame_message::Frame{i, std::move(pixels)})) {
        params.in_flight->fetch_sub(1);
        break;
      }
    }
    params.current_frame->store(++i);
  }

  clock.end_precise_timing();
  if (duplication) screen.close_duplication();
  params.sender.send(frame_message::End{i});
  params.stop->store(true);
  // Letting go of the sender here rather than at the caller's leisure lets the
  // encoder see the queue close as soon as the other producers are done.
  Sender<FrameMessage> gone = std::move(params.sender);
}

}  // namespace zm
