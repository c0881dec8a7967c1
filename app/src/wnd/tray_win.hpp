#pragma once
// The notification-area icon: its tooltip, the shell's restart, and its menu.
#include <windows.h>

#include <string>

#include "model/app_state.hpp"

namespace zm {

// The icon's callback message (its mouse messages arrive in LOWORD(lParam)).
inline constexpr UINT kTrayMessage = WM_APP + 2;

// Shows the icon with the current tooltip, adding it when the shell does not
// know it yet (at start-up and after the shell restarted).
void tray_update();
// Stores the tooltip text and updates the icon.
void tray_set_tip(const std::string& text);
// The application menu at the pointer; the chosen command runs.
void show_tray_menu(const StateHandle& state);

}  // namespace zm
