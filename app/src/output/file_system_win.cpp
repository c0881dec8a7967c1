/*
 * Implements FileSystem over Win32: folder creation with missing parents, directory listing,
 * existence checks and exclusive file creation, with failures turned into the system's own message
 * text. create_directories walks up the path through parent_end until a folder exists or a root is
 * reached, then creates the levels on the way back down. local_stamp_now reads the local clock for
 * file names.
 */
#include "output/file_system_win.hpp"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "text/path.hpp"
#include "win/handles_win.hpp"
#include "win/system_error_text_win.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

ErrorText system_error(DWORD code) { return ErrorText::finished(system_message_text(code)); }

// Where the parent's name ends, or npos when there is no parent to create:
// `path` is a root ("C:\", "\\server\share", "\") or a bare name.
std::size_t parent_end(std::wstring_view path) {
  // Both "\" and "/" count as separators; a leading one alone, as in "\foo", has nothing above it
  // to create.
  const std::size_t last = path.find_last_of(L"\\/");
  if (last == std::wstring_view::npos || last == 0) return std::wstring_view::npos;
  // "C:\a" gives 3, so the parent kept is "C:\"; "C:\" itself gives npos.
  if (last == 2 && path[1] == L':') return path.size() > 3 ? 3 : std::wstring_view::npos;  // keep "C:\"
  // A separator right after a colon, as in "\\?\C:\x", ends a root.
  if (path[last - 1] == L':') return std::wstring_view::npos;
  if (path.size() > 1 && is_path_separator(path[0]) && is_path_separator(path[1])) {
    // "\\server\share" (or "\\?\C:") is the deepest root of such a path.
    const std::size_t server_end = path.find_first_of(L"\\/", 2);
    // In "\\server\share\x" the last separator is the one after the share, so npos;
    // "\\server\share\x\y" returns the separator before "y".
    if (server_end == std::wstring_view::npos || last <= server_end) return std::wstring_view::npos;
    const std::size_t share_end = path.find_first_of(L"\\/", server_end + 1);
    if (share_end == std::wstring_view::npos || last <= share_end) return std::wstring_view::npos;
  }
  return last;
}

bool is_directory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// 0 on success, else the Win32 error that stopped it.
DWORD make_directories(const std::wstring& path, int depth) {
  // Creating first means the common case of an existing parent costs one call.
  if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
  DWORD error = GetLastError();
  // A file by that name is not a folder, so the error stands.
  if (error == ERROR_ALREADY_EXISTS) return is_directory(path) ? 0 : ERROR_ALREADY_EXISTS;
  // A drive root answers "access denied" or "already exists" depending on the
  // system; what counts is whether it is a folder.
  if (is_directory(path)) return 0;
  // Only "path not found" errors go on to the parent; any other error, access denied for example,
  // is final.
  if (error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_NOT_FOUND) return error;
  const std::size_t end = parent_end(path);
  // The depth cap bounds the recursion for paths whose parent_end keeps finding a level.
  if (end == std::wstring::npos || depth > 4096) return error;
  const DWORD parent_error = make_directories(trim_trailing_separators(path.substr(0, end)), depth + 1);
  if (parent_error != 0) return parent_error;
  // Retried once the parents exist.
  if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
  error = GetLastError();
  // Another process creating the same folder in between counts as success.
  if (error == ERROR_ALREADY_EXISTS && is_directory(path)) return 0;
  return error;
}

}  // namespace

std::expected<void, ErrorText> Win32FileSystem::create_directories(const std::string& folder) {
  const std::wstring path = trim_trailing_separators(to_wide(folder));
  // A path made only of separators trims to nothing and is reported as not found.
  if (path.empty()) return std::unexpected(system_error(ERROR_PATH_NOT_FOUND));
  const DWORD error = make_directories(path, 0);
  if (error != 0) return std::unexpected(system_error(error));
  return {};
}

std::vector<std::string> Win32FileSystem::list_names(const std::string& folder) {
  std::vector<std::string> names;
  const std::wstring pattern = join_path(to_wide(folder), L"*");
  WIN32_FIND_DATAW data{};
  // FindExInfoBasic skips the short 8.3 names; FIND_FIRST_EX_LARGE_FETCH asks for bigger batches
  // per call.
  const HANDLE raw = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                      FIND_FIRST_EX_LARGE_FETCH);
  if (raw == INVALID_HANDLE_VALUE) return names;
  const UniqueFind find(raw);
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(from_wide(name));
  } while (FindNextFileW(find.get(), &data));
  return names;
}

bool Win32FileSystem::exists(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return GetFileAttributesExW(to_wide(path).c_str(), GetFileExInfoStandard, &data) != FALSE;
}

std::expected<void, FileSystem::CreateFailure> Win32FileSystem::create_new_file(const std::string& path,
                                                                                 const Bytes& bytes) {
  // Share mode 0 keeps other programs from opening the file while it is being written.
  const HANDLE raw = CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Both codes mean the name is taken, so the caller moves on to the next candidate.
    const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return std::unexpected(
        CreateFailure{taken ? CreateError::AlreadyExists : CreateError::Other, system_error(error)});
  }
  const UniqueHandle file(raw);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile takes at most a DWORD per call; 1 GiB pieces keep it well inside.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data() + done, want, &written, nullptr)) {
      return std::unexpected(CreateFailure{CreateError::Other, system_error(GetLastError())});
    }
    // A file that takes nothing more while the call succeeds: the disk is full.
    if (written == 0) return std::unexpected(CreateFailure{CreateError::Other, system_error(ERROR_DISK_FULL)});
    done += written;
  }
  return {};
}

std::string Win32FileSystem::join(const std::string& folder, const std::string& name) {
  return join_path(folder, name);
}

LocalStamp local_stamp_now() {
  SYSTEMTIME time{};
  GetLocalTime(&time);
  LocalStamp stamp;
  stamp.year = time.wYear;
  stamp.millisecond = time.wMilliseconds;
  // Month, day and time fields all fit in a byte; year and millisecond keep their 16 bits.
  stamp.month = static_cast<std::uint8_t>(time.wMonth);
  stamp.day = static_cast<std::uint8_t>(time.wDay);
  stamp.hour = static_cast<std::uint8_t>(time.wHour);
  stamp.minute = static_cast<std::uint8_t>(time.wMinute);
  stamp.second = static_cast<std::uint8_t>(time.wSecond);
  return stamp;
}

}  // namespace zm
