#include "wnd/hotkey.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace zm {
namespace {

TEST(HotkeyText, StoredValuesReadAsTheUserSeesThem) {
  struct Case {
    std::uint32_t stored;
    const char* text;
  };
  const Case cases[] = {
      {0x402C, "Ctrl+PrintScreen"},
      {0xE041, "Ctrl+Shift+Alt+A"},  // the fixed order, whatever the bits' order
      {0x2D, "0x2D"},                 // Insert: not in the table
      {0x05, "0x05"},                 // at least two digits
      {0xABC, "0xABC"},
      {0x2074, "Shift+F5"},
      {0x802C, "Alt+PrintScreen"},
      {0x8030, "Alt+0"},
      {0x402E, "Ctrl+DEL"},
      {44, "PrintScreen"},
      {0x6000, "Ctrl+Shift+"},  // modifiers held, no key yet
  };
  for (const auto& c : cases) EXPECT_EQ(key_text(stored_to_record(c.stored)), c.text) << std::hex << c.stored;
}

TEST(HotkeyText, EveryTableKeyShowsItsName) {
  std::set<std::uint32_t> codes;
  for (const KeyName& key : kHotkeyKeys) {
    EXPECT_EQ(key_text(key.code), key.name);
    EXPECT_EQ(key_text(key.code | kRecordCtrl), "Ctrl+" + std::string(key.name));
    codes.insert(key.code);
  }
  EXPECT_EQ(codes.size(), kHotkeyKeys.size()) << "no code twice";
  // The order the settings window lists them in.
  EXPECT_EQ(kHotkeyKeys.front().name, "PrintScreen");
  EXPECT_EQ(kHotkeyKeys[1].name, "A");
  EXPECT_EQ(kHotkeyKeys[26].name, "Z");
  EXPECT_EQ(kHotkeyKeys[27].name, "1");
  EXPECT_EQ(kHotkeyKeys[36].name, "0");
  EXPECT_EQ(kHotkeyKeys[36].code, 48u);
  EXPECT_EQ(kHotkeyKeys[37].name, "F1");
  EXPECT_EQ(kHotkeyKeys[48].code, 123u);
  EXPECT_EQ(kHotkeyKeys.back().name, "DEL");
  EXPECT_EQ(kHotkeyKeys.back().code, 46u);
}

TEST(HotkeyForms, RecordAndStoredValueConvertBothWays) {
  struct Case {
    std::uint32_t stored;
    KeyRecord record;
  };
  const Case cases[] = {
      {0x2074, 0x74 | kRecordShift},  // Shift+F5
      {0x802C, 0x2C | kRecordAlt},    // Alt+Print Screen
      {0x402C, 0x2C | kRecordCtrl},
      {0xE041, 0x41 | kRecordShift | kRecordCtrl | kRecordAlt},
      {0x0FFF, 0x0FFF},
      {44, 44},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stored_to_record(c.stored), c.record) << std::hex << c.stored;
    EXPECT_EQ(record_to_stored(c.record), c.stored) << std::hex << c.stored;
  }
  EXPECT_EQ(kRecordShift, 0x10000u);
  EXPECT_EQ(kRecordCtrl, 0x1000000u);
  EXPECT_EQ(kRecordAlt, 0x100000000u);
  // Bits that belong to neither form are not carried over.
  EXPECT_EQ(record_to_stored(0x2C | (KeyRecord{1} << 40) | 0x1000), 0x2Cu);
  EXPECT_EQ(stored_to_record(0x102C), 0x2Cu);
}

TEST(HotkeyForms, RegistrationAlwaysAsksForNoRepeat) {
  struct Case {
    std::uint32_t stored;
    HotkeyRegistration want;
  };
  const Case cases[] = {
      {44, {kHotkeyModNoRepeat, 44}},
      {0x402C, {kHotkeyModNoRepeat | kHotkeyModControl, 44}},
      {0xE041, {kHotkeyModNoRepeat | kHotkeyModControl | kHotkeyModShift | kHotkeyModAlt, 0x41}},
      {0x2D, {kHotkeyModNoRepeat, 0x2D}},
      {0x2074, {kHotkeyModNoRepeat | kHotkeyModShift, 0x74}},
  };
  for (const auto& c : cases) EXPECT_EQ(hotkey_registration(c.stored), c.want) << std::hex << c.stored;
}

}  // namespace
}  // namespace zm
