#pragma once
// The system's folder picker.
#include <windows.h>

#include <expected>
#include <optional>
#include <string>

namespace zm {

struct FolderPickerText {
  std::wstring title;
  std::wstring ok_label;
};

// Shows the picker owned by `owner` (may be null), opened on `start_folder`
// when that can be opened. The chosen folder's file-system path; nullopt
// when the user cancelled; the failure's HRESULT otherwise. Enters COM for
// the call and runs a message loop: the state must be free.
std::expected<std::optional<std::wstring>, HRESULT> pick_folder(HWND owner, const FolderPickerText& text,
                                                                 const std::wstring& start_folder);

}  // namespace zm
