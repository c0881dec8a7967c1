// The real main window under Wine: its procedure, the router and quitting,
// with the modules around it replaced by recorders. A handler shows a real
// message box; while it is up another thread sends what other programs and
// our own workers send, then closes the box as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialog/message_box_win.hpp"
#include "i18n/language.hpp"
#include "prefs/tests/fake_pref_store.hpp"
#include "win/wide.hpp"
#include "win_test_support.hpp"
#include "wnd/commands_win.hpp"
#include "wnd/hotkey_win.hpp"
#include "wnd/lifecycle_win.hpp"
#include "wnd/message_loop_win.hpp"
#include "wnd/tray_win.hpp"
#include "wnd/ui_globals_win.hpp"
#include "wnd/window_class_win.hpp"

namespace zm {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

constexpr wchar_t kBoxTitle[] = L"Zelmora main window test";

HWND wait_for_box(const wchar_t* title = kBoxTitle) { return test::wait_for_window(L"#32770", title); }

// Whether the UI thread has taken the wake-up out of its queue. Sent
// messages overtake posted ones, so the test waits for this before it sends
// the next message: the three must arrive in the order they were sent.
std::atomic<bool> g_wakeup_taken{false};

LRESULT CALLBACK note_wakeup(int code, WPARAM wp, LPARAM lp) {
  const auto* msg = reinterpret_cast<const MSG*>(lp);
  if (code == HC_ACTION && wp == PM_REMOVE && msg->message == kWakeUpMessage) g_wakeup_taken = true;
  return CallNextHookEx(nullptr, code, wp, lp);
}

bool wait_until(const std::atomic<bool>& flag) { return test::poll_until([&flag] { return flag.load(); }); }

LRESULT send_command(HWND window, const std::wstring& json, ULONG_PTR dw_data = 1) {
  COPYDATASTRUCT cds{dw_data, static_cast<DWORD>(json.size() * sizeof(wchar_t)), const_cast<wchar_t*>(json.data())};
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 20000, &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

// The main window with recorders for every module it calls. How the capture
// action treats the state while its box is up is the test's choice.
class MainWindowTest : public ::testing::Test {
 protected:
  enum class BoxWhile { StateFree, StateBorrowed };

  void SetUp() override {
    register_main_window_class(GetModuleHandleW(nullptr));
    state_ = make_state();
    {
      auto s = state_->borrow();
      (*s)->language = "en";
      (*s)->recording.emplace();  // so request_quit has a recording to finish
      ocr_slot_ = (*s)->ocr_slot;
    }
  }

  void TearDown() override {
    if (HWND w = ui().main_window; w && IsWindow(w)) DestroyWindow(w);
    clear_ui_globals();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  void open(BoxWhile box_while) {
    MainWindowOps ops;
    ops.capture_action = [this, box_while](const StateHandle& state) {
      log_.push_back("capture begins");
      if (box_while == BoxWhile::StateBorrowed) {
        // Breaks the rule on purpose: the box runs with the state borrowed.
        auto held = state->borrow();
        show_box();
        log_.push_back("box closed");
      } else {
        std::string language;
        if (auto s = state->borrow()) language = (*s)->language;
        show_box();
        log_.push_back("box closed");
      }
      log_.push_back("capture done");
    };
    ops.open_about = [this](const StateHandle&) { log_.push_back("about"); };
    ops.open_settings = [this](const StateHandle& state, const std::string& page) {
      log_.push_back("settings " + page + (state->borrowed() ? " (state busy)" : ""));
    };
    ops.ocr_outcome = [this](const StateHandle&, OcrOutcome o) { log_.push_back("ocr " + o.value().front()); };
    ops.stop_recording_and_wait = [this](const StateHandle&, RecordingSession) {
      log_.push_back("recording finished");
    };
    ops.close_notice_bar = [this] { log_.push_back("notice bar closed"); };
    install_main_window_handler(state_, ops);
    window_ = create_main_window(GetModuleHandleW(nullptr), AreaKind::FullScreen, "en");
    ASSERT_NE(window_, nullptr);
    ui().main_window = window_;
  }

  // A fresh fixture for the next case of a table.
  void reopen(BoxWhile box_while) {
    TearDown();
    SetUp();
    log_.clear();
    open(box_while);
  }

  static void show_box() {
    (void)vantlib::message_box(kBoxTitle, L"Busy", vantlib::IconKind::Information, true, false, false);
  }

  // A worker's result and its wake-up, as text recognition sends them.
  void wake_with_ocr(const std::string& line) {
    ocr_slot_->put(OcrOutcome{std::vector<std::string>{line}});
    g_wakeup_taken = false;
    PostMessageW(window_, kWakeUpMessage, 0, 0);
  }

  // Another thread plays the user: it waits for the product's box, reads
  // it, does `meanwhile` and presses OK. The box's text; empty when none came.
  static std::future<std::wstring> answer_box_later(std::function<void()> meanwhile = {}) {
    return std::async(std::launch::async, [meanwhile] {
      HWND box = wait_for_box(L"Zelmora");
      if (!box) return std::wstring();
      const std::wstring text = test::message_box_text(box);
      if (meanwhile) meanwhile();
      test::press_button(box, IDOK);
      return text;
    });
  }

  // While the capture's box is up: a worker's result with its wake-up, a
  // command from another program, and the uninstaller's (or the system's)
  // quit.
  struct Sent {
    LRESULT capture = -1;
    LRESULT about = -1;
    LRESULT quit = -1;
  };
  Sent send_three_during_the_box(UINT quit_msg, WPARAM quit_wp) {
    Sent sent;
    auto capture = std::async(std::launch::async, [this] { return send_command(window_, L"{\"command\":\"capture\"}"); });
    HWND box = wait_for_box();
    EXPECT_NE(box, nullptr) << "the capture's message box never appeared";
    if (box) {
      wake_with_ocr("recognised");
      EXPECT_TRUE(wait_until(g_wakeup_taken)) << "the wake-up was never taken from the queue";
      sent.about = send_command(window_, L"{\"command\":\"about\"}");
      DWORD_PTR quit_result = 0;
      if (SendMessageTimeoutW(window_, quit_msg, quit_wp, 0, SMTO_NORMAL, 20000, &quit_result)) {
        sent.quit = static_cast<LRESULT>(quit_result);
      }
      test::press_button(box, IDOK);  // a quit message may have ended it already
    }
    sent.capture = capture.get();
    return sent;
  }

  // Runs the real message loop on this thread while `script` runs on another;
  // a watchdog ends the loop if the script leaves the window alive.
  void run_loop_with(std::function<void()> script) {
    const DWORD ui_thread = GetCurrentThreadId();
    const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, note_wakeup, nullptr, ui_thread);
    ASSERT_NE(hook, nullptr);
    std::atomic<bool> loop_done{false};
    auto other = std::async(std::launch::async, [&] {
      script();
      const auto end = std::chrono::steady_clock::now() + 20s;
      while (!loop_done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
      if (!loop_done) PostThreadMessageW(ui_thread, WM_QUIT, 0, 0);
    });
    run_main_message_loop();
    loop_done = true;
    other.get();
    UnhookWindowsHookEx(hook);
  }

  StateHandle state_;
  SharedSlot<OcrOutcome> ocr_slot_;
  HWND window_ = nullptr;
  Log log_;
};

TEST_F(MainWindowTest, MessagesDuringAHandlersBoxTakeEffectAtOnceInOrder) {
  open(BoxWhile::StateFree);
  Sent sent;
  run_loop_with([&] { sent = send_three_during_the_box(WM_USER, kRemoteQuit); });

  EXPECT_EQ(log_, (Log{"capture begins", "ocr recognised", "about", "recording finished", "notice bar closed",
                       "box closed", "capture done"}));
  EXPECT_EQ(sent.capture, TRUE);
  EXPECT_EQ(sent.about, TRUE);
  EXPECT_FALSE(IsWindow(window_)) << "WM_USER 2 ends the run";
  EXPECT_TRUE(state_->borrow().value()->quitting);
  EXPECT_FALSE(state_->borrow().value()->recording);
}

TEST_F(MainWindowTest, MessagesThatFindTheStateBorrowedAreDeferredNotLost) {
  struct Case {
    const char* what;
    UINT msg;
    WPARAM wp;
    LRESULT answer;
  };
  const Case cases[] = {
      {"uninstaller's WM_USER 2", WM_USER, kRemoteQuit, 0},
      {"WM_QUERYENDSESSION", WM_QUERYENDSESSION, 0, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reopen(BoxWhile::StateBorrowed);
    Sent sent;
    run_loop_with([&] { sent = send_three_during_the_box(c.msg, c.wp); });

    // Nothing touched the state while the box held it; the moment the
    // borrow ended, each of the three took effect exactly once, in the order
    // they arrived.
    EXPECT_EQ(log_, (Log{"capture begins", "box closed", "ocr recognised", "about", "recording finished",
                         "notice bar closed", "capture done"}));
    EXPECT_EQ(sent.about, TRUE) << "a deferred command is accepted";
    EXPECT_EQ(sent.quit, c.answer);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_TRUE(state_->borrow().value()->quitting);
  }
}

// What another program's WM_COPYDATA reaches: a known command runs its
// operation exactly once and is answered TRUE; anything else runs nothing
// and is answered FALSE.
TEST_F(MainWindowTest, RemoteCommandsReachTheirOperationOnce) {
  open(BoxWhile::StateFree);
  struct Case {
    const wchar_t* json;
    ULONG_PTR dw_data;
    LRESULT answer;
    Log ran;
  };
  const Case cases[] = {
      {L"{\"command\":\"about\"}", 1, TRUE, {"about"}},
      {L"{\"command\":\"about\",\"extra\":[1,2]}", 1, TRUE, {"about"}},
      {L"{\"command\":\"about\"}", 2, FALSE, {}},
      {L"{\"command\":\"About\"}", 1, FALSE, {}},
      {L"{\"command\":1}", 1, FALSE, {}},
      {L"[\"about\"]", 1, FALSE, {}},
      {L"about", 1, FALSE, {}},
  };
  for (const Case& c : cases) {
    log_.clear();
    LRESULT answer = -1;
    // Sent from another thread, as another program's send arrives.
    std::atomic<bool> done{false};
    std::thread sender([&] {
      answer = send_command(window_, c.json, c.dw_data);
      done = true;
    });
    // The send is served while this thread looks at its queue.
    MSG msg;
    while (!done) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    sender.join();
    EXPECT_EQ(answer, c.answer) << c.json;
    EXPECT_EQ(log_, c.ran) << c.json;
  }
}

// The tray's Quit while recording: the refusal box runs with the state free,
// so a worker's wake-up meanwhile is served at once, and the run goes on.
TEST_F(MainWindowTest, QuitWhileRecordingRefusesWithTheStateFree) {
  open(BoxWhile::StateFree);
  auto user = answer_box_later([this] {
    wake_with_ocr("meanwhile");
    std::this_thread::sleep_for(300ms);
  });
  quit(state_);  // the box's own loop dispatches the wake-up
  EXPECT_EQ(user.get(), L"Recording is in progress.");
  EXPECT_EQ(log_, (Log{"ocr meanwhile"}));
  EXPECT_TRUE(IsWindow(window_)) << "a recording keeps the program running";
  EXPECT_FALSE(state_->borrow().value()->quitting);
}

// The tray menu's entries that hand over to other modules. While the menu
// is up a worker's result arrives: it is served at once, so the menu runs
// with the state free; the chosen entry runs after it.
TEST_F(MainWindowTest, TrayMenuEntriesReachTheirOperations) {
  struct Case {
    const char* what;
    int downs;  // from the top
    Log ran;
  };
  const Case cases[] = {
      {"Settings", 3, {"ocr meanwhile", "settings "}},  // the page the user left it on
      {"About", 4, {"ocr meanwhile", "about"}},
      {"nothing chosen", 0, {"ocr meanwhile"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reopen(BoxWhile::StateFree);
    run_loop_with([&] {
      PostMessageW(window_, kTrayMessage, kTrayIconId, WM_RBUTTONUP);
      HWND menu = test::wait_for_window(L"#32768");
      ASSERT_NE(menu, nullptr) << "no tray menu";
      wake_with_ocr("meanwhile");
      EXPECT_TRUE(wait_until(g_wakeup_taken));
      std::this_thread::sleep_for(200ms);
      if (c.downs == 0) {
        test::post_key(menu, VK_ESCAPE);
      } else {
        for (int i = 0; i < c.downs; ++i) test::post_key(menu, VK_DOWN);
        test::post_key(menu, VK_RETURN);
      }
      test::poll_until([menu] { return !IsWindow(menu) || !IsWindowVisible(menu); }, 10s);
      std::this_thread::sleep_for(200ms);
      PostMessageW(window_, WM_USER, kRemoteQuit, 0);
    });
    // The quit at the end finishes the fixture's recording first.
    EXPECT_EQ(log_, [&] {
      Log want = c.ran;
      want.insert(want.end(), {"recording finished", "notice bar closed"});
      return want;
    }());
  }
}

// A taken key at start-up: the user reads why, then the settings open on
// the page that holds the hotkey box, with the state free.
TEST_F(MainWindowTest, ATakenHotkeyIsReportedThenTheSettingsOpenOnTheGeneralPage) {
  open(BoxWhile::StateFree);
  auto user = answer_box_later();
  report_hotkey_taken(state_);
  EXPECT_EQ(user.get(), L"An unknown program is using the shortcut key.\n\nPlease change the shortcut key.");
  EXPECT_EQ(log_, (Log{"settings general"}));
}

// Whether this thread could register the key now (it gives it back at once).
bool key_is_free(UINT modifiers, UINT vk) {
  if (!RegisterHotKey(nullptr, 0x7A12, modifiers | MOD_NOREPEAT, vk)) return false;
  UnregisterHotKey(nullptr, 0x7A12);
  return true;
}

// The hotkey box's choice: a free key replaces the old one and is stored; a
// key someone else holds is refused with a message and nothing is stored.
TEST_F(MainWindowTest, ApplyingAHotkeyReplacesTheOldOneOnlyWhenTheNewOneIsFree) {
  open(BoxWhile::StateFree);
  test::FakePrefStore store;

  ASSERT_TRUE(apply_hotkey(state_, store, 0x78 | kRecordCtrl));  // Ctrl+F9
  EXPECT_EQ(store.get(kPrefsKey, "hotkey")->dword, 0x4078u);
  EXPECT_FALSE(key_is_free(MOD_CONTROL, VK_F9));

  ASSERT_TRUE(apply_hotkey(state_, store, 0x41 | kRecordShift | kRecordAlt));  // Shift+Alt+A
  EXPECT_EQ(store.get(kPrefsKey, "hotkey")->dword, 0xA041u);
  EXPECT_TRUE(key_is_free(MOD_CONTROL, VK_F9)) << "the old key is given back";
  EXPECT_FALSE(key_is_free(MOD_SHIFT | MOD_ALT, 'A'));

  // Held elsewhere: the user is told, the preference stays.
  ASSERT_TRUE(RegisterHotKey(nullptr, 0x7A13, MOD_NOREPEAT, VK_F10));
  auto user = answer_box_later();
  EXPECT_FALSE(apply_hotkey(state_, store, VK_F10));
  const std::wstring text = user.get();
  UnregisterHotKey(nullptr, 0x7A13);
  EXPECT_EQ(text, L"Using shortcut keys in another program.");
  EXPECT_EQ(store.get(kPrefsKey, "hotkey")->dword, 0xA041u);
}

// The quit question in a right-to-left language reads right to left and is
// aligned to the right; in any other language it is not.
TEST_F(MainWindowTest, TheQuitQuestionReadsRightToLeftOnlyInARightToLeftLanguage) {
  struct Case {
    const char* language;
    bool right_to_left;
    std::wstring before;
    std::wstring after;
  };
  const Case cases[] = {{"ar", true, L"\u202B", L"\u202C"}, {"de", false, L"", L""}};
  constexpr LONG kDirectionEx = WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LAYOUTRTL;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    reopen(BoxWhile::StateFree);
    state_->borrow().value()->language = c.language;
    auto user = std::async(std::launch::async, [] {
      std::pair<std::wstring, test::MessageBoxReading> seen;
      HWND box = wait_for_box(L"Zelmora");
      if (!box) return seen;
      seen = {test::message_box_text(box), test::message_box_reading(box)};
      test::press_button(box, IDNO);
      return seen;
    });
    run_command(state_, cmd::Quit{});
    const auto [text, reading] = user.get();
    ASSERT_EQ(text, c.before + to_wide(tr("정말 종료하시겠습니까?", c.language)) + c.after)
        << "the quit question was asked";
    if (c.right_to_left) {
      EXPECT_EQ(reading.text_ex & (WS_EX_RTLREADING | WS_EX_RIGHT), WS_EX_RTLREADING | WS_EX_RIGHT);
      EXPECT_EQ(reading.text_style & SS_TYPEMASK, SS_RIGHT);
    } else {
      EXPECT_EQ(reading.box_ex & kDirectionEx, 0);
      EXPECT_EQ(reading.text_ex & kDirectionEx, 0);
      EXPECT_EQ(reading.text_style & SS_TYPEMASK, SS_LEFT);
    }
    EXPECT_TRUE(IsWindow(window_)) << "No keeps the program running";
  }
}

// The tray menu in a right-to-left language is laid out from the right (its
// window mirrored) and its texts keep right-to-left order; in any other
// language neither. No item carries MFT_RIGHTORDER in either: Wine then
// draws the menu as an empty sliver.
TEST_F(MainWindowTest, TheTrayMenuIsLaidOutFromTheRightOnlyInARightToLeftLanguage) {
  struct Case {
    const char* language;
    LONG layout;
    std::wstring before;
    std::wstring after;
  };
  const Case cases[] = {{"ar", WS_EX_LAYOUTRTL, L"\u202B", L"\u202C"}, {"de", 0, L"", L""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    reopen(BoxWhile::StateFree);
    state_->borrow().value()->language = c.language;
    std::vector<UINT> order_flags;
    std::vector<std::wstring> texts;
    LONG layout = -1;
    run_loop_with([&] {
      PostMessageW(window_, kTrayMessage, kTrayIconId, WM_RBUTTONUP);
      HWND menu_window = test::wait_for_window(L"#32768");
      ASSERT_NE(menu_window, nullptr) << "no tray menu";
      layout = GetWindowLongW(menu_window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL;
      const auto menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
      for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        order_flags.push_back(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)
                                  ? info.fType & MFT_RIGHTORDER
                                  : 0xFFFFFFFFu);
        wchar_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        texts.push_back(text);
      }
      test::post_key(menu_window, VK_ESCAPE);
      test::poll_until([menu_window] { return !IsWindow(menu_window) || !IsWindowVisible(menu_window); }, 10s);
      PostMessageW(window_, WM_USER, kRemoteQuit, 0);
    });
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts.back(), c.before + to_wide(tr("종료하기", c.language)) + c.after) << "the menu in the language";
    EXPECT_EQ(layout, c.layout);
    EXPECT_EQ(order_flags, std::vector<UINT>(6, 0u));
  }
}

// A second Quit while the quit procedure runs (its own boxes may be up)
// asks nothing and does nothing.
TEST_F(MainWindowTest, QuitAsksNothingOnceQuittingHasBegun) {
  open(BoxWhile::StateFree);
  state_->borrow().value()->quitting = true;
  std::atomic<bool> done{false};
  std::atomic<bool> box_seen{false};
  auto watcher = std::async(std::launch::async, [&] {
    while (!done) {
      if (HWND box = test::visible_window(L"#32770", L"Zelmora")) {
        box_seen = true;
        test::press_button(box, IDNO);
      }
      std::this_thread::sleep_for(20ms);
    }
  });
  run_command(state_, cmd::Quit{});
  done = true;
  watcher.get();
  EXPECT_FALSE(box_seen);
  EXPECT_TRUE(IsWindow(window_));
}

}  // namespace
}  // namespace zm
