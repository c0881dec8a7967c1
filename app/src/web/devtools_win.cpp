#include "web/devtools_win.hpp"

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "web/messages.hpp"
#include "web/web_session_win.hpp"
#include "web/websocket_win.hpp"

namespace zm {
namespace {

// The loop looks at the clock and the browser at least this often.
constexpr auto kLoopWait = std::chrono::milliseconds(50);

bool process_alive(HANDLE process) {
  // Without a process to watch, only the socket and Shutdown end the loop.
  return process == nullptr || WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

RaiseOutcome raise_browser_window(DWORD browser_pid) {
  const HWND window = find_browser_window(browser_pid);
  if (window == nullptr) return RaiseOutcome::NoneFound;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
  return RaiseOutcome::Raised;
}

void set_connected(const DevToolsContext& context, bool value) {
  if (context.connected) context.connected->store(value);
}

}  // namespace

void run_devtools_session(DevToolsContext& context) {
  std::expected<DevToolsSocket, std::string> socket = DevToolsSocket::connect(context.endpoint);
  if (!socket) {
    context.deliver(web_result::Error{std::string(kBrowserConnectFailedKey), std::move(socket.error())});
    return;
  }
  socket->start_receiver(context.queue_sender, context.message_cap);
  set_connected(context, true);

  DevToolsSession session([] { return SessionClock::now(); });
  bool serving = true;
  while (serving && process_alive(context.browser_process)) {
    std::optional<SessionMessage> message = context.queue->recv_for(kLoopWait);
    SessionOutput out;
    if (!message) {
      if (context.queue->closed()) break;
      out = session.on_tick();
    } else {
      std::visit(
          [&](auto& request) {
            using T = std::decay_t<decltype(request)>;
            if constexpr (std::is_same_v<T, session_message::Capture>) {
              // The browser may then bring its own window to the front.
              AllowSetForegroundWindow(context.browser_pid);
              out = session.on_capture();
            } else if constexpr (std::is_same_v<T, session_message::Text>) {
              out = session.on_text(request.text);
            } else if constexpr (std::is_same_v<T, session_message::Oversized>) {
              out = session.on_oversized();
            } else {
              serving = false;  // Shutdown or SocketClosed
            }
          },
          *message);
      if (!serving) break;
    }

    if (out.raise_window) session.on_raise_outcome(raise_browser_window(context.browser_pid));
    for (const std::string& command : out.commands) {
      if (!socket->send_text(command)) {
        serving = false;
        break;
      }
    }
    // A screenshot answer's text is as large as the picture it carries: let
    // it go before the UI thread starts decoding that picture.
    message.reset();
    if (out.result) context.deliver(std::move(*out.result));
  }

  // A capture still running gets its answer before the session thread
  // reports the browser's end.
  set_connected(context, false);
  SessionOutput last = session.on_loop_end();
  if (last.result) context.deliver(std::move(*last.result));
  socket->close(context.browser_process);
}

}  // namespace zm
