#pragma once
// The capture hotkey of the main window.
#include <windows.h>

#include <cstdint>

#include "model/app_state.hpp"
#include "prefs/store.hpp"
#include "wnd/hotkey.hpp"

namespace zm {

// The hotkey's identifier: its WM_HOTKEY starts a capture.
inline constexpr int kCaptureHotkeyId = 1;

// Replaces the main window's hotkey with the stored value's key. False when
// the system refuses it (another program holds the key).
bool register_hotkey(HWND main_window, std::uint32_t stored);

// The hotkey box's choice: registered and stored when the key is free;
// otherwise the user is told that another program uses it and the
// preference stays. Shows a message box: the state must be free.
bool apply_hotkey(const StateHandle& state, PrefStore& store, KeyRecord record);

// Start-up: registers the stored hotkey (Print Screen when none is stored;
// a code outside the key table is registered as it is). False when another
// program holds the key.
bool register_stored_hotkey(HWND main_window, PrefStore& store);

// Start-up, after the set-up is finished and the state is free: tells the
// user that the key is taken and opens the settings on the page that holds
// the hotkey box.
void report_hotkey_taken(const StateHandle& state);

}  // namespace zm
