#include "output/system_text_win.hpp"

#include <oleauto.h>

#include <cstdio>
#include <string_view>

#include "output/com_win.hpp"
#include "text/wide.hpp"

namespace zm {
namespace {

std::wstring trim_line_end(std::wstring text) {
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return text;
}

// BSTR owner.
struct SysString {
  BSTR value = nullptr;
  ~SysString() { SysFreeString(value); }
};

}  // namespace

std::string system_message_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length != 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  text = trim_line_end(std::move(text));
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

std::string com_error_text(HRESULT hr) {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.put()) == S_OK && info) {
    SysString description;
    if (SUCCEEDED(info->GetDescription(&description.value)) && description.value != nullptr) {
      const std::wstring text = trim_line_end(std::wstring(description.value, SysStringLen(description.value)));
      if (!text.empty()) return from_wide(text);
    }
  }
  return system_message_text(static_cast<DWORD>(hr));
}

}  // namespace zm
