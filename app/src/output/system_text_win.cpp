#include "output/system_text_win.hpp"

#include <oleauto.h>

#include <string_view>

#include "win/com_win.hpp"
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
