#pragma once
// The file "DevToolsActivePort" a browser started with
// --remote-debugging-port=0 writes into its profile folder once it listens:
// the port on its first line, the browser's DevTools path on the second.
// Reading it decides when the browser can be reached and where.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zm {

inline constexpr std::string_view kDevToolsPortFile = "DevToolsActivePort";

// The browser's file is a few dozen bytes; reading more than this is never
// needed.
inline constexpr std::size_t kDevToolsPortFileMaxBytes = 4096;

struct DevToolsPort {
  std::uint16_t port = 0;
  std::string path;  // begins with "/"
};

// The file's contents, or nothing while they are not complete or not
// usable; the caller keeps waiting either way.
// - Lines end in "\n" or "\r\n"; the second line may lack an ending (the
//   browser writes none), text after it is ignored.
// - The first line: an optional "+" and decimal digits only (no blanks),
//   1 to 65535. 0 is refused: it is what we asked for, not where it listens.
// - The second line: not empty, begins with "/", and holds only characters a
//   URL path may carry (letters, digits, "-._~!$&'()*+,;=:@%/"): no blank,
//   "?", "#", "\" or non-ASCII, so the endpoint built from it can only ever
//   name a path on 127.0.0.1.
std::optional<DevToolsPort> parse_devtools_port(std::string_view contents);

// "ws://127.0.0.1:" + port + path. The browser listens on loopback only, and
// we connect nowhere else whatever the file says.
std::string devtools_endpoint(const DevToolsPort& port);

}  // namespace zm
