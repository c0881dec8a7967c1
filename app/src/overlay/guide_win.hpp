#pragma once
// The window guide on screen: a 1-pixel dashed frame that follows the window
// or control under the pointer, so the user sees what a capture of the window
// under the pointer will take. It never takes the focus, and only its ring is
// part of the window, so the pointer, clicks and WindowFromPoint pass through
// its inside to the window being framed.
//
// One guide per thread at most, kept by the UI thread while the capture mode
// that aims at the window under the pointer is chosen.
#include <windows.h>

namespace zm {

inline constexpr wchar_t kGuideWindowClass[] = L"ZelmoraLine";

// Creates the guide and starts following the pointer, unless this thread
// already has one (then nothing changes). When the pointer rests on the
// guide's own ring, the guide frames `main_window` instead. Failures leave
// no guide and are not reported: the guide is only a help for aiming.
void show_guide(HWND main_window);

// Destroys this thread's guide, if there is one.
void destroy_guide();

}  // namespace zm
