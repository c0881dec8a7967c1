#pragma once
// The hidden main window: the target of every message other processes and our
// own workers send, and the owner of the message loop's lifetime.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "startup/app_state.hpp"

namespace zm {

inline constexpr UINT kWakeUpMessage = WM_APP + 1;
inline constexpr WPARAM kRemoteShow = 1;
inline constexpr WPARAM kRemoteQuit = 2;
inline constexpr UINT kTrayIconId = 1;
inline constexpr int kMainWidthCss = 200;
inline constexpr int kMainHeightCss = 210;
inline constexpr int kMainHeightColorPickerCss = 290;

using SharedState = std::shared_ptr<StateCell<AppState>>;

// The UI thread's globals, one instance for the whole run.
struct UiGlobals {
  HWND main_window = nullptr;
  HICON small_icon = nullptr;
  bool small_icon_owned = false;
  UINT taskbar_created = 0;
  std::string tray_tooltip;
  SharedState handler;  // the MainWindowHandler: state plus the operations below
};
UiGlobals& ui();

bool register_main_window_class(HINSTANCE instance);
HWND create_main_window(HINSTANCE instance, AreaKind area, std::string_view language);
// Client area of 200 x 210 (290 for the colour picker) CSS pixels plus the
// caption, centred in the work area of the nearest monitor.
void size_main_window(HWND window, AreaKind area);

void show_main(AppState& state);
void quit(AppState& state);
void request_quit(AppState& state);
// Any thread may call this.
void post_wakeup(HWND main_window);

}  // namespace zm
