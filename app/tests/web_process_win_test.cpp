// Whole-page capture through Zelmora.exe as a real process under Wine. The
// program finds its browser the way it finds Chrome on a user's machine (an
// App Paths entry); the browser is the test-only stub, which has the test
// broker run a native chromium on a test page. The test then does what the
// user does: starts the program in the web mode it left last time, asks for
// captures, ends the browser, and reads what lands in the save folder, in
// the program's boxes and in its stored preferences.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "output/tests/test_support_win.hpp"
#include "process_support_win.hpp"
#include "sys/tree_delete_win.hpp"
#include "win_test_support.hpp"

namespace zm::process_test {
namespace {

constexpr wchar_t kCaptureCommand[] = L"{\"command\":\"capture\"}";
constexpr wchar_t kChromeAppPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\chrome.exe";
constexpr wchar_t kNotConnected[] = L"The browser is not connected.";
constexpr wchar_t kNoBrowser[] =
    L"Web page capture is not available.\n\nMicrosoft Edge or Google Chrome is not installed.";
// long.html: 1000 x 7500 red above 1000 x 7500 blue, no margins.
constexpr std::uint32_t kPageWidth = 1000;
constexpr std::uint32_t kPageHeight = 15000;

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bgrx;

  // Blue, green, red at (x, y) as one 0xRRGGBB number.
  std::uint32_t rgb_at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return static_cast<std::uint32_t>(bgrx[i + 2]) << 16 | static_cast<std::uint32_t>(bgrx[i + 1]) << 8 | bgrx[i];
  }
};

// A PNG once it is complete enough to decode (a file still being written is
// tried again, so the decoder's complaints about it are kept quiet).
std::optional<Picture> decode_quietly(const Bytes& file) {
  ::testing::TestPartResultArray ignored;
  std::optional<test::Decoded> d;
  {
    ::testing::ScopedFakeTestPartResultReporter quiet(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &ignored);
    d = test::decode(file);
  }
  if (!d) return std::nullopt;
  return Picture{d->width, d->height, std::move(d->bgrx)};
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The processes running `exe_name` (compared without regard to case).
std::vector<DWORD> processes_named(const wchar_t* exe_name) {
  std::vector<DWORD> found;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, exe_name) == 0) found.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return found;
}

// The browser profile folders in the temp folder, as the program names them
// (the broker's notes beside them are files).
std::vector<std::wstring> profiles() {
  std::vector<std::wstring> found;
  for (const std::wstring& name : file_names(temp_dir())) {
    const DWORD attributes = GetFileAttributesW((temp_dir() + name).c_str());
    if (name.rfind(L"zmcap_", 0) == 0 && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      found.push_back(name);
    }
  }
  return found;
}

class WebProcess : public ZelmoraProcess {
 protected:
  void SetUp() override {
    ZelmoraProcess::SetUp();
    RegDeleteTreeW(HKEY_CURRENT_USER, kChromeAppPath);
    const std::wstring base = temp_dir() + L"zm-web-process-" + std::to_wstring(GetCurrentProcessId());
    folder_ = base + L"-shots";
    browser_folder_ = base + L"-browser";
    delete_tree(folder_);
    delete_tree(browser_folder_);
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    set_string(kPrefsKey, L"path", folder_);
    set_dword(kPrefsKey, L"area", 5);
    set_dword(kPrefsKey, L"saveto", 0);
    set_dword(kPrefsKey, L"sound", 1);
    set_dword(kPrefsKey, L"mouse", 0);
  }
  void TearDown() override {
    ZelmoraProcess::TearDown();
    for (const DWORD pid : processes_named(L"chrome.exe")) end_process(pid);
    RegDeleteTreeW(HKEY_CURRENT_USER, kChromeAppPath);
    delete_tree(folder_);
    delete_tree(browser_folder_);
  }

  // chrome.exe where discovery finds it: the test's stand-in browser, told
  // by its mode file to have the broker run chromium on `page`.
  void install_relay_browser(const std::string& page) {
    ASSERT_TRUE(CreateDirectoryW(browser_folder_.c_str(), nullptr));
    const std::wstring chrome = browser_folder_ + L"\\chrome.exe";
    ASSERT_TRUE(CopyFileW((exe_dir() + L"zm_fake_browser.exe").c_str(), chrome.c_str(), TRUE));
    const std::string mode = "relay url=" + page;
    const HANDLE file = CreateFileW((browser_folder_ + L"\\fake_browser.mode").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, mode.data(), static_cast<DWORD>(mode.size()), &written, nullptr);
    CloseHandle(file);
    set_string(kChromeAppPath, nullptr, chrome);
  }

  // Starts the instance and waits until its set-up is over (its loop answers).
  HWND launch(Process& p) {
    HWND w = start_settled(p, 30000);
    if (!w) return nullptr;
    pid_ = test::process_of(w);
    return w;
  }

  static LRESULT capture(HWND w) { return send_text(w, kCaptureCommand); }

  std::vector<std::wstring> files() const { return file_names(folder_); }
  std::string listing() const {
    std::string out = "folder holds:";
    for (const std::wstring& name : files()) out += " " + narrow(name);
    return out;
  }

  // The only file in the save folder, once it decodes; nothing after `limit`.
  std::optional<Picture> wait_for_picture(std::chrono::milliseconds limit = 30s) const {
    std::optional<Picture> picture;
    test::poll_until(
        [&] {
          const std::vector<std::wstring> names = files();
          if (names.size() != 1) return false;
          const auto bytes = test::read_whole_file(folder_ + L"\\" + names.front());
          return bytes && (picture = decode_quietly(*bytes)).has_value();
        },
        limit);
    return picture;
  }
  void empty_folder() const {
    for (const std::wstring& name : files()) DeleteFileW((folder_ + L"\\" + name).c_str());
  }

  HWND box() const { return test::visible_window(L"#32770", L"Zelmora", pid_); }
  // The instance's box, read and closed with OK as the user would; nothing
  // when none comes within `limit`.
  std::optional<std::wstring> answer_box(std::chrono::milliseconds limit = 15s) const {
    HWND b = nullptr;
    if (!test::poll_until([&] { return (b = box()) != nullptr; }, limit)) return std::nullopt;
    const std::wstring text = test::message_box_text(b);
    EXPECT_TRUE(test::press_button(b, IDOK));
    EXPECT_TRUE(test::poll_until([this] { return box() == nullptr; })) << "the box stays";
    return text;
  }

  // Asks for captures until one is saved: until the browser is connected
  // the program says so in a box, which the test closes before asking again.
  std::optional<Picture> capture_once_connected(HWND w) const {
    std::optional<Picture> picture;
    test::poll_until(
        [&] {
          if (capture(w) != TRUE) return false;
          if ((picture = wait_for_picture(3s))) return true;
          if (const auto text = answer_box(1s)) {
            EXPECT_EQ(*text, kNotConnected);
          }
          return false;
        },
        90s);
    return picture;
  }

  static void end_process(DWORD pid) {
    const HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!h) return;
    TerminateProcess(h, 1);
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
  }

  std::wstring folder_;
  std::wstring browser_folder_;
  DWORD pid_ = 0;
};

TEST_F(WebProcess, TheStoredWebModeCapturesTheWholePageAndFallsBackWhenTheBrowserIsKilled) {
  if (!std::getenv("ZM_TEST_BROWSER_BROKER")) GTEST_SKIP() << "needs the browser broker (BROWSER tests)";
  install_relay_browser("long.html");
  const std::vector<std::wstring> profiles_before = profiles();

  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);

  // The whole page, beyond the browser's 800-pixel window.
  const std::optional<Picture> page = capture_once_connected(w);
  ASSERT_TRUE(page) << listing();
  EXPECT_EQ(page->width, kPageWidth);
  EXPECT_EQ(page->height, kPageHeight);
  if (page->width == kPageWidth && page->height == kPageHeight) {
    EXPECT_EQ(page->rgb_at(500, 100), 0xFF0000u) << "red on top";
    EXPECT_EQ(page->rgb_at(500, 14900), 0x0000FFu) << "blue at the bottom";
  }
  ASSERT_EQ(get_dword(kPrefsKey, L"area"), 5u) << "nothing has changed the stored mode yet";
  ASSERT_EQ(processes_named(L"chrome.exe").size(), 1u);
  ASSERT_EQ(profiles().size(), profiles_before.size() + 1) << "the browser's private profile";

  // The browser goes while a capture is under way: the capture is told it
  // failed, or had finished just before; either way the flow is free again.
  empty_folder();
  ASSERT_EQ(capture(w), TRUE);
  for (const DWORD pid : processes_named(L"chrome.exe")) end_process(pid);
  std::optional<std::wstring> text;
  std::optional<Picture> late;
  test::poll_until([&] { return (text = answer_box(100ms)) || (late = wait_for_picture(100ms)); }, 20s);
  if (text) {
    EXPECT_EQ(*text, kNotConnected);
  } else {
    EXPECT_TRUE(late) << "neither an error nor the picture: " << listing() << ", area "
                      << get_dword(kPrefsKey, L"area").value_or(99);
  }

  // The program is back in the mode it was in before the web mode: the
  // full screen, as the stored 5 started it, now stored as 0.
  EXPECT_TRUE(test::poll_until([] { return get_dword(kPrefsKey, L"area") == 0u; }, 30s))
      << "area reads " << get_dword(kPrefsKey, L"area").value_or(99);
  EXPECT_TRUE(test::poll_until([&] { return profiles() == profiles_before; }, 15s)) << "the profile stays";

  empty_folder();
  std::optional<Picture> screen;
  test::poll_until(
      [&] {
        if (capture(w) != TRUE) return false;
        if (const auto text = answer_box(500ms)) {
          ADD_FAILURE() << "box: " << narrow(*text);
        }
        return (screen = wait_for_picture(3s)).has_value();
      },
      30s);
  ASSERT_TRUE(screen) << "the next capture saved nothing: " << listing();
  EXPECT_EQ(screen->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(screen->height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)));

  if (!HasFatalFailure()) quit_and_wait(w, p);
}

TEST_F(WebProcess, WithoutABrowserTheUserIsToldAndTheFullScreenServesThisRunOnly) {
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  const std::optional<std::wstring> text = answer_box();
  ASSERT_TRUE(text) << "no box";
  EXPECT_EQ(*text, kNoBrowser);
  EXPECT_EQ(get_dword(kPrefsKey, L"area"), 5u) << "the stored mode is left for the next run";

  std::optional<Picture> screen;
  test::poll_until(
      [&] {
        if (capture(w) != TRUE) return false;
        return (screen = wait_for_picture(3s)).has_value();
      },
      30s);
  ASSERT_TRUE(screen) << listing();
  EXPECT_EQ(screen->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(screen->height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_TRUE(processes_named(L"chrome.exe").empty());
  quit_and_wait(w, p);
}

}  // namespace
}  // namespace zm::process_test
