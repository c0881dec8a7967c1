#pragma once
// What Zelmora keeps outside its own key: the Run entry that starts it with
// Windows, and the keyboard setting that would let the system's snipping
// tool take the Print Screen key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "prefs/store.hpp"

namespace zm {

inline constexpr std::uint32_t kPrintScreenHotkey = 44;

// The Run entry's text for an executable path: "\"<path>\" /start".
std::string autostart_command(std::string_view exe_path);
// On: writes the Run entry (no path = failure). Off: deletes it.
bool set_autostart(PrefStore& store, bool on, const std::optional<std::string>& exe_path);
// Start-up: when the Run entry exists, rewrite it with the current path.
// Returns whether it existed.
bool refresh_autostart(PrefStore& store, const std::optional<std::string>& exe_path);

// Start-up: PrintScreenKeyForSnippingEnabled = 0 when `hotkey` is missing or
// Print Screen without modifiers. Returns whether it wrote the value.
bool keep_print_screen_for_us(PrefStore& store);

}  // namespace zm
