#include "sys/tree_delete_win.hpp"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/path.hpp"
#include "win/handles_win.hpp"

namespace zm {
namespace {

struct Entry {
  std::wstring name;
  DWORD attributes = 0;
};

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kUncPrefix = L"\\\\";
constexpr std::size_t kMaxNameBytes = 32768 * sizeof(wchar_t) + sizeof(FILE_NAME_INFO);

bool same_path(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool not_found(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Absolute, without trailing separators, and in the "\\?\" form so that
// trees deeper than MAX_PATH can be walked.
std::optional<std::wstring> extended_full_path(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return std::nullopt;
  full.resize(length);
  full = trim_trailing_separators(std::move(full));
  if (full.starts_with(kExtendedPrefix) || full.starts_with(kDevicePrefix)) return full;
  if (full.starts_with(kUncPrefix)) return std::wstring(L"\\\\?\\UNC\\") + full.substr(2);
  return std::wstring(kExtendedPrefix) + full;
}

UniqueHandle open_path(const std::wstring& path, DWORD access, DWORD flags) {
  const HANDLE handle =
      CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return UniqueHandle();
  return UniqueHandle(handle);
}

// Opens the entry itself: a symbolic link or junction is not followed.
UniqueHandle open_entry(const std::wstring& path, DWORD access) {
  return open_path(path, access, FILE_FLAG_OPEN_REPARSE_POINT);
}

// Where an opened file lives: its volume and its path inside the volume.
// (GetFinalPathNameByHandleW would say the same, but Wine's fails for paths
// longer than MAX_PATH.)
struct Location {
  DWORD volume = 0;
  std::wstring path;
};

std::optional<Location> location_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  std::vector<std::byte> buffer(sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t));
  for (;;) {
    auto* const name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (GetFileInformationByHandleEx(handle, FileNameInfo, name,
                                     static_cast<DWORD>(buffer.size()))) {
      return Location{info.dwVolumeSerialNumber,
                      std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t))};
    }
    if (GetLastError() != ERROR_MORE_DATA || buffer.size() > kMaxNameBytes) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

Location child_location(const Location& parent, const std::wstring& name) {
  return Location{parent.volume, join_path(parent.path, name)};
}

bool same_location(const Location& a, const Location& b) {
  return a.volume == b.volume && same_path(a.path, b.path);
}

// Only what really sits at `path` may be touched. Windows opens a link itself
// here, so a link is where it was found; Wine has no such links and opens a
// Unix symbolic link's target instead (even one that looks like a plain
// file), so anything it would delete or move through the link lies
// elsewhere.
bool is_at(const std::wstring& path, const Location& expected) {
  const UniqueHandle handle = open_entry(path, FILE_READ_ATTRIBUTES);
  if (!handle) return false;
  const std::optional<Location> actual = location_of(handle.get());
  return actual && same_location(*actual, expected);
}

void clear_readonly(const std::wstring& path) {
  // Through a handle to the entry itself, so a link's target keeps its
  // attributes.
  const UniqueHandle handle = open_entry(path, FILE_WRITE_ATTRIBUTES);
  if (!handle) return;
  FILE_BASIC_INFO info{};  // zero times are left unchanged
  info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(handle.get(), FileBasicInfo, &info, sizeof info);
}

void remove_link(const std::wstring& path, DWORD attributes) {
  const auto remove = [&] {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str())
                                                   : DeleteFileW(path.c_str());
  };
  if (remove()) return;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    clear_readonly(path);
    remove();
  }
}

void remove_file(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) clear_readonly(path);
  DeleteFileW(path.c_str());
}

void remove_directory(const std::wstring& path) {
  if (RemoveDirectoryW(path.c_str())) return;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    clear_readonly(path);
    RemoveDirectoryW(path.c_str());
  }
}

std::vector<Entry> list_directory(const std::wstring& dir) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW data;
  const HANDLE raw = FindFirstFileExW(join_path(dir, L"*").c_str(), FindExInfoBasic, &data,
                                      FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (raw == INVALID_HANDLE_VALUE) return entries;
  const UniqueFind find(raw);
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back(Entry{std::wstring(name), data.dwFileAttributes});
  } while (FindNextFileW(find.get(), &data));
  return entries;
}

struct Folder {
  std::wstring path;
  Location location;
};

// Removes one entry that should sit at `location`; real folders are handed
// back to be walked.
void remove_entry(const std::wstring& path, const Location& location, DWORD attributes,
                  std::vector<Folder>& folders_to_walk) {
  if (!is_at(path, location)) return;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    remove_link(path, attributes);
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    folders_to_walk.push_back(Folder{path, location});
  } else {
    remove_file(path, attributes);
  }
}

// Post-order walk with an explicit stack: a deep tree must not exhaust a
// worker thread's stack.
void delete_folder(Folder root) {
  struct Pending {
    Folder folder;
    bool emptied = false;
  };
  std::vector<Pending> stack;
  stack.push_back(Pending{std::move(root)});
  std::vector<Folder> found;
  while (!stack.empty()) {
    Pending top = std::move(stack.back());
    stack.pop_back();
    if (top.emptied) {
      remove_directory(top.folder.path);
      continue;
    }
    // The listing is complete before anything in it is deleted.
    const std::vector<Entry> entries = list_directory(top.folder.path);
    found.clear();
    for (const Entry& entry : entries) {
      remove_entry(join_path(top.folder.path, entry.name),
                   child_location(top.folder.location, entry.name), entry.attributes, found);
    }
    stack.push_back(Pending{std::move(top.folder), true});
    for (Folder& folder : found) stack.push_back(Pending{std::move(folder)});
  }
}

std::optional<WIN32_FIND_DATAW> find_entry(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  const HANDLE raw =
      FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (raw == INVALID_HANDLE_VALUE) return std::nullopt;
  const UniqueFind find(raw);
  return data;
}

bool exists(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return !not_found(GetLastError());
}

}  // namespace

bool delete_tree(const std::wstring& path) {
  const std::optional<std::wstring> full = extended_full_path(path);
  if (!full) return false;

  // The root's own entry gives its true name and whether it is a link.
  const std::optional<WIN32_FIND_DATAW> root = find_entry(*full);
  if (!root) return !exists(*full);

  const std::size_t cut = full->find_last_of(L'\\');
  if (cut == std::wstring::npos) return false;
  std::wstring parent = full->substr(0, cut);
  if (parent.ends_with(L':')) parent += L'\\';  // without it, the volume itself
  // The caller may reach the root through links: where the parent really is
  // decides where the root has to be.
  std::optional<Location> parent_location;
  if (const UniqueHandle handle = open_path(parent, FILE_READ_ATTRIBUTES, 0)) {
    parent_location = location_of(handle.get());
  }
  if (!parent_location) return false;

  std::vector<Folder> folders;
  remove_entry(join_path(parent, root->cFileName), child_location(*parent_location, root->cFileName),
               root->dwFileAttributes, folders);
  for (Folder& folder : folders) delete_folder(std::move(folder));
  return !exists(*full);
}

}  // namespace zm
