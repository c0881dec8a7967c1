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
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 - padding);
  const std::size_t data_chars = text.size() - padding;
  std::uint32_t bits = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < data_chars; ++i) {
    std::uint8_t value = kTable[static_cast<unsigned char>(text[i])];
    if (value == kInvalid) return std::nullopt;
    bits = (bits << 6) | value;
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(bits >> 16));
      out.push_back(static_cast<std::uint8_t>(bits >> 8));
      out.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // The last group: 2 characters carry one byte, 3 carry two; the bits
  // beyond them must be zero.
  if (count == 2) {
    if (bits & 0x0F) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(bits >> 4));
  } else if (count == 3) {
    if (bits & 0x03) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(bits >> 10));
    out.push_back(static_cast<std::uint8_t>(bits >> 2));
  }
  return out;
}

}  // namespace zm
