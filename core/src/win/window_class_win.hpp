#pragma once
// Registering a window class once per process.
#include <windows.h>

namespace zm {

// The class `name` with `procedure` and the system pointer `cursor`
// (IDC_ARROW, IDC_CROSS, ...), no background brush: our windows paint every
// pixel themselves. True when the class exists afterwards, also when an
// earlier call registered it.
bool register_window_class(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, LPCWSTR cursor,
                           HICON icon = nullptr);

}  // namespace zm
