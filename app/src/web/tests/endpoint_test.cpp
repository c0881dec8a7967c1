#include "web/endpoint.hpp"

#include <gtest/gtest.h>

namespace zm {
namespace {

// One expected parse: the input URL and the three parts the resulting Endpoint must equal.
struct EndpointRow {
  const char* url;
  const char* host;
  std::uint16_t port;
  const char* path;
};

TEST(Endpoint, SplitsHostPortAndPath) {
  // These rows pin down the defaults and edge cases: port 80 when none is written, path "/" when
  // none is written, a colon inside the path that does not count as a port, and leading zeros in
  // the port.
  const EndpointRow rows[] = {
      {"ws://127.0.0.1:9222/devtools/browser/5f0c-aa", "127.0.0.1", 9222, "/devtools/browser/5f0c-aa"},
      {"ws://127.0.0.1:65535/x", "127.0.0.1", 65535, "/x"},
      {"ws://127.0.0.1:0/x", "127.0.0.1", 0, "/x"},
      {"ws://localhost/devtools", "localhost", 80, "/devtools"},
      {"ws://127.0.0.1:9222", "127.0.0.1", 9222, "/"},
      {"ws://host:1/a:b/c", "host", 1, "/a:b/c"},
      // The port is what follows the last colon of the host part.
      {"ws://[::1]:9222/p", "[::1]", 9222, "/p"},
      {"ws://127.0.0.1:00080/p", "127.0.0.1", 80, "/p"},
  };
  // SCOPED_TRACE adds the row's URL to every failure message; a failed ASSERT_TRUE ends the whole
  // test, so later rows go unchecked.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    auto endpoint = parse_endpoint(row.url);
    ASSERT_TRUE(endpoint.has_value()) << endpoint.error();
    EXPECT_EQ(*endpoint, (Endpoint{row.host, row.port, row.path}));
  }
}

TEST(Endpoint, MalformedAddressesNameTheUrl) {
  // The rejected rows cover other and upper-case schemes, ports above 65535 (including one too
  // large for any integer), empty, signed, spaced or non-digit ports, an empty host and an empty
  // string.
  const char* rows[] = {
      "",
      "http://127.0.0.1:9222/devtools",
      "wss://127.0.0.1:9222/devtools",
      "WS://127.0.0.1:9222/devtools",
      "ws://127.0.0.1:65536/devtools",
      "ws://127.0.0.1:99999999999999999999/devtools",
      "ws://127.0.0.1:/devtools",
      "ws://127.0.0.1:8x/devtools",
      "ws://127.0.0.1:-1/devtools",
      "ws://127.0.0.1:+80/devtools",
      "ws://127.0.0.1: 80/devtools",
      "ws:///devtools",
      "ws://:9222/devtools",
      "ws://",
  };
  for (const char* url : rows) {
    SCOPED_TRACE(url);
    auto endpoint = parse_endpoint(url);
    ASSERT_FALSE(endpoint.has_value());
    EXPECT_EQ(endpoint.error(), std::string("잘못된 WebSocket URL: ") + url);
  }
}

}  // namespace
}  // namespace zm
