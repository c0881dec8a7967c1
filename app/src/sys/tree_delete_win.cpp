#include "sys/tree_delete_win.hpp"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/path.hpp"
#include "win/handles_win.hpp"

namespace zm {
namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kUncPrefix = L"\\\\";
constexpr std::size_t kMaxNameBytes = 32768 * sizeof(wchar_t) + sizeof(FILE_NAME_INFO);

// mingw-w64 declares FILE_DISPOSITION_INFO_EX and its flags, but puts the
// information class that takes them behind a _WIN32_WINNT value no build can
// reach. In the Windows SDK it directly follows FileIdExtdDirectoryRestartInfo.
constexpr auto kFileDispositionInfoEx =
    static_cast<FILE_INFO_BY_HANDLE_CLASS>(FileIdExtdDirectoryRestartInfo + 1);

// Attributes FileBasicInfo may set; the rest describe what an entry is.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::atomic<BeforeDeleteHook> before_delete_hook{nullptr};

bool same_path(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool not_found(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// "*" and "?", and the DOS forms "<", ">" and '"', are patterns to the
// directory search calls and can never be part of a real name: a path holding
// one names no single entry, so the caller meant something else.
bool has_wildcards(std::wstring_view path) {
  if (path.starts_with(kExtendedPrefix)) path.remove_prefix(kExtendedPrefix.size());
  return path.find_first_of(L"*?<>\"") != std::wstring_view::npos;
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

// Opens the entry itself: a symbolic link or junction is not followed. Others
// may go on reading and writing it, but not rename or delete it, so what was
// checked stays where it was checked until it is marked for deletion.
UniqueHandle open_entry(const std::wstring& path) {
  return adopt_file_handle(
      CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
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

// Only what really sits at the place it was found may be touched. Windows
// opens a link itself here, so a link is where it was found; Wine has no such
// links and opens a Unix symbolic link's target instead (even one that looks
// like a plain file), so anything it would delete through the link lies
// elsewhere. A folder on the way that became a link since the listing leads
// elsewhere too.
bool is_at(HANDLE handle, const Location& expected) {
  const std::optional<Location> actual = location_of(handle);
  return actual && actual->volume == expected.volume && same_path(actual->path, expected.path);
}

std::optional<DWORD> attributes_of(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info;
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
    return std::nullopt;
  }
  return info.FileAttributes;
}

bool set_attributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO info{};  // zero times are left unchanged
  info.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info);
}

// Marks the opened entry for deletion. A link is deleted itself, since the
// handle is the link's own.
bool mark_for_deletion(HANDLE handle) {
  // POSIX semantics take the name away at once, even while others still hold
  // the entry open, so its folder can go right after it.
  FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                 FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  if (SetFileInformationByHandle(handle, kFileDispositionInfoEx, &posix, sizeof posix)) {
    return true;
  }
  // Windows before 10 (1809), file systems without POSIX deletion and Wine 8
  // (which answers ERROR_INVALID_PARAMETER to the class) take only the plain
  // request, and that one refuses a read-only entry.
  if (GetLastError() == ERROR_DIR_NOT_EMPTY) return false;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return false;
  const DWORD kept = basic.FileAttributes & kSettableAttributes;
  const bool read_only = (kept & FILE_ATTRIBUTE_READONLY) != 0;
  if (read_only && !set_attributes(handle, kept & ~FILE_ATTRIBUTE_READONLY)) return false;
  FILE_DISPOSITION_INFO plain{TRUE};
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof plain)) return true;
  if (read_only) set_attributes(handle, kept);  // what stays keeps its protection
  return false;
}

void delete_through(HANDLE handle, const std::wstring& path) {
  if (const BeforeDeleteHook hook = before_delete_hook.load()) hook(path);
  mark_for_deletion(handle);
}

// The names in the folder that `folder` holds. The listing goes through a
// handle reopened from that one, so it is of the folder that was checked,
// wherever its path leads by now. (Wine's FindFirstFile cannot list a folder
// that another handle holds open for deletion anyway.)
std::vector<std::wstring> list_folder(HANDLE folder) {
  std::vector<std::wstring> names;
  const UniqueHandle listing = adopt_file_handle(
      ReOpenFile(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  if (!listing) return names;
  // 8-byte units: the records hold 64-bit fields.
  std::vector<unsigned long long> buffer(64 * 1024 / sizeof(unsigned long long));
  const auto bytes = static_cast<DWORD>(buffer.size() * sizeof buffer[0]);
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
       GetFileInformationByHandleEx(listing.get(), kind, buffer.data(), bytes);
       kind = FileFullDirectoryInfo) {
    const auto* record = reinterpret_cast<const std::byte*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_FULL_DIR_INFO*>(record);
      const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") names.emplace_back(name);
      if (info->NextEntryOffset == 0) break;
      record += info->NextEntryOffset;
    }
  }
  return names;
}

// Post-order walk with an explicit stack: a deep tree must not exhaust a
// worker thread's stack. An entry is opened when its turn comes, so only the
// folders on the way down to it are held open.
void delete_entries(std::wstring root_path, Location root_location) {
  struct Pending {
    std::wstring path;
    Location location;
    UniqueHandle emptied;  // set once a folder's listing has been handed out
  };
  std::vector<Pending> stack;
  stack.push_back(Pending{std::move(root_path), std::move(root_location), UniqueHandle()});
  while (!stack.empty()) {
    Pending top = std::move(stack.back());
    stack.pop_back();
    if (top.emptied) {
      // A folder that was moved away since it was found is no part of the tree.
      if (is_at(top.emptied.get(), top.location)) delete_through(top.emptied.get(), top.path);
      continue;
    }
    UniqueHandle entry = open_entry(top.path);
    if (!entry || !is_at(entry.get(), top.location)) continue;
    const std::optional<DWORD> attributes = attributes_of(entry.get());
    if (!attributes) continue;
    const bool folder = (*attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(*attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!folder) {
      delete_through(entry.get(), top.path);
      continue;
    }
    // The listing is complete before anything in it is deleted.
    const std::vector<std::wstring> names = list_folder(entry.get());
    stack.push_back(Pending{top.path, top.location, std::move(entry)});
    for (const std::wstring& name : names) {
      stack.push_back(Pending{join_path(top.path, name), child_location(top.location, name),
                              UniqueHandle()});
    }
  }
}

bool exists(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return !not_found(GetLastError());
}

}  // namespace

void set_before_delete_hook(BeforeDeleteHook hook) { before_delete_hook.store(hook); }

bool delete_tree(const std::wstring& path) {
  if (has_wildcards(path)) return false;
  const std::optional<std::wstring> full = extended_full_path(path);
  if (!full) return false;
  if (!exists(*full)) return true;

  const std::size_t cut = full->find_last_of(L'\\');
  if (cut == std::wstring::npos) return false;
  const std::wstring name = full->substr(cut + 1);
  if (name.empty()) return false;  // a volume's root is no tree to delete
  std::wstring parent = full->substr(0, cut);
  if (parent.ends_with(L':')) parent += L'\\';  // without it, the volume itself
  // The caller may reach the root through links: where the parent really is
  // decides where the root has to be.
  std::optional<Location> parent_location;
  if (const UniqueHandle handle = adopt_file_handle(CreateFileW(
          parent.c_str(), FILE_READ_ATTRIBUTES,
          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
          FILE_FLAG_BACKUP_SEMANTICS, nullptr))) {
    parent_location = location_of(handle.get());
  }
  if (!parent_location) return false;

  delete_entries(*full, child_location(*parent_location, name));
  return !exists(*full);
}

}  // namespace zm
