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

#include "process_support_win.hpp"

namespace zm::process_test {
namespace {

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

  // The second start gets empty args and must exit with 0, after which the first instance's hidden
  // window becomes visible.
  Process second(L"");
  EXPECT_EQ(second.wait(), 0u) << "the second instance must hand over and exit";
  EXPECT_TRUE(test::poll_until([&] { return IsWindowVisible(w) != FALSE; }, 5s));
  EXPECT_TRUE(first.running());
}

TEST_F(ZelmoraProcess, SecondStartWithStartSwitchLeavesTheInstanceAlone) {
  Process first(L"/start");
  HWND w = start_instance(first);
  ASSERT_NE(w, nullptr);

  Process second(L"/start");
  EXPECT_EQ(second.wait(), 0u);
  // Visibility is checked only once, so the wait gives the first instance time to react if it were
  // going to.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(main_window(), w);
  EXPECT_TRUE(first.running());
}

TEST_F(ZelmoraProcess, PlainStartShowsTheMainWindowUnlessRegionMode) {
  {
    // Each instance lives in its own block, so its destructor has finished before the next start.
    Process p(L"");
    HWND w = start_instance(p);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(test::poll_until([&] { return IsWindowVisible(w) != FALSE; }, 5s));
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
  // The Run entry is seeded first so that its removal by /uninst can be observed.
  set_string(kRunKey, L"Zelmora", L"\"C:\\x\\Zelmora.exe\" /start");
  Process first(L"/start");
  HWND w = start_instance(first);
  ASSERT_NE(w, nullptr);

  Process uninst(L"/uninst");
  EXPECT_EQ(uninst.wait(), 0u);
  // The running instance has to exit with 0 within 5 s of the uninstaller.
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
  // The seeded entry points elsewhere, and start-up is expected to rewrite it with the current
  // path.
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

// The answer says whether the instance received and accepted a command; the
// operation each command reaches is checked with the real main window in
// wnd_win_tests, where the modules behind it are recorders.
TEST_F(ZelmoraProcess, CopyDataAcceptsKnownCommandsOnly) {
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);

  // Each case gives the text, the dwData to send and the expected answer.
  struct Case { const wchar_t* text; ULONG_PTR dw; LRESULT want; };
  const Case cases[] = {
      {L"{\"command\":\"capture\"}", 1, TRUE},
      {L"{\"command\":\"about\"}", 1, TRUE},
      {L"not json", 1, FALSE},
      {L"[\"capture\"]", 1, FALSE},
      {L"{\"command\":\"format c:\"}", 1, FALSE},
      {L"{\"command\":\"capture\"}", 2, FALSE},
  };
  // The last case shows that a valid command with dwData 2 is refused.
  for (const auto& c : cases) EXPECT_EQ(send_text(w, c.text, c.dw), c.want) << c.text << " dwData " << c.dw;

  // Malformed envelopes.
  const std::wstring ok = L"{\"command\":\"capture\"}";
  // The byte count is odd, 21 characters give 43 bytes, so the text is not whole UTF-16 units.
  EXPECT_EQ(send_copydata(w, 1, ok.data(), static_cast<DWORD>(ok.size() * 2 + 1)), FALSE) << "odd byte count";
  std::wstring lone = L"{\"command\":\"capture\",\"x\":\"?\"}";
  // size-3 is the '?' just before the closing quote and brace; 0xD800 is a high surrogate with no
  // low one after it.
  lone[lone.size() - 3] = static_cast<wchar_t>(0xD800);
  EXPECT_EQ(send_text(w, lone), FALSE) << "unpaired surrogate";
  // A null pointer with zero bytes sends an empty payload.
  EXPECT_EQ(send_copydata(w, 1, nullptr, 0), FALSE);
  // Several megabytes: never run. Wine refuses to deliver a message this large
  // (the send fails), Windows delivers it and we answer FALSE; either way the
  // instance must survive and keep answering.
  std::wstring big = L"{\"command\":\"capture\",\"pad\":\"" + std::wstring(3 * 1024 * 1024, L'a') + L"\"}";
  EXPECT_NE(send_text(w, big), TRUE) << "several megabytes";
  std::wstring big_odd = std::wstring(1024 * 1024, L'{');
  // size*2-1 makes the byte count odd as well as large.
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
  // The instance answers TRUE and is then expected to exit with code 0.
  ASSERT_TRUE(SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &result));
  EXPECT_EQ(result, static_cast<DWORD_PTR>(TRUE));
  EXPECT_EQ(p.wait(), 0u);
}

TEST_F(ZelmoraProcess, CloseOnlyHidesTheMainWindow) {
  Process p(L"");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(test::poll_until([&] { return IsWindowVisible(w) != FALSE; }, 5s));
  // SendMessageW returns only after the window has handled WM_CLOSE, so visibility can be checked
  // at once.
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
  // The zmcap_ and zmdel_ folders, and the zmdel_ folder that the test also checks for, are
  // expected to be removed; the zmdel_ file and the zmkeep_ folder must remain.
  for (const auto& d : {cap, del, other}) CreateDirectoryW(d.c_str(), nullptr);
  for (const auto& f : {cap + L"\\Local State", del + L"\\x.log", file}) {
    HANDLE h = CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }
  // A subfolder means the leftover can only be removed as a whole tree.
  CreateDirectoryW((cap + L"\\Default").c_str(), nullptr);

  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(test::poll_until([&] { return !exists(cap) && !exists(del); }, 10s));
  EXPECT_FALSE(exists(tmp + L"zmdel_leftover_profile")) << "the renamed profile is deleted too";
  EXPECT_TRUE(exists(file));
  EXPECT_TRUE(exists(other));
  quit_and_wait(w, p);
  // Cleanup is needed because SetUp does not touch the temp folder.
  DeleteFileW(file.c_str());
  RemoveDirectoryW(other.c_str());
}

TEST_F(ZelmoraProcess, PrintScreenIsTakenFromTheSnippingToolOnlyForPlainPrintScreen) {
  struct Case { std::optional<DWORD> hotkey; bool written; };
  // A missing hotkey and 44 expect the snipping value written; 0x22C and 45 expect it left absent.
  const Case cases[] = {{std::nullopt, true}, {44, true}, {0x22C, false}, {45, false}};
  for (const auto& c : cases) {
    // Both values are cleared each round so one case cannot carry over into the next.
    delete_value(kKeyboardKey, kSnipping);
    delete_value(kPrefsKey, L"hotkey");
    if (c.hotkey) set_dword(kPrefsKey, L"hotkey", *c.hotkey);
    Process p(L"/start");
    HWND w = start_instance(p);
    ASSERT_NE(w, nullptr);
    quit_and_wait(w, p);
    if (c.written) {
      // Where written, the value must be 0.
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
  // 5 bytes are two and a half wide characters of "abc", with no terminator.
  set_raw(kPrefsKey, L"language", REG_SZ, odd, 5);  // odd length, no NUL
  // 6 bytes hold "44" and its NUL, stored as text where a DWORD is expected.
  set_raw(kPrefsKey, L"hotkey", REG_SZ, L"44", 6);
  const auto before_area = get_raw(kPrefsKey, L"area");
  const auto before_path = get_raw(kPrefsKey, L"path");
  const auto before_saveto = get_raw(kPrefsKey, L"saveto");
  // Snapshots of type and bytes, compared after the run to show start-up rewrote none of these
  // values.
  const auto before_language = get_raw(kPrefsKey, L"language");

  Process p(L"");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(test::poll_until([&] { return IsWindowVisible(w) != FALSE; }, 5s));
  quit_and_wait(w, p);

  EXPECT_EQ(get_raw(kPrefsKey, L"area"), before_area);
  EXPECT_EQ(get_raw(kPrefsKey, L"path"), before_path);
  EXPECT_EQ(get_raw(kPrefsKey, L"saveto"), before_saveto);
  EXPECT_EQ(get_raw(kPrefsKey, L"language"), before_language);
  EXPECT_EQ(get_dword(kKeyboardKey, kSnipping), 0u) << "a hotkey of the wrong type counts as missing";
}

}  // namespace
}  // namespace zm::process_test
