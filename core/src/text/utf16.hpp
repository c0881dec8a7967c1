#pragma once
// UTF-8 is the text form inside the program; UTF-16 is what Windows hands us.
#include <optional>
#include <string>
#include <string_view>

namespace zm {

// Decodes UTF-16; each unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// Decodes UTF-16; nullopt when the text holds an unpaired surrogate.
std::optional<std::string> utf16_to_utf8_strict(std::u16string_view text);

// Encodes UTF-8 as UTF-16; invalid UTF-8 sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// The text up to (not including) the first NUL unit.
std::u16string_view cut_at_nul(std::u16string_view text);

}  // namespace zm
