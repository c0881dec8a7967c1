#pragma once
// What the notification-area icon shows: its tooltip and its menu.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "wnd/menu.hpp"

namespace zm {

// The shell keeps 127 UTF-16 units of a tooltip (and the terminating NUL).
inline constexpr std::size_t kTrayTipUnits = 127;

// The tooltip as the shell takes it: at most `limit` units, never ending in
// the first half of a surrogate pair (the character is left out instead).
std::u16string tray_tip_text(std::string_view utf8, std::size_t limit = kTrayTipUnits);

// The application menu: Open Folder, Set Folder, Settings, a separator, the
// about line, Quit, in `language`; each item's identifier is its command's.
std::vector<MenuItem> tray_menu_items(std::string_view language);

}  // namespace zm
