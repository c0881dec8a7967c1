#pragma once
// The DevTools connection of a web session: a WinHTTP WebSocket to the
// browser's endpoint, a receiver thread that turns its messages into queue
// messages, and the loop that serves captures through DevToolsSession.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "model/web_session.hpp"
#include "web/devtools_session.hpp"
#include "web/message_assembly.hpp"

namespace zm {

struct DevToolsContext {
  std::string endpoint;  // ws://127.0.0.1:<port>/<path>
  DWORD browser_pid = 0;
  // The browser's process (not owned): the loop ends once it has ended, and
  // it is terminated when the receiver does not let go of the socket.
  HANDLE browser_process = nullptr;
  Receiver<SessionMessage>* queue = nullptr;
  // A sender of the same queue, copied for the receiver thread.
  Sender<SessionMessage> queue_sender;
  // Hands one result to the UI thread (queues it and wakes the UI).
  std::function<void(WebResult)> deliver;
  std::atomic<bool>* connected = nullptr;
  std::size_t message_cap = kMaxMessageBytes;
};

// Connects and serves requests until the browser exits, the socket closes
// or Shutdown arrives. A failed connection is delivered as an Error.
void run_devtools_session(DevToolsContext& context);

}  // namespace zm
