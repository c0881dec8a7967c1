#pragma once
// Every message box of the program: modal, owned by the main window when it
// can be seen, drawn with version 6 of the common controls.
#include <windows.h>

#include <expected>
#include <string>
#include <string_view>

namespace vantlib {

enum class IconKind { None = 0, Information = 1, Warning = 2, Error = 3, Question = 4 };

struct DialogError {
  std::string kind;  // "show_failed"
  std::string text;  // "메시지 상자를 띄우지 못했습니다: " and the system's text
};

// The window that owns message boxes while it is visible and not minimised.
// Set by the application once its main window exists; null clears it.
void set_dialog_owner_candidate(HWND main_window);

// True when the user chose Yes or OK; false for No or closing. With
// `right_to_left` (the language of the text reads that way) the text is
// read right to left and aligned to the right, each line embedded as
// zm::right_to_left_embedded does.
std::expected<bool, DialogError> message_box(const std::wstring& title, const std::wstring& text, IconKind icon,
                                             bool ok_only, bool default_no, bool right_to_left);

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const void* config, int* button, int* radio, BOOL* verification);
// TaskDialogIndirect of common controls 6, resolved once per process; null
// when it is not available.
TaskDialogIndirectFn task_dialog_entry();

// The style bits message_box passes to MessageBoxW.
UINT message_box_style(IconKind icon, bool ok_only, bool default_no, bool right_to_left);

}  // namespace vantlib
