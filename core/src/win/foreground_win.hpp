#pragma once
// Bringing one of our windows to the foreground. Windows refuses
// SetForegroundWindow to a process that is not in the foreground; joining the
// foreground window's input thread for the moment of the call lets it through.
#include <windows.h>

namespace zm {

// SetForegroundWindow; if that fails and the foreground window belongs to
// another thread, attach this thread's input to that thread, try again, and
// detach. Returns whether `window` ended up in the foreground.
bool force_foreground(HWND window);

}  // namespace zm
