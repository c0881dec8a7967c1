#pragma once
// The UI thread's globals: one instance for the whole run, reached only from
// the UI thread.
#include <windows.h>

#include <memory>
#include <string>

#include "model/app_state.hpp"
#include "wnd/operations.hpp"
#include "wnd/router.hpp"

namespace zm {

inline constexpr UINT kWakeUpMessage = WM_APP + 1;
inline constexpr WPARAM kRemoteShow = 1;
inline constexpr WPARAM kRemoteQuit = 2;
inline constexpr UINT kTrayIconId = 1;

// The state the main window works on, the operations it calls, and the
// router that keeps its messages in order while the state is busy.
struct MainWindowHandler {
  StateHandle state;
  MainWindowOps ops;
  std::unique_ptr<MessageRouter> router;
};

struct UiGlobals {
  HWND main_window = nullptr;
  HICON small_icon = nullptr;  // owned by start-up, which outlives the window
  UINT taskbar_created = 0;
  std::string tray_tooltip;
  std::shared_ptr<MainWindowHandler> handler;
};
UiGlobals& ui();

// Installs the handler; from then on the main window's messages reach
// `state` through `ops`.
void install_main_window_handler(StateHandle state, MainWindowOps ops);
// Clears every global (the end of the run, or a failed start).
void clear_ui_globals();

// Any thread may call this.
void post_wakeup(HWND main_window);

}  // namespace zm
