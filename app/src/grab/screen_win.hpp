#pragma once
// Screens, windows and the pointer as the system reports them. Nothing here
// keeps state: every call asks the system afresh.
#include <windows.h>

#include <cstdint>
#include <span>

#include "grab/target.hpp"

namespace zm {

// The system's RECT as ours; the layouts are the same.
inline Rect to_rect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// The bounding rectangle of all monitors.
Rect virtual_screen_rect();

// The pointer position; (0, 0) when the system cannot tell.
Point cursor_pos();

// The colour of the screen pixel under the pointer as a COLORREF: red in the
// lowest byte, then green, then blue, highest byte 0. CLR_INVALID when the
// screen cannot be read.
std::uint32_t pixel_at_cursor();

// The visible frame of a window: the extended frame bounds, which leave out
// the invisible resize borders and the shadow; the window rectangle when DWM
// cannot answer; (0, 0, 0, 0) when neither can.
Rect window_frame_rect(HWND window);

struct WindowRects {
  Rect window;  // GetWindowRect
  Rect frame;   // extended frame bounds, or `window` when DWM cannot answer
};
// Both rectangles, for placing one window exactly over another's visible frame.
WindowRects window_rects(HWND window);

// The rectangle a capture is aimed at. A window target without a window
// (no foreground window, nothing under the pointer) falls back to the monitor
// under the pointer.
Rect resolve_target(const CaptureTarget& target);

// Draws the current pointer into a top-down 32-bit picture of `rect`,
// composed over the pixels already there so inverting and translucent
// pointers look as on screen. `pixels` must hold at least width * height * 4
// bytes; any failure leaves the picture without a pointer.
void overlay_pointer(std::span<std::uint8_t> pixels, const Rect& rect);

}  // namespace zm
