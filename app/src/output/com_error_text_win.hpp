#pragma once
// The text of a failed COM call, as shown to the user.
#include <windows.h>

#include <string>

#include "win/system_error_text_win.hpp"

namespace zm {

// The text for a failed COM call: the rich description the failing object
// left with SetErrorInfo when there is one, else the HRESULT's system text.
// Call it right after the failure, on the same thread, inside the apartment.
std::string com_error_text(HRESULT hr);

}  // namespace zm
