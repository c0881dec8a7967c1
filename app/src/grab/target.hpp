#pragma once
// What a one-shot capture is aimed at, and the size rule it obeys.
#include <cstdint>

#include "model/geometry.hpp"

namespace zm {

// The numbers are the stored ones.
struct CaptureTarget {
  enum class Kind : std::uint32_t { MonitorUnderPointer = 0, ForegroundWindow = 1, WindowUnderPointer = 2, Explicit = 3 };
  Kind kind = Kind::MonitorUnderPointer;
  Rect rect;  // Explicit only

  static CaptureTarget monitor_under_pointer() { return {Kind::MonitorUnderPointer, {}}; }
  static CaptureTarget foreground_window() { return {Kind::ForegroundWindow, {}}; }
  static CaptureTarget window_under_pointer() { return {Kind::WindowUnderPointer, {}}; }
  static CaptureTarget explicit_rect(Rect r) { return {Kind::Explicit, r}; }
};

// The one-shot capture's size clamp: width and height at least 1 and at most
// those of the virtual screen (itself taken as at least 1 x 1); left and top
// are kept, the position is not clamped.
Rect clamp_capture_rect(const Rect& r, const Rect& virtual_screen);

}  // namespace zm
