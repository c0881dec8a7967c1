// The capture flow with the real main window, router, overlays, boxes and
// clipboard under Wine. The modules the flow hands over to are the real ones
// where they exist; text recognition's outcome is a recorder, so a wake-up
// that arrives while the flow waits for the user can be seen to act once and
// to find the state free.
#include "screen/capture_flow_win.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "grab/screen_win.hpp"
#include "output/tests/test_support_win.hpp"
#include "output/wic_win.hpp"
#include "web/messages.hpp"
#include "overlay/guide_win.hpp"
#include "prefs/tests/fake_pref_store.hpp"
#include "screen/capture_seams_win.hpp"
#include "win_test_support.hpp"
#include "wnd/message_loop_win.hpp"
#include "wnd/ui_globals_win.hpp"
#include "wnd/window_class_win.hpp"

namespace zm {
namespace {

using namespace std::chrono_literals;

constexpr COLORREF kBlue = RGB(0x3D, 0x84, 0xDD);
constexpr COLORREF kGreen = RGB(0x2E, 0x9E, 0x5B);

using test::poll_until;

HWND box() { return test::visible_window(L"#32770", L"Zelmora"); }
HWND overlay() { return test::visible_window(L"ZelmoraDrag"); }
HWND guide() { return FindWindowW(kGuideWindowClass, nullptr); }

// What the recorder saw when text recognition's outcome arrived.
struct Arrival {
  std::string line;
  bool state_free = false;
  bool overlay_up = false;
  bool box_up = false;
};

class CaptureFlowWin : public test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    register_main_window_class(GetModuleHandleW(nullptr));
    state_ = make_state();
    {
      auto s = state_->borrow();
      (*s)->language = "en";
      (*s)->prefs.path = path();
      (*s)->prefs.sound = SoundTiming::None;
      (*s)->prefs.mouse = false;
      ocr_slot_ = (*s)->ocr_slot;
    }
    MainWindowOps ops;
    ops.capture_action = capture_action;
    ops.timer = on_main_timer;
    ops.web_session_messages = web_session_messages;
    ops.ocr_outcome = [this](const StateHandle& state, OcrOutcome outcome) {
      arrivals_.push_back({outcome ? outcome->front() : "", !state->borrowed(), overlay() != nullptr,
                           box() != nullptr});
    };
    install_main_window_handler(state_, ops);
    window_ = create_main_window(GetModuleHandleW(nullptr), AreaKind::FullScreen, "en");
    ASSERT_NE(window_, nullptr);
    ui().main_window = window_;
  }

  void TearDown() override {
    destroy_guide();
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    clear_ui_globals();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    TempFolderTest::TearDown();
  }

  template <typename F>
  void with_state(F f) {
    auto s = state_->borrow();
    ASSERT_TRUE(s);
    f(**s);
  }

  // Runs the real message loop here while `user` runs on another thread; the
  // loop ends when the window goes. A watchdog ends it if the user's script
  // leaves the window alive; false then.
  bool run_loop_with(const std::function<void()>& user) {
    const DWORD ui_thread = GetCurrentThreadId();
    std::atomic<bool> loop_done{false};
    std::atomic<bool> forced{false};
    auto other = std::async(std::launch::async, [&] {
      user();
      if (!poll_until([&] { return loop_done.load(); }, 10s)) {
        forced = true;
        PostThreadMessageW(ui_thread, WM_QUIT, 0, 0);
      }
    });
    run_main_message_loop();
    loop_done = true;
    other.get();
    return !forced;
  }

  // A worker's outcome and its wake-up, as text recognition sends them.
  void wake_with_ocr(const std::string& line) {
    ocr_slot_->put(OcrOutcome(std::vector<std::string>{line}));
    PostMessageW(window_, kWakeUpMessage, 0, 0);
  }

  int files_in_folder() const {
    int n = 0;
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW(to_wide(path(L"*")).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
      if (data.cFileName[0] != L'.') ++n;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return n;
  }

  StateHandle state_;
  SharedSlot<OcrOutcome> ocr_slot_;
  HWND window_ = nullptr;
  std::vector<Arrival> arrivals_;
};

// ---------------------------------------------------------------- nested loops and the state

// The drag overlay runs its own loop: a worker's wake-up is handled there,
// once, with the state free; the user gives up; a quit request then ends the
// program's loop.
TEST_F(CaptureFlowWin, AWakeUpDuringTheDragActsOnceWithTheStateFree) {
  with_state([](AppState& s) { s.prefs.area = AreaKind::Drag; });
  bool overlay_seen = false;
  const bool ended_by_request = run_loop_with([&] {
    PostMessageW(window_, WM_HOTKEY, 1, 0);
    overlay_seen = poll_until([] { return overlay() != nullptr; });
    wake_with_ocr("during the drag");
    poll_until([&] { return !arrivals_.empty(); });
    PostMessageW(overlay(), WM_CLOSE, 0, 0);  // the user gives up
    poll_until([] { return overlay() == nullptr; });
    PostMessageW(window_, WM_USER, kRemoteQuit, 0);
  });
  EXPECT_TRUE(ended_by_request) << "the quit request ended the loop";
  EXPECT_TRUE(overlay_seen);
  ASSERT_EQ(arrivals_.size(), 1u);
  EXPECT_EQ(arrivals_[0].line, "during the drag");
  EXPECT_TRUE(arrivals_[0].state_free);
  EXPECT_TRUE(arrivals_[0].overlay_up) << "handled while the overlay was up, not replayed afterwards";
  with_state([](AppState& s) { EXPECT_FALSE(s.capture_busy); });
  EXPECT_EQ(files_in_folder(), 0);
}

// A quit request while the overlay is up ends the overlay and the program's
// loop; nothing is saved.
TEST_F(CaptureFlowWin, AQuitRequestDuringTheDragEndsEverything) {
  with_state([](AppState& s) { s.prefs.area = AreaKind::Drag; });
  bool overlay_seen = false;
  const bool ended_by_request = run_loop_with([&] {
    PostMessageW(window_, WM_HOTKEY, 1, 0);
    overlay_seen = poll_until([] { return overlay() != nullptr; });
    PostMessageW(window_, WM_USER, kRemoteQuit, 0);
  });
  EXPECT_TRUE(ended_by_request) << "the quit request ended the loop";
  EXPECT_TRUE(overlay_seen);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(overlay(), nullptr);
  with_state([](AppState& s) { EXPECT_FALSE(s.capture_busy); });
  EXPECT_EQ(files_in_folder(), 0);
}

// The refusal's box: the same, and a quit request ends the box and the loop.
TEST_F(CaptureFlowWin, AWakeUpDuringTheRefusalActsOnceAndAQuitRequestEndsTheBox) {
  with_state([](AppState& s) {
    s.prefs.area = AreaKind::Drag;
    s.prefs.saveto = SaveTo::Mp4;
  });
  std::wstring text;
  const bool ended_by_request = run_loop_with([&] {
    PostMessageW(window_, WM_HOTKEY, 1, 0);
    if (!poll_until([] { return box() != nullptr; })) return;
    text = test::message_box_text(box());
    wake_with_ocr("during the box");
    poll_until([&] { return !arrivals_.empty(); });
    PostMessageW(window_, WM_USER, kRemoteQuit, 0);
  });
  EXPECT_TRUE(ended_by_request) << "the quit request ended the box and the loop";
  EXPECT_EQ(text, L"Non capable capture region.");
  ASSERT_EQ(arrivals_.size(), 1u);
  EXPECT_TRUE(arrivals_[0].state_free);
  EXPECT_TRUE(arrivals_[0].box_up);
  EXPECT_EQ(box(), nullptr);
  EXPECT_FALSE(IsWindow(window_));
  with_state([](AppState& s) { EXPECT_FALSE(s.capture_busy) << "a refusal never marks the flow busy"; });
}

// ---------------------------------------------------------------- modes

TEST_F(CaptureFlowWin, TheGuideShowsExactlyWhileTheWindowUnderThePointerIsTheMode) {
  with_state([](AppState& s) { s.prefs.area = AreaKind::WindowControl; });
  apply_mode(state_, true);
  HWND shown = guide();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(IsWindowVisible(shown));

  with_state([](AppState& s) { s.prefs.area = AreaKind::Drag; });
  apply_mode(state_, true);
  EXPECT_EQ(guide(), nullptr);
  EXPECT_FALSE(IsWindow(shown));
}

TEST_F(CaptureFlowWin, TheColourTimerFollowsThePointerOnlyInTheColourPicker) {
  const test::FlatWindow blue({600, 300, 700, 380}, kBlue);
  const test::FlatWindow green({720, 300, 820, 380}, kGreen);
  EXPECT_TRUE(blue.wait_shown());
  EXPECT_TRUE(green.wait_shown());
  ASSERT_TRUE(test::move_pointer({650, 340}));
  with_state([](AppState& s) { s.prefs.area = AreaKind::ColorPicker; });
  const StateHandle state = state_;
  const auto current = [state] {
    auto s = state->borrow();
    return s ? (*s)->current_color : std::string("borrowed");
  };

  auto start = apply_mode_at_startup(state_);
  EXPECT_FALSE(start) << "nothing to tell";
  EXPECT_TRUE(test::wait_until([&] { return current() == "3D84DD"; })) << current();
  ASSERT_TRUE(test::move_pointer({770, 340}));
  EXPECT_TRUE(test::wait_until([&] { return current() == "2E9E5B"; })) << current();

  with_state([](AppState& s) { s.prefs.area = AreaKind::FullScreen; });
  apply_mode(state_, true);
  EXPECT_FALSE(KillTimer(window_, kColorTimerId)) << "the timer was stopped";

  // A recording keeps it off even in the colour picker.
  with_state([](AppState& s) {
    s.prefs.area = AreaKind::ColorPicker;
    s.recording.emplace();
  });
  apply_mode(state_, true);
  EXPECT_FALSE(KillTimer(window_, kColorTimerId));
}

TEST_F(CaptureFlowWin, WebModeWithoutABrowserFallsBackAndTellsTheUserLater) {
  with_state([](AppState& s) {
    s.prefs.area = AreaKind::WebBrowser;
    s.web_session.emplace();
    s.web_busy = true;
    s.capture_busy = true;
  });
  const std::function<void()> tell = apply_mode_at_startup(state_);
  with_state([](AppState& s) {
    EXPECT_EQ(s.prefs.area, AreaKind::FullScreen);
    EXPECT_FALSE(s.web_session);
    EXPECT_FALSE(s.web_busy);
    EXPECT_FALSE(s.capture_busy);
  });
  EXPECT_EQ(box(), nullptr) << "nothing shown during the set-up";
  ASSERT_TRUE(tell);

  std::wstring text;
  auto user = std::async(std::launch::async, [&] {
    if (!poll_until([] { return box() != nullptr; })) return;
    text = test::message_box_text(box());
    test::press_button(box(), IDOK);
  });
  tell();
  user.get();
  EXPECT_EQ(text, L"Web page capture is not available.\n\nMicrosoft Edge or Google Chrome is not installed.");
}

// The browser's results as the session thread hands them over: a picture,
// an error, a picture that does not decode and the browser's end, behind one
// wake-up. Each is handled in order with the state free, the boxes one after
// the other, and the end takes the program back to the mode it was in
// before the web mode, stored as the main window's choice stores it.
TEST_F(CaptureFlowWin, WebResultsAreHandledInOrderAndTheBrowsersEndGoesBackToTheModeBefore) {
  const Image page = test::structured_image(131, 67);
  const auto png = encode_with_wic(page, WicFormat::Png, 100);
  ASSERT_TRUE(png.has_value());
  auto [result_sender, result_receiver] = make_channel<WebResult>();
  auto [request_sender, request_receiver] = make_channel<SessionMessage>();
  with_state([&](AppState& s) {
    s.prefs.area = AreaKind::WebBrowser;
    s.mode_before_web = AreaKind::Drag;
    s.capture_busy = true;
    s.web_busy = true;
    WebSession session;
    session.requests = std::move(request_sender);
    session.results = std::move(result_receiver);
    session.connected->store(true);
    s.web_session.emplace(std::move(session));
  });
  result_sender.send(web_result::Picture{*png});
  result_sender.send(web_result::Error{std::string(kPageTooLargeKey), "1250x18750"});
  result_sender.send(web_result::Picture{{0x89, 'P', 'N', 'G', 1, 2, 3}});
  result_sender.send(web_result::BrowserClosed{});

  std::vector<std::wstring> texts;
  bool saved_before_the_first_box = false;
  const bool ended_by_request = run_loop_with([&] {
    PostMessageW(window_, kWakeUpMessage, 0, 0);
    for (int i = 0; i < 2; ++i) {
      if (!poll_until([] { return box() != nullptr; })) return;
      if (i == 0) saved_before_the_first_box = files_in_folder() == 1;
      texts.push_back(test::message_box_text(box()));
      HWND answered = box();
      test::press_button(answered, IDOK);
      poll_until([&] { return !IsWindow(answered); });
    }
    PostMessageW(window_, WM_USER, kRemoteQuit, 0);
  });
  EXPECT_TRUE(ended_by_request);
  EXPECT_TRUE(saved_before_the_first_box) << "the picture came first";
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], L"The page is too large to capture.\n\n1250x18750");
  EXPECT_EQ(texts[1].rfind(L"Capture failed.\n\n", 0), 0u) << from_wide(texts[1]);
  EXPECT_GT(texts[1].size(), std::wstring(L"Capture failed.\n\n").size()) << "the system's text follows";

  const auto saved = test::read_whole_file(to_wide(path(L"Z-001.png")));
  ASSERT_TRUE(saved);
  const auto decoded = test::decode(*saved);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, page.width);
  EXPECT_EQ(decoded->height, page.height);
  EXPECT_TRUE(test::same_colours(page, decoded->bgrx));
  EXPECT_EQ(files_in_folder(), 1);

  with_state([](AppState& s) {
    EXPECT_EQ(s.prefs.area, AreaKind::Drag);
    EXPECT_FALSE(s.web_session);
    EXPECT_FALSE(s.capture_busy);
    EXPECT_FALSE(s.web_busy);
  });
  DWORD stored = 99;
  DWORD bytes = sizeof stored;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Dunmerenet\\Zelmora", L"area", RRF_RT_REG_DWORD, nullptr,
                         &stored, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(stored, 2u);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Dunmerenet\\Zelmora", L"area");
}

// ---------------------------------------------------------------- colours

TEST_F(CaptureFlowWin, APickGoesFirstInTheListAndOnTheClipboard) {
  const test::FlatWindow blue({600, 300, 700, 380}, kBlue);
  EXPECT_TRUE(blue.wait_shown());
  ASSERT_TRUE(test::move_pointer({650, 340}));
  struct Case {
    const char* what;
    std::string current;  // what the timer saw last
    std::string picked;
  };
  const Case cases[] = {{"the pixel under the pointer", "", "3D84DD"}, {"the timer's colour", "112233", "112233"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    with_state([&](AppState& s) {
      s.prefs.area = AreaKind::ColorPicker;
      s.prefs.color_model = 2;
      s.picked_colors = {"AAAAAA", "BBBBBB"};
      s.selected_color = 1;
      s.current_color = c.current;
    });
    capture_action(state_);
    with_state([&](AppState& s) {
      EXPECT_EQ(s.picked_colors, (std::vector<std::string>{c.picked, "AAAAAA", "BBBBBB"}));
      EXPECT_EQ(s.selected_color, 2u);
      EXPECT_FALSE(s.capture_busy);
    });
    const std::wstring want = to_wide(color_text(c.picked, 2));
    EXPECT_EQ(test::clipboard_unicode_text(), want);
  }
  EXPECT_EQ(files_in_folder(), 0);
}

// ---------------------------------------------------------------- the area window's hole

TEST_F(CaptureFlowWin, TheRegionHoleComesFromTheStoredGeometryOnThisDisplay) {
  const Rect primary = test::primary_monitor();
  const std::int32_t left = (static_cast<std::int32_t>(primary.width()) - 480) / 2;
  const std::int32_t top = (static_cast<std::int32_t>(primary.height()) - 360) / 2;
  test::FakePrefStore nothing;
  EXPECT_EQ(stored_area_capture_rect(nothing), (Rect{left + 4, top + 36, left + 484, top + 396}));

  test::FakePrefStore stored;
  stored.put_pref_dword("left", 100);
  stored.put_pref_dword("top", 100);
  stored.put_pref_dword("width", 300);
  stored.put_pref_dword("height", 200);
  EXPECT_EQ(stored_area_capture_rect(stored), (Rect{104, 136, 404, 336}));
}

}  // namespace
}  // namespace zm
