// Whole web sessions against a real browser: open_web_session finds the fake
// browser where an installed Chrome would be, starts it, and the fake
// browser has the test broker run a native headless chromium for it
// (fake_browser_relay_win.hpp, browser_broker.py). What comes back is the
// real browser's answer, decoded the way the program decodes it.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "output/wic_win.hpp"
#include "sys/tree_delete_win.hpp"
#include "web/messages.hpp"
#include "web/web_session_win.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"
#include "win_test_support.hpp"

namespace zm {
namespace {

using namespace std::chrono_literals;
using test::poll_until;

// Generous: chromium starts in well under a second here, a capture of the
// largest page takes a few seconds; these only keep a broken run from
// hanging.
constexpr auto kConnectLimit = 60s;
constexpr auto kResultLimit = 60s;



bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool write_text(const std::wstring& path, std::string_view text) {
  const UniqueHandle file = adopt_file_handle(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

std::string describe(const std::optional<WebResult>& result) {
  if (!result) return "nothing";
  if (const auto* picture = std::get_if<web_result::Picture>(&*result)) {
    return "Picture of " + std::to_string(picture->png.size()) + " bytes";
  }
  if (const auto* error = std::get_if<web_result::Error>(&*result)) {
    return "Error \"" + error->key + "\" / \"" + error->detail + "\"";
  }
  return "BrowserClosed";
}

// Pixel (x, y) of a decoded picture as 0xRRGGBB.
std::uint32_t rgb_at(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

std::expected<Image, DecodeFailure> decode(const web_result::Picture& picture) {
  return decode_png_with_wic(picture.png, PixelLimit{20'000'000, kPageTooLargeKey});
}

// Runs `work` on a thread of its own; true when it returned within `limit`.
// Work that hangs is left behind (the thread let go) so that the test
// reports it instead of hanging as well.
template <typename Work>
bool returns_within(Work work, std::chrono::milliseconds limit) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([work = std::move(work), done]() mutable {
    work();
    done->store(true);
  });
  const bool returned = poll_until([&] { return done->load(); }, limit);
  if (returned) {
    worker.join();
  } else {
    worker.detach();
  }
  return returned;
}

// Each case gets a folder of its own: the fake browser installed as Chrome
// below a LOCALAPPDATA that points there, and the temporary folder (TEMP,
// TMP) where the program makes the browser's profile. The broker's status
// file for a profile lies beside it.
class BrowserSessionTest : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kVariables[] = {L"LOCALAPPDATA", L"ProgramW6432", L"ProgramFiles",
                                                  L"ProgramFiles(x86)", L"TEMP", L"TMP"};

  void SetUp() override {
    ASSERT_FALSE(test::environment_variable(L"ZM_TEST_BROWSER_BROKER").empty()) << "runs under browser_broker.py only";
    pages_ = from_wide(test::environment_variable(L"ZM_TEST_PAGES"));
    for (const wchar_t* name : kVariables) saved_.push_back(test::environment_variable(name));

    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    static int serial = 0;
    base_ = std::wstring(temp) + L"zm_browser_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(++serial);
    const std::wstring apps = base_ + L"\\apps";
    app_folder_ = apps + L"\\Google\\Chrome\\Application";
    temp_ = base_ + L"\\temp";
    for (const std::wstring& folder :
         {base_, apps, apps + L"\\Google", apps + L"\\Google\\Chrome", app_folder_, temp_}) {
      ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << from_wide(folder);
    }
    browser_ = app_folder_ + L"\\chrome.exe";
    ASSERT_TRUE(CopyFileW((test::exe_folder() + L"\\zm_fake_browser.exe").c_str(), browser_.c_str(), TRUE));

    // Discovery sees only the fake browser: the program folders point at
    // nothing, LOCALAPPDATA at the fake installation.
    const std::wstring nowhere = base_ + L"\\none";
    SetEnvironmentVariableW(L"LOCALAPPDATA", apps.c_str());
    for (const wchar_t* name : {L"ProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)"}) {
      SetEnvironmentVariableW(name, nowhere.c_str());
    }
    SetEnvironmentVariableW(L"TEMP", temp_.c_str());
    SetEnvironmentVariableW(L"TMP", temp_.c_str());
  }

  void TearDown() override {
    if (session_) {
      EXPECT_TRUE(returns_within([s = std::move(session_)]() mutable { s.reset(); }, 20s));
    }
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      SetEnvironmentVariableW(kVariables[i], saved_[i].empty() ? nullptr : saved_[i].c_str());
    }
    if (!base_.empty()) {
      // The broker writes its last status line once chromium is gone; only
      // then is the folder quiet.
      for (const std::wstring& status : status_files()) poll_until([&] { return chromium_gone(status); }, 15s);
      // Best effort: what the program leaves behind is each case's own
      // finding, and the prefix is thrown away after the run anyway.
      delete_tree(base_);
    }
  }

  // Starts a session whose browser runs `mode` (the fake browser's mode
  // file) on the test page `page`.
  void open(std::string_view mode, std::string_view page, std::size_t message_cap = kMaxMessageBytes) {
    ASSERT_TRUE(write_text(app_folder_ + L"\\fake_browser.mode", std::string(mode) + "\n"));
    WebSessionSettings settings;
    settings.start_url = pages_ + std::string(page);
    settings.wake = [] {};
    settings.message_cap = message_cap;
    session_ = std::make_unique<WebSession>(open_web_session(std::move(settings)));
  }

  // Opens the session and waits until it is connected and the page is
  // complete (the browser publishes its endpoint long before that).
  void open_connected(std::string_view mode, std::string_view page, std::size_t message_cap = kMaxMessageBytes) {
    open(mode, page, message_cap);
    ASSERT_TRUE(poll_until([&] { return session_->is_connected(); }, kConnectLimit))
        << "no connection; first result: " << describe(session_->results.try_recv());
    ASSERT_TRUE(page_says("loaded")) << "the page never finished loading";
  }

  // Whether the page of the one running browser reported `word` to the
  // broker (waits for it).
  bool page_says(const std::string& word) const {
    const std::vector<std::wstring> running = profiles();
    if (running.size() != 1) return false;
    return poll_until([&] { return status_lines(running.front() + L".chromium").contains(word); }, kConnectLimit);
  }

  // Asks for a capture of noise.html and returns once it is under way: the
  // session has begun questioning the tab, and the screenshot of so large
  // a page takes seconds after that.
  void start_noise_capture() {
    session_->requests.send(session_message::Capture{});
    ASSERT_TRUE(page_says("asked")) << "the capture never reached the page";
  }

  std::optional<WebResult> capture() {
    session_->requests.send(session_message::Capture{});
    return next_result();
  }

  std::optional<WebResult> next_result() { return session_->results.recv_for(kResultLimit); }

  // The profile folders below the temporary folder (the program's are
  // named zmcap_ and eight characters).
  std::vector<std::wstring> profiles() const {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW((temp_ + L"\\zmcap_*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    const UniqueFind owner(search);
    do {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) found.push_back(temp_ + L"\\" + entry.cFileName);
    } while (FindNextFileW(search, &entry));
    return found;
  }

  std::vector<std::wstring> status_files() const {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW((temp_ + L"\\zmcap_*.chromium").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    const UniqueFind owner(search);
    do {
      found.push_back(temp_ + L"\\" + entry.cFileName);
    } while (FindNextFileW(search, &entry));
    return found;
  }

  // The broker's status lines for a profile ("pid <n>", "loaded", "exit
  // <code>" or "dropped", "gone").
  static std::set<std::string> status_lines(const std::wstring& status_file) {
    std::set<std::string> lines;
    const auto bytes = test::read_whole_file(status_file);
    if (!bytes) return lines;
    std::string line;
    for (const std::uint8_t byte : *bytes) {
      if (byte == '\n') {
        lines.insert(std::exchange(line, {}));
      } else {
        line += static_cast<char>(byte);
      }
    }
    return lines;
  }

  static bool chromium_gone(const std::wstring& status_file) { return status_lines(status_file).contains("gone"); }

  // The fake browser processes started from this case's installation.
  std::vector<DWORD> browser_processes() const {
    std::vector<DWORD> found;
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
      if (lstrcmpiW(entry.szExeFile, L"chrome.exe") != 0) continue;
      const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
      if (!process) continue;
      wchar_t image[MAX_PATH * 2] = {};
      DWORD length = MAX_PATH * 2;
      DWORD code = 0;
      if (QueryFullProcessImageNameW(process.get(), 0, image, &length) && lstrcmpiW(image, browser_.c_str()) == 0 &&
          GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE) {
        found.push_back(entry.th32ProcessID);
      }
    }
    return found;
  }

  // The one running fake browser, once there is one; 0 if there never is.
  DWORD the_browser_process() const {
    std::vector<DWORD> found;
    poll_until([&] { return (found = browser_processes()).size() == 1; }, 10s);
    return found.size() == 1 ? found.front() : 0;
  }

  std::string pages_;
  std::wstring base_, app_folder_, temp_, browser_;
  std::vector<std::wstring> saved_;
  std::unique_ptr<WebSession> session_;
};

TEST_F(BrowserSessionTest, LongPageArrivesWholeAtItsLayoutSize) {
  open_connected("relay", "long.html");
  // While connected the profile exists, in the temporary folder, and the
  // broker runs chromium for it.
  const std::vector<std::wstring> running = profiles();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_TRUE(exists(running.front() + L"\\DevToolsActivePort"));
  EXPECT_FALSE(chromium_gone(running.front() + L".chromium"));

  const std::optional<WebResult> result = capture();
  const auto* picture = result ? std::get_if<web_result::Picture>(&*result) : nullptr;
  ASSERT_NE(picture, nullptr) << describe(result);
  const auto image = decode(*picture);
  ASSERT_TRUE(image.has_value()) << image.error().detail;
  ASSERT_EQ(image->width, 1000u);
  ASSERT_EQ(image->height, 15000u);
  EXPECT_EQ(rgb_at(*image, 500, 100), 0xFF0000u);
  EXPECT_EQ(rgb_at(*image, 500, 7499), 0xFF0000u);
  EXPECT_EQ(rgb_at(*image, 500, 7500), 0x0000FFu);
  EXPECT_EQ(rgb_at(*image, 500, 14900), 0x0000FFu);
  EXPECT_EQ(rgb_at(*image, 999, 14999), 0x0000FFu);
  EXPECT_TRUE(session_->is_connected());
}

// A first browser that ends at once (a damaged installation does) is passed
// over: the next one is started and serves the capture.
TEST_F(BrowserSessionTest, ABrokenFirstBrowserIsPassedOverForTheNextOne) {
  const std::wstring programs = base_ + L"\\programs";
  const std::wstring edge_folder = programs + L"\\Microsoft\\Edge\\Application";
  for (const std::wstring& folder :
       {programs, programs + L"\\Microsoft", programs + L"\\Microsoft\\Edge", edge_folder}) {
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << from_wide(folder);
  }
  ASSERT_TRUE(CopyFileW((test::exe_folder() + L"\\zm_fake_browser.exe").c_str(),
                        (edge_folder + L"\\msedge.exe").c_str(), TRUE));
  ASSERT_TRUE(write_text(edge_folder + L"\\fake_browser.mode", "exit 3221225781\n"));
  SetEnvironmentVariableW(L"ProgramW6432", programs.c_str());

  open_connected("relay", "long.html");
  // Edge comes first in the table and was started.
  EXPECT_TRUE(exists(edge_folder + L"\\fake_browser.log"));

  const std::optional<WebResult> result = capture();
  const auto* picture = result ? std::get_if<web_result::Picture>(&*result) : nullptr;
  ASSERT_NE(picture, nullptr) << describe(result);
  const auto image = decode(*picture);
  ASSERT_TRUE(image.has_value()) << image.error().detail;
  EXPECT_EQ(image->width, 1000u);
  EXPECT_EQ(image->height, 15000u);
}

TEST_F(BrowserSessionTest, PageBeyondThePixelLimitAtItsScaleIsRefusedWithItsSize) {
  open_connected("relay scale=1.25", "long.html");
  const std::optional<WebResult> result = capture();
  ASSERT_TRUE(result.has_value());
  // 1000 x 15000 CSS pixels at 1.25 are 1250 x 18750 device pixels.
  EXPECT_EQ(*result, WebResult(web_result::Error{std::string(kPageTooLargeKey), "1250x18750"})) << describe(result);
  // The refusal ends that capture only.
  EXPECT_TRUE(session_->is_connected());
}

// The xorshift noise noise.html paints, pixel by pixel, as 0xRRGGBB.
std::vector<std::uint32_t> expected_noise(std::size_t count) {
  std::vector<std::uint32_t> pixels(count);
  std::uint32_t state = 0x2545f491u;
  for (std::uint32_t& pixel : pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The page stores R, G, B in the low three bytes, in that order.
    pixel = ((state & 0xFFu) << 16) | (state & 0xFF00u) | ((state >> 16) & 0xFFu);
  }
  return pixels;
}

TEST_F(BrowserSessionTest, NoisePageArrivesAsOneHugeAnswerEveryPixelIntact) {
  open_connected("relay", "noise.html");
  const std::optional<WebResult> result = capture();
  const auto* picture = result ? std::get_if<web_result::Picture>(&*result) : nullptr;
  ASSERT_NE(picture, nullptr) << describe(result);
  // Incompressible: the PNG alone is over 20 MB, its base64 answer over 30.
  EXPECT_GT(picture->png.size(), 20'000'000u);
  const auto image = decode(*picture);
  ASSERT_TRUE(image.has_value()) << image.error().detail;
  ASSERT_EQ(image->width, 2000u);
  ASSERT_EQ(image->height, 4000u);
  const std::vector<std::uint32_t> expected = expected_noise(std::size_t{2000} * 4000);
  std::size_t wrong = 0;
  std::optional<std::size_t> first_wrong;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (rgb_at(*image, static_cast<std::uint32_t>(i % 2000), static_cast<std::uint32_t>(i / 2000)) != expected[i]) {
      ++wrong;
      if (!first_wrong) first_wrong = i;
    }
  }
  EXPECT_EQ(wrong, 0u) << "first at (" << *first_wrong % 2000 << ", " << *first_wrong / 2000 << ")";
}

TEST_F(BrowserSessionTest, AnswerLongerThanTheMessageCapFailsThatCaptureOnly) {
  open_connected("relay", "noise.html", 8u << 20);
  // Twice: what is left of the dropped message must not spill into the
  // next exchange.
  for (int round = 0; round < 2; ++round) {
    const std::optional<WebResult> result = capture();
    ASSERT_TRUE(result.has_value()) << "round " << round;
    EXPECT_EQ(*result, WebResult(web_result::Error{std::string(kScreenshotNotReceivedKey), "size"}))
        << "round " << round << ": " << describe(result);
    EXPECT_TRUE(session_->is_connected()) << "round " << round;
  }
}

TEST_F(BrowserSessionTest, BrowserEndedMidCaptureFinishesItThenCloses) {
  open_connected("relay", "noise.html");
  const DWORD browser = the_browser_process();
  ASSERT_NE(browser, 0u);
  const UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, browser));
  ASSERT_TRUE(process);
  start_noise_capture();
  ASSERT_TRUE(TerminateProcess(process.get(), 7));

  const std::optional<WebResult> first = next_result();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, WebResult(web_result::Error{std::string(kBrowserNotConnectedKey), ""})) << describe(first);
  const std::optional<WebResult> second = next_result();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, WebResult(web_result::BrowserClosed{})) << describe(second);
  EXPECT_FALSE(session_->is_connected());
}

struct DropCase {
  const char* name;
  const char* page;
  bool capturing;
};

void PrintTo(const DropCase& drop, std::ostream* out) { *out << drop.name; }

class DroppedSessionTest : public BrowserSessionTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedSessionTest, ReturnsAndLeavesNoBrowserNoChromiumNoProfile) {
  open_connected("relay", GetParam().page);
  const DWORD browser = the_browser_process();
  ASSERT_NE(browser, 0u);
  const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, browser));
  ASSERT_TRUE(process);
  const std::vector<std::wstring> running = profiles();
  ASSERT_EQ(running.size(), 1u);
  const std::wstring profile = running.front();
  if (GetParam().capturing) start_noise_capture();

  ASSERT_TRUE(returns_within([s = std::move(session_)]() mutable { s.reset(); }, 5s))
      << "dropping the session hangs";
  // The program promises this much shortly after; the bounds are the
  // clean-up's own (a handful of deletion attempts 300 ms apart).
  EXPECT_EQ(WaitForSingleObject(process.get(), 3000), WAIT_OBJECT_0) << "the browser process is still running";
  EXPECT_TRUE(poll_until([&] { return chromium_gone(profile + L".chromium"); }, 3s)) << "chromium is still running";
  EXPECT_TRUE(poll_until([&] { return !exists(profile); }, 3s)) << "the profile is still there";
}

INSTANTIATE_TEST_SUITE_P(Sessions, DroppedSessionTest,
                         ::testing::Values(DropCase{"Idle", "long.html", false},
                                           DropCase{"MidCapture", "noise.html", true}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return info.param.name; });

TEST_F(BrowserSessionTest, MinimisedBrowserWindowIsRestoredForATabThatSeemedHidden) {
  // The page answers "hidden" to the first question, as a tab of a
  // minimised window does; the session then restores the window and asks
  // again.
  open_connected("relay window=min", "hidden_once.html");
  const DWORD browser = the_browser_process();
  ASSERT_NE(browser, 0u);
  const HWND window = find_browser_window(browser);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(IsIconic(window));

  const std::optional<WebResult> result = capture();
  const auto* picture = result ? std::get_if<web_result::Picture>(&*result) : nullptr;
  ASSERT_NE(picture, nullptr) << describe(result);
  EXPECT_FALSE(IsIconic(window));
  const auto image = decode(*picture);
  ASSERT_TRUE(image.has_value()) << image.error().detail;
  EXPECT_EQ(image->width, 1000u);
  EXPECT_EQ(image->height, 1200u);
  EXPECT_EQ(rgb_at(*image, 500, 600), 0x00FF00u);
}

}  // namespace
}  // namespace zm
