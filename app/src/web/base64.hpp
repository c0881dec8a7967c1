#pragma once
// Standard base64 (RFC 4648 section 4) read strictly: the "+/" alphabet,
// padding to a multiple of four, no white space, no URL-safe letters and no
// stray bits in the last group. The browser's screenshot is always written
// that way, so anything else means the answer is damaged.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zm {

std::optional<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text);

}  // namespace zm
