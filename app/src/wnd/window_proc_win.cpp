#include "wnd/window_proc_win.hpp"

#include <memory>
#include <optional>

#include "wnd/copydata.hpp"
#include "wnd/hotkey_win.hpp"
#include "wnd/lifecycle_win.hpp"
#include "wnd/tray_win.hpp"
#include "wnd/ui_globals_win.hpp"
#include "wnd/wake.hpp"

namespace zm {
namespace {

WakeHandlers wake_handlers(const MainWindowOps& ops) {
  WakeHandlers h;
  h.ocr = ops.ocr_outcome;
  h.upload = ops.upload_outcome;
  h.recording = ops.recording_status;
  h.web_session = ops.web_session_messages;
  h.notice = [](const StateHandle& state, NoticeOutcome outcome) {
    tray_set_tip(finished_tooltip());
    if (outcome == NoticeOutcome::DoneAndQuit) request_quit(state);
  };
  return h;
}

// Hands the message to the router; false when no handler is installed yet
// (a message that arrives before start-up has built the state).
bool submit(const MainMessage& message) {
  const std::shared_ptr<MainWindowHandler> handler = ui().handler;
  if (!handler || !handler->router) return false;
  handler->router->submit(message);
  return true;
}

std::optional<MainAction> command_action(RemoteCommand command) {
  switch (command) {
    case RemoteCommand::Capture: return MainAction::Capture;
    case RemoteCommand::About: return MainAction::About;
    case RemoteCommand::None: break;
  }
  return std::nullopt;
}

void on_tray_event(const StateHandle& state, std::uint32_t mouse_message) {
  if (mouse_message == WM_LBUTTONUP) {
    show_main(state);
  } else if (mouse_message == WM_RBUTTONUP) {
    show_tray_menu(state);
  }
}

}  // namespace

void run_main_action(const MainMessage& message) {
  // Held for the whole action: the action may clear the globals (the last
  // window going away) while it still runs.
  const std::shared_ptr<MainWindowHandler> handler = ui().handler;
  if (!handler) return;
  const StateHandle& state = handler->state;
  const MainWindowOps& ops = handler->ops;
  switch (message.action) {
    case MainAction::ShowMain:
      show_main(state);
      break;
    case MainAction::RequestQuit:
      request_quit(state);
      break;
    case MainAction::Capture:
      if (ops.capture_action) ops.capture_action(state);
      break;
    case MainAction::Hotkey:
      if (message.value == kCaptureHotkeyId && ops.capture_action) ops.capture_action(state);
      break;
    case MainAction::About:
      if (ops.open_about) ops.open_about(state);
      break;
    case MainAction::WakeUp:
      drain_wakeups(state, wake_handlers(ops));
      break;
    case MainAction::Timer:
      if (ops.timer) ops.timer(state, message.value);
      break;
    case MainAction::TrayEvent:
      on_tray_event(state, message.value);
      break;
    case MainAction::TaskbarCreated:
      tray_update();
      break;
    case MainAction::Close: {
      bool quitting = false;
      if (const auto s = state->borrow()) quitting = (*s)->quitting;
      if (quitting) {
        quit(state);
      } else if (ui().main_window) {
        ShowWindow(ui().main_window, SW_HIDE);
      }
      break;
    }
  }
}

LRESULT CALLBACK main_window_proc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  // A registered message has no constant: compare with what start-up got.
  if (msg != 0 && msg == ui().taskbar_created) {
    submit(MainAction::TaskbarCreated);
    return 0;
  }
  switch (msg) {
    case WM_USER:
      if (wp == kRemoteShow) {
        submit(MainAction::ShowMain);
      } else if (wp == kRemoteQuit) {
        submit(MainAction::RequestQuit);
      }
      return 0;
    case WM_COPYDATA: {
      // Decoded now: the payload dies with the send, the decoded command
      // does not.
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      if (!cds) return FALSE;
      const std::optional<MainAction> action = command_action(decode_copydata(cds->dwData, cds->lpData, cds->cbData));
      if (!action || !ui().handler) return FALSE;
      // The sender learns at once that the command is accepted: a capture
      // may wait for the user (the drag overlay, a message box), and the
      // other program must not hang meanwhile.
      ReplyMessage(TRUE);
      submit(*action);
      return TRUE;
    }
    case WM_QUERYENDSESSION:
      submit(MainAction::RequestQuit);
      return TRUE;
    case WM_CLOSE:
      // Closing only hides the window, unless the quit procedure is under way.
      if (!submit(MainAction::Close)) ShowWindow(window, SW_HIDE);
      return 0;
    case WM_HOTKEY:
      submit({MainAction::Hotkey, static_cast<std::uint32_t>(wp)});
      return 0;
    case WM_TIMER:
      submit({MainAction::Timer, static_cast<std::uint32_t>(wp)});
      return 0;
    case kTrayMessage:
      submit({MainAction::TrayEvent, LOWORD(lp)});
      return 0;
    case kWakeUpMessage:
      submit(MainAction::WakeUp);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, msg, wp, lp);
  }
}

}  // namespace zm
