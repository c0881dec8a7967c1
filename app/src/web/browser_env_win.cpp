#include "web/browser_env_win.hpp"

#include <vector>

#include "win/handles_win.hpp"
#include "win/wide.hpp"

namespace zm {

namespace {

REGSAM view_access(RegistryView view) {
  switch (view) {
    case RegistryView::Bits64:
      return KEY_WOW64_64KEY;
    case RegistryView::Bits32:
      return KEY_WOW64_32KEY;
    case RegistryView::Native:
      break;
  }
  return 0;
}

}  // namespace

std::optional<std::string> Win32BrowserEnv::registry_string(RegistryRoot root, RegistryView view,
                                                            std::string_view key, std::string_view name) {
  const HKEY base = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY opened = nullptr;
  // The view is chosen when the key is opened; RegGetValueW then reads the
  // value of that key only.
  if (RegOpenKeyExW(base, to_wide(key).c_str(), 0, KEY_QUERY_VALUE | view_access(view), &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const UniqueRegKey owner(opened);
  const std::wstring value_name = to_wide(name);
  // Stored text, not expanded: the caller expands it, and a REG_EXPAND_SZ
  // must not be expanded twice.
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  // The value may grow between the size query and the read: ask again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD bytes = 0;
    LSTATUS status = RegGetValueW(opened, nullptr, value_name.c_str(), flags, nullptr, nullptr, &bytes);
    if (status != ERROR_SUCCESS) return std::nullopt;
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    status = RegGetValueW(opened, nullptr, value_name.c_str(), flags, nullptr, buffer.data(), &got);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return std::nullopt;
    // RegGetValueW terminates the text; anything after the first null is
    // not part of a string value.
    std::wstring_view text(buffer.data(), got / sizeof(wchar_t));
    const auto end = text.find(L'\0');
    if (end != std::wstring_view::npos) text = text.substr(0, end);
    return from_wide(text);
  }
  return std::nullopt;
}

std::optional<std::string> Win32BrowserEnv::expand(std::string_view text) {
  const std::wstring source = to_wide(text);
  std::vector<wchar_t> buffer(source.size() + 64);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD needed = ExpandEnvironmentStringsW(source.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (needed == 0) return std::nullopt;
    if (needed <= buffer.size()) return from_wide(std::wstring_view(buffer.data()));
    buffer.assign(needed, L'\0');
  }
  return std::nullopt;
}

std::optional<std::string> Win32BrowserEnv::variable(std::string_view name) {
  const std::wstring wide_name = to_wide(name);
  std::vector<wchar_t> buffer(256);
  for (int attempt = 0; attempt < 4; ++attempt) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      // Set but empty answers 0 too, without an error.
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < buffer.size()) return from_wide(std::wstring_view(buffer.data(), length));
    buffer.assign(length, L'\0');
  }
  return std::nullopt;
}

bool Win32BrowserEnv::is_file(std::string_view path) {
  const std::wstring wide = to_wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  // A link: it counts only when it leads to a file that can be opened.
  const UniqueHandle target = adopt_file_handle(
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!target) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(target.get(), &info)) return false;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace zm
