#pragma once
// The recording frame source on Windows: the performance counter as its
// clock, desktop duplication or GDI as its screen, the system pointer.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "grab/duplication.hpp"
#include "grab/dxgi_win.hpp"
#include "grab/frame_source.hpp"
#include "model/joinable_thread.hpp"
#include "win/handles_win.hpp"

namespace zm {

// Now in 100-ns ticks of the performance counter: the clock of a session's
// start time and of the frame schedule.
std::uint64_t performance_ticks();

class QpcFrameClock final : public FrameClock {
 public:
  QpcFrameClock();
  ~QpcFrameClock() override;
  QpcFrameClock(const QpcFrameClock&) = delete;
  QpcFrameClock& operator=(const QpcFrameClock&) = delete;

  std::uint64_t now_ticks() override;
  void sleep_us(std::uint32_t microseconds) override;
  void begin_precise_timing() override;
  void end_precise_timing() override;

 private:
  UniqueHandle timer_;  // null: sleeps fall back to whole milliseconds
  bool precise_ = false;
};

// Desktop duplication while it works, GDI otherwise. Owns the duplication set.
// Duplication is not even tried once `support` knows the platform cannot do
// it, and a permanent refusal met here is noted there for later captures.
class Win32ScreenReader final : public ScreenReader {
 public:
  explicit Win32ScreenReader(DuplicationSupport& support = process_duplication_support()) : support_(support) {}

  bool open_duplication() override;
  void close_duplication() override;
  bool acquire_frames() override;
  bool copy_from_duplication(const Rect& rect, std::span<std::uint8_t> dest) override;
  bool grab_gdi(const Rect& rect, std::span<std::uint8_t> dest) override;

 private:
  DuplicationSupport& support_;
  std::optional<DuplicationSet> set_;
};

class Win32PointerOverlay final : public PointerOverlay {
 public:
  void overlay_pointer(std::span<std::uint8_t> pixels, const Rect& rect) override;
};

// Runs the frame source on a new thread (2 MiB stack) and returns at once.
// The session learns the end from the End message and the stop flag; the
// owner returned here waits for the thread's last steps (timer, duplication
// set and buffers released) when it is dropped.
[[nodiscard]] JoinableThread start_frame_source(FrameSourceParams params);

}  // namespace zm
