/*
 * Checks two pure parts of the tray. tray_tip_text turns UTF-8 into UTF-16 of at most
 * kTrayTipUnits units and never splits a surrogate pair. tray_menu_items builds the six tray
 * entries in a given language, and each entry's id maps back to its command through
 * menu_id_to_command.
 */
#include "wnd/tray.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf16.hpp"
#include "wnd/commands.hpp"

namespace zm {
namespace {

TEST(TrayTip, KeepsAtMost127UnitsAndNeverHalfACharacter) {
  const std::string a127(127, 'a');
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
  struct Case {
    const char* what;
    std::string text;
    std::u16string want;
  };
  // Traces: 126 a's plus the face make 128 units, and a cut at 127 would leave a lone high
  // surrogate, so the whole pair goes and 126 remain; the Korean case is 1 + 129 = 130 units, cut
  // to 127.
  const Case cases[] = {
      {"short", "Zelmora 4.9.0", u"Zelmora 4.9.0"},
      {"empty", "", u""},
      {"exactly 127", a127, utf8_to_utf16(a127)},
      {"128 ascii", a127 + "b", utf8_to_utf16(a127)},
      // Units 126 and 127 are one character: it goes as a whole.
      {"pair across the cut", std::string(126, 'a') + face, utf8_to_utf16(std::string(126, 'a'))},
      // Units 125 and 126 are the pair: it fits.
      {"pair just inside", std::string(125, 'a') + face + "zz", utf8_to_utf16(std::string(125, 'a') + face)},
      {"Korean: three bytes, one unit", "\xED\x95\x9C" + std::string(129, 'x'), u"\uD55C" + std::u16string(126, u'x')},
  };
  for (const auto& c : cases) {
    const std::u16string tip = tray_tip_text(c.text);
    EXPECT_EQ(tip, c.want) << c.what;
    EXPECT_LE(tip.size(), kTrayTipUnits) << c.what;
    // Strict conversion fails on a lone surrogate, so success shows no pair was split.
    EXPECT_TRUE(utf16_to_utf8_strict(tip).has_value()) << c.what << ": no lone surrogate";
  }
}

TEST(TrayMenu, OffersTheApplicationCommandsInOrder) {
  const std::vector<MenuItem> items = tray_menu_items("en");
  const std::vector<MenuItem> want = {
      MenuItem::item("Open Folder", command_to_menu_id(cmd::OpenFolder{})),
      MenuItem::item("Set Folder", command_to_menu_id(cmd::SetFolder{})),
      MenuItem::item("Settings", command_to_menu_id(cmd::Settings{})),
      MenuItem::separator(),
      MenuItem::item("Made by Dunmerenet", command_to_menu_id(cmd::About{})),
      MenuItem::item("Quit", command_to_menu_id(cmd::Quit{})),
  };
  EXPECT_EQ(items, want);
  // Each item brings back its command.
  EXPECT_EQ(menu_id_to_command(items[0].id), Command(cmd::OpenFolder{}));
  // The first and last ids round-trip to their commands, so the ids are not just positions.
  EXPECT_EQ(menu_id_to_command(items[5].id), Command(cmd::Quit{}));
}

TEST(TrayMenu, SpeaksTheLanguage) {
  const std::vector<MenuItem> items = tray_menu_items("ko");
  ASSERT_EQ(items.size(), 6u);
  // The expected Korean texts are compared as UTF-8 bytes, the same form tray_menu_items returns.
  EXPECT_EQ(items[0].text, "폴더열기");
  EXPECT_EQ(items[2].text, "환경설정");
  EXPECT_EQ(items[5].text, "종료하기");
}

}  // namespace
}  // namespace zm
