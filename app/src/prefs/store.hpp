#pragma once
// Preferences live in one registry key of named values (and the Run and
// keyboard keys beside it). Every rule reads and writes through this small
// interface, so the rules are portable and tested natively; the registry
// store is the Win32 implementation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zm {

inline constexpr std::string_view kPrefsKey = "Software\\Dunmerenet\\Zelmora";
inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunValue = "Zelmora";
inline constexpr std::string_view kKeyboardKey = "Control Panel\\Keyboard";
inline constexpr std::string_view kSnippingValue = "PrintScreenKeyForSnippingEnabled";

// The registry operations everything goes through. Keys are below
// HKEY_CURRENT_USER. Texts are UTF-8 here; the Win32 store converts.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  // Any failure (missing value or key, other type) is nullopt.
  virtual std::optional<std::uint32_t> read_dword(std::string_view key, std::string_view name) = 0;
  // REG_SZ only; text ends at the first NUL; unpaired surrogates become U+FFFD.
  virtual std::optional<std::string> read_string(std::string_view key, std::string_view name) = 0;
  virtual bool write_dword(std::string_view key, std::string_view name, std::uint32_t value) = 0;
  virtual bool write_string(std::string_view key, std::string_view name, std::string_view text) = 0;
  // Success also when the value did not exist.
  virtual bool delete_value(std::string_view key, std::string_view name) = 0;
};

}  // namespace zm
