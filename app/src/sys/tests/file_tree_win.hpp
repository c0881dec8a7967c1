#pragma once
// Real files and symbolic links for the deletion tests.
//
// Windows makes and removes links itself. Wine 8 does neither: its
// CreateSymbolicLinkW reports success and creates nothing, and every file
// operation on a Unix symbolic link acts on the link's target, so no Win32
// call can remove such a link. Under Wine the links are therefore made (and
// finally removed) by the host's own tools, and what a test may expect
// differs: a host link stays where it is.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sys/tree_delete_win.hpp"

namespace zm::test {

enum class LinkKind { Windows, Host };

inline std::wstring join(const std::wstring& dir, const std::wstring& name) {
  return dir + L'\\' + name;
}

inline bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool is_directory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline void make_dir(const std::wstring& path) {
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << "error " << GetLastError();
}

inline void write_file(const std::wstring& path, const std::string& content, DWORD attributes = 0) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(ok);
  if (attributes != 0) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
  }
}

inline std::optional<std::string> read_file(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string content(4096, '\0');
  DWORD got = 0;
  const BOOL ok = ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  content.resize(got);
  return content;
}

// Everything below `root`, as paths relative to it; links are listed, not
// entered.
inline std::set<std::wstring> list_tree(const std::wstring& root) {
  std::set<std::wstring> found;
  std::vector<std::wstring> pending{L""};
  while (!pending.empty()) {
    const std::wstring relative = pending.back();
    pending.pop_back();
    const std::wstring dir = relative.empty() ? root : join(root, relative);
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(join(dir, L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = relative.empty() ? name : relative + L'\\' + name;
      found.insert(child);
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        pending.push_back(child);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  return found;
}

// A fresh folder in the temp folder with helpers to fill it. Host links made
// through it are removed again at the end, then the folder is deleted.
class FileTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(length, 0u);
    static std::atomic<int> counter{0};
    base_ = std::wstring(temp, length) + L"zm_sys_test_" + std::to_wstring(GetCurrentProcessId()) +
            L"_" + std::to_wstring(counter++);
    make_dir(base_);
  }

  void TearDown() override {
    for (const std::wstring& link : host_links_) {
      if (exists(link)) run_host({"/bin/rm", "-f", unix_path(link)}, [&] { return !exists(link); });
    }
    delete_tree(base_);
  }

  std::wstring path(const std::wstring& relative) const { return join(base_, relative); }

  // Makes `link` a symbolic link to `target` (a folder or a file).
  LinkKind make_link(const std::wstring& link, const std::wstring& target) {
    const bool folder = is_directory(target);
    const DWORD flags =
        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), flags)) {
      const DWORD attributes = GetFileAttributesW(link.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return LinkKind::Windows;
      }
    }
    if (!under_wine()) {
      ADD_FAILURE() << "cannot create a symbolic link, error " << GetLastError();
      return LinkKind::Windows;
    }
    run_host({"/bin/ln", "-s", unix_path(target), unix_path(link)}, [&] { return exists(link); });
    EXPECT_TRUE(exists(link)) << "the host did not create the link";
    host_links_.push_back(link);
    return LinkKind::Host;
  }

  // Folders and files outside the tree that links inside it point at.
  void make_outside() {
    make_dir(path(L"outside"));
    make_dir(path(L"outside\\linked"));
    write_file(path(L"outside\\linked\\keep.txt"), "folder content");
    write_file(path(L"outside\\keep.txt"), "file content");
  }

  void expect_outside_intact() {
    EXPECT_EQ(read_file(path(L"outside\\linked\\keep.txt")), "folder content");
    EXPECT_EQ(read_file(path(L"outside\\keep.txt")), "file content");
    EXPECT_EQ(list_tree(path(L"outside")),
              (std::set<std::wstring>{L"linked", L"linked\\keep.txt", L"keep.txt"}));
  }

  // A host link that the code under test moved elsewhere.
  void track_host_link(const std::wstring& link) { host_links_.push_back(link); }

  std::wstring base_;

 private:
  using UnixName = char*(__cdecl*)(const wchar_t*);

  static UnixName unix_name_function() {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<UnixName>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                  : nullptr;
  }

  static bool under_wine() { return unix_name_function() != nullptr; }

  // The Unix name of an existing folder's entry (the entry itself may not
  // exist yet).
  static std::string unix_path(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L'\\');
    char* dir = unix_name_function()(path.substr(0, cut).c_str());
    EXPECT_NE(dir, nullptr);
    if (dir == nullptr) return {};
    std::string result = std::string(dir) + '/';
    HeapFree(GetProcessHeap(), 0, dir);
    for (wchar_t c : path.substr(cut + 1)) result += static_cast<char>(c);  // ASCII test names
    return result;
  }

  // Wine starts host programs but cannot wait for them, so the test waits
  // for their effect instead.
  static void run_host(const std::vector<std::string>& argv, const std::function<bool()>& done) {
    std::wstring command;
    for (const std::string& arg : argv) {
      if (!command.empty()) command += L' ';
      command += L'"';
      for (char c : arg) command += static_cast<wchar_t>(static_cast<unsigned char>(c));
      command += L'"';
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << "error " << GetLastError();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 3000 && !done(); ++i) Sleep(10);
  }

  std::vector<std::wstring> host_links_;
};

}  // namespace zm::test
