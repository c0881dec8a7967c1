#include "wnd/main_window_win.hpp"

#include <shellapi.h>

#include "dialog/message_box_win.hpp"
#include "i18n/language.hpp"
#include "startup/product.hpp"
#include "startup/seams_win.hpp"
#include "text/wide.hpp"
#include "wnd/copydata.hpp"
#include "wnd/wake.hpp"

namespace zm {
namespace {

// The message dialog with the product name as its title.
void show_message(AppState& state, std::string_view key) {
  const std::wstring title = to_wide(tr_title(kProductName, state.language));
  (void)vantlib::message_box(title, to_wide(tr(key, state.language)), vantlib::IconKind::Information, true, false);
}

void remove_tray_icon(HWND window) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = window;
  nid.uID = kTrayIconId;
  Shell_NotifyIconW(NIM_DELETE, &nid);
}

void bring_to_front(HWND window) {
  if (SetForegroundWindow(window)) return;
  HWND fg = GetForegroundWindow();
  const DWORD fg_thread = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
  const DWORD me = GetCurrentThreadId();
  if (fg_thread == 0 || fg_thread == me) return;
  if (AttachThreadInput(me, fg_thread, TRUE)) {
    SetForegroundWindow(window);
    AttachThreadInput(me, fg_thread, FALSE);
  }
}

WakeHandlers wake_handlers() {
  WakeHandlers h;
  h.ocr = seam_ocr_outcome;
  h.upload = seam_upload_outcome;
  h.recording = seam_recording_status;
  h.web_session = seam_web_session_messages;
  h.notice = [](AppState& state, NoticeOutcome outcome) {
    ui().tray_tooltip = finished_tooltip();
    seam_set_tray_tooltip(ui().tray_tooltip);
    if (outcome == NoticeOutcome::DoneAndQuit) request_quit(state);
  };
  return h;
}

// Runs `fn` with the state borrowed. A message that arrives while a handler
// still holds the state (sent to us from inside that handler) must not touch
// it; answering it with the default keeps the record consistent.
template <typename Fn>
bool with_state(Fn&& fn) {
  const SharedState cell = ui().handler;
  if (!cell) return false;
  auto borrow = cell->try_borrow();
  if (!borrow) return false;
  fn(**borrow);
  return true;
}

LRESULT CALLBACK main_proc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_USER:
      if (wp == kRemoteShow) {
        with_state([](AppState& s) { show_main(s); });
      } else if (wp == kRemoteQuit) {
        with_state([](AppState& s) { request_quit(s); });
      }
      return 0;
    case WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      if (!cds) return FALSE;
      const RemoteCommand command = decode_copydata(cds->dwData, cds->lpData, cds->cbData);
      if (command == RemoteCommand::None) return FALSE;
      const bool ran = with_state([command](AppState& s) {
        if (command == RemoteCommand::Capture) {
          seam_capture_action(s);
        } else {
          seam_open_about(s);
        }
      });
      return ran ? TRUE : FALSE;
    }
    case WM_QUERYENDSESSION:
      with_state([](AppState& s) { request_quit(s); });
      return TRUE;
    case WM_CLOSE: {
      bool handled = with_state([window](AppState& s) {
        if (s.quitting) {
          quit(s);
        } else {
          ShowWindow(window, SW_HIDE);
        }
      });
      if (!handled) ShowWindow(window, SW_HIDE);
      return 0;
    }
    case kWakeUpMessage:
      with_state([](AppState& s) { drain_wakeups(s, wake_handlers()); });
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, msg, wp, lp);
  }
}

}  // namespace

UiGlobals& ui() {
  static thread_local UiGlobals globals;
  return globals;
}

bool register_main_window_class(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = main_proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  const std::wstring cls(kMainWindowClass.begin(), kMainWindowClass.end());
  wc.lpszClassName = cls.c_str();
  return RegisterClassExW(&wc) != 0;
}

HWND create_main_window(HINSTANCE instance, AreaKind area, std::string_view language) {
  const std::wstring cls(kMainWindowClass.begin(), kMainWindowClass.end());
  const std::wstring title = to_wide(tr_title(kProductName, language));
  const int height = area == AreaKind::ColorPicker ? kMainHeightColorPickerCss : kMainHeightCss;
  return CreateWindowExW(0, cls.c_str(), title.c_str(), WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                         kMainWidthCss, height, nullptr, nullptr, instance, nullptr);
}

void size_main_window(HWND window, AreaKind area) {
  const UINT dpi = GetDpiForWindow(window) ? GetDpiForWindow(window) : 96;
  const int height_css = (area == AreaKind::ColorPicker ? kMainHeightColorPickerCss : kMainHeightCss) +
                         seam_caption_height_css();
  RECT r{0, 0, MulDiv(kMainWidthCss, static_cast<int>(dpi), 96), MulDiv(height_css, static_cast<int>(dpi), 96)};
  if (!AdjustWindowRectExForDpi(&r, WS_CAPTION | WS_SYSMENU, FALSE, 0, dpi)) {
    AdjustWindowRectEx(&r, WS_CAPTION | WS_SYSMENU, FALSE, 0);
  }
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  int x = 0;
  int y = 0;
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi)) {
    x = mi.rcWork.left + ((mi.rcWork.right - mi.rcWork.left) - w) / 2;
    y = mi.rcWork.top + ((mi.rcWork.bottom - mi.rcWork.top) - h) / 2;
  }
  SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void show_main(AppState& state) {
  if (state.prefs.area == AreaKind::Region) {
    seam_show_area_window(state);
    return;
  }
  HWND window = ui().main_window;
  if (!window) return;
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  bring_to_front(window);
}

void quit(AppState& state) {
  if (state.recording) {
    show_message(state, "녹화중입니다.");
    return;
  }
  state.quitting = true;
  seam_close_notice_bar();
  if (state.web_session) seam_end_web_session(state);
  HWND window = ui().main_window;
  if (!window) return;
  remove_tray_icon(window);
  DestroyWindow(window);
}

void request_quit(AppState& state) {
  if (state.recording) {
    seam_stop_recording_and_wait(state);
    state.recording.reset();
  }
  quit(state);
}

void post_wakeup(HWND main_window) { PostMessageW(main_window, kWakeUpMessage, 0, 0); }

}  // namespace zm
