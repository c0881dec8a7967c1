#include "web/base64.hpp"

#include <array>

namespace zm {

namespace {

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}

constexpr auto kTable = make_table();

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t data_chars = text.size() - padding;
  // Screenshots run to a hundred megabytes: the bytes are written in place
  // into a buffer of their final size, a whole group at a time.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 - padding);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::uint8_t* to = out.data();
  const std::size_t whole_groups = data_chars / 4;
  for (std::size_t g = 0; g < whole_groups; ++g, in += 4, to += 3) {
    const std::uint32_t a = kTable[in[0]], b = kTable[in[1]], c = kTable[in[2]], d = kTable[in[3]];
    // Only kInvalid has the high bit.
    if (((a | b | c | d) & 0x80) != 0) return std::nullopt;
    const std::uint32_t bits = (a << 18) | (b << 12) | (c << 6) | d;
    to[0] = static_cast<std::uint8_t>(bits >> 16);
    to[1] = static_cast<std::uint8_t>(bits >> 8);
    to[2] = static_cast<std::uint8_t>(bits);
  }
  // The last group: 2 characters carry one byte, 3 carry two (the padding
  // leaves no other count); the bits beyond them must be zero.
  const std::size_t count = data_chars % 4;
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t value = kTable[in[i]];
    if (value == kInvalid) return std::nullopt;
    bits = (bits << 6) | value;
  }
  if (count == 2) {
    if (bits & 0x0F) return std::nullopt;
    to[0] = static_cast<std::uint8_t>(bits >> 4);
  } else if (count == 3) {
    if (bits & 0x03) return std::nullopt;
    to[0] = static_cast<std::uint8_t>(bits >> 10);
    to[1] = static_cast<std::uint8_t>(bits >> 2);
  }
  return out;
}

}  // namespace zm
