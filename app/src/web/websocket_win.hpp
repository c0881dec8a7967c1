#pragma once
// The WebSocket to the browser's DevTools endpoint over WinHTTP: connecting
// (with a bounded handshake), a receiver thread that hands every complete
// message to the session queue, sending, and an ending that never hangs the
// caller even when the socket will not let go of the receiver.
#include <windows.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "model/web_session.hpp"
#include "recording/frame_queue.hpp"
#include "web/message_assembly.hpp"

namespace zm {

// Each step of the handshake (resolving, connecting, sending, waiting for
// the answer) gives up after this long: a port that accepts and then says
// nothing must not keep the session thread for ever.
inline constexpr auto kHandshakeTimeout = std::chrono::seconds(5);
// How long the ending waits for the receiver after the close frame, and
// after that once more after ending the browser (which drops the connection).
inline constexpr auto kReceiverGrace = std::chrono::seconds(1);
inline constexpr auto kReceiverGraceAfterTermination = std::chrono::seconds(2);
// One WinHttpWebSocketReceive reads at most this much.
inline constexpr std::size_t kReceiveBufferBytes = 64 * 1024;

// How the receiver came to an end when the socket was closed.
enum class SocketEnding {
  // It had ended already, or the peer's close frame ended it.
  ReceiverEnded,
  // It ended once the browser was ended.
  ReceiverEndedAfterTermination,
  // It is still blocked: it was left with the handles, which it closes
  // itself should it ever return.
  ReceiverLeftBehind,
};

class DevToolsSocket {
 public:
  // Connects to `endpoint` (ws://host:port/path). The error is the detail
  // shown after "Failed to connect to the browser.": the malformed address,
  // the refused upgrade with its HTTP status, or the failing call with its
  // Win32 error number.
  static std::expected<DevToolsSocket, std::string> connect(std::string_view endpoint);

  DevToolsSocket(DevToolsSocket&&) noexcept = default;
  DevToolsSocket& operator=(DevToolsSocket&&) noexcept;
  DevToolsSocket(const DevToolsSocket&) = delete;
  DevToolsSocket& operator=(const DevToolsSocket&) = delete;
  // Closes as close(nullptr) does, if that has not happened.
  ~DevToolsSocket();

  // Starts the receiver thread: each complete message goes to `queue` as
  // Text (or Oversized past `message_cap`); an error or a close frame that
  // the ending did not ask for goes as SocketClosed. Called at most once.
  void start_receiver(Sender<SessionMessage> queue, std::size_t message_cap = kMaxMessageBytes);

  // Sends one UTF-8 text message; false when the socket refused it.
  bool send_text(std::string_view text);

  // Ends the connection: tells the receiver that an ending is under way,
  // sends the close frame and waits briefly for the receiver; if it is still
  // blocked, terminates `browser_process` (when given) and waits a little
  // more. The handles are closed only once the receiver has returned;
  // otherwise they stay with it. Returns within about three seconds.
  SocketEnding close(HANDLE browser_process);

 private:
  struct State;
  explicit DevToolsSocket(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

}  // namespace zm
