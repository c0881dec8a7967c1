#pragma once
// The browser's DevTools address, "ws://host[:port]/path", split for the
// WebSocket connection.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zm {

struct Endpoint {
  std::string host;
  std::uint16_t port = 80;
  std::string path = "/";
  bool operator==(const Endpoint&) const = default;
};

// A malformed address gives the detail the user reads after "Failed to
// connect to the browser." (Korean only, like the other connection details).
std::expected<Endpoint, std::string> parse_endpoint(std::string_view url);

}  // namespace zm
