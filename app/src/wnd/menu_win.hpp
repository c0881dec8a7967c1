#pragma once
// Popup menus of the main window.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "win/handles_win.hpp"
#include "wnd/menu.hpp"

namespace zm {

// The menu of `items`: check marks, greyed texts, submenus and separators.
// With `right_to_left` (the language reads that way) every text, submenus'
// too, is kept in right-to-left order. Null when the system refuses to make
// it.
UniqueMenu build_popup_menu(const std::vector<MenuItem>& items, bool right_to_left);

// Shows the menu at the pointer, owned by the main window, and waits for
// the user. With `right_to_left` (the language reads that way) the menu is
// laid out from the right. Returns the chosen identifier, 0 for none. It
// runs a message loop: the state must not be borrowed meanwhile.
std::uint32_t popup_menu_at_cursor(const std::vector<MenuItem>& items, bool right_to_left);

}  // namespace zm
