/*
 * Builds what the notification-area icon shows: its tooltip, converted to UTF-16 and cut to the
 * shell's unit limit, and its menu items, each labelled by translating a key into the given
 * language and identified by its command's menu id.
 */
#include "wnd/tray.hpp"

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "text/utf16.hpp"
#include "wnd/commands.hpp"

namespace zm {
namespace {

// These are lookup keys passed to tr, not the labels shown; the visible text comes from the
// translation for `language`.
constexpr std::string_view kOpenFolderKey = "폴더열기";
constexpr std::string_view kSetFolderKey = "폴더설정";
constexpr std::string_view kSettingsKey = "환경설정";
constexpr std::string_view kQuitKey = "종료하기";

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

MenuItem command_item(std::string_view key, std::string_view language, const Command& command) {
  return MenuItem::item(std::string(tr(key, language)), command_to_menu_id(command));
}

}  // namespace

std::u16string tray_tip_text(std::string_view utf8, std::size_t limit) {
  std::u16string text = utf8_to_utf16(utf8);
  if (text.size() <= limit) return text;
  std::size_t cut = limit;
  // A cut right after a high surrogate would leave half a pair, so that unit goes too: with limit
  // 127 and text[126] high, cut becomes 126. The cut > 0 check keeps a limit of 0 from reading
  // text[-1].
  if (cut > 0 && is_high_surrogate(text[cut - 1])) --cut;
  text.resize(cut);
  return text;
}

std::vector<MenuItem> tray_menu_items(std::string_view language) {
  return {
      command_item(kOpenFolderKey, language, cmd::OpenFolder{}),
      command_item(kSetFolderKey, language, cmd::SetFolder{}),
      command_item(kSettingsKey, language, cmd::Settings{}),
      MenuItem::separator(),
      command_item(kAboutLineKey, language, cmd::About{}),
      command_item(kQuitKey, language, cmd::Quit{}),
  };
}

}  // namespace zm
