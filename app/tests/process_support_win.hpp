/*
 * Starts the built program as a child process, finds its main window by class, and gives the tests
 * raw registry and file helpers that do not go through the program's own code. A Process owns one
 * process handle from construction to destruction. ZelmoraProcess stops any running instance and
 * clears the preference key, the Run entry and the snipping value before each test, so every test
 * starts from the same registry. A test then builds a Process, gets the window from start_instance
 * or start_settled, sends commands as WM_COPYDATA text through send_text, and ends with
 * quit_and_wait.
 */
#pragma once
// Zelmora.exe as a real process under Wine, the way other programs and the
// user meet it: starting it, finding its window, sending it commands,
// seeding and reading its registry values. Shared by the process tests;
// finding the instance's other windows, answering its boxes and input as the
// user gives it are in win_test_support.hpp.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win_test_support.hpp"

namespace zm::process_test {

using namespace std::chrono_literals;

// FindWindowW matches this class with any title, so main_window finds whichever instance is
// running, not necessarily the one a given Process started.
constexpr wchar_t kClass[] = L"TFrmZelmora";
constexpr wchar_t kPrefsKey[] = L"Software\\Dunmerenet\\Zelmora";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kKeyboardKey[] = L"Control Panel\\Keyboard";
constexpr wchar_t kSnipping[] = L"PrintScreenKeyForSnippingEnabled";

inline std::wstring exe_dir() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  // The +1 keeps the trailing separator so a file name can be appended directly, e.g.
  // "C:\t\run.exe" gives "C:\t\"; with no separator npos+1 wraps to 0 and the result is empty.
  return p.substr(0, p.find_last_of(L"\\/") + 1);
}

inline std::wstring zelmora_path() { return exe_dir() + L"Zelmora.exe"; }

class Process {
 public:
  // The program at `exe` (the built Zelmora.exe unless told otherwise).
  explicit Process(const std::wstring& args, const std::wstring& exe = zelmora_path()) {
    // The path is quoted so spaces in the folder do not split it, e.g. args "/start" gives
    // "\"C:\dir\Zelmora.exe\" /start"; the writable cmd.data() is passed because CreateProcessW
    // may modify its command-line buffer.
    std::wstring cmd = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Only the process handle is kept; on failure handle_ stays null, started() is false and the
    // destructor does nothing.
    if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      handle_ = pi.hProcess;
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (!handle_) return;
    // A child still alive at destruction is killed with exit code 99, then given up to 5 s to
    // finish before the handle is closed.
    if (running()) TerminateProcess(handle_, 99);
    WaitForSingleObject(handle_, 5000);
    CloseHandle(handle_);
  }
  bool started() const { return handle_ != nullptr; }
  // A zero-timeout wait returns WAIT_TIMEOUT only while the process object is unsignalled, that
  // is, still running.
  bool running() const { return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }
  // The exit code, or nullopt if the process is still running after `limit`.
  std::optional<DWORD> wait(std::chrono::milliseconds limit = 15s) {
    // Any result other than WAIT_OBJECT_0, whether timeout or failure, gives nullopt; the default
    // 15s becomes 15000 ms.
    if (WaitForSingleObject(handle_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    return code;
  }

 private:
  HANDLE handle_ = nullptr;
};

inline HWND main_window() { return FindWindowW(kClass, nullptr); }

inline HWND wait_for_main_window() {
  HWND w = nullptr;
  // Returns nullptr if poll_until gives up before a window of the class appears.
  test::poll_until([&] { return (w = main_window()) != nullptr; });
  return w;
}

// --- registry helpers (raw Win32, independent of the code under test)

inline void set_dword(const wchar_t* key, const wchar_t* name, DWORD v) {
  // ASSERT_EQ inside a void helper returns only from the helper, so the calling test keeps running
  // after a failed write.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &v, sizeof v), ERROR_SUCCESS);
}
inline void set_raw(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, type, data, bytes), ERROR_SUCCESS);
}
inline void set_string(const wchar_t* key, const wchar_t* name, const std::wstring& v) {
  // The byte count includes the terminating NUL, e.g. "ab" is 3 wchar_t and therefore 6 bytes.
  set_raw(key, name, REG_SZ, v.c_str(), static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
}
inline std::optional<std::wstring> get_string(const wchar_t* key, const wchar_t* name) {
  DWORD bytes = 0;
  // The first call passes no buffer and only asks for the size in bytes.
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // bytes/2 turns bytes into wchar_t with one spare, e.g. 6 bytes gives room for 4.
  std::wstring s(bytes / 2 + 1, L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, s.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // Trims at the first NUL, dropping the terminator and the spare character.
  s.resize(wcslen(s.c_str()));
  return s;
}
inline std::optional<DWORD> get_dword(const wchar_t* key, const wchar_t* name) {
  DWORD v = 0;
  DWORD bytes = sizeof v;
  // RRF_RT_REG_DWORD makes a value of any other type fail, so a DWORD stored as text reads as
  // nullopt.
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &v, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return v;
}
// Type and bytes of a value exactly as stored.
inline std::optional<std::pair<DWORD, std::vector<BYTE>>> get_raw(const wchar_t* key, const wchar_t* name) {
  DWORD type = 0;
  DWORD bytes = 0;
  // RRF_RT_ANY accepts every type and RRF_NOEXPAND leaves REG_EXPAND_SZ unexpanded, so the bytes
  // come back as stored.
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<BYTE> data(bytes);
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The second call writes back the real count, which can be smaller than the size first reported.
  data.resize(bytes);
  return std::make_pair(type, data);
}
// The result is ignored, so deleting a value that does not exist is harmless here.
inline void delete_value(const wchar_t* key, const wchar_t* name) { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name); }

inline std::wstring temp_dir() {
  wchar_t buf[MAX_PATH + 1];
  // GetTempPathW returns the path with a trailing backslash, so callers append names directly.
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return std::wstring(buf, n);
}
inline bool exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names in `folder` (no "." or ".."), sorted.
inline std::vector<std::wstring> file_names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  // A missing or unreadable folder yields an empty list.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // Sorting makes comparisons independent of the order in which entries are enumerated.
  std::sort(names.begin(), names.end());
  return names;
}

class ZelmoraProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The instance is stopped first so it cannot write its preferences back after the key is
    // deleted.
    stop_any_instance();
    RegDeleteTreeW(HKEY_CURRENT_USER, kPrefsKey);
    delete_value(kRunKey, L"Zelmora");
    delete_value(kKeyboardKey, kSnipping);
  }
  void TearDown() override { stop_any_instance(); }

  static void stop_any_instance() {
    if (HWND w = main_window()) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      // The handle is opened before the quit request is posted so it stays usable after the
      // process exits; if the process is still alive after 10 s it is killed with 98, then given
      // up to 5 s more.
      HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
      PostMessageW(w, WM_USER, 2, 0);
      if (h) {
        if (WaitForSingleObject(h, 10000) != WAIT_OBJECT_0) TerminateProcess(h, 98);
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
      }
    }
    // Waits until no window of the class remains, so the next test does not find a closing
    // instance.
    test::poll_until([] { return main_window() == nullptr; }, 5s);
  }

  // Starts an instance with `args` and waits for its main window.
  HWND start_instance(Process& p) {
    EXPECT_TRUE(p.started());
    HWND w = wait_for_main_window();
    // EXPECT rather than ASSERT lets the helper return nullptr; callers ASSERT on the result.
    EXPECT_NE(w, nullptr) << "no main window appeared";
    return w;
  }

  // Starts an instance and waits until its set-up is over (its loop answers).
  HWND start_settled(Process& p, UINT answer_ms = 15000) {
    HWND w = start_instance(p);
    if (!w) return nullptr;
    DWORD_PTR ignored = 0;
    // A WM_NULL send completes only when the window's thread processes messages again, or after
    // answer_ms; the result is ignored.
    SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, answer_ms, &ignored);
    return w;
  }

  static void quit_and_wait(HWND w, Process& p) {
    PostMessageW(w, WM_USER, 2, 0);
    // p.wait() uses the default 15 s limit, and nullopt never equals 0.
    ASSERT_EQ(p.wait(), 0u) << "the instance did not quit";
  }
};

inline LRESULT send_copydata(HWND w, ULONG_PTR dw, const void* data, DWORD bytes) {
  // The fields are dwData, cbData and lpData; const_cast is needed because lpData is a non-const
  // pointer.
  COPYDATASTRUCT cds{dw, bytes, const_cast<void*>(data)};
  DWORD_PTR result = 0;
  // Failure or timeout is reported as -1, distinct from the TRUE and FALSE answers the tests
  // compare against.
  if (!SendMessageTimeoutW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 10000, &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

inline LRESULT send_text(HWND w, const std::wstring& text, ULONG_PTR dw = 1) {
  // The byte count excludes the terminator, e.g. "ab" sends 4 bytes.
  return send_copydata(w, dw, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)));
}

}  // namespace zm::process_test
