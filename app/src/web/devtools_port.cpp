/*
 * Turns the text of the browser's DevToolsActivePort file into a port and a path, and builds the
 * loopback WebSocket address from them. take_line splits one line at a time off a view that it
 * shrinks, parse_port checks the first line and is_path_char filters the second.
 * parse_devtools_port returns nothing until both lines are usable, so a caller can keep reading
 * the file until it parses.
 */
#include "web/devtools_port.hpp"

#include <algorithm>

namespace zm {
namespace {

// One line without its ending, and whether an ending was there.
struct Line {
  std::string_view text;
  bool ended = false;
};

// Moves `rest` past the line and its "\n", dropping a "\r" before it. With no "\n" left, all of
// `rest` comes back marked unended and `rest` becomes empty.
Line take_line(std::string_view& rest) {
  const auto at = rest.find('\n');
  if (at == std::string_view::npos) {
    Line line{rest, false};
    rest = {};
    return line;
  }
  std::string_view text = rest.substr(0, at);
  rest.remove_prefix(at + 1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return Line{text, true};
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after each digit, so "65536" fails at its last digit and no digit string can
    // overflow 32 bits.
    if (value > 0xFFFF) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool is_path_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kOthers = "-._~!$&'()*+,;=:@%/";
  return kOthers.find(c) != std::string_view::npos;
}

}  // namespace

std::optional<DevToolsPort> parse_devtools_port(std::string_view contents) {
  const Line first = take_line(contents);
  // Without its line ending the first line may still be growing ("92" of
  // "9222"), and there is no second line yet anyway.
  if (!first.ended) return std::nullopt;
  const auto port = parse_port(first.text);
  if (!port) return std::nullopt;

  const Line second = take_line(contents);
  std::string_view path = second.text;
  // take_line strips "\r" only from ended lines, so an unended "/abc\r" is trimmed here.
  if (!second.ended && !path.empty() && path.back() == '\r') path.remove_suffix(1);
  if (path.empty() || path.front() != '/') return std::nullopt;
  if (!std::all_of(path.begin(), path.end(), is_path_char)) return std::nullopt;
  return DevToolsPort{*port, std::string(path)};
}

std::string devtools_endpoint(const DevToolsPort& port) {
  std::string out = "ws://127.0.0.1:";
  out += std::to_string(port.port);
  out += port.path;
  return out;
}

}  // namespace zm
