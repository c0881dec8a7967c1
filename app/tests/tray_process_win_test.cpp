// Zelmora.exe as a real process under Wine: the capture hotkey as other
// programs see it, the tray icon and its menu, and the commands the menu
// runs (quitting, choosing the save folder, opening it).
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process_support_win.hpp"
#include "win_test_support.hpp"

namespace zm::process_test {
namespace {

constexpr UINT kTrayCallback = WM_APP + 2;
constexpr UINT kTrayIconId = 1;
constexpr int kTestHotkeyId = 0x7A11;

// --- the hotkey, from another program's side

struct Key {
  UINT modifiers;
  UINT vk;
};

// Whether this process may register `key` now; a key it gets is given back
// at once, so the program under test never finds it taken by us.
bool key_is_free(Key key) {
  if (!RegisterHotKey(nullptr, kTestHotkeyId, key.modifiers | MOD_NOREPEAT, key.vk)) return false;
  UnregisterHotKey(nullptr, kTestHotkeyId);
  return true;
}

// Registration fails with this code while another program holds the key.
bool key_is_held_elsewhere(Key key) {
  if (RegisterHotKey(nullptr, kTestHotkeyId, key.modifiers | MOD_NOREPEAT, key.vk)) {
    UnregisterHotKey(nullptr, kTestHotkeyId);
    return false;
  }
  return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED;
}

// --- the tray icon, the way the shell talks to its owner

void tray_click(HWND w, UINT mouse_message) { PostMessageW(w, kTrayCallback, kTrayIconId, mouse_message); }

// The shell's call about the program's icon; nothing changes (no flags).
bool tell_shell(DWORD what, HWND w) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = w;
  nid.uID = kTrayIconId;
  return Shell_NotifyIconW(what, &nid) != FALSE;
}

// Whether the shell knows the program's icon: modifying an icon that is not
// there fails.
bool tray_icon_exists(HWND w) { return tell_shell(NIM_MODIFY, w); }
void remove_tray_icon(HWND w) { tell_shell(NIM_DELETE, w); }

// --- windows of the program under test

using test::visible_windows;

HWND wait_for_visible(const wchar_t* cls, const wchar_t* title, std::chrono::milliseconds limit = 15s) {
  return test::wait_for_window(cls, title, 0, limit);
}

std::wstring box_text(HWND box) { return test::message_box_text(box); }

void click(HWND dialog, int id) { ASSERT_TRUE(test::press_button(dialog, id)) << "no button " << id; }

void press(HWND w, UINT vk) { test::post_key(w, vk); }

std::string shown(const std::optional<std::wstring>& text) {
  if (!text) return "nothing";
  std::string out;
  for (wchar_t c : *text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Whether the program still answers its window's messages.
bool answers(HWND w) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

// The tray menu's entries as the keyboard reaches them from the top.
enum class TrayItem { OpenFolder = 1, SetFolder = 2, Settings = 3, About = 4, Quit = 5 };

class TrayProcess : public ZelmoraProcess {
 protected:
  void SetUp() override {
    ZelmoraProcess::SetUp();
    set_string(kPrefsKey, L"language", L"en");
  }

  // Opens the tray menu with a right click on the icon and waits for it.
  static HWND open_tray_menu(HWND w) {
    tray_click(w, WM_RBUTTONUP);
    return wait_for_visible(L"#32768", nullptr);
  }

  // Chooses an entry of the tray menu with the keyboard, as a user would.
  static void choose(HWND w, TrayItem item) {
    HWND menu = open_tray_menu(w);
    ASSERT_NE(menu, nullptr) << "no tray menu";
    if (item == TrayItem::Quit) {
      press(menu, VK_UP);  // from no selection, Up reaches the last entry
    } else {
      for (int i = 0; i < static_cast<int>(item); ++i) press(menu, VK_DOWN);
    }
    press(menu, VK_RETURN);
    ASSERT_TRUE(test::poll_until([] { return visible_windows(L"#32768", nullptr).empty(); }, 5s)) << "the menu stays";
  }

  static HWND wait_for_box() { return wait_for_visible(L"#32770", L"Zelmora"); }
};

// ------------------------------------------------------------------ hotkey

TEST_F(TrayProcess, TheStoredHotkeyIsTheOneHeldWhileTheProgramRuns) {
  constexpr UINT kPrint = VK_SNAPSHOT;
  struct Case {
    const char* what;
    std::optional<DWORD> stored;
    bool stored_as_text;
    Key held;
    Key free;
  };
  const Case cases[] = {
      {"nothing stored: Print Screen", std::nullopt, false, {0, kPrint}, {MOD_CONTROL, kPrint}},
      {"Ctrl+Print Screen", 0x402C, false, {MOD_CONTROL, kPrint}, {0, kPrint}},
      {"text instead of a number counts as missing", std::nullopt, true, {0, kPrint}, {MOD_CONTROL, kPrint}},
      {"a key outside the table as it is", 0x2D, false, {0, VK_INSERT}, {0, kPrint}},
      {"all three modifiers", 0xE041, false, {MOD_CONTROL | MOD_SHIFT | MOD_ALT, 'A'}, {MOD_CONTROL | MOD_SHIFT, 'A'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    delete_value(kPrefsKey, L"hotkey");
    if (c.stored) set_dword(kPrefsKey, L"hotkey", *c.stored);
    if (c.stored_as_text) set_raw(kPrefsKey, L"hotkey", REG_SZ, L"44", 6);
    ASSERT_TRUE(key_is_free(c.held)) << "the key must be free before the start";

    Process p(L"/start");
    HWND w = start_instance(p);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(test::poll_until([&] { return key_is_held_elsewhere(c.held); })) << "the program never took its key";
    EXPECT_TRUE(key_is_free(c.free)) << "the program took another key";
    EXPECT_EQ(visible_windows(L"#32770", L"Zelmora").size(), 0u) << "no complaint when the key is free";
    quit_and_wait(w, p);
    EXPECT_TRUE(key_is_free(c.held)) << "the key goes with the program";
  }
}

TEST_F(TrayProcess, AKeyHeldByAnotherProgramIsReportedAndTheProgramLivesOn) {
  ASSERT_TRUE(RegisterHotKey(nullptr, kTestHotkeyId, MOD_NOREPEAT, VK_SNAPSHOT));
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  HWND box = wait_for_box();
  ASSERT_NE(box, nullptr) << "no message about the taken key";
  EXPECT_EQ(box_text(box), L"An unknown program is using the shortcut key.\n\nPlease change the shortcut key.");
  click(box, IDOK);
  EXPECT_TRUE(test::poll_until([&] { return !IsWindow(box); }, 5s));
  UnregisterHotKey(nullptr, kTestHotkeyId);

  EXPECT_TRUE(p.running());
  EXPECT_TRUE(answers(w));
  EXPECT_TRUE(key_is_free({0, VK_SNAPSHOT})) << "the program did not try again behind the user's back";
  quit_and_wait(w, p);
}

// ------------------------------------------------------------------ tray icon

TEST_F(TrayProcess, TheIconIsThereAndComesBackWhenTheShellRestarts) {
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(test::poll_until([&] { return tray_icon_exists(w); })) << "no icon after start-up";

  // What a restarted shell looks like to the program: its icon is gone and
  // the broadcast arrives.
  remove_tray_icon(w);
  ASSERT_FALSE(tray_icon_exists(w));
  const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  PostMessageW(w, taskbar_created, 0, 0);
  EXPECT_TRUE(test::poll_until([&] { return tray_icon_exists(w); }, 5s)) << "the icon was not added again";

  // Quitting takes it away.
  quit_and_wait(w, p);
  EXPECT_FALSE(tray_icon_exists(w));
}

TEST_F(TrayProcess, ALeftClickOnTheIconShowsTheMainWindow) {
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(IsWindowVisible(w));
  tray_click(w, WM_LBUTTONUP);
  EXPECT_TRUE(test::poll_until([&] { return IsWindowVisible(w) != FALSE; }, 5s));
  quit_and_wait(w, p);
}

TEST_F(TrayProcess, QuitFromTheMenuAsksFirst) {
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);

  // A menu closed without a choice does nothing.
  HWND menu = open_tray_menu(w);
  ASSERT_NE(menu, nullptr) << "no tray menu on a right click";
  press(menu, VK_ESCAPE);
  ASSERT_TRUE(test::poll_until([] { return visible_windows(L"#32768", nullptr).empty(); }, 5s));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(visible_windows(L"#32770", L"Zelmora").empty());

  // No: everything stays.
  choose(w, TrayItem::Quit);
  HWND box = wait_for_box();
  ASSERT_NE(box, nullptr) << "Quit asks first";
  EXPECT_EQ(box_text(box), L"Are you sure you want to quit?");
  EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(box, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON, BS_DEFPUSHBUTTON)
      << "No is the default";
  click(box, IDNO);
  EXPECT_TRUE(test::poll_until([&] { return !IsWindow(box); }, 5s));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(p.running());
  EXPECT_TRUE(answers(w));
  EXPECT_TRUE(tray_icon_exists(w));

  // Yes: the program ends normally.
  choose(w, TrayItem::Quit);
  box = wait_for_box();
  ASSERT_NE(box, nullptr);
  click(box, IDYES);
  EXPECT_EQ(p.wait(), 0u);
  EXPECT_EQ(main_window(), nullptr);
}

// ------------------------------------------------------------------ Set Folder

class SetFolderProcess : public TrayProcess {
 protected:
  void SetUp() override {
    TrayProcess::SetUp();
    base_ = temp_dir() + L"zm_set_folder";
    first_ = base_ + L"\\first";
    second_ = base_ + L"\\second, b";
    CreateDirectoryW(base_.c_str(), nullptr);
    CreateDirectoryW(first_.c_str(), nullptr);
    CreateDirectoryW(second_.c_str(), nullptr);
    set_string(kPrefsKey, L"path", first_);
  }
  void TearDown() override {
    TrayProcess::TearDown();
    RemoveDirectoryW(second_.c_str());
    RemoveDirectoryW(first_.c_str());
    RemoveDirectoryW(base_.c_str());
  }

  static HWND wait_for_picker() { return wait_for_visible(L"#32770", L"Select folder"); }

  // Chooses Set Folder from the tray menu and types `name` into the picker's
  // name box; the picker must take it and close.
  static void pick_in_picker(HWND w, const std::wstring& name) {
    choose(w, TrayItem::SetFolder);
    HWND picker = wait_for_picker();
    ASSERT_NE(picker, nullptr) << "no folder picker";
    HWND edit = edit_of(picker);
    ASSERT_NE(edit, nullptr) << "no name box in the picker";
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    press(edit, VK_RETURN);
    EXPECT_TRUE(test::poll_until([&] { return !IsWindow(picker); }, 10s)) << "the picker stays open";
  }

  // The save folder is stored as `want` (soon).
  static ::testing::AssertionResult stores_path(const std::wstring& want) {
    if (test::poll_until([&] { return get_string(kPrefsKey, L"path") == want; }, 5s)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "stored: " << shown(get_string(kPrefsKey, L"path"));
  }

  static HWND edit_of(HWND dialog) {
    // The picker's name box: the first edit control that takes text.
    HWND edit = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM lp) -> BOOL {
          wchar_t cls[32] = {};
          GetClassNameW(child, cls, 32);
          if (std::wstring_view(cls) == L"Edit" && IsWindowVisible(child)) {
            *reinterpret_cast<HWND*>(lp) = child;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&edit));
    return edit;
  }

  static std::wstring desktop() {
    wchar_t* raw = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &raw))) path = raw;
    CoTaskMemFree(raw);
    return path;
  }

  std::wstring base_, first_, second_;
};

TEST_F(SetFolderProcess, TheChosenFolderBecomesTheSaveFolder) {
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);

  ASSERT_NO_FATAL_FAILURE(pick_in_picker(w, second_));
  EXPECT_TRUE(stores_path(second_));
  quit_and_wait(w, p);
}

// A name without a folder is taken inside the folder the picker shows, so
// what ends up stored tells where it opened.
TEST_F(SetFolderProcess, ThePickerOpensOnTheSaveFolderOrElseOnTheDesktop) {
  const std::wstring on_desktop = desktop() + L"\\zm_picked_on_desktop";
  CreateDirectoryW(on_desktop.c_str(), nullptr);
  const std::wstring in_first = first_ + L"\\zm_picked_on_desktop";
  CreateDirectoryW(in_first.c_str(), nullptr);
  struct Case {
    const char* what;
    std::wstring stored;
    std::wstring picked;
  };
  const Case cases[] = {
      {"an existing save folder", first_, in_first},
      {"a missing save folder", base_ + L"\\gone", on_desktop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_string(kPrefsKey, L"path", c.stored);
    Process p(L"/start");
    HWND w = start_instance(p);
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(pick_in_picker(w, L"zm_picked_on_desktop"));
    EXPECT_TRUE(stores_path(c.picked));
    quit_and_wait(w, p);
  }
  RemoveDirectoryW(in_first.c_str());
  RemoveDirectoryW(on_desktop.c_str());
}

TEST_F(SetFolderProcess, CancelKeepsTheFolderAndASecondPickerNeverOpens) {
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);

  choose(w, TrayItem::SetFolder);
  HWND picker = wait_for_picker();
  ASSERT_NE(picker, nullptr) << "no folder picker";

  // Set Folder again while the picker is up: the menu still works, the
  // command does nothing.
  choose(w, TrayItem::SetFolder);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(visible_windows(L"#32770", L"Select folder").size(), 1u);

  click(picker, IDCANCEL);
  EXPECT_TRUE(test::poll_until([&] { return !IsWindow(picker); }, 10s));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(get_string(kPrefsKey, L"path"), first_);
  EXPECT_TRUE(visible_windows(L"#32770", L"Zelmora").empty()) << "cancelling is not a failure";

  // Once closed, the picker opens again.
  choose(w, TrayItem::SetFolder);
  picker = wait_for_picker();
  ASSERT_NE(picker, nullptr) << "the picker did not open after the first one closed";
  click(picker, IDCANCEL);
  EXPECT_TRUE(test::poll_until([&] { return !IsWindow(picker); }, 10s));
  EXPECT_EQ(get_string(kPrefsKey, L"path"), first_);
  quit_and_wait(w, p);
}

// ------------------------------------------------------------------ Open Folder

TEST_F(TrayProcess, OpenFolderMakesAMissingFolderAndOpensItWhole) {
  // A comma and a blank: Explorer must get the folder as one piece.
  const std::wstring parent = temp_dir() + L"zm_open_folder";
  const std::wstring folder = parent + L"\\shots, 2024";
  ASSERT_FALSE(exists(folder));
  set_string(kPrefsKey, L"path", folder);

  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  choose(w, TrayItem::OpenFolder);
  EXPECT_TRUE(test::poll_until([&] { return exists(folder); }, 5s)) << "the folder was not made";
  HWND explorer = wait_for_visible(nullptr, L"shots, 2024", 20s);
  EXPECT_NE(explorer, nullptr) << "no Explorer window on the whole folder";
  EXPECT_TRUE(visible_windows(nullptr, L"shots").empty()) << "Explorer got the folder cut at the comma";
  if (explorer) PostMessageW(explorer, WM_CLOSE, 0, 0);
  quit_and_wait(w, p);
  RemoveDirectoryW(folder.c_str());
  RemoveDirectoryW(parent.c_str());
}

}  // namespace
}  // namespace zm::process_test
