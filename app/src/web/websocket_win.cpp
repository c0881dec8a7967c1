#include "web/websocket_win.hpp"

#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/joinable_thread.hpp"
#include "sys/thread_win.hpp"
#include "web/endpoint.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"

namespace zm {

// Shared by the socket's owner and its receiver thread, so that whichever
// lets go last closes the handles: normally the owner after the receiver
// returned, the receiver itself when it was left behind blocked.
struct DevToolsSocket::State {
  // Declared in the order of opening; members are destroyed in reverse, so
  // the WebSocket closes before its connection and session.
  UniqueInternet session;
  UniqueInternet connection;
  UniqueInternet socket;

  std::atomic<bool> shutting_down{false};
  std::mutex mutex;
  std::condition_variable receiver_done;
  bool receiver_ended = false;
  bool receiver_started = false;
  // Waited for when the owner closes the handles; when the receiver itself
  // drops the last reference, this lets its own thread go without waiting.
  JoinableThread receiver;

  template <typename Rep, typename Period>
  bool wait_for_receiver(std::chrono::duration<Rep, Period> limit) {
    std::unique_lock lock(mutex);
    return receiver_done.wait_for(lock, limit, [&] { return receiver_ended; });
  }
};

namespace {

std::string failed(std::string_view call, DWORD code) {
  return std::string(call) + " 실패 (code=" + std::to_string(code) + ")";
}

std::string failed(std::string_view call) { return failed(call, GetLastError()); }

// Reads until an error, a close frame or the queue's end.
void receive_messages(HINTERNET socket, const std::atomic<bool>& shutting_down, Sender<SessionMessage>& queue,
                      std::size_t message_cap) {
  std::vector<std::uint8_t> buffer(kReceiveBufferBytes);
  MessageAssembler assembler(message_cap);
  for (;;) {
    DWORD received = 0;
    WINHTTP_WEB_SOCKET_BUFFER_TYPE type{};
    const DWORD status =
        WinHttpWebSocketReceive(socket, buffer.data(), static_cast<DWORD>(buffer.size()), &received, &type);
    if (status != NO_ERROR || type == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) break;
    const bool last = type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE ||
                      type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE;
    std::optional<SessionMessage> message =
        assembler.add(std::span<const std::uint8_t>(buffer.data(), received), last);
    if (message && !queue.send(std::move(*message))) return;  // nobody listens any more
  }
  if (!shutting_down.load()) queue.send(session_message::SocketClosed{});
}

}  // namespace

DevToolsSocket::DevToolsSocket(std::shared_ptr<State> state) : state_(std::move(state)) {}

DevToolsSocket& DevToolsSocket::operator=(DevToolsSocket&& other) noexcept {
  if (this != &other) {
    close(nullptr);
    state_ = std::move(other.state_);
  }
  return *this;
}

DevToolsSocket::~DevToolsSocket() { close(nullptr); }

std::expected<DevToolsSocket, std::string> DevToolsSocket::connect(std::string_view url) {
  std::expected<Endpoint, std::string> endpoint = parse_endpoint(url);
  if (!endpoint) return std::unexpected(std::move(endpoint.error()));

  auto state = std::make_shared<State>();
  state->session.reset(
      WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!state->session) return std::unexpected(failed("WinHttpOpen"));

  const std::wstring host = to_wide(endpoint->host);
  state->connection.reset(WinHttpConnect(state->session.get(), host.c_str(), endpoint->port, 0));
  if (!state->connection) return std::unexpected(failed("WinHttpConnect"));

  const std::wstring path = to_wide(endpoint->path);
  const UniqueInternet request(WinHttpOpenRequest(state->connection.get(), L"GET", path.c_str(), nullptr,
                                                  WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
  if (!request) return std::unexpected(failed("WinHttpOpenRequest"));

  // Only the handshake is bounded: the request's timeouts, not the
  // session's, so that nothing suggests a limit to the open socket's
  // receive, which waits as long as the browser says nothing. The wait for
  // the answer's headers has a limit of its own, which the receive limit
  // does not set everywhere (Wine 8 waits on without it).
  const int handshake_ms = static_cast<int>(std::chrono::milliseconds(kHandshakeTimeout).count());
  if (!WinHttpSetTimeouts(request.get(), handshake_ms, handshake_ms, handshake_ms, handshake_ms)) {
    return std::unexpected(failed("WinHttpSetTimeouts"));
  }
  DWORD response_ms = static_cast<DWORD>(handshake_ms);
  if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_ms, sizeof response_ms)) {
    return std::unexpected(failed("WinHttpSetOption"));
  }
  if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0)) {
    return std::unexpected(failed("WinHttpSetOption"));
  }
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    return std::unexpected(failed("WinHttpSendRequest"));
  }
  if (!WinHttpReceiveResponse(request.get(), nullptr)) return std::unexpected(failed("WinHttpReceiveResponse"));

  DWORD status = 0;
  DWORD status_size = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX)) {
    return std::unexpected(failed("WinHttpQueryHeaders"));
  }
  if (status != 101) return std::unexpected("WebSocket 업그레이드 거부 (HTTP " + std::to_string(status) + ")");

  state->socket.reset(WinHttpWebSocketCompleteUpgrade(request.get(), 0));
  if (!state->socket) return std::unexpected(failed("WinHttpWebSocketCompleteUpgrade"));
  // An idle browser sends nothing for minutes: the socket's receive must
  // not inherit the handshake's limit. A refusal is ignored: the socket is
  // usable either way.
  DWORD unlimited = 0;
  static_cast<void>(WinHttpSetOption(state->socket.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, &unlimited, sizeof unlimited));
  return DevToolsSocket(std::move(state));
}

void DevToolsSocket::start_receiver(Sender<SessionMessage> queue, std::size_t message_cap) {
  if (!state_ || state_->receiver_started) return;
  state_->receiver_started = true;
  // The thread keeps the state (and with it the handles) alive for as long
  // as it may still use them.
  state_->receiver = spawn_joinable([state = state_, queue = std::move(queue), message_cap]() mutable {
    receive_messages(state->socket.get(), state->shutting_down, queue, message_cap);
    {
      std::lock_guard lock(state->mutex);
      state->receiver_ended = true;
    }
    state->receiver_done.notify_all();
  });
}

bool DevToolsSocket::send_text(std::string_view text) {
  if (!state_) return false;
  return WinHttpWebSocketSend(state_->socket.get(), WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE,
                              const_cast<char*>(text.data()), static_cast<DWORD>(text.size())) == NO_ERROR;
}

SocketEnding DevToolsSocket::close(HANDLE browser_process) {
  const std::shared_ptr<State> state = std::exchange(state_, nullptr);
  if (!state || !state->receiver_started) return SocketEnding::ReceiverEnded;

  // Closing the handle does not wake a blocked WinHttpWebSocketReceive
  // everywhere (not under Wine 8); the close frame does once the peer
  // answers it, and so does the connection dropping when the browser ends.
  state->shutting_down.store(true);
  WinHttpWebSocketShutdown(state->socket.get(), WINHTTP_WEB_SOCKET_SUCCESS_CLOSE_STATUS, nullptr, 0);
  SocketEnding ending = SocketEnding::ReceiverEnded;
  if (!state->wait_for_receiver(kReceiverGrace)) {
    if (browser_process == nullptr) return SocketEnding::ReceiverLeftBehind;
    TerminateProcess(browser_process, 1);
    if (!state->wait_for_receiver(kReceiverGraceAfterTermination)) return SocketEnding::ReceiverLeftBehind;
    ending = SocketEnding::ReceiverEndedAfterTermination;
  }
  // The receiver has returned: waiting for its thread is short, and the
  // handles close when the last reference goes (here or on its thread).
  state->receiver.join();
  return ending;
}

}  // namespace zm
