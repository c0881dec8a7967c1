#include "wnd/hotkey_win.hpp"

#include <memory>
#include <string>
#include <string_view>

#include "dialog/message_box_win.hpp"
#include "i18n/language.hpp"
#include "model/product.hpp"
#include "win/wide.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {
namespace {

static_assert(kHotkeyModAlt == MOD_ALT);
static_assert(kHotkeyModControl == MOD_CONTROL);
static_assert(kHotkeyModShift == MOD_SHIFT);
static_assert(kHotkeyModNoRepeat == MOD_NOREPEAT);

constexpr std::string_view kKeyInUseKey = "단축키가 다른 프로그램에서 사용중입니다.";
constexpr std::string_view kKeyTakenAtStartKey =
    "알수없는 프로그램이 단축키를 사용중입니다.\n\n단축키를 변경해주세요.";
constexpr std::string_view kGeneralPage = "general";

std::string current_language(const StateHandle& state) {
  if (const auto s = state->borrow()) return (*s)->language;
  return "en";
}

void show_error(std::string_view language, std::string_view key) {
  (void)vantlib::message_box(to_wide(tr_title(kProductName, language)), to_wide(tr(key, language)),
                             vantlib::IconKind::Error, true, false, right_to_left(language));
}

}  // namespace

bool register_hotkey(HWND main_window, std::uint32_t stored) {
  UnregisterHotKey(main_window, kCaptureHotkeyId);
  const HotkeyRegistration key = hotkey_registration(stored);
  return RegisterHotKey(main_window, kCaptureHotkeyId, key.modifiers, key.virtual_key) != FALSE;
}

bool apply_hotkey(const StateHandle& state, PrefStore& store, KeyRecord record) {
  const std::uint32_t stored = record_to_stored(record);
  if (register_hotkey(ui().main_window, stored)) {
    store.write_dword(kPrefsKey, "hotkey", stored);
    return true;
  }
  show_error(current_language(state), kKeyInUseKey);
  return false;
}

bool register_stored_hotkey(HWND main_window, PrefStore& store) {
  // A value of another type reads as missing.
  return register_hotkey(main_window, store.read_dword(kPrefsKey, "hotkey").value_or(kDefaultHotkey));
}

void report_hotkey_taken(const StateHandle& state) {
  show_error(current_language(state), kKeyTakenAtStartKey);
  // Held for the call: the settings window runs its own loop, during which
  // the globals may be cleared.
  const std::shared_ptr<MainWindowHandler> handler = ui().handler;
  if (handler && handler->ops.open_settings) handler->ops.open_settings(state, std::string(kGeneralPage));
}

}  // namespace zm
