#pragma once
// The Win32 side of a view's child window: the window class every view
// window has, and how its procedure finds the view it belongs to.
#include <windows.h>

namespace dunmere::platform {

inline constexpr wchar_t kViewWindowClass[] = L"DunmereUIView";

// The owner handed to create_child, stored with the window as it was
// created; null for any other window.
void* view_window_owner(HWND window);

}  // namespace dunmere::platform
