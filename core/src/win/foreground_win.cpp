#include "win/foreground_win.hpp"

namespace zm {

bool force_foreground(HWND window) {
  if (SetForegroundWindow(window)) return true;
  HWND foreground = GetForegroundWindow();
  const DWORD foreground_thread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
  const DWORD me = GetCurrentThreadId();
  if (foreground_thread == 0 || foreground_thread == me) return GetForegroundWindow() == window;
  if (AttachThreadInput(me, foreground_thread, TRUE)) {
    SetForegroundWindow(window);
    AttachThreadInput(me, foreground_thread, FALSE);
  }
  return GetForegroundWindow() == window;
}

}  // namespace zm
