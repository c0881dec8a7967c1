// Animated recordings through Zelmora.exe as a real process under Wine,
// started and stopped the way other programs ask (the "capture" command), in
// Region mode before any area window exists: the recorded rectangle is the
// hole of the stored area geometry. A window of this test lies exactly over
// that rectangle and turns from red to blue while it is recorded, twice in
// one run of the program (the first recording of a run learns how the screen
// can be read; the second knows it already). The files land in the wine
// artifacts folder with what the native decoder needs to judge them (the
// recorded size, the frame rate, the measured length, when the colour
// changed).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process_support_win.hpp"
#include "sys/tree_delete_win.hpp"
#include "win/wide.hpp"
#include "win_test_support.hpp"

namespace zm::process_test {
namespace {

constexpr wchar_t kCaptureCommand[] = L"{\"command\":\"capture\"}";
constexpr COLORREF kRed = RGB(0xDC, 0x1E, 0x1E);
constexpr COLORREF kBlue = RGB(0x1E, 0x3C, 0xDC);
// How long each colour stays on screen while the recording runs.
constexpr auto kEachColour = 1500ms;

std::wstring wine_path(std::string_view unix_path) {
  std::wstring path = L"Z:" + to_wide(unix_path);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// Pumps (the window repaints only then) until `when`.
void pump_until(std::chrono::steady_clock::time_point when) {
  test::wait_until([&] { return std::chrono::steady_clock::now() >= when; }, 1h);
}

bool starts_with(const std::vector<std::uint8_t>& bytes, std::string_view what) {
  return bytes.size() >= what.size() && std::equal(what.begin(), what.end(), bytes.begin());
}
std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Complete files only: a GIF whose blocks lead to the trailer as its last
// byte (a partly written one may well end in a byte 0x3B of image data), a
// WebP whose RIFF size covers the whole file (it stays empty until the end).
bool complete_gif(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 13 || !starts_with(bytes, "GIF89a")) return false;
  const auto table = [&](std::uint8_t packed) { return packed & 0x80 ? 3u << ((packed & 7) + 1) : 0u; };
  std::size_t at = 13 + table(bytes[10]);
  const auto skip_sub_blocks = [&] {
    while (at < bytes.size() && bytes[at] != 0) at += 1 + bytes[at];
    ++at;  // the terminator
  };
  while (at < bytes.size()) {
    switch (bytes[at]) {
      case 0x3B:
        return at + 1 == bytes.size();
      case 0x21:  // an extension: its label, then sub-blocks
        at += 2;
        skip_sub_blocks();
        break;
      case 0x2C:  // an image: its descriptor, colour table, code size, sub-blocks
        if (at + 10 > bytes.size()) return false;
        at += 10 + table(bytes[at + 9]) + 1;
        skip_sub_blocks();
        break;
      default:
        return false;
    }
  }
  return false;
}
bool complete_webp(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 12 && starts_with(bytes, "RIFF") && le32(bytes, 4) + 8 == bytes.size() &&
         std::string_view(reinterpret_cast<const char*>(bytes.data()) + 8, 4) == "WEBP";
}

struct AnimCase {
  const char* name;
  DWORD saveto;  // the stored output: 11 animated GIF, 12 animated WebP
  const wchar_t* extension;
  DWORD fps;
  // The area window's stored place and hole size; the hole lies 4 pixels
  // inside the frame and below the 32-pixel header band (96 DPI here).
  DWORD left, top, width, height;
  // The recorded rectangle: the hole with each side made even.
  Rect recorded;
  // A save folder name with characters outside ASCII and of another script.
  bool foreign_folder;
  bool (*complete)(const std::vector<std::uint8_t>&);
};

// 243 x 161 is recorded as 244 x 160 (an odd side's half is rounded to the
// even neighbour); the WebP goes into a folder with a Korean name.
const AnimCase kCases[] = {
    {"Gif", 11, L"gif", 15, 200, 150, 243, 161, rect_with_size(204, 186, 244, 160), false, complete_gif},
    {"WebP", 12, L"webp", 20, 520, 300, 320, 240, rect_with_size(524, 336, 320, 240), true, complete_webp},
};

class AnimProcess : public ZelmoraProcess, public ::testing::WithParamInterface<AnimCase> {
 protected:
  void SetUp() override {
    ZelmoraProcess::SetUp();
    const AnimCase& c = GetParam();
    folder_ = temp_dir() + (c.foreign_folder ? L"zm-\uB179\uD654 \u00DCbung-" : L"zm-anim-") +
              std::to_wstring(GetCurrentProcessId()) + L"-" + to_wide(c.name);
    delete_tree(folder_);
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    set_string(kPrefsKey, L"path", folder_);
    set_string(kPrefsKey, L"language", L"en");
    set_dword(kPrefsKey, L"saveto", c.saveto);
    set_dword(kPrefsKey, L"area", 1);  // Region
    set_dword(kPrefsKey, L"anim_fps", c.fps);
    set_dword(kPrefsKey, L"webp_quality", 1);  // 90 %, lossy
    set_dword(kPrefsKey, L"mouse_rec", 0);
    set_dword(kPrefsKey, L"left", c.left);
    set_dword(kPrefsKey, L"top", c.top);
    set_dword(kPrefsKey, L"width", c.width);
    set_dword(kPrefsKey, L"height", c.height);

    artifacts_ = wine_path(ZM_WINE_ARTIFACTS);
    CreateDirectoryW(artifacts_.c_str(), nullptr);
    // A recording that fails leaves nothing behind for the decoder to find.
    for (const int number : {1, 2}) {
      DeleteFileW(artifact(number).c_str());
      DeleteFileW(facts(number).c_str());
    }
  }
  void TearDown() override {
    ZelmoraProcess::TearDown();
    delete_tree(folder_);
  }

  std::wstring file(int number) const {
    return folder_ + L"\\Z-00" + std::to_wstring(number) + L"." + GetParam().extension;
  }
  std::wstring artifact(int number) const {
    return artifacts_ + (number == 1 ? L"\\process_recording." : L"\\process_recording_again.") + GetParam().extension;
  }
  std::wstring facts(int number) const { return artifact(number) + L".facts"; }

  HWND box() const { return test::visible_window(L"#32770", L"Zelmora", pid_); }
  std::string box_text() const {
    const HWND b = box();
    return b ? from_wide(test::message_box_text(b)) : std::string("no box");
  }
  bool no_box_for(std::chrono::milliseconds how_long) const {
    return test::holds_throughout([this] { return box() == nullptr; }, how_long);
  }

  // What one recording was, measured here.
  struct Recorded {
    std::vector<std::uint8_t> bytes;       // the completed file
    std::chrono::milliseconds length{};    // from the start to the stop
    std::chrono::milliseconds switched{};  // from the start to blue on the screen
  };

  // One command starts recording the red window, which turns blue half way,
  // and the next stops it. Both commands are answered before they are
  // carried out. The recording starts just after its file is made (the name
  // is reserved first) and stops as soon as the program's loop gets to the
  // second command: from the file's appearance to the second answer is the
  // recording's length, give or take its last frame.
  void record(HWND w, test::FlatWindow& window, int number, Recorded& out) const {
    ASSERT_TRUE(window.show_colour(kRed));
    ASSERT_EQ(send_text(w, kCaptureCommand), TRUE);
    ASSERT_TRUE(test::poll_until([&] { return exists(file(number)); }, 10s, 2ms)) << box_text();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(window.wait_shown());
    pump_until(started + kEachColour);
    EXPECT_EQ(box(), nullptr) << box_text();

    ASSERT_TRUE(window.show_colour(kBlue));
    const auto switched = std::chrono::steady_clock::now();
    pump_until(switched + kEachColour);
    ASSERT_EQ(send_text(w, kCaptureCommand), TRUE);
    const auto stopped = std::chrono::steady_clock::now();
    out.length = std::chrono::duration_cast<std::chrono::milliseconds>(stopped - started);
    out.switched = std::chrono::duration_cast<std::chrono::milliseconds>(switched - started);

    // The stop alone completes the file, without a word to the user.
    ASSERT_TRUE(test::wait_until(
        [&] {
          auto bytes = test::read_whole_file(file(number));
          if (!bytes || !GetParam().complete(*bytes)) return false;
          out.bytes = std::move(*bytes);
          return true;
        },
        30s))
        << "never completed; " << box_text();
    EXPECT_TRUE(no_box_for(500ms)) << box_text();
  }

  // The file and its facts where the native decoder looks for them.
  void keep_for_decoder(int number, const Recorded& r) const {
    const AnimCase& c = GetParam();
    ASSERT_TRUE(CopyFileW(file(number).c_str(), artifact(number).c_str(), FALSE));
    FILE* out = _wfopen(facts(number).c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "%d %d %lu %lld %lld\n", static_cast<int>(c.recorded.width()),
                 static_cast<int>(c.recorded.height()), c.fps, static_cast<long long>(r.length.count()),
                 static_cast<long long>(r.switched.count()));
    std::fclose(out);
  }

  std::wstring folder_;
  std::wstring artifacts_;
  DWORD pid_ = 0;
};

TEST_P(AnimProcess, RecordsTheWindowTurningFromRedToBlueTwice) {
  const AnimCase& c = GetParam();
  test::FlatWindow window(c.recorded, kRed);
  ASSERT_TRUE(window.wait_shown());
  ASSERT_TRUE(test::move_pointer(Point{10, 790}));

  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  pid_ = test::process_of(w);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &ignored);

  Recorded first, second;
  ASSERT_NO_FATAL_FAILURE(record(w, window, 1, first));
  ASSERT_NO_FATAL_FAILURE(record(w, window, 2, second));
  const std::wstring z1 = std::wstring(L"Z-001.") + c.extension;
  const std::wstring z2 = std::wstring(L"Z-002.") + c.extension;
  EXPECT_EQ(file_names(folder_), (std::vector<std::wstring>{z1, z2})) << "only the recordings are in the folder";

  quit_and_wait(w, p);
  EXPECT_TRUE(test::read_whole_file(file(1)) == first.bytes) << "quitting changed the first file";
  EXPECT_TRUE(test::read_whole_file(file(2)) == second.bytes) << "quitting changed the second file";
  keep_for_decoder(1, first);
  keep_for_decoder(2, second);
}

INSTANTIATE_TEST_SUITE_P(Outputs, AnimProcess, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AnimCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zm::process_test
