#include "text_buffer.hpp"

#include <cstring>

namespace zm::codec {

namespace {
bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
}  // namespace

std::size_t fitting_length(std::string_view text, std::size_t capacity) noexcept {
  if (text.size() <= capacity) return text.size();
  // text[n] is the first byte left out. When it continues a character, that
  // character began before n and goes too. A UTF-8 character has at most
  // three continuation bytes; a longer run is not a character to keep whole.
  std::size_t n = capacity;
  for (int steps = 0; n > 0 && steps < 3 && is_continuation(text[n]); ++steps) --n;
  return n;
}

void copy_text(std::string_view text, char* buffer, int32_t size) noexcept {
  if (!buffer || size < 1) return;
  const std::size_t n = fitting_length(text, static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace zm::codec
