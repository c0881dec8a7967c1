#pragma once
// The native child window of a view, behind an interface so that attaching
// runs the same sequence with a real window (Win32) and without one (native
// tests, which substitute a recording host).
#include <cstdint>

#include "dom/status.hpp"

namespace dunmere::platform {

// An opaque native window (an HWND on Windows).
using WindowHandle = void*;

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Creates the view's child window inside `parent`, not yet shown. A
  // failure writes the last error ("attach: parent is not a window",
  // "RegisterClassEx failed (%lu)", "CreateWindowEx failed (%lu)") and
  // returns status 4. `owner` is stored with the window for its messages.
  virtual Result<WindowHandle> create_child(WindowHandle parent, bool composited, void* owner) = 0;
  virtual void destroy(WindowHandle window) = 0;
  // Moves and sizes without activating and without changing the z-order.
  virtual void set_bounds(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height) = 0;
  virtual void show(WindowHandle window, bool visible) = 0;
  virtual void invalidate(WindowHandle window) = 0;
  virtual void set_scale_override(WindowHandle window, float scale) = 0;
};

// The host views use: Win32 windows on Windows; on other systems one that
// refuses every parent ("attach: parent is not a window").
WindowHost& default_window_host();

}  // namespace dunmere::platform
