#include "wnd/tray_win.hpp"

#include <shellapi.h>

#include <algorithm>
#include <optional>

#include "i18n/language.hpp"
#include "wnd/commands_win.hpp"
#include "wnd/menu_win.hpp"
#include "wnd/tray.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {
namespace {

// The structure's full current size: the shell reads every field up to it.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
static_assert(sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t) == kTrayTipUnits + 1);

}  // namespace

void tray_update() {
  HWND window = ui().main_window;
  if (!window) return;
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = window;
  nid.uID = kTrayIconId;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = kTrayMessage;
  nid.hIcon = ui().small_icon;
  const std::u16string tip = tray_tip_text(ui().tray_tooltip);
  std::copy(tip.begin(), tip.end(), nid.szTip);  // szTip is zeroed past the text
  // Failures are not reported: a restarted shell asks for the icon again.
  if (!Shell_NotifyIconW(NIM_MODIFY, &nid)) Shell_NotifyIconW(NIM_ADD, &nid);
}

void tray_set_tip(const std::string& text) {
  ui().tray_tooltip = text;
  tray_update();
}

void show_tray_menu(const StateHandle& state) {
  std::string language;
  if (const auto s = state->borrow()) {
    language = (*s)->language;
  } else {
    return;
  }
  const std::uint32_t id = popup_menu_at_cursor(tray_menu_items(language), right_to_left(language));
  if (const std::optional<Command> command = menu_id_to_command(id)) run_command(state, *command);
}

}  // namespace zm
