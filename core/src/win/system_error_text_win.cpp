#include "win/system_error_text_win.hpp"

#include <cstdio>

#include "win/wide.hpp"

namespace zm {

std::string system_message_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length != 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  if (!text.empty()) return from_wide(text);
  // HRESULTs read better in hexadecimal, plain Win32 codes in decimal.
  char fallback[32];
  if ((code & 0x80000000u) != 0) {
    std::snprintf(fallback, sizeof fallback, "error 0x%08lX", static_cast<unsigned long>(code));
  } else {
    std::snprintf(fallback, sizeof fallback, "error %lu", static_cast<unsigned long>(code));
  }
  return fallback;
}

}  // namespace zm
