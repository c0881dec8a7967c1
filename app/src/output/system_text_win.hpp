#pragma once
// The system's own texts for error codes, as shown to the user.
#include <windows.h>

#include <string>

namespace zm {

// FormatMessageW's text for a Win32 error code or an HRESULT, without the
// trailing line break; "error <code>" when the system has no text for it.
std::string system_message_text(DWORD code);

// The text for a failed COM call: the rich description the failing object
// left with SetErrorInfo when there is one, else the HRESULT's system text.
// Call it right after the failure, on the same thread, inside the apartment.
std::string com_error_text(HRESULT hr);

}  // namespace zm
