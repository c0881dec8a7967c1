#include "web/endpoint.hpp"

namespace zm {

namespace {

constexpr std::string_view kScheme = "ws://";

// Five digits at most keep the sum under 100000, so it cannot overflow before the 0xFFFF check;
// signs, spaces and an empty port are refused.
bool parse_port(std::string_view text, std::uint16_t& port) {
  if (text.empty() || text.size() > 5) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > 0xFFFF) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

std::expected<Endpoint, std::string> parse_endpoint(std::string_view url) {
  auto malformed = [&] { return std::unexpected("잘못된 WebSocket URL: " + std::string(url)); };
  if (!url.starts_with(kScheme)) return malformed();
  std::string_view rest = url.substr(kScheme.size());
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  Endpoint endpoint;
  if (slash != std::string_view::npos) endpoint.path = std::string(rest.substr(slash));
  std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    if (!parse_port(authority.substr(colon + 1), endpoint.port)) return malformed();
    authority = authority.substr(0, colon);
  }
  // Nothing to connect to without a host.
  if (authority.empty()) return malformed();
  endpoint.host = std::string(authority);
  return endpoint;
}

}  // namespace zm
