#include "wnd/hotkey.hpp"

#include <cstdio>

namespace zm {

const std::array<KeyName, 50> kHotkeyKeys = {{
    {"PrintScreen", 44},
    {"A", 65}, {"B", 66}, {"C", 67}, {"D", 68}, {"E", 69}, {"F", 70}, {"G", 71}, {"H", 72}, {"I", 73},
    {"J", 74}, {"K", 75}, {"L", 76}, {"M", 77}, {"N", 78}, {"O", 79}, {"P", 80}, {"Q", 81}, {"R", 82},
    {"S", 83}, {"T", 84}, {"U", 85}, {"V", 86}, {"W", 87}, {"X", 88}, {"Y", 89}, {"Z", 90},
    {"1", 49}, {"2", 50}, {"3", 51}, {"4", 52}, {"5", 53}, {"6", 54}, {"7", 55}, {"8", 56}, {"9", 57},
    {"0", 48},
    {"F1", 112}, {"F2", 113}, {"F3", 114}, {"F4", 115}, {"F5", 116}, {"F6", 117}, {"F7", 118}, {"F8", 119},
    {"F9", 120}, {"F10", 121}, {"F11", 122}, {"F12", 123},
    {"DEL", 46},
}};

std::string_view key_name(std::uint32_t code) {
  for (const KeyName& key : kHotkeyKeys) {
    if (key.code == code) return key.name;
  }
  return {};
}

std::string key_text(KeyRecord record) {
  std::string text;
  if (record & kRecordCtrl) text += "Ctrl+";
  if (record & kRecordShift) text += "Shift+";
  if (record & kRecordAlt) text += "Alt+";
  const auto code = static_cast<std::uint32_t>(record & kStoredKeyMask);
  if (code == 0) return text;
  if (const std::string_view name = key_name(code); !name.empty()) {
    text += name;
  } else {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(code));
    text += hex;
  }
  return text;
}

std::uint32_t record_to_stored(KeyRecord record) {
  std::uint32_t stored = static_cast<std::uint32_t>(record & kStoredKeyMask);
  if (record & kRecordShift) stored |= kStoredShift;
  if (record & kRecordCtrl) stored |= kStoredCtrl;
  if (record & kRecordAlt) stored |= kStoredAlt;
  return stored;
}

KeyRecord stored_to_record(std::uint32_t stored) {
  KeyRecord record = stored & kStoredKeyMask;
  if (stored & kStoredShift) record |= kRecordShift;
  if (stored & kStoredCtrl) record |= kRecordCtrl;
  if (stored & kStoredAlt) record |= kRecordAlt;
  return record;
}

HotkeyRegistration hotkey_registration(std::uint32_t stored) {
  std::uint32_t modifiers = kHotkeyModNoRepeat;
  if (stored & kStoredShift) modifiers |= kHotkeyModShift;
  if (stored & kStoredCtrl) modifiers |= kHotkeyModControl;
  if (stored & kStoredAlt) modifiers |= kHotkeyModAlt;
  return {modifiers, stored & kStoredKeyMask};
}

}  // namespace zm
