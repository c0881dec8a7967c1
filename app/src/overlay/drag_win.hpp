#pragma once
// The drag selection on the real screen: the whole virtual screen frozen in a
// topmost window, dimmed, with the rectangle the user drags out shown at full
// brightness. What is drawn and when the drag ends is decided in drag.hpp;
// this is the window, its painting and its message loop.
#include <windows.h>

#include "grab/capture.hpp"
#include "overlay/drag.hpp"

namespace zm {

// Reads the whole virtual screen (without the pointer), covers it with the
// frozen picture and returns when the user has chosen a rectangle or given
// up. Runs a message loop of its own on the calling thread, so the program's
// timers, hotkey and wake-ups are still served meanwhile; the caller must not
// hold the application state across it.
//
// `main_window` is disabled while the overlay is up and afterwards left as it
// was found (a window something else had disabled stays disabled); it may be
// null. A quit message that arrives meanwhile ends the drag without a result
// and is posted again, so the caller's loop still sees it.
//
// Selected: the chosen part of the picture, undimmed, with its screen
// rectangle. ScreenUnreadable: the screen could not be read; the caller tells
// the user (`error` is the message). Cancelled: the user gave up, or the
// overlay could not be set up; nothing to tell.
DragOutcome run_drag_selection(HWND main_window);

// The same over a picture already taken: the overlay covers `frozen.rect`.
// Nothing happens (Cancelled) when the picture and its rectangle differ in
// size or the picture is too large to show.
DragOutcome run_drag_selection_on(HWND main_window, const Capture& frozen);

}  // namespace zm
