#include "wnd/folder_picker_win.hpp"

#include <shobjidl.h>

#include "win/com_win.hpp"
#include "win/handles_win.hpp"

namespace zm {

std::expected<std::optional<std::wstring>, HRESULT> pick_folder(HWND owner, const FolderPickerText& text,
                                                                 const std::wstring& start_folder) {
  const ComApartment com;
  ComPtr<IFileOpenDialog> dialog;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFileOpenDialog),
                                dialog.put_void());
  if (FAILED(hr)) return std::unexpected(hr);
  if (FAILED(hr = dialog->SetOptions(FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST))) {
    return std::unexpected(hr);
  }
  dialog->SetTitle(text.title.c_str());
  dialog->SetOkButtonLabel(text.ok_label.c_str());
  ComPtr<IShellItem> start;
  if (SUCCEEDED(SHCreateItemFromParsingName(start_folder.c_str(), nullptr, __uuidof(IShellItem), start.put_void()))) {
    dialog->SetFolder(start.get());
  }

  hr = dialog->Show(owner);
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  if (FAILED(hr)) return std::unexpected(hr);

  ComPtr<IShellItem> chosen;
  if (FAILED(hr = dialog->GetResult(chosen.put()))) return std::unexpected(hr);
  wchar_t* raw = nullptr;
  if (FAILED(hr = chosen->GetDisplayName(SIGDN_FILESYSPATH, &raw))) return std::unexpected(hr);
  const UniqueCoTaskText path(raw);
  return std::optional<std::wstring>(path.get());
}

}  // namespace zm
