#pragma once
// What travels to the web session thread (one queue, several senders) and
// what it hands back to the UI thread (a FIFO, so a picture followed by the
// browser's end loses neither).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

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

}  // namespace zm
