#include "text/strings.hpp"

#include <algorithm>
#include <limits>

namespace zm {

bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_ascii_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::int32_t> parse_int32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude of INT32_MIN is one more than INT32_MAX.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                      : std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::wstring right_to_left_embedded(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size() + 8);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find(L'\n', start), text.size());
    std::wstring_view line = text.substr(start, end - start);
    const bool cr = !line.empty() && line.back() == L'\r';
    if (cr) line.remove_suffix(1);
    if (!line.empty()) {
      out += L'\u202B';
      out += line;
      out += L'\u202C';
    }
    if (cr) out += L'\r';
    if (end == text.size()) break;
    out += L'\n';
    start = end + 1;
  }
  return out;
}

}  // namespace zm
