#pragma once
// Conversions between UTF-8 and the wide strings of the Win32 API (wchar_t is a
// UTF-16 unit there), and views of one as the other. Windows build only.
#ifndef _WIN32
#error "wide.hpp is for the Windows build"
#endif
#include <string>
#include <string_view>

#include "text/utf16.hpp"

namespace zm {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::u16string_view as_u16(std::wstring_view w) {
  return {reinterpret_cast<const char16_t*>(w.data()), w.size()};
}

inline std::wstring_view as_wide(std::u16string_view u) {
  return {reinterpret_cast<const wchar_t*>(u.data()), u.size()};
}

inline std::wstring to_wide(std::string_view utf8) { return std::wstring(as_wide(utf8_to_utf16(utf8))); }

inline std::string from_wide(std::wstring_view w) { return utf16_to_utf8(as_u16(w)); }

}  // namespace zm
