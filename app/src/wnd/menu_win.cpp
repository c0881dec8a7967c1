#include "wnd/menu_win.hpp"

#include <string>

#include "text/strings.hpp"
#include "win/wide.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {
namespace {

// A right-to-left menu's texts are right-to-left embeddings: Wine draws a
// mirrored menu's texts left to right, only aligned to the right.
std::wstring shown_text(const std::string& text, bool right_to_left) {
  return right_to_left ? zm::right_to_left_embedded(to_wide(text)) : to_wide(text);
}

bool append_items(HMENU menu, const std::vector<MenuItem>& items, bool right_to_left) {
  for (const MenuItem& item : items) {
    const std::wstring text = shown_text(item.text, right_to_left);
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
        UniqueMenu sub = build_popup_menu(item.items, right_to_left);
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

UniqueMenu build_popup_menu(const std::vector<MenuItem>& items, bool right_to_left) {
  UniqueMenu menu(CreatePopupMenu());
  if (!menu || !append_items(menu.get(), items, right_to_left)) return UniqueMenu();
  return menu;
}

std::uint32_t popup_menu_at_cursor(const std::vector<MenuItem>& items, bool right_to_left) {
  HWND owner = ui().main_window;
  if (!owner) return 0;
  const UniqueMenu menu = build_popup_menu(items, right_to_left);
  if (!menu) return 0;
  POINT at{};
  GetCursorPos(&at);
  // The menu only closes on a click elsewhere when its owner is the
  // foreground window, and only after the owner has seen one more message.
  SetForegroundWindow(owner);
  // A right-to-left menu is mirrored as a whole: it opens to the left of the
  // pointer and its texts are aligned to the right. The items themselves
  // carry no order flag: MFT_RIGHTORDER on a popup's items makes Wine draw
  // the whole menu as an empty sliver.
  const UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | (right_to_left ? static_cast<UINT>(TPM_LAYOUTRTL) : 0u);
  const BOOL chosen = TrackPopupMenu(menu.get(), flags, at.x, at.y, 0, owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);
  return chosen > 0 ? static_cast<std::uint32_t>(chosen) : 0;
}

}  // namespace zm
