// Real message boxes under Wine: the test finds the dialog window, reads its
// buttons and presses them, as a user would.
#include "dialog/message_box_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "win_test_support.hpp"

namespace vantlib {
namespace {

using namespace std::chrono_literals;

// One visible button of the found dialog: its window, control id and caption.
struct Button {
  HWND hwnd;
  int id;
  std::wstring text;
};

struct FoundDialog {
  // Stays null when no such dialog appeared in time.
  HWND hwnd = nullptr;
  std::vector<Button> buttons;
};

// Handles messages for this thread's windows, including messages sent from the box's thread to
// MainWindow when it owns a box, while the test waits.
void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The dialog titled `title` of this process, once it exists.
FoundDialog wait_for_dialog(const std::wstring& title) {
  FoundDialog found;
  // Polls every 20 ms for up to 15 s; on timeout the returned FoundDialog has a null hwnd and no
  // buttons.
  const auto end = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < end) {
    pump();
    // Matches the dialog class and the exact title, so each test gives its boxes a distinct title.
    HWND w = FindWindowW(L"#32770", title.c_str());
    if (w && IsWindowVisible(w)) {
      found.hwnd = w;
      // The buttons are read once, right after the dialog becomes visible; hidden buttons are left
      // out so the counts match what a user sees.
      EnumChildWindows(
          w,
          [](HWND child, LPARAM lp) -> BOOL {
            wchar_t cls[32] = {};
            GetClassNameW(child, cls, 32);
            if (std::wstring(cls) == L"Button" && IsWindowVisible(child)) {
              wchar_t text[64] = {};
              // Captions longer than 63 characters are cut short; only the id is compared by the
              // tests.
              GetWindowTextW(child, text, 64);
              reinterpret_cast<FoundDialog*>(lp)->buttons.push_back({child, GetDlgCtrlID(child), text});
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&found));
      return found;
    }
    std::this_thread::sleep_for(20ms);
  }
  return found;
}

// Null when no button has that id; the tests assert on the result before using it.
const Button* button(const FoundDialog& d, int id) {
  for (const auto& b : d.buttons) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

// Shows a box on a worker thread (it is modal) and hands back its answer.
std::future<std::expected<bool, DialogError>> show_async(std::wstring title, bool ok_only, bool default_no,
                                                         DWORD* thread_id = nullptr, bool right_to_left = false) {
  // The promise carries the worker's thread id back, and get() blocks until the worker has
  // started, so the id is known before the box exists.
  std::promise<DWORD> tid;
  auto tid_future = tid.get_future();
  auto result =
      std::async(std::launch::async, [title, ok_only, default_no, right_to_left, p = std::move(tid)]() mutable {
        p.set_value(GetCurrentThreadId());
        return message_box(title, L"Body text", IconKind::Question, ok_only, default_no, right_to_left);
      });
  const DWORD id = tid_future.get();
  if (thread_id) *thread_id = id;
  // This future comes from std::async, so destroying it waits until the box is closed and
  // message_box returns.
  return result;
}

std::expected<bool, DialogError> wait_result(std::future<std::expected<bool, DialogError>>& f) {
  while (f.wait_for(20ms) != std::future_status::ready) pump();
  return f.get();
}

class MessageBoxTest : public ::testing::Test {
 protected:
  // Clears the candidate so a later test's box cannot be owned by a window that this test
  // destroyed.
  void TearDown() override { set_dialog_owner_candidate(nullptr); }
};

TEST_F(MessageBoxTest, OkOnlyShowsOneOkButtonAndReturnsTrue) {
  auto answer = show_async(L"Zelmora ok", true, false);
  const FoundDialog d = wait_for_dialog(L"Zelmora ok");
  ASSERT_NE(d.hwnd, nullptr);
  ASSERT_EQ(d.buttons.size(), 1u);
  EXPECT_EQ(d.buttons[0].id, IDOK);
  // BM_CLICK presses the button as a user would; the box then closes and its worker returns.
  SendMessageW(d.buttons[0].hwnd, BM_CLICK, 0, 0);
  const auto r = wait_result(answer);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(*r);
}

TEST_F(MessageBoxTest, YesNoIsTrueOnlyForYes) {
  struct Case { int press; bool want; };
  // Each case shows a fresh box with the same title; wait_result closes the last one before the
  // next is found.
  for (const Case c : {Case{IDYES, true}, Case{IDNO, false}}) {
    auto answer = show_async(L"Zelmora yes no", false, false);
    const FoundDialog d = wait_for_dialog(L"Zelmora yes no");
    ASSERT_NE(d.hwnd, nullptr);
    ASSERT_EQ(d.buttons.size(), 2u);
    ASSERT_NE(button(d, IDYES), nullptr);
    ASSERT_NE(button(d, IDNO), nullptr);
    SendMessageW(button(d, c.press)->hwnd, BM_CLICK, 0, 0);
    const auto r = wait_result(answer);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, c.want) << "pressed " << c.press;
  }
}

TEST_F(MessageBoxTest, DefaultNoPutsTheFocusOnNo) {
  for (const bool default_no : {true, false}) {
    DWORD tid = 0;
    auto answer = show_async(L"Zelmora focus", false, default_no, &tid);
    const FoundDialog d = wait_for_dialog(L"Zelmora focus");
    ASSERT_NE(d.hwnd, nullptr);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    HWND focus = nullptr;
    // Focus may not be set yet when the box first turns visible, so it is retried up to 50 times
    // 20 ms apart, about one second.
    for (int i = 0; i < 50 && !focus; ++i) {
      if (GetGUIThreadInfo(tid, &info)) focus = info.hwndFocus;
      if (!focus) std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(GetDlgCtrlID(focus), default_no ? IDNO : IDYES) << "default_no " << default_no;
    // Always answers No, so the result must be false in both rounds.
    SendMessageW(button(d, IDNO)->hwnd, BM_CLICK, 0, 0);
    const auto r = wait_result(answer);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(*r);
  }
}

class MainWindow {
 public:
  // Created without WS_VISIBLE, so the test sets each show state itself.
  MainWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZmDialogTestMain";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, L"ZmDialogTestMain", L"main", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr,
                            nullptr, wc.hInstance, nullptr);
  }
  ~MainWindow() { DestroyWindow(hwnd_); }
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

TEST_F(MessageBoxTest, OwnedByTheVisibleMainWindowOtherwiseOwnerlessAndTopmost) {
  MainWindow main;
  ASSERT_NE(main.get(), nullptr);
  set_dialog_owner_candidate(main.get());

  struct Case { const char* state; int show; bool owned; };
  // Only the visible window should own the box; hidden and minimised ones leave it ownerless, and
  // topmost is expected in all three.
  const Case cases[] = {{"visible", SW_SHOWNORMAL, true}, {"hidden", SW_HIDE, false}, {"minimised", SW_MINIMIZE, false}};
  for (const auto& c : cases) {
    ShowWindow(main.get(), c.show);
    // Lets the show state take effect before the box picks its owner.
    pump();
    auto answer = show_async(L"Zelmora owner", true, false);
    const FoundDialog d = wait_for_dialog(L"Zelmora owner");
    ASSERT_NE(d.hwnd, nullptr) << c.state;
    EXPECT_EQ(GetWindow(d.hwnd, GW_OWNER), c.owned ? main.get() : nullptr) << c.state;
    EXPECT_TRUE(GetWindowLongW(d.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) << c.state;
    // at(0) throws if no button was found instead of reading past the end.
    SendMessageW(d.buttons.at(0).hwnd, BM_CLICK, 0, 0);
    wait_result(answer);
  }
}

TEST(MessageBoxStyle, MapsIconsButtonsAndReadingDirection) {
  struct Case { IconKind icon; bool ok_only; bool default_no; bool right_to_left; UINT want; };
  const UINT always = MB_SETFOREGROUND | MB_TOPMOST;
  const UINT rtl = MB_RTLREADING | MB_RIGHT;
  const Case cases[] = {
      {IconKind::None, true, false, false, always | MB_OK},
      {IconKind::Information, true, true, false, always | MB_OK | MB_ICONINFORMATION},
      {IconKind::Warning, false, false, false, always | MB_YESNO | MB_ICONWARNING},
      {IconKind::Error, false, true, false, always | MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR},
      {IconKind::Question, false, true, false, always | MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION},
      {IconKind::None, true, false, true, always | MB_OK | rtl},
      {IconKind::Information, true, false, true, always | MB_OK | MB_ICONINFORMATION | rtl},
      {IconKind::Question, false, true, true, always | MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | rtl},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_box_style(c.icon, c.ok_only, c.default_no, c.right_to_left), c.want)
        << static_cast<int>(c.icon) << " ok_only " << c.ok_only << " default_no " << c.default_no << " rtl "
        << c.right_to_left;
  }
}

TEST_F(MessageBoxTest, RightToLeftBoxesReadAndAlignToTheRight) {
  // WS_EX_LAYOUTRTL would mirror the whole box and swap its buttons, which is checked to be absent
  // in both directions.
  constexpr LONG kDirectionEx = WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LAYOUTRTL;
  for (const bool rtl : {true, false}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    // Yes/No with No as default, answered with No below.
    auto answer = show_async(L"Zelmora direction", false, true, nullptr, rtl);
    const FoundDialog d = wait_for_dialog(L"Zelmora direction");
    ASSERT_NE(d.hwnd, nullptr);
    const zm::test::MessageBoxReading r = zm::test::message_box_reading(d.hwnd);
    // With right_to_left the text is wrapped in the Unicode right-to-left embedding and pop
    // directional formatting marks.
    EXPECT_EQ(zm::test::message_box_text(d.hwnd), rtl ? L"\u202BBody text\u202C" : L"Body text");
    if (rtl) {
      EXPECT_EQ(r.text_ex & (WS_EX_RTLREADING | WS_EX_RIGHT), WS_EX_RTLREADING | WS_EX_RIGHT);
      EXPECT_EQ(r.text_style & SS_TYPEMASK, SS_RIGHT);
    } else {
      // Left to right: no direction bits on the box or on its text.
      EXPECT_EQ(r.box_ex & kDirectionEx, 0);
      EXPECT_EQ(r.text_ex & kDirectionEx, 0);
      EXPECT_EQ(r.text_style & SS_TYPEMASK, SS_LEFT);
    }
    EXPECT_EQ(r.box_ex & WS_EX_LAYOUTRTL, 0) << "the buttons keep their order";
    ASSERT_NE(button(d, IDNO), nullptr);
    SendMessageW(button(d, IDNO)->hwnd, BM_CLICK, 0, 0);
    const auto result = wait_result(answer);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
  }
}

// Run only as a child of the test below, in a process of its own, because the
// entry point is resolved once per process. The second call must answer from
// what the first resolved, without a single step again.
TEST(TaskDialogEntry, DISABLED_ResolveTwiceInThisProcess) {
  // The first call does the resolving; the second must hand back the same pointer.
  const auto first = task_dialog_entry();
  ASSERT_NE(first, nullptr) << "common controls 6 has TaskDialogIndirect";
  EXPECT_EQ(task_dialog_entry(), first);
}

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  // Counts non-overlapping matches by resuming after each one; for example "aaaa" holds "aa"
  // twice.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// Runs the disabled test in a child process with the debug variable set and its stderr sent to a
// temp file, then checks the trace.
TEST(TaskDialogEntry, DebugVariableReportsEveryStep) {
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring log = std::wstring(temp) + L"zm_dialog_debug.txt";

  // Inheritable, so the child gets these handles through bInheritHandles TRUE.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  // The path is quoted in case it has spaces; --gtest_also_run_disabled_tests is needed because of
  // the DISABLED_ prefix.
  std::wstring cmd = L"\"" + std::wstring(self) +
                     L"\" --gtest_also_run_disabled_tests --gtest_filter=TaskDialogEntry.DISABLED_ResolveTwiceInThisProcess";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdError = out;
  // The child's own test report is not wanted in ours.
  HANDLE null_out = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                nullptr);
  si.hStdOutput = null_out;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  // Set only around CreateProcessW: the child inherits this environment, and this process's own
  // later calls stay untraced.
  SetEnvironmentVariableW(L"VANTLIB_DIALOG_DEBUG", L"1");
  const BOOL started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(L"VANTLIB_DIALOG_DEBUG", nullptr);
  // Closes this process's copies; the child keeps its own, and the file is read back once the
  // child has exited.
  CloseHandle(out);
  if (null_out != INVALID_HANDLE_VALUE) CloseHandle(null_out);
  ASSERT_TRUE(started);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  // Starts at 1 so a failed GetExitCodeProcess counts as a failure.
  DWORD child_exit = 1;
  GetExitCodeProcess(pi.hProcess, &child_exit);
  EXPECT_EQ(child_exit, 0u) << "the child's own checks failed";
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  std::string text;
  // The sharing flags let the log be opened even if another handle to it is still open.
  HANDLE in = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(in, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  CloseHandle(in);
  DeleteFileW(log.c_str());

  // The child's standard error is in text mode.
  std::erase(text, '\r');
  // Every step once, in order, each with its outcome: resolving twice would
  // repeat them, a step left out would be missing.
  const char* const steps[] = {
      "[vantlib-dialog] CreateActCtxW: ok\n",
      "[vantlib-dialog] 활성화 컨텍스트: ok\n",
      "[vantlib-dialog] comctl32.dll: ok\n",
      "[vantlib-dialog] TaskDialogIndirect: ok\n",
  };
  // Each step must appear exactly once and no earlier than the step before it; a missing step
  // fails the count and is skipped in the order check.
  std::size_t last = 0;
  for (const char* step : steps) {
    EXPECT_EQ(count_of(text, step), 1u) << step << "\n--- stderr ---\n" << text;
    const std::size_t at = text.find(step);
    if (at != std::string::npos) {
      EXPECT_GE(at, last) << "out of order: " << step;
      last = at;
    }
  }
}

}  // namespace
}  // namespace vantlib
