#pragma once
// The system's own texts for error codes, as shown to the user.
#include <windows.h>

#include <string>

namespace zm {

// FormatMessageW's text for a Win32 error code or an HRESULT, without the
// trailing line break; "error <code>" when the system has no text for it.
std::string system_message_text(DWORD code);

}  // namespace zm
