#include "wnd/lifecycle_win.hpp"

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dialog/message_box_win.hpp"
#include "i18n/language.hpp"
#include "model/product.hpp"
#include "win/foreground_win.hpp"
#include "win/wide.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {
namespace {

constexpr std::string_view kRecordingInProgressKey = "녹화중입니다.";

const MainWindowOps* ops() { return ui().handler ? &ui().handler->ops : nullptr; }

// The message dialog with the product name as its title.
void show_message(std::string_view language, std::string_view key) {
  const std::wstring title = to_wide(tr_title(kProductName, language));
  (void)vantlib::message_box(title, to_wide(tr(key, language)), vantlib::IconKind::Information, true, false,
                             right_to_left(language));
}

void remove_tray_icon(HWND window) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = window;
  nid.uID = kTrayIconId;
  Shell_NotifyIconW(NIM_DELETE, &nid);
}

}  // namespace

void show_main(const StateHandle& state) {
  bool region = false;
  {
    const auto s = state->borrow();
    if (!s) return;
    region = (*s)->prefs.area == AreaKind::Region;
  }
  if (region) {
    if (ops() && ops()->show_area_window) ops()->show_area_window(state);
    return;
  }
  HWND window = ui().main_window;
  if (!window) return;
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  force_foreground(window);
}

void quit(const StateHandle& state) {
  std::optional<std::string> refused_in;  // the language of the refusal
  bool web_session = false;
  {
    const auto s = state->borrow();
    if (!s) return;
    if ((*s)->recording) {
      refused_in = (*s)->language;
    } else {
      (*s)->quitting = true;
      web_session = (*s)->web_session.has_value();
    }
  }
  if (refused_in) {
    show_message(*refused_in, kRecordingInProgressKey);
    return;
  }
  if (ops() && ops()->close_notice_bar) ops()->close_notice_bar();
  if (web_session && ops() && ops()->end_web_session) ops()->end_web_session(state);
  HWND window = ui().main_window;
  if (!window) return;
  remove_tray_icon(window);
  DestroyWindow(window);
}

void request_quit(const StateHandle& state) {
  std::optional<RecordingSession> recording;
  {
    const auto s = state->borrow();
    if (!s) return;
    recording = std::exchange((*s)->recording, std::nullopt);
  }
  // Finishing the file may take a while; the state stays free meanwhile.
  if (recording && ops() && ops()->stop_recording_and_wait) {
    ops()->stop_recording_and_wait(state, std::move(*recording));
  }
  quit(state);
}

}  // namespace zm
