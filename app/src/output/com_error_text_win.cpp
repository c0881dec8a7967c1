/*
 * Turns the HRESULT of a failed COM call into text for the user: the description the thread's
 * error object carries when it has a non-blank one, otherwise the system message for the code.
 */
#include "output/com_error_text_win.hpp"

#include <oleauto.h>

#include <string_view>

#include "win/com_win.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

std::wstring trim_line_end(std::wstring text) {
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return text;
}

}  // namespace

std::string com_error_text(HRESULT hr) {
  ComPtr<IErrorInfo> info;
  // GetErrorInfo hands over the thread's error object and clears it, so only the first call after
  // the failure finds the description; S_FALSE means no object was set.
  if (GetErrorInfo(0, info.put()) == S_OK && info) {
    UniqueBstr description;
    if (SUCCEEDED(info->GetDescription(description.put())) && description.get() != nullptr) {
      // Trailing CR, LF and spaces are stripped; a description made only of them falls through to
      // the system text.
      const std::wstring text = trim_line_end(std::wstring(description.get(), SysStringLen(description.get())));
      if (!text.empty()) return from_wide(text);
    }
  }
  return system_message_text(static_cast<DWORD>(hr));
}

}  // namespace zm
