/*
 * Builds and maintains the Run entry that launches the executable with a /start argument, and
 * clears the snipping-tool Print Screen setting when the stored hotkey is missing or equals
 * kPrintScreenHotkey. Each function returns the store's success flag, except refresh_autostart,
 * which reports whether the entry existed.
 */
#include "prefs/autostart.hpp"

namespace zm {

std::string autostart_command(std::string_view exe_path) {
  std::string out;
  // Nine extra characters: the two quotes, a space and /start.
  out.reserve(exe_path.size() + 9);
  out += '"';
  out += exe_path;
  out += "\" /start";
  return out;
}

bool set_autostart(PrefStore& store, bool on, const std::optional<std::string>& exe_path) {
  if (!on) return store.delete_value(kRunKey, kRunValue);
  if (!exe_path || exe_path->empty()) return false;
  return store.write_string(kRunKey, kRunValue, autostart_command(*exe_path));
}

bool refresh_autostart(PrefStore& store, const std::optional<std::string>& exe_path) {
  if (!store.read_string(kRunKey, kRunValue)) return false;
  // A moved installation keeps starting: the entry follows the current path.
  if (exe_path && !exe_path->empty()) store.write_string(kRunKey, kRunValue, autostart_command(*exe_path));
  return true;
}

bool keep_print_screen_for_us(PrefStore& store) {
  const auto hotkey = store.read_dword(kPrefsKey, "hotkey");
  if (hotkey && *hotkey != kPrintScreenHotkey) return false;
  return store.write_dword(kKeyboardKey, kSnippingValue, 0);
}

}  // namespace zm
