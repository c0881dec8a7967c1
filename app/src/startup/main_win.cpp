// Zelmora.exe: the composition root. Start-up runs in stages, each finished
// before the next: the switches, the single instance, the state, the main
// window, the rest of the set-up, the message loop, the shutdown.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog/message_box_win.hpp"
#include "i18n/language.hpp"
#include "model/app_state.hpp"
#include "model/product.hpp"
#include "prefs/autostart.hpp"
#include "prefs/load.hpp"
#include "prefs/registry_store_win.hpp"
#include "screen/capture_flow_win.hpp"
#include "startup/cmdline.hpp"
#include "startup/seams_win.hpp"
#include "sys/leftover_win.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"
#include "wnd/hotkey_win.hpp"
#include "wnd/lifecycle_win.hpp"
#include "wnd/message_loop_win.hpp"
#include "wnd/tray_win.hpp"
#include "wnd/ui_globals_win.hpp"
#include "wnd/window_class_win.hpp"

namespace zm {
namespace {

// Windows stops at 32767 units for any path.
constexpr std::size_t kMaxPathUnits = 32768;

std::optional<std::string> executable_path() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      return from_wide(buf);
    }
    if (buf.size() >= kMaxPathUnits) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::u16string> command_line_args() {
  const wchar_t* raw = GetCommandLineW();
  return split_command_line(raw ? as_u16(raw) : std::u16string_view{});
}

// The user's default locale name, for the language when nothing else says.
std::optional<std::u16string> user_locale_name() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};  // 85 units
  const int n = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  if (n <= 0) return std::nullopt;
  return std::u16string(as_u16(std::wstring_view(name, static_cast<std::size_t>(n - 1))));
}

HWND find_main_window() { return FindWindowW(std::wstring(as_wide(kMainWindowClass)).c_str(), nullptr); }

[[noreturn]] void crash_on_purpose() {
  // A write to a low address: the crash reporter's end-to-end check.
  // The address goes through a volatile so the compiler neither warns about
  // nor removes the store.
  volatile std::uintptr_t address = 0x10;
  *reinterpret_cast<volatile int*>(address) = 0;
  std::abort();
}

// ------------------------------------------------------------------ switches

struct Launch {
  Switches switches;
  std::vector<std::u16string> args;
  std::string language;
};

void uninstall(PrefStore& store) {
  if (HWND window = find_main_window()) {
    SendMessageW(window, WM_USER, kRemoteQuit, 0);
    for (int i = 0; i < 10 && IsWindow(window); ++i) Sleep(100);
  }
  set_autostart(store, false, std::nullopt);
}

// The language first, because the crash reporter reports in it; then the
// switches that end the run before anything else happens.
std::optional<Launch> read_switches(PrefStore& store) {
  Launch launch;
  launch.args = command_line_args();
  launch.switches = parse_switches(launch.args);
  launch.language = resolve_language(launch.args, read_pref_string(store, "language", ""), user_locale_name);

  seam_install_crash_reporter(launch.language);
  if (launch.switches.crash_test) crash_on_purpose();

  if (launch.switches.first == InstallerSwitch::Uninst) {
    uninstall(store);
    return std::nullopt;
  }
  return launch;
}

// ------------------------------------------------------------------ instance

// Another instance owns the mutex: wake it (unless started by the Run entry,
// which must not pop a window up at every log-on).
void hand_over_to_running_instance(bool silent) {
  if (silent) return;
  for (int look = 0; look < 21; ++look) {
    if (HWND window = find_main_window()) {
      SendMessageW(window, WM_USER, kRemoteShow, 0);
      return;
    }
    if (look < 20) Sleep(100);
  }
}

// The mutex, kept until the process ends; null when another instance runs.
UniqueHandle secure_single_instance(const Switches& switches) {
  UniqueHandle mutex(CreateMutexW(nullptr, TRUE, std::wstring(as_wide(kMutexName)).c_str()));
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    mutex.reset();
    hand_over_to_running_instance(switches.first == InstallerSwitch::Start);
    return UniqueHandle();
  }
  return mutex;
}

// ------------------------------------------------------------------ state

StateHandle build_state(PrefStore& store, const Launch& launch, const std::optional<std::string>& exe) {
  // The installer turns automatic start on once the instance is ours.
  if (launch.switches.first == InstallerSwitch::Inst) set_autostart(store, true, exe);

  AppState state;
  state.language = launch.language;
  state.ocr_languages = seam_ocr_languages();
  state.ocr_language = select_ocr_language(store.read_dword(kPrefsKey, "language_ocr"), state.ocr_languages.size());
  state.prefs = load_prefs(store, desktop_folder);
  state.autostart = refresh_autostart(store, exe);

  // Leftovers of earlier runs go on a thread of their own; Print Screen is
  // kept from the system's snipping tool before the hotkey wants it.
  start_leftover_cleanup();
  keep_print_screen_for_us(store);
  return make_state(std::move(state));
}

// ------------------------------------------------------------------ window

// Everything the window needs before it exists: the handler that routes its
// messages, DPI awareness, the class, the tray's icon.
void prepare_main_window(HINSTANCE instance, StateHandle state, UniqueIcon& small_icon) {
  install_main_window_handler(std::move(state), main_window_ops());
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  seam_caption_dark_mode_off();

  register_main_window_class(instance);
  ui().taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  small_icon.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
  ui().small_icon = small_icon ? small_icon.get() : LoadIconW(instance, MAKEINTRESOURCEW(1));
}

// The main window sized for its monitor with its view attached; null when
// any of it fails, which ends the run without a message.
HWND open_main_window(HINSTANCE instance, const StateHandle& state, AreaKind area, const std::string& language) {
  HWND window = create_main_window(instance, area, language);
  if (!window) return nullptr;
  ui().main_window = window;
  vantlib::set_dialog_owner_candidate(window);
  // Other programs send commands with WM_COPYDATA, also from below our
  // integrity level.
  ChangeWindowMessageFilterEx(window, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
  size_main_window(window, area, seam_caption_height_css());
  if (!seam_attach_main_view(window, state)) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

// The output settled for the mode, the hotkey, the overlays of the mode, the
// tray icon, the update check. What went wrong is told only at the end,
// with the state free and the tray icon there to come back to.
void finish_setup(HWND window, const StateHandle& state, const Launch& launch, AreaKind area, PrefStore& store) {
  settle_saveto_at_startup(state, store);
  const bool hotkey_registered = register_stored_hotkey(window, store);
  const std::function<void()> tell_about_mode = apply_mode_at_startup(state);
  tray_set_tip(std::string(kProductName));
  seam_finish_setup(window, state);
  // In Region mode the area window is what the user sees; /start shows nothing.
  if (launch.switches.first != InstallerSwitch::Start && area != AreaKind::Region) ShowWindow(window, SW_SHOW);

  if (!hotkey_registered) report_hotkey_taken(state);
  if (tell_about_mode) tell_about_mode();
}

void shut_down() {
  vantlib::set_dialog_owner_candidate(nullptr);
  seam_release_main_view();
  clear_ui_globals();
}

int run(HINSTANCE instance) {
  RegistryStore store;
  const std::optional<Launch> launch = read_switches(store);
  if (!launch) return 0;

  const UniqueHandle mutex = secure_single_instance(launch->switches);
  if (!mutex) return 0;

  const StateHandle state = build_state(store, *launch, executable_path());
  AreaKind area = AreaKind::FullScreen;
  if (const auto s = state->borrow()) area = (*s)->prefs.area;

  UniqueIcon small_icon;
  prepare_main_window(instance, state, small_icon);
  HWND window = open_main_window(instance, state, area, launch->language);
  if (!window) {
    shut_down();
    return 0;
  }
  finish_setup(window, state, *launch, area, store);

  run_main_message_loop();

  shut_down();
  return 0;
}

}  // namespace
}  // namespace zm

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return zm::run(instance); }
