// Zelmora.exe as a real process under Wine: single instance, remote control,
// the installer switches, quitting and what start-up leaves in the registry
// and the temp folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr wchar_t kClass[] = L"TFrmZelmora";
constexpr wchar_t kPrefsKey[] = L"Software\\Dunmerenet\\Zelmora";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kKeyboardKey[] = L"Control Panel\\Keyboard";
constexpr wchar_t kSnipping[] = L"PrintScreenKeyForSnippingEnabled";

std::wstring exe_dir() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  return p.substr(0, p.find_last_of(L"\\/") + 1);
}

std::wstring zelmora_path() { return exe_dir() + L"Zelmora.exe"; }

// Polls `pred` until it holds or `limit` passes.
template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 15s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
}

class Process {
 public:
  explicit Process(const std::wstring& args) {
    std::wstring cmd = L"\"" + zelmora_path() + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      handle_ = pi.hProcess;
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (!handle_) return;
    if (running()) TerminateProcess(handle_, 99);
    WaitForSingleObject(handle_, 5000);
    CloseHandle(handle_);
  }
  bool started() const { return handle_ != nullptr; }
  bool running() const { return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }
  // The exit code, or nullopt if the process is still running after `limit`.
  std::optional<DWORD> wait(std::chrono::milliseconds limit = 15s) {
    if (WaitForSingleObject(handle_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    return code;
  }

 private:
  HANDLE handle_ = nullptr;
};

HWND main_window() { return FindWindowW(kClass, nullptr); }

HWND wait_for_main_window() {
  HWND w = nullptr;
  eventually([&] { return (w = main_window()) != nullptr; });
  return w;
}

// --- registry helpers (raw Win32, independent of the code under test)

void set_dword(const wchar_t* key, const wchar_t* name, DWORD v) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &v, sizeof v), ERROR_SUCCESS);
}
void set_raw(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, type, data, bytes), ERROR_SUCCESS);
}
void set_string(const wchar_t* key, const wchar_t* name, const std::wstring& v) {
  set_raw(key, name, REG_SZ, v.c_str(), static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
}
std::optional<std::wstring> get_string(const wchar_t* key, const wchar_t* name) {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring s(bytes / 2 + 1, L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, s.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  s.resize(wcslen(s.c_str()));
  return s;
}
std::optional<DWORD> get_dword(const wchar_t* key, const wchar_t* name) {
  DWORD v = 0;
  DWORD bytes = sizeof v;
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &v, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return v;
}
// Type and bytes of a value exactly as stored.
std::optional<std::pair<DWORD, std::vector<BYTE>>> get_raw(const wchar_t* key, const wchar_t* name) {
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<BYTE> data(bytes);
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(bytes);
  return std::make_pair(type, data);
}
void delete_value(const wchar_t* key, const wchar_t* name) { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name); }

std::wstring temp_dir() {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return std::wstring(buf, n);
}
bool exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ZelmoraProcess : public ::testing::Test {
 protected:
  void SetUp() override {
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
      HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
      PostMessageW(w, WM_USER, 2, 0);
      if (h) {
        if (WaitForSingleObject(h, 10000) != WAIT_OBJECT_0) TerminateProcess(h, 98);
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
      }
    }
    eventually([] { return main_window() == nullptr; }, 5s);
  }

  // Starts an instance with `args` and waits for its main window.
  HWND start_instance(Process& p) {
    EXPECT_TRUE(p.started());
    HWND w = wait_for_main_window();
    EXPECT_NE(w, nullptr) << "no main window appeared";
    return w;
  }

  static void quit_and_wait(HWND w, Process& p) {
    PostMessageW(w, WM_USER, 2, 0);
    ASSERT_EQ(p.wait(), 0u) << "the instance did not quit";
  }
};

TEST_F(ZelmoraProcess, StartsHiddenWithStartAndQuitsOnRequest) {
  Process first(L"/start");
  HWND w = start_instance(first);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(IsWindowVisible(w)) << "/start keeps the main window hidden";
  quit_and_wait(w, first);
  EXPECT_EQ(main_window(), nullptr);
}

TEST_F(ZelmoraProcess, SecondPlainStartShowsTheRunningInstance) {
  Process first(L"/start");
  HWND w = start_instance(first);
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(IsWindowVisible(w));

  Process second(L"");
  EXPECT_EQ(second.wait(), 0u) << "the second instance must hand over and exit";
  EXPECT_TRUE(eventually([&] { return IsWindowVisible(w) != FALSE; }, 5s));
  EXPECT_TRUE(first.running());
}

TEST_F(ZelmoraProcess, SecondStartWithStartSwitchLeavesTheInstanceAlone) {
  Process first(L"/start");
  HWND w = start_instance(first);
  ASSERT_NE(w, nullptr);

  Process second(L"/start");
  EXPECT_EQ(second.wait(), 0u);
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(main_window(), w);
  EXPECT_TRUE(first.running());
}

TEST_F(ZelmoraProcess, PlainStartShowsTheMainWindowUnlessRegionMode) {
  {
    Process p(L"");
    HWND w = start_instance(p);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(w) != FALSE; }, 5s));
    quit_and_wait(w, p);
  }
  set_dword(kPrefsKey, L"area", 1);  // Region: the area window is shown instead
  {
    Process p(L"");
    HWND w = start_instance(p);
    ASSERT_NE(w, nullptr);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(IsWindowVisible(w));
    quit_and_wait(w, p);
  }
}

TEST_F(ZelmoraProcess, UninstQuitsTheRunningInstanceAndRemovesTheRunEntry) {
  set_string(kRunKey, L"Zelmora", L"\"C:\\x\\Zelmora.exe\" /start");
  Process first(L"/start");
  HWND w = start_instance(first);
  ASSERT_NE(w, nullptr);

  Process uninst(L"/uninst");
  EXPECT_EQ(uninst.wait(), 0u);
  EXPECT_EQ(first.wait(5s), 0u) << "the running instance quits on WM_USER 2";
  EXPECT_FALSE(get_string(kRunKey, L"Zelmora"));
}

TEST_F(ZelmoraProcess, UninstWithoutInstanceStillRemovesTheRunEntry) {
  set_string(kRunKey, L"Zelmora", L"\"C:\\x\\Zelmora.exe\" /start");
  Process uninst(L"/uninst");
  EXPECT_EQ(uninst.wait(), 0u);
  EXPECT_FALSE(get_string(kRunKey, L"Zelmora"));
  EXPECT_EQ(main_window(), nullptr) << "/uninst never starts an instance";
}

TEST_F(ZelmoraProcess, InstWritesTheRunEntryWithTheQuotedPath) {
  Process p(L"/inst");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(get_string(kRunKey, L"Zelmora"), L"\"" + zelmora_path() + L"\" /start");
  quit_and_wait(w, p);
}

TEST_F(ZelmoraProcess, AnExistingRunEntryFollowsTheExecutable) {
  set_string(kRunKey, L"Zelmora", L"\"C:\\Old Place\\Zelmora.exe\" /start");
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(get_string(kRunKey, L"Zelmora"), L"\"" + zelmora_path() + L"\" /start");
  quit_and_wait(w, p);

  // Without an entry nothing is written.
  delete_value(kRunKey, L"Zelmora");
  Process q(L"/start");
  HWND w2 = start_instance(q);
  ASSERT_NE(w2, nullptr);
  EXPECT_FALSE(get_string(kRunKey, L"Zelmora"));
  quit_and_wait(w2, q);
}

LRESULT send_copydata(HWND w, ULONG_PTR dw, const void* data, DWORD bytes) {
  COPYDATASTRUCT cds{dw, bytes, const_cast<void*>(data)};
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 10000, &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

LRESULT send_text(HWND w, const std::wstring& text, ULONG_PTR dw = 1) {
  return send_copydata(w, dw, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)));
}

// The answer says whether the instance received and accepted a command; the
// operation each command reaches is checked with the real main window in
// wnd_win_tests, where the modules behind it are recorders.
TEST_F(ZelmoraProcess, CopyDataAcceptsKnownCommandsOnly) {
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);

  struct Case { const wchar_t* text; ULONG_PTR dw; LRESULT want; };
  const Case cases[] = {
      {L"{\"command\":\"capture\"}", 1, TRUE},
      {L"{\"command\":\"about\"}", 1, TRUE},
      {L"not json", 1, FALSE},
      {L"[\"capture\"]", 1, FALSE},
      {L"{\"command\":\"format c:\"}", 1, FALSE},
      {L"{\"command\":\"capture\"}", 2, FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(send_text(w, c.text, c.dw), c.want) << c.text << " dwData " << c.dw;

  // Malformed envelopes.
  const std::wstring ok = L"{\"command\":\"capture\"}";
  EXPECT_EQ(send_copydata(w, 1, ok.data(), static_cast<DWORD>(ok.size() * 2 + 1)), FALSE) << "odd byte count";
  std::wstring lone = L"{\"command\":\"capture\",\"x\":\"?\"}";
  lone[lone.size() - 3] = static_cast<wchar_t>(0xD800);
  EXPECT_EQ(send_text(w, lone), FALSE) << "unpaired surrogate";
  EXPECT_EQ(send_copydata(w, 1, nullptr, 0), FALSE);
  // Several megabytes: never run. Wine refuses to deliver a message this large
  // (the send fails), Windows delivers it and we answer FALSE; either way the
  // instance must survive and keep answering.
  std::wstring big = L"{\"command\":\"capture\",\"pad\":\"" + std::wstring(3 * 1024 * 1024, L'a') + L"\"}";
  EXPECT_NE(send_text(w, big), TRUE) << "several megabytes";
  std::wstring big_odd = std::wstring(1024 * 1024, L'{');
  EXPECT_NE(send_copydata(w, 1, big_odd.data(), static_cast<DWORD>(big_odd.size() * 2 - 1)), TRUE);
  EXPECT_EQ(send_text(w, ok), TRUE) << "still answering after the large payloads";

  EXPECT_TRUE(p.running());
  EXPECT_EQ(main_window(), w);
  quit_and_wait(w, p);
}

TEST_F(ZelmoraProcess, QueryEndSessionQuits) {
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  DWORD_PTR result = 0;
  ASSERT_TRUE(SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &result));
  EXPECT_EQ(result, static_cast<DWORD_PTR>(TRUE));
  EXPECT_EQ(p.wait(), 0u);
}

TEST_F(ZelmoraProcess, CloseOnlyHidesTheMainWindow) {
  Process p(L"");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(eventually([&] { return IsWindowVisible(w) != FALSE; }, 5s));
  SendMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_TRUE(IsWindow(w));
  EXPECT_TRUE(p.running());
  quit_and_wait(w, p);
}

TEST_F(ZelmoraProcess, LeftoverTempFoldersGoAndFilesStay) {
  const std::wstring tmp = temp_dir();
  const std::wstring cap = tmp + L"zmcap_leftover_profile";
  const std::wstring del = tmp + L"zmdel_leftover_profile2";
  const std::wstring file = tmp + L"zmdel_a_file";
  const std::wstring other = tmp + L"zmkeep_folder";
  for (const auto& d : {cap, del, other}) CreateDirectoryW(d.c_str(), nullptr);
  for (const auto& f : {cap + L"\\Local State", del + L"\\x.log", file}) {
    HANDLE h = CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }
  CreateDirectoryW((cap + L"\\Default").c_str(), nullptr);

  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(eventually([&] { return !exists(cap) && !exists(del); }, 10s));
  EXPECT_FALSE(exists(tmp + L"zmdel_leftover_profile")) << "the renamed profile is deleted too";
  EXPECT_TRUE(exists(file));
  EXPECT_TRUE(exists(other));
  quit_and_wait(w, p);
  DeleteFileW(file.c_str());
  RemoveDirectoryW(other.c_str());
}

TEST_F(ZelmoraProcess, PrintScreenIsTakenFromTheSnippingToolOnlyForPlainPrintScreen) {
  struct Case { std::optional<DWORD> hotkey; bool written; };
  const Case cases[] = {{std::nullopt, true}, {44, true}, {0x22C, false}, {45, false}};
  for (const auto& c : cases) {
    delete_value(kKeyboardKey, kSnipping);
    delete_value(kPrefsKey, L"hotkey");
    if (c.hotkey) set_dword(kPrefsKey, L"hotkey", *c.hotkey);
    Process p(L"/start");
    HWND w = start_instance(p);
    ASSERT_NE(w, nullptr);
    quit_and_wait(w, p);
    if (c.written) {
      EXPECT_EQ(get_dword(kKeyboardKey, kSnipping), 0u) << "hotkey " << (c.hotkey ? *c.hotkey : 0);
    } else {
      EXPECT_FALSE(get_dword(kKeyboardKey, kSnipping)) << "hotkey " << *c.hotkey;
    }
  }
}

TEST_F(ZelmoraProcess, MalformedPreferencesReadAsDefaultsAndStayUntouched) {
  // `area` as text would mean Region if it were read as a number; read as a
  // default it gives FullScreen, and a plain start then shows the main window.
  set_string(kPrefsKey, L"area", L"1");
  const BYTE blob[] = {1, 2, 3};
  set_raw(kPrefsKey, L"path", REG_BINARY, blob, sizeof blob);
  set_dword(kPrefsKey, L"saveto", 13);
  const wchar_t odd[] = L"abc";
  set_raw(kPrefsKey, L"language", REG_SZ, odd, 5);  // odd length, no NUL
  set_raw(kPrefsKey, L"hotkey", REG_SZ, L"44", 6);
  const auto before_area = get_raw(kPrefsKey, L"area");
  const auto before_path = get_raw(kPrefsKey, L"path");
  const auto before_saveto = get_raw(kPrefsKey, L"saveto");
  const auto before_language = get_raw(kPrefsKey, L"language");

  Process p(L"");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(eventually([&] { return IsWindowVisible(w) != FALSE; }, 5s));
  quit_and_wait(w, p);

  EXPECT_EQ(get_raw(kPrefsKey, L"area"), before_area);
  EXPECT_EQ(get_raw(kPrefsKey, L"path"), before_path);
  EXPECT_EQ(get_raw(kPrefsKey, L"saveto"), before_saveto);
  EXPECT_EQ(get_raw(kPrefsKey, L"language"), before_language);
  EXPECT_EQ(get_dword(kKeyboardKey, kSnipping), 0u) << "a hotkey of the wrong type counts as missing";
}

}  // namespace
