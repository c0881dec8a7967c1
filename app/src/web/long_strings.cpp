#include "web/long_strings.hpp"

#include <cstdint>
#include <cstring>

namespace zm {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Printable ASCII (0x20 to 0x7F) only. Between two quotes and without a
// backslash, such bytes are a valid JSON string as they stand; anything else
// (a raw control character, any byte of a multi-byte character, which might
// be malformed) is left for the JSON library to judge.
bool printable_ascii(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = 0;
  // Eight bytes at a time: a high bit anywhere, or a byte below 0x20 (the
  // subtraction borrows into the high bit of the lowest such byte).
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if ((word & kHighs) != 0 || ((word - kOnes * 0x20) & ~word & kHighs) != 0) return false;
  }
  for (; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c >= 0x80) return false;
  }
  return true;
}

std::size_t find_char(std::string_view text, char c, std::size_t from, std::size_t to) {
  if (from >= to) return kNone;
  const void* hit = std::memchr(text.data() + from, c, to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : kNone;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Span {
  std::size_t open;   // the opening quote
  std::size_t close;  // the closing quote
};

}  // namespace

CutText cut_long_strings(std::string_view text, const CutLimits& limits) {
  CutText out;
  if (text.size() < limits.min_message) return out;
  const std::size_t n = text.size();
  std::vector<Span> spans;
  std::size_t pos = 0;
  // Strings are found the way a JSON reader finds them: outside a string a
  // quote opens one; inside, a backslash takes the next byte with it and a
  // quote closes it. Whatever else is wrong with the text stays in the rest,
  // where the JSON library finds it.
  while (true) {
    const std::size_t open = find_char(text, '"', pos, n);
    if (open == kNone) break;
    std::size_t p = open + 1;
    std::size_t quote = kNone;  // the next quote at or after p, once looked for
    std::size_t close = kNone;
    bool escaped = false;
    while (p < n) {
      if (quote == kNone || quote < p) {
        quote = find_char(text, '"', p, n);
        if (quote == kNone) break;
      }
      const std::size_t backslash = find_char(text, '\\', p, quote);
      if (backslash == kNone) {
        close = quote;
        break;
      }
      escaped = true;
      // U+0000 marks placeholders; a message that holds it is not cut.
      if (text.substr(backslash + 1, 5) == "u0000") return CutText{};
      p = backslash + 2;
    }
    if (close == kNone) break;  // unterminated: the JSON library will say so
    pos = close + 1;
    const std::size_t length = close - open - 1;
    if (escaped || length < limits.min_string) continue;
    // A member's name stays: only values are read through placeholders.
    std::size_t after = close + 1;
    while (after < n && is_blank(text[after])) ++after;
    if (after < n && text[after] == ':') continue;
    if (!printable_ascii(text.substr(open + 1, length))) continue;
    spans.push_back(Span{open, close});
  }
  if (spans.empty()) return out;

  std::size_t kept = n;
  for (const Span& span : spans) kept -= span.close - span.open - 1;
  out.skeleton.reserve(kept + spans.size() * 32);
  out.strings.reserve(spans.size());
  std::size_t from = 0;
  for (const Span& span : spans) {
    out.skeleton.append(text.substr(from, span.open + 1 - from));
    out.skeleton += "\\u0000";
    out.skeleton += std::to_string(out.strings.size());
    out.skeleton += '"';
    out.strings.push_back(text.substr(span.open + 1, span.close - span.open - 1));
    from = span.close + 1;
  }
  out.skeleton.append(text.substr(from));
  return out;
}

std::optional<std::string_view> cut_string(const CutText& cut, std::string_view value) {
  if (!cut.cut() || value.size() < 2 || value.front() != '\0') return std::nullopt;
  const std::string_view digits = value.substr(1);
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  std::size_t index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    if (index > cut.strings.size()) return std::nullopt;  // also keeps the sum from overflowing
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  if (index >= cut.strings.size()) return std::nullopt;
  return cut.strings[index];
}

}  // namespace zm
