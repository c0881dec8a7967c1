#pragma once
// The capture hotkey as the preference stores it, as the hotkey box carries
// it while the user presses keys, and as the user reads it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zm {

// The stored form (the `hotkey` preference): virtual-key code in bits 0-11,
// Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
inline constexpr std::uint32_t kStoredKeyMask = 0x0FFF;
inline constexpr std::uint32_t kStoredShift = 0x2000;
inline constexpr std::uint32_t kStoredCtrl = 0x4000;
inline constexpr std::uint32_t kStoredAlt = 0x8000;

// The wider key record: virtual-key code in bits 0-11, Shift bit 16, Ctrl
// bit 24, Alt bit 32.
using KeyRecord = std::uint64_t;
inline constexpr KeyRecord kRecordShift = KeyRecord{1} << 16;
inline constexpr KeyRecord kRecordCtrl = KeyRecord{1} << 24;
inline constexpr KeyRecord kRecordAlt = KeyRecord{1} << 32;

// Print Screen without modifiers: the hotkey when none is stored.
inline constexpr std::uint32_t kDefaultHotkey = 44;

// RegisterHotKey's modifier flags (the Win32 adapter checks them against the
// SDK's).
inline constexpr std::uint32_t kHotkeyModAlt = 0x0001;
inline constexpr std::uint32_t kHotkeyModControl = 0x0002;
inline constexpr std::uint32_t kHotkeyModShift = 0x0004;
inline constexpr std::uint32_t kHotkeyModNoRepeat = 0x4000;

struct KeyName {
  std::string_view name;
  std::uint32_t code;
};

// The keys the user may choose, in the order the settings window lists them.
extern const std::array<KeyName, 50> kHotkeyKeys;

// The key's name in the table; empty when the code is not in it.
std::string_view key_name(std::uint32_t code);

// "Ctrl+", "Shift+", "Alt+" (always in this order) and the key's name, or
// "0x" and at least two upper-case hexadecimal digits for a key not in the
// table. A record without a key (code 0) gives the modifiers alone, which is
// what the hotkey box shows while only modifiers are held.
std::string key_text(KeyRecord record);

// Between the two forms: each modifier moves to its bit, the low 12 bits stay.
std::uint32_t record_to_stored(KeyRecord record);
KeyRecord stored_to_record(std::uint32_t stored);

// What RegisterHotKey takes for a stored value: the modifiers (always with
// no-repeat, so holding the key captures once) and the virtual-key code.
struct HotkeyRegistration {
  std::uint32_t modifiers;
  std::uint32_t virtual_key;

  bool operator==(const HotkeyRegistration&) const = default;
};
HotkeyRegistration hotkey_registration(std::uint32_t stored);

}  // namespace zm
