// The drag selection with real windows, real input and the real screen. The
// test thread runs the drag exactly as the program's UI thread does; a second
// thread plays the user (SendInput: pointer moves, the left button, Esc),
// reads the screen while the overlay is up, and stands for other programs.
#include "overlay/drag_win.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "grab/gdi_win.hpp"
#include "grab/screen_win.hpp"
#include "grab/tests/pattern_window_win.hpp"
#include "win/handles_win.hpp"

namespace zm {

void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
void PrintTo(const DragOutcome::Kind& k, std::ostream* os) {
  *os << (k == DragOutcome::Kind::Selected    ? "Selected"
          : k == DragOutcome::Kind::Cancelled ? "Cancelled"
                                              : "ScreenUnreadable");
}

namespace {

using namespace std::chrono_literals;
using test::PatternWindow;
using test::pattern_colorref;

constexpr wchar_t kDragClass[] = L"ZelmoraDrag";
constexpr Point kPatternAt{90, 95};  // the pattern covers 90..330 x 95..255
constexpr Rect kChosen{100, 100, 300, 250};
constexpr Rect kMainAt{700, 400, 900, 550};
constexpr COLORREF kMainColour = RGB(200, 160, 40);
constexpr WPARAM kQuitCode = 42;

COLORREF dimmed(COLORREF c) { return RGB(dim_byte(GetRValue(c)), dim_byte(GetGValue(c)), dim_byte(GetBValue(c))); }

// The pattern window's colour at a screen point on it.
COLORREF pattern_on_screen(Point p) { return pattern_colorref(p.x - kPatternAt.x, p.y - kPatternAt.y); }

// ---------------------------------------------------------------- the user, on the second thread

// Polls without pumping (the driving thread owns no windows), closely: a
// window that must never appear may be up only briefly.
bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  return test::poll_until(done, limit, 5ms);
}

HWND overlay_window() { return FindWindowW(kDragClass, nullptr); }
bool overlay_visible() {
  HWND w = overlay_window();
  return w && IsWindowVisible(w);
}

COLORREF screen_pixel(Point p) { return test::screen_pixel(p.x, p.y); }
bool screen_turns(Point p, COLORREF want, std::chrono::milliseconds limit = 5s) {
  return poll_until([&] { return screen_pixel(p) == want; }, limit);
}

// The window that has the mouse captured on `window`'s thread.
HWND capture_of(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndCapture;
}

// The real mouse, absolute over the virtual desktop (see mouse_input_at).
bool move_to(Point p) { return test::mouse_input_at(p); }
bool left_button(Point p, bool down) {
  return test::mouse_input_at(p, down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
}

void press_key(WORD key) { test::key_input(key); }

// A drag with the real button, ending with the button up at `to`.
void drag(Point from, Point to) {
  left_button(from, true);
  move_to(Point{(from.x + to.x) / 2, (from.y + to.y) / 2});
  left_button(to, false);
}

// The overlay is up and shows the frozen screen dimmed (seen on the pattern).
bool overlay_shown() {
  const Point probe{200, 170};
  return poll_until(overlay_visible) && screen_turns(probe, dimmed(pattern_on_screen(probe)));
}

// The overlay is still up after the system had time to end it.
bool still_pending() {
  Sleep(400);  // four foreground checks
  return overlay_visible();
}

struct Driven {
  DragOutcome outcome;
  bool ended_by_itself = true;       // no WM_CLOSE from the watchdog was needed
  std::optional<WPARAM> quit_after;  // a quit message waiting for the caller afterwards
};

// Runs `drag_once` on this thread while `user` plays the user on another.
// Whatever the user does, the drag is ended afterwards (the watchdog closes the
// overlay), so a broken drag fails the test instead of hanging it.
Driven drive(const std::function<void()>& user, const std::function<DragOutcome()>& drag_once) {
  std::atomic<bool> returned{false};
  std::atomic<bool> forced{false};
  std::thread driver([&] {
    user();
    if (poll_until([&] { return returned.load(); }, 8s)) return;
    while (!returned) {
      if (HWND w = overlay_window()) {
        forced = true;
        PostMessageW(w, WM_CLOSE, 0, 0);
      }
      Sleep(50);
    }
  });
  Driven d;
  d.outcome = drag_once();
  returned = true;
  // Before anything else pumps: a quit message must still be there.
  MSG msg;
  if (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) d.quit_after = msg.wParam;
  driver.join();
  d.ended_by_itself = !forced;
  return d;
}

Driven drive(HWND main_window, const std::function<void()>& user) {
  return drive(user, [main_window] { return run_drag_selection(main_window); });
}

// ---------------------------------------------------------------- fixture

class DragSelection : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_ready()); }
  // The windows below the overlay are drawn (again, after an earlier drag:
  // they repaint only when this thread pumps), so a new drag freezes them.
  bool screen_ready() { return pattern.wait_shown() && main.wait_shown(); }
  void TearDown() override {
    // No overlay may outlive its drag.
    EXPECT_EQ(overlay_window(), nullptr);
  }

  PatternWindow pattern{kPatternAt};
  // A plain window standing for the program's main window: the overlay
  // disables it and must leave it as it found it.
  test::FlatWindow main{kMainAt, kMainColour, WS_EX_TOOLWINDOW};
};

// Colour bytes of two pictures of the same rectangle (the fourth byte of a
// screen picture means nothing).
::testing::AssertionResult same_colours(const Image& got, const Image& want) {
  if (got.width != want.width || got.height != want.height || got.pixels.size() != want.pixels.size()) {
    return ::testing::AssertionFailure() << "got " << got.width << "x" << got.height << ", want " << want.width << "x"
                                         << want.height;
  }
  for (std::size_t i = 0; i < got.pixels.size(); ++i) {
    if (i % 4 != 3 && got.pixels[i] != want.pixels[i]) {
      return ::testing::AssertionFailure() << "pixel " << (i / 4) % got.width << "," << (i / 4) / got.width
                                           << " byte " << i % 4 << ": got " << int{got.pixels[i]} << " want "
                                           << int{want.pixels[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- choosing a rectangle

struct ChooseCase {
  std::string name;
  std::function<void()> gesture;  // ends with the button released on kChosen's far corner
};

void PrintTo(const ChooseCase& c, std::ostream* os) { *os << c.name; }

class Choose : public DragSelection, public ::testing::WithParamInterface<ChooseCase> {};

INSTANTIATE_TEST_SUITE_P(
    Gestures, Choose,
    ::testing::Values(ChooseCase{"DownAndRight",
                                 [] { drag({kChosen.left, kChosen.top}, {kChosen.right, kChosen.bottom}); }},
                      ChooseCase{"UpAndLeft",
                                 [] { drag({kChosen.right, kChosen.bottom}, {kChosen.left, kChosen.top}); }},
                      ChooseCase{"UpAndRight",
                                 [] { drag({kChosen.left, kChosen.bottom}, {kChosen.right, kChosen.top}); }},
                      // A click chooses nothing; the frozen screen stays for a real drag.
                      ChooseCase{"ClickFirst",
                                 [] {
                                   drag({400, 300}, {400, 300});
                                   if (!still_pending()) return;
                                   drag({kChosen.left, kChosen.top}, {kChosen.right, kChosen.bottom});
                                 }}),
    [](const auto& info) { return info.param.name; });

TEST_P(Choose, GivesTheRectangleAsTheScreenShowedIt) {
  const std::optional<Image> before = grab_gdi(kChosen, false);
  ASSERT_TRUE(before);
  bool shown = false;
  const Driven d = drive(main.hwnd(), [&] {
    shown = overlay_shown();
    GetParam().gesture();
  });

  EXPECT_TRUE(shown);
  EXPECT_TRUE(d.ended_by_itself);
  ASSERT_EQ(d.outcome.kind, DragOutcome::Kind::Selected);
  EXPECT_EQ(d.outcome.rect, kChosen);
  EXPECT_TRUE(same_colours(d.outcome.image, *before));
  EXPECT_FALSE(d.quit_after);
  EXPECT_TRUE(IsWindowEnabled(main.hwnd()));
}

// While the button is down the screen shows the inside of the selection as it
// was and everything else dimmed, the main window included.
TEST_F(DragSelection, ScreenShowsTheSelectionBrightAndTheRestDimmed) {
  struct Probe {
    const char* what;
    Point at;
    COLORREF want;
  };
  const Probe probes[] = {
      {"inside, top-left pixel", {kChosen.left, kChosen.top}, pattern_on_screen({kChosen.left, kChosen.top})},
      {"inside, bottom-right pixel", {kChosen.right - 1, kChosen.bottom - 1},
       pattern_on_screen({kChosen.right - 1, kChosen.bottom - 1})},
      {"inside", {200, 170}, pattern_on_screen({200, 170})},
      {"left of it", {kChosen.left - 1, 170}, dimmed(pattern_on_screen({kChosen.left - 1, 170}))},
      {"below it", {200, kChosen.bottom}, dimmed(pattern_on_screen({200, kChosen.bottom}))},
      {"right of it", {kChosen.right, 120}, dimmed(pattern_on_screen({kChosen.right, 120}))},
      {"the main window", {kMainAt.left + 20, kMainAt.top + 20}, dimmed(kMainColour)},
  };
  std::vector<std::string> wrong;
  bool main_disabled = false;
  const Driven d = drive(main.hwnd(), [&] {
    if (!overlay_shown()) return;
    left_button({kChosen.left, kChosen.top}, true);
    move_to({kChosen.right, kChosen.bottom});
    for (const Probe& p : probes) {
      if (!screen_turns(p.at, p.want, 2s)) {
        const COLORREF seen = screen_pixel(p.at);
        wrong.push_back(std::string(p.what) + ": RGB " + std::to_string(GetRValue(seen)) + "," +
                        std::to_string(GetGValue(seen)) + "," + std::to_string(GetBValue(seen)) + " want " +
                        std::to_string(GetRValue(p.want)) + "," + std::to_string(GetGValue(p.want)) + "," +
                        std::to_string(GetBValue(p.want)));
      }
    }
    main_disabled = !IsWindowEnabled(main.hwnd());
    press_key(VK_ESCAPE);
    left_button({kChosen.right, kChosen.bottom}, false);
  });

  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  EXPECT_TRUE(main_disabled);
  EXPECT_TRUE(d.ended_by_itself);
  EXPECT_EQ(d.outcome.kind, DragOutcome::Kind::Cancelled);
}

// Under mouse capture the pointer's position can lie beyond the overlay's
// edge, left and above as negative numbers; the selection stops at the edge.
TEST_F(DragSelection, PointerBeyondTheEdgeStopsAtTheEdge) {
  const Rect screen = virtual_screen_rect();
  struct Case {
    const char* what;
    POINTS release;
    Rect want;
  };
  const Case cases[] = {
      {"left of and above the screen", {-40, -30}, {0, 0, 300, 200}},
      {"right of and below the screen", {5000, 3000}, {300, 200, static_cast<std::int32_t>(screen.width()),
                                                       static_cast<std::int32_t>(screen.height())}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(screen_ready());
    const Driven d = drive(main.hwnd(), [&] {
      if (!overlay_shown()) return;
      left_button({300, 200}, true);
      // Posted messages overtake input: wait until the press has been handled.
      HWND overlay = overlay_window();
      if (!poll_until([overlay] { return capture_of(overlay) == overlay; })) return;
      // What the system sends while the button is held outside the window.
      const LPARAM at = MAKELPARAM(c.release.x, c.release.y);
      PostMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, at);
      PostMessageW(overlay, WM_LBUTTONUP, 0, at);
      poll_until([] { return !overlay_visible(); });
      left_button({300, 200}, false);
    });
    EXPECT_TRUE(d.ended_by_itself);
    ASSERT_EQ(d.outcome.kind, DragOutcome::Kind::Selected);
    EXPECT_EQ(d.outcome.rect, c.want);
  }
}

// ---------------------------------------------------------------- giving up

struct GiveUpCase {
  std::string name;
  std::function<bool(HWND main_window)> user;  // false: a step the case relies on did not happen
  std::optional<WPARAM> quit_after;
};

void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }

class GiveUp : public DragSelection, public ::testing::WithParamInterface<GiveUpCase> {};

std::wstring this_exe() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, n);
}

// Another program comes to the front: this test executable again, running
// only the helper test below, which opens a window and takes the foreground.
bool other_program_takes_the_foreground() {
  std::wstring cmd = L"\"" + this_exe() +
                     L"\" --gtest_filter=OtherProgram.DISABLED_TakesTheForeground --gtest_also_run_disabled_tests";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  const UniqueHandle process(pi.hProcess);
  const UniqueHandle thread(pi.hThread);
  // The helper leaves once the overlay is gone, and says whether it had the foreground.
  DWORD code = 1;
  if (WaitForSingleObject(process.get(), 20000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.get(), &code)) {
    TerminateProcess(process.get(), 99);
    return false;
  }
  return code == 0;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GiveUp,
    ::testing::Values(
        GiveUpCase{"Esc",
                   [](HWND) {
                     press_key(VK_ESCAPE);
                     return true;
                   },
                   std::nullopt},
        GiveUpCase{"ClickThenEsc",
                   [](HWND) {
                     drag({400, 300}, {400, 300});
                     const bool pending = still_pending();
                     press_key(VK_ESCAPE);
                     return pending;
                   },
                   std::nullopt},
        GiveUpCase{"EscWhileDragging",
                   [](HWND) {
                     left_button({100, 100}, true);
                     move_to({200, 200});
                     press_key(VK_ESCAPE);
                     const bool gone = poll_until([] { return !overlay_visible(); });
                     left_button({200, 200}, false);
                     return gone;
                   },
                   std::nullopt},
        // Another window of ours in front keeps the drag; closing ends it.
        GiveUpCase{"CloseWhileOurWindowIsInFront",
                   [](HWND) {
                     // The main window is disabled meanwhile; another window of ours takes the front.
                     HWND ours = FindWindowW(L"ZmGrabPatternWindow", nullptr);
                     SetForegroundWindow(ours);
                     const bool in_front = poll_until([ours] { return GetForegroundWindow() == ours; }, 2s);
                     const bool pending = still_pending();
                     PostMessageW(overlay_window(), WM_CLOSE, 0, 0);
                     return in_front && pending;
                   },
                   std::nullopt},
        GiveUpCase{"OtherProgramInFront", [](HWND) { return other_program_takes_the_foreground(); }, std::nullopt},
        // The program is asked to quit: the drag ends and the caller still sees the request.
        GiveUpCase{"QuitMessage",
                   [](HWND main_window) {
                     PostThreadMessageW(GetWindowThreadProcessId(main_window, nullptr), WM_QUIT, kQuitCode, 0);
                     return true;
                   },
                   kQuitCode}),
    [](const auto& info) { return info.param.name; });

TEST_P(GiveUp, EndsWithoutAResult) {
  bool shown = false;
  bool user_ok = false;
  const Driven d = drive(main.hwnd(), [&] {
    shown = overlay_shown();
    if (shown) user_ok = GetParam().user(main.hwnd());
  });

  EXPECT_TRUE(shown);
  EXPECT_TRUE(user_ok);
  EXPECT_TRUE(d.ended_by_itself);
  EXPECT_EQ(d.outcome.kind, DragOutcome::Kind::Cancelled);
  EXPECT_TRUE(d.outcome.image.empty());
  EXPECT_EQ(d.quit_after, GetParam().quit_after);
  EXPECT_TRUE(IsWindowEnabled(main.hwnd()));
}

// The helper of OtherProgramInFront, run in a process of its own.
LRESULT CALLBACK other_program_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

TEST(OtherProgram, DISABLED_TakesTheForeground) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = other_program_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"ZmDragTestOtherProgram";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"another program", WS_OVERLAPPEDWINDOW, 500, 500, 300, 200,
                                nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  EXPECT_TRUE(test::wait_until([window] { return GetForegroundWindow() == window; }));
  EXPECT_TRUE(test::wait_until([] { return FindWindowW(kDragClass, nullptr) == nullptr; }));
  DestroyWindow(window);
}

// ---------------------------------------------------------------- the main window

TEST_F(DragSelection, MainWindowIsDisabledMeanwhileAndLeftAsItWas) {
  for (const bool enabled_before : {true, false}) {
    SCOPED_TRACE(enabled_before ? "enabled before" : "disabled before (by a dialog of its own)");
    EnableWindow(main.hwnd(), enabled_before);
    ASSERT_TRUE(screen_ready());
    std::optional<bool> enabled_during;
    const Driven d = drive(main.hwnd(), [&] {
      if (!overlay_shown()) return;
      enabled_during = IsWindowEnabled(main.hwnd()) != FALSE;
      press_key(VK_ESCAPE);
    });
    EXPECT_TRUE(d.ended_by_itself);
    EXPECT_EQ(d.outcome.kind, DragOutcome::Kind::Cancelled);
    EXPECT_EQ(enabled_during, std::optional<bool>(false));
    EXPECT_EQ(IsWindowEnabled(main.hwnd()) != FALSE, enabled_before);
  }
  EnableWindow(main.hwnd(), TRUE);
}

// ---------------------------------------------------------------- over a picture already taken

// A picture of the virtual screen's size whose every pixel has its own
// colour, placed left of and above the screen: the overlay must cover exactly
// that rectangle and the result must carry screen coordinates.
TEST_F(DragSelection, PictureAwayFromTheOrigin) {
  const Rect screen = virtual_screen_rect();
  const Point origin{screen.left - 200, screen.top - 100};
  Capture frozen;
  frozen.rect = rect_with_size(origin.x, origin.y, screen.width(), screen.height());
  frozen.image.width = static_cast<std::uint32_t>(screen.width());
  frozen.image.height = static_cast<std::uint32_t>(screen.height());
  frozen.image.pixels.resize(frozen.image.stride() * frozen.image.height);
  const auto colour_at = [](std::int64_t x, std::int64_t y) {  // picture coordinates
    return RGB(77, static_cast<BYTE>(y * 3), static_cast<BYTE>(x * 7));
  };
  for (std::uint32_t y = 0; y < frozen.image.height; ++y) {
    for (std::uint32_t x = 0; x < frozen.image.width; ++x) {
      std::uint8_t* p = frozen.image.pixels.data() + (static_cast<std::size_t>(y) * frozen.image.width + x) * 4;
      const COLORREF c = colour_at(x, y);
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  const auto on_screen = [&](Point p) { return colour_at(p.x - origin.x, p.y - origin.y); };

  bool dimmed_before = false;
  bool bright_inside = false;
  const Driven d = drive(
      [&] {
        if (!poll_until(overlay_visible)) return;
        dimmed_before = screen_turns({600, 600}, dimmed(on_screen({600, 600})));
        left_button({kChosen.left, kChosen.top}, true);
        move_to({kChosen.right, kChosen.bottom});
        bright_inside = screen_turns({200, 170}, on_screen({200, 170}));
        left_button({kChosen.right, kChosen.bottom}, false);
      },
      [&] { return run_drag_selection_on(main.hwnd(), frozen); });

  EXPECT_TRUE(dimmed_before);
  EXPECT_TRUE(bright_inside);
  EXPECT_TRUE(d.ended_by_itself);
  ASSERT_EQ(d.outcome.kind, DragOutcome::Kind::Selected);
  EXPECT_EQ(d.outcome.rect, kChosen);
  const Rect in_picture{kChosen.left - origin.x, kChosen.top - origin.y, kChosen.right - origin.x,
                        kChosen.bottom - origin.y};
  EXPECT_EQ(d.outcome.image.pixels, crop(frozen.image, in_picture).pixels);
}

// A picture the overlay cannot show ends the drag at once and quietly: no
// window, the main window untouched.
TEST_F(DragSelection, PictureThatCannotBeShownEndsQuietly) {
  struct Case {
    const char* what;
    Rect rect;
    std::uint32_t width, height;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"picture smaller than its rectangle", {0, 0, 1280, 800}, 10, 10, 400},
      {"pixels missing", {0, 0, 64, 64}, 64, 64, 64 * 63 * 4},
      {"too large for one DIB", {0, 0, 40000, 40000}, 40000, 40000, 0},
      {"no area", {0, 0, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Capture frozen;
    frozen.rect = c.rect;
    frozen.image.width = c.width;
    frozen.image.height = c.height;
    frozen.image.pixels.resize(c.bytes);
    bool window_seen = false;
    const Driven d = drive([&] { window_seen = poll_until([] { return overlay_window() != nullptr; }, 300ms); },
                           [&] { return run_drag_selection_on(main.hwnd(), frozen); });
    EXPECT_FALSE(window_seen);
    EXPECT_TRUE(d.ended_by_itself);
    EXPECT_EQ(d.outcome.kind, DragOutcome::Kind::Cancelled);
    EXPECT_TRUE(IsWindowEnabled(main.hwnd()));
  }
}

}  // namespace
}  // namespace zm
