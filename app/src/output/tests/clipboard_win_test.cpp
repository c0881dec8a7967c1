// The real clipboard under Wine, read back as another program reads it.
// Wine adds formats of its own beside the one given (CF_BITMAP, CF_DIBV5 for
// a picture; CF_TEXT and CF_OEMTEXT for a text), so only the given format is
// checked.
#include "output/clipboard_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "output/clipboard.hpp"
#include "test_support_win.hpp"

namespace zm::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kHolderVariable = "ZM_TEST_CLIPBOARD_HOLDER";
constexpr const wchar_t* kHolderTest = L"ClipboardHolder.DISABLED_HoldsTheClipboardUntilReleased";

// Stands for another program that keeps the clipboard open: this test
// program again, running only the holder below, which opens the clipboard
// and keeps it until it is told to let go.
class OtherProgramHoldingTheClipboard {
 public:
  OtherProgramHoldingTheClipboard() {
    const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count_);
    const std::wstring held_name = L"Local\\zm-clipboard-held-" + tag;
    const std::wstring release_name = L"Local\\zm-clipboard-release-" + tag;
    held_.reset(CreateEventW(nullptr, TRUE, FALSE, held_name.c_str()));
    release_.reset(CreateEventW(nullptr, TRUE, FALSE, release_name.c_str()));
    EXPECT_TRUE(held_ && release_);

    wchar_t exe[MAX_PATH + 1] = {};
    EXPECT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                           kHolderTest;
    const std::wstring names = held_name + L"|" + release_name;
    SetEnvironmentVariableW(to_wide(kHolderVariable).c_str(), names.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &info);
    SetEnvironmentVariableW(to_wide(kHolderVariable).c_str(), nullptr);
    EXPECT_TRUE(started) << GetLastError();
    if (!started) return;
    process_.reset(info.hProcess);
    CloseHandle(info.hThread);
    const HANDLE either[] = {held_.get(), process_.get()};
    const DWORD which = WaitForMultipleObjects(2, either, FALSE, 30000);
    EXPECT_EQ(which, WAIT_OBJECT_0) << "the holder did not get the clipboard";
  }

  ~OtherProgramHoldingTheClipboard() { let_go(); }
  OtherProgramHoldingTheClipboard(const OtherProgramHoldingTheClipboard&) = delete;
  OtherProgramHoldingTheClipboard& operator=(const OtherProgramHoldingTheClipboard&) = delete;

  void let_go() {
    if (!process_) return;
    SetEvent(release_.get());
    EXPECT_EQ(WaitForSingleObject(process_.get(), 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process_.get(), &code);
    EXPECT_EQ(code, 0u) << "the holder failed";
    process_.reset();
  }

 private:
  static inline int count_ = 0;
  UniqueHandle held_;
  UniqueHandle release_;
  UniqueHandle process_;
};

// Runs only in the child process started above.
TEST(ClipboardHolder, DISABLED_HoldsTheClipboardUntilReleased) {
  const char* names = std::getenv(kHolderVariable);
  if (names == nullptr) GTEST_SKIP() << "runs only as the holder process";
  const std::wstring both = to_wide(names);
  const std::size_t bar = both.find(L'|');
  ASSERT_NE(bar, std::wstring::npos);
  const UniqueHandle held(OpenEventW(EVENT_MODIFY_STATE, FALSE, both.substr(0, bar).c_str()));
  const UniqueHandle release(OpenEventW(SYNCHRONIZE, FALSE, both.substr(bar + 1).c_str()));
  ASSERT_TRUE(held && release);
  const OpenedClipboard clipboard(nullptr);
  ASSERT_TRUE(clipboard);
  SetEvent(held.get());
  EXPECT_EQ(WaitForSingleObject(release.get(), 60000), WAIT_OBJECT_0);
}

// Runs `work` on a thread of its own while this thread answers every box of
// the product that appears (it is modal and would block otherwise): each
// box's text is recorded and it is closed with OK. This thread keeps
// handling its messages meanwhile: emptying the clipboard sends the test
// window, its previous owner, WM_DESTROYCLIPBOARD.
std::vector<std::wstring> boxes_while(const std::function<void()>& work) {
  auto done = std::async(std::launch::async, work);
  std::vector<std::wstring> texts;
  HWND answered = nullptr;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (done.wait_for(5ms) != std::future_status::ready && std::chrono::steady_clock::now() < give_up) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    const HWND box = visible_window(L"#32770", L"Zelmora");
    if (box == nullptr || box == answered) continue;
    texts.push_back(message_box_text(box));
    answered = box;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  EXPECT_EQ(done.wait_for(10s), std::future_status::ready) << "the copy never returned";
  return texts;
}

class ClipboardTest : public ::testing::Test {
 protected:
  UniqueWindow window_ = make_test_window();
};

TEST_F(ClipboardTest, APictureArrivesAsTheDibBlockOwnedByTheGivenWindow) {
  struct Case {
    std::uint32_t width, height;
  };
  for (const Case c : {Case{1, 1}, Case{5, 3}, Case{131, 67}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const Image image = structured_image(c.width, c.height);
    ASSERT_TRUE(copy_image_to_clipboard(window_.get(), image));
    EXPECT_EQ(GetClipboardOwner(), window_.get()) << "an ownerless clipboard refuses data on Windows";
    const auto expected = clipboard_dib(image);
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(clipboard_holds(CF_DIB, *expected));
  }
}

TEST_F(ClipboardTest, TextRoundTripsAndNoBoxAppears) {
  struct Case {
    const char* utf8;
    std::wstring text;
  };
  const Case cases[] = {
      {"#1E90FF", L"#1E90FF"},
      {"젤모라 \xF0\x9F\x98\x80", L"젤모라 \U0001F600"},
      {"bad \xFF byte", L"bad \uFFFD byte"},
      {"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const auto boxes = boxes_while([&] { copy_text_to_clipboard(window_.get(), c.utf8, "en"); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(clipboard_unicode_text(), c.text);
    EXPECT_EQ(GetClipboardOwner(), window_.get());
  }
}

// Another program holds the clipboard: one attempt, a failure, the user's
// box, and what was on the clipboard before is still there afterwards.
TEST_F(ClipboardTest, AClipboardHeldByAnotherProgramFailsOnceAndSaysSo) {
  ASSERT_TRUE(put_clipboard(window_.get(), CF_UNICODETEXT, clipboard_text("what the user copied")));
  ClipboardChanges changes;
  {
    OtherProgramHoldingTheClipboard holder;
    const Image image = structured_image(8, 8);

    EXPECT_FALSE(copy_image_to_clipboard(window_.get(), image));

    ObservedPlatform platform(window_.get());
    OutputRequest request;
    request.language = "en";
    request.save_to = SaveTo::Clipboard;
    request.sound = SoundTiming::After;
    EXPECT_FALSE(deliver_output(request, image, Rect{}, platform));
    EXPECT_EQ(platform.events, (std::vector<std::string>{"copy", "sound"})) << "one attempt; the capture still counts";
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].title, L"Zelmora");
    EXPECT_EQ(platform.boxes[0].text, L"A program preventing clipboard usage is running.");
    EXPECT_EQ(platform.boxes[0].icon, vantlib::IconKind::Information);

    const auto boxes = boxes_while([&] { copy_text_to_clipboard(window_.get(), "#FFFFFF", "ko"); });
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"클립보드 사용을 방지하는 프로그램이 실행중입니다."});

    holder.let_go();
  }
  EXPECT_EQ(changes.take(), 0);
  EXPECT_EQ(clipboard_unicode_text(), L"what the user copied");
}

// A block that cannot be allocated fails before the clipboard is touched.
TEST_F(ClipboardTest, ABlockThatCannotBeAllocatedLeavesTheClipboardAlone) {
  ASSERT_TRUE(put_clipboard(window_.get(), CF_UNICODETEXT, clipboard_text("kept")));
  ClipboardChanges changes;
  static const std::uint8_t byte = 0;
  // Never read: the allocation of this size fails first.
  const std::span<const std::uint8_t> impossible(&byte, std::size_t{1} << 62);
  EXPECT_FALSE(put_clipboard(window_.get(), CF_DIB, impossible));
  EXPECT_EQ(changes.take(), 0);
  EXPECT_EQ(clipboard_unicode_text(), L"kept");
}

}  // namespace
}  // namespace zm::test
