// Zelmora.exe: start-up, the single instance and the message loop.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog/message_box_win.hpp"
#include "i18n/language.hpp"
#include "prefs/prefs.hpp"
#include "prefs/registry_store_win.hpp"
#include "startup/app_state.hpp"
#include "startup/cmdline.hpp"
#include "startup/product.hpp"
#include "startup/seams_win.hpp"
#include "sys/handles_win.hpp"
#include "sys/leftover_win.hpp"
#include "text/wide.hpp"
#include "wnd/main_window_win.hpp"

namespace zm {
namespace {

constexpr int kMaxMessageLoopFailures = 100;

std::optional<std::string> executable_path() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      return from_wide(buf);
    }
    if (buf.size() >= 32768) return std::nullopt;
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

HWND find_main_window() {
  const std::wstring cls(kMainWindowClass.begin(), kMainWindowClass.end());
  return FindWindowW(cls.c_str(), nullptr);
}

[[noreturn]] void crash_on_purpose() {
  // A write to a low address: the crash reporter's end-to-end check.
  // The address goes through a volatile so the compiler neither warns about
  // nor removes the store.
  volatile std::uintptr_t address = 0x10;
  *reinterpret_cast<volatile int*>(address) = 0;
  std::abort();
}

int uninstall(PrefStore& store) {
  if (HWND window = find_main_window()) {
    SendMessageW(window, WM_USER, kRemoteQuit, 0);
    for (int i = 0; i < 10 && IsWindow(window); ++i) Sleep(100);
  }
  set_autostart(store, false, std::nullopt);
  return 0;
}

// Another instance owns the mutex: wake it (unless started by the Run entry).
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

struct IconOwner {
  HICON icon = nullptr;
  ~IconOwner() {
    if (icon) DestroyIcon(icon);
  }
};

int run(HINSTANCE instance) {
  // 1-2: arguments and language.
  const std::vector<std::u16string> args = command_line_args();
  const Switches switches = parse_switches(args);
  RegistryStore store;
  const std::string language = resolve_language(args, read_pref_string(store, "language", ""), user_locale_name);

  // 3-4: crash reporter, and its end-to-end test.
  seam_install_crash_reporter(language);
  if (switches.crash_test) crash_on_purpose();

  // 5: the uninstaller asks a running instance to quit.
  if (switches.first == InstallerSwitch::Uninst) return uninstall(store);

  // 6: single instance. The mutex stays ours until the process ends.
  const std::wstring mutex_name(kMutexName.begin(), kMutexName.end());
  UniqueHandle mutex(CreateMutexW(nullptr, TRUE, mutex_name.c_str()));
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    mutex.reset();
    hand_over_to_running_instance(switches.first == InstallerSwitch::Start);
    return 0;
  }

  const std::optional<std::string> exe = executable_path();
  // 7: the installer turns automatic start on.
  if (switches.first == InstallerSwitch::Inst) set_autostart(store, true, exe);

  // 8-12: the application state.
  auto state = std::make_shared<StateCell<AppState>>(AppState{});
  {
    auto s = state->try_borrow();
    AppState& st = **s;
    st.language = language;
    st.ocr_languages = seam_ocr_languages();
    st.ocr_language = select_ocr_language(store.read_dword(kPrefsKey, "language_ocr"), st.ocr_languages.size());
    st.prefs = load_prefs(store, desktop_folder);
    st.autostart = refresh_autostart(store, exe);
  }

  // 13-14: leftovers of earlier runs; keep Print Screen for ourselves.
  start_leftover_cleanup();
  keep_print_screen_for_us(store);

  // 15-18.
  ui().handler = state;
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  seam_caption_dark_mode_off();

  // 19: window class, taskbar re-creation message, tray icon.
  register_main_window_class(instance);
  ui().taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  IconOwner small_icon;
  small_icon.icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  ui().small_icon = small_icon.icon ? small_icon.icon : LoadIconW(instance, MAKEINTRESOURCEW(1));

  AreaKind area = AreaKind::FullScreen;
  {
    auto s = state->try_borrow();
    area = (*s)->prefs.area;
  }

  // 20-23: the main window.
  HWND window = create_main_window(instance, area, language);
  if (!window) {
    ui() = UiGlobals{};
    return 0;
  }
  ui().main_window = window;
  vantlib::set_dialog_owner_candidate(window);
  ChangeWindowMessageFilterEx(window, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
  size_main_window(window, area);
  {
    auto s = state->try_borrow();
    if (!seam_attach_main_view(window, **s)) {
      DestroyWindow(window);
      ui() = UiGlobals{};
      return 0;
    }
    // 24: area window, hotkey, tray icon, update check.
    ui().tray_tooltip = std::string(kProductName);
    seam_finish_setup(window, **s);
  }

  // 26.
  if (switches.first != InstallerSwitch::Start && area != AreaKind::Region) ShowWindow(window, SW_SHOW);

  // 27: the message loop. Only WM_QUIT ends it. A failed receive is skipped:
  // Wine fails GetMessageW (with a status code, not -1) when another process
  // sends an oversized WM_COPYDATA, and that must not end the program. A
  // failure that keeps repeating would mean the loop itself is broken.
  MSG msg;
  int failures_in_a_row = 0;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) break;
    if (got < 0) {
      if (++failures_in_a_row >= kMaxMessageLoopFailures) break;
      continue;
    }
    failures_in_a_row = 0;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  // 28.
  vantlib::set_dialog_owner_candidate(nullptr);
  seam_release_main_view();
  ui() = UiGlobals{};
  return 0;
}

}  // namespace
}  // namespace zm

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return zm::run(instance); }
