#include "wnd/menu_win.hpp"

#include <string>

#include "win/wide.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {
namespace {

bool append_items(HMENU menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    const std::wstring text = to_wide(item.text);
    switch (item.kind) {
      case MenuItem::Kind::Item:
        if (!AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), item.id, text.c_str())) {
          return false;
        }
        break;
      case MenuItem::Kind::DisabledText:
        if (!AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, text.c_str())) return false;
        break;
      case MenuItem::Kind::Submenu: {
        UniqueMenu sub = build_popup_menu(item.items);
        if (!sub) return false;
        if (!AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub.get()), text.c_str())) {
          return false;
        }
        (void)sub.release();  // the parent destroys it from now on
        break;
      }
      case MenuItem::Kind::Separator:
        if (!AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)) return false;
        break;
    }
  }
  return true;
}

}  // namespace

UniqueMenu build_popup_menu(const std::vector<MenuItem>& items) {
  UniqueMenu menu(CreatePopupMenu());
  if (!menu || !append_items(menu.get(), items)) return UniqueMenu();
  return menu;
}

std::uint32_t popup_menu_at_cursor(const std::vector<MenuItem>& items) {
  HWND owner = ui().main_window;
  if (!owner) return 0;
  const UniqueMenu menu = build_popup_menu(items);
  if (!menu) return 0;
  POINT at{};
  GetCursorPos(&at);
  // The menu only closes on a click elsewhere when its owner is the
  // foreground window, and only after the owner has seen one more message.
  SetForegroundWindow(owner);
  const BOOL chosen = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);
  return chosen > 0 ? static_cast<std::uint32_t>(chosen) : 0;
}

}  // namespace zm
