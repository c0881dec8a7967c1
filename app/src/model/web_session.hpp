#pragma once
// The UI thread's hold on a whole-page capture session, what travels to the
// session thread (one queue, several senders) and what it hands back to the
// UI thread (a FIFO, so a picture followed by the browser's end loses
// neither).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/joinable_thread.hpp"
#include "recording/frame_queue.hpp"

namespace zm {

namespace session_message {
struct Capture {};
struct Shutdown {};
// One complete WebSocket message, already valid UTF-8.
struct Text {
  std::string text;
};
// A message longer than the receiver accepts was dropped.
struct Oversized {};
struct SocketClosed {};
}  // namespace session_message

using SessionMessage = std::variant<session_message::Capture, session_message::Shutdown, session_message::Text,
                                    session_message::Oversized, session_message::SocketClosed>;

namespace web_result {
struct Picture {
  std::vector<std::uint8_t> png;
  bool operator==(const Picture&) const = default;
};
// `key` is a message-table key; `detail` is finished text, possibly empty.
struct Error {
  std::string key;
  std::string detail;
  bool operator==(const Error&) const = default;
};
struct BrowserClosed {
  bool operator==(const BrowserClosed&) const = default;
};
}  // namespace web_result

using WebResult = std::variant<web_result::Picture, web_result::Error, web_result::BrowserClosed>;

// Filled by the web module when it starts the session thread; the state only
// holds it. Dropping it asks the thread to end and waits for it: the thread
// closes the browser and its connection first, so nothing outlives the mode.
struct WebSession {
  Sender<SessionMessage> requests;
  // Written by the session thread, read by the UI thread before it asks for
  // a capture.
  std::shared_ptr<std::atomic<bool>> connected = std::make_shared<std::atomic<bool>>(false);
  Receiver<WebResult> results;
  JoinableThread thread;

  WebSession() = default;
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;
  WebSession(WebSession&& other) noexcept = default;
  WebSession& operator=(WebSession&& other) noexcept {
    if (this != &other) {
      end();
      requests = std::move(other.requests);
      connected = std::move(other.connected);
      results = std::move(other.results);
      thread = std::move(other.thread);
    }
    return *this;
  }
  ~WebSession() { end(); }

  bool is_connected() const { return connected && connected->load(); }

 private:
  void end() noexcept {
    requests.send(session_message::Shutdown{});
    thread.join();
    if (connected) connected->store(false);
  }
};

}  // namespace zm
