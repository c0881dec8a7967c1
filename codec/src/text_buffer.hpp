#pragma once
// Handing text to the caller's buffers. The program reads them as UTF-8, so a
// text that does not fit is cut before the character that would be split,
// and nothing is ever written past the size the caller gave.
#include <cstdint>
#include <string_view>

namespace zm::codec {

// Writes `text` into `buffer` NUL-terminated, cut at a UTF-8 character
// boundary to fit `size` bytes. A null buffer or a size below 1 means the text
// is not wanted: nothing is written.
void copy_text(std::string_view text, char* buffer, int32_t size) noexcept;

// How many bytes of `text` fit into `capacity` bytes without splitting a
// character (the NUL is not counted).
std::size_t fitting_length(std::string_view text, std::size_t capacity) noexcept;

}  // namespace zm::codec
