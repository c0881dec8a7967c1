#include "prefs/registry_store_win.hpp"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "text/utf16.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

bool write_value(std::string_view key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
  HKEY raw = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &raw, nullptr) != ERROR_SUCCESS)
    return false;
  const UniqueRegKey k(raw);
  return RegSetValueExW(k.get(), to_wide(name).c_str(), 0, type, data, size) == ERROR_SUCCESS;
}

}  // namespace

std::optional<std::uint32_t> RegistryStore::read_dword(std::string_view key, std::string_view name) {
  BYTE bytes[4] = {};
  DWORD size = sizeof bytes;
  DWORD type = REG_NONE;
  if (RegGetValueW(HKEY_CURRENT_USER, to_wide(key).c_str(), to_wide(name).c_str(), RRF_RT_REG_DWORD, &type, bytes,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  if (type != REG_DWORD || size != sizeof bytes) return std::nullopt;
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::optional<std::string> RegistryStore::read_string(std::string_view key, std::string_view name) {
  const std::wstring wkey = to_wide(key);
  const std::wstring wname = to_wide(name);
  // RRF_NOEXPAND keeps REG_EXPAND_SZ from being expanded into something that
  // passes as REG_SZ: such a value is not ours and reads as absent.
  constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_NOEXPAND;
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, wkey.c_str(), wname.c_str(), kFlags, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;

  // One unit more than the data can fill, so the text is terminated even when
  // the stored bytes are not (or have an odd length). A value that grew since
  // the size was asked for gets a few more tries with the size now reported.
  std::vector<char16_t> buffer;
  DWORD got = 0;
  LSTATUS rc = ERROR_MORE_DATA;
  for (int attempt = 0; attempt < 3 && rc == ERROR_MORE_DATA; ++attempt) {
    buffer.assign(size / 2 + 1, u'\0');
    got = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
    rc = RegGetValueW(HKEY_CURRENT_USER, wkey.c_str(), wname.c_str(), kFlags, &type, buffer.data(), &got);
    if (rc == ERROR_MORE_DATA) size = std::max<DWORD>(got, size + 2);
  }
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  const std::size_t units = std::min<std::size_t>(got / sizeof(char16_t), buffer.size());
  return utf16_to_utf8(cut_at_nul(std::u16string_view(buffer.data(), units)));
}

bool RegistryStore::write_dword(std::string_view key, std::string_view name, std::uint32_t value) {
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
  return write_value(key, name, REG_DWORD, bytes, sizeof bytes);
}

bool RegistryStore::write_string(std::string_view key, std::string_view name, std::string_view text) {
  const std::u16string units = utf8_to_utf16(text);
  const std::size_t bytes = (units.size() + 1) * sizeof(char16_t);  // the terminating NUL included
  if (bytes > MAXDWORD) return false;
  return write_value(key, name, REG_SZ, reinterpret_cast<const BYTE*>(units.c_str()), static_cast<DWORD>(bytes));
}

bool RegistryStore::delete_value(std::string_view key, std::string_view name) {
  const LSTATUS rc = RegDeleteKeyValueW(HKEY_CURRENT_USER, to_wide(key).c_str(), to_wide(name).c_str());
  // Already gone (the value or its whole key) is what the caller wanted.
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

std::string desktop_folder() {
  PWSTR raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &raw);
  // The buffer is the caller's to free whatever the result.
  const UniqueCoTaskText path(raw);
  if (FAILED(hr) || !path) return {};
  return from_wide(path.get());
}

}  // namespace zm
