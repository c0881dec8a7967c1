#include "grab/frame_source_win.hpp"

#include <mmsystem.h>

#include <memory>
#include <utility>

#include "grab/gdi_win.hpp"
#include "grab/screen_win.hpp"
#include "sys/thread_win.hpp"

namespace zm {
namespace {

// Not in every SDK's headers; Windows 10 1803 and later understand it.
constexpr DWORD kHighResolutionTimer = 0x00000002;

std::uint64_t performance_frequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return static_cast<std::uint64_t>(frequency.QuadPart);
}

HANDLE create_sleep_timer() {
  // A high-resolution timer sleeps to the microsecond; the ordinary one
  // still keeps to the 1 ms resolution the loop raises.
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (!timer) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  return timer;
}

}  // namespace

std::uint64_t performance_ticks() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  static const std::uint64_t frequency = performance_frequency();
  return ticks_from_counter(static_cast<std::uint64_t>(counter.QuadPart), frequency);
}

QpcFrameClock::QpcFrameClock() : timer_(create_sleep_timer()) {}

QpcFrameClock::~QpcFrameClock() { end_precise_timing(); }

std::uint64_t QpcFrameClock::now_ticks() { return performance_ticks(); }

void QpcFrameClock::sleep_us(std::uint32_t microseconds) {
  if (microseconds == 0) return;
  if (timer_) {
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(microseconds) * 10;  // negative: relative, in 100 ns
    if (SetWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(timer_.get(), INFINITE);
      return;
    }
  }
  Sleep((microseconds + 999) / 1000);
}

void QpcFrameClock::begin_precise_timing() {
  if (!precise_) precise_ = timeBeginPeriod(1) == TIMERR_NOERROR;
}

void QpcFrameClock::end_precise_timing() {
  if (precise_) timeEndPeriod(1);
  precise_ = false;
}

bool Win32ScreenReader::open_duplication() {
  // An old set goes first: the system allows only so many duplications of a monitor.
  set_.reset();
  if (!support_.worth_trying()) return false;
  auto opened = zm::open_duplication();
  if (!opened) {
    support_.note_failure(opened.error());
    return false;
  }
  set_ = std::move(*opened);
  return true;
}

void Win32ScreenReader::close_duplication() { set_.reset(); }

bool Win32ScreenReader::acquire_frames() { return set_ && zm::acquire_frames(*set_, 0); }

bool Win32ScreenReader::copy_from_duplication(const Rect& rect, std::span<std::uint8_t> dest) {
  return set_ && zm::copy_from_duplication(*set_, rect, dest);
}

bool Win32ScreenReader::grab_gdi(const Rect& rect, std::span<std::uint8_t> dest) {
  return grab_gdi_into(rect, false, dest);
}

void Win32PointerOverlay::overlay_pointer(std::span<std::uint8_t> pixels, const Rect& rect) {
  zm::overlay_pointer(pixels, rect);
}

JoinableThread start_frame_source(FrameSourceParams params) {
  // One owner of the parameters: a stray copy of the sending end would keep
  // the queue open for the encoder after the frame source has ended.
  auto owned = std::make_shared<FrameSourceParams>(std::move(params));
  return spawn_joinable([owned] {
    // Timer, duplication set and buffers all belong to this thread.
    QpcFrameClock clock;
    Win32ScreenReader screen;
    Win32PointerOverlay pointer;
    run_frame_source(std::move(*owned), clock, screen, pointer);
  });
}

}  // namespace zm
