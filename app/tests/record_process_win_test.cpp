// Recording through Zelmora.exe as a real process under Wine, asked for the
// way other programs ask (the "capture" command): with the shipped codec
// component (Wine has no H.264 encoder), without any component, and with the
// component's test-only build, which records MPEG-4 Visual under Wine. The
// program's copies with another component (or none) run from folders of
// their own; the shipped program's folder is never touched.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process_support_win.hpp"
#include "sys/tree_delete_win.hpp"
#include "win_test_support.hpp"

namespace zm::process_test {
namespace {

constexpr wchar_t kCaptureCommand[] = L"{\"command\":\"capture\"}";

std::wstring wine_path(std::string_view unix_path) {
  std::wstring path = L"Z:";
  for (const char c : unix_path) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return path;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

bool contains(const std::vector<std::uint8_t>& bytes, std::string_view what) {
  return std::search(bytes.begin(), bytes.end(), what.begin(), what.end()) != bytes.end();
}

class RecordProcess : public ZelmoraProcess {
 protected:
  void SetUp() override {
    ZelmoraProcess::SetUp();
    static int counter = 0;
    const std::wstring base = temp_dir() + L"zm-record-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++counter);
    folder_ = base + L"-saved";
    app_ = base + L"-app";
    for (const std::wstring& f : {folder_, app_}) {
      delete_tree(f);
      ASSERT_TRUE(CreateDirectoryW(f.c_str(), nullptr));
    }
    set_string(kPrefsKey, L"path", folder_);
    set_string(kPrefsKey, L"language", L"en");
    set_dword(kPrefsKey, L"saveto", 5);  // MP4
    set_dword(kPrefsKey, L"area", 0);    // the full screen
    set_dword(kPrefsKey, L"sound", 1);
    set_dword(kPrefsKey, L"mouse_rec", 0);
  }
  void TearDown() override {
    ZelmoraProcess::TearDown();
    delete_tree(folder_);
    delete_tree(app_);
  }

  // A copy of the program in a folder of its own, with the test-only
  // component beside it or with none.
  std::wstring program_copy(bool with_test_component) const {
    const std::wstring exe = app_ + L"\\Zelmora.exe";
    EXPECT_TRUE(CopyFileW(zelmora_path().c_str(), exe.c_str(), FALSE));
    if (with_test_component) {
      EXPECT_TRUE(CopyFileW(wine_path(ZM_CODEC_TEST_DLL).c_str(), (app_ + L"\\ZelmoraCodec.dll").c_str(), FALSE));
    }
    return exe;
  }

  HWND launch(Process& p) {
    HWND w = start_settled(p);
    if (!w) return nullptr;
    pid_ = test::process_of(w);
    return w;
  }

  static LRESULT capture(HWND w) { return send_text(w, kCaptureCommand); }

  std::wstring file(const std::wstring& name) const { return folder_ + L"\\" + name; }
  std::vector<std::wstring> files() const { return file_names(folder_); }

  HWND box() const { return test::visible_window(L"#32770", L"Zelmora", pid_); }
  // The instance's box, read and closed with OK; nothing when none came.
  std::optional<std::wstring> answer_box() const {
    HWND b = nullptr;
    if (!test::poll_until([&] { return (b = box()) != nullptr; })) return std::nullopt;
    std::wstring text = test::message_box_text(b);
    EXPECT_TRUE(test::press_button(b, IDOK));
    EXPECT_TRUE(test::poll_until([this] { return box() == nullptr; })) << "the box stays";
    return text;
  }
  bool no_box_for(std::chrono::milliseconds how_long) const {
    return test::holds_throughout([this] { return box() == nullptr; }, how_long);
  }

  // A recording file that has been completed (its index is written last).
  bool completed(const std::wstring& name, std::chrono::milliseconds limit = 30s) const {
    return test::poll_until(
        [&] {
          const auto bytes = test::read_whole_file(file(name));
          return bytes && contains(*bytes, "moov");
        },
        limit, 100ms);
  }
  // The recording has started: its file is there and no box came up.
  bool recording_started(const std::wstring& name) const {
    return test::poll_until([&] { return GetFileAttributesW(file(name).c_str()) != INVALID_FILE_ATTRIBUTES; }) &&
           no_box_for(1500ms);
  }

  // One command starts Z-001.mp4, the next, a moment later, stops it: the
  // file is complete and nothing was shown.
  void record_a_moment(HWND w) const {
    ASSERT_EQ(capture(w), TRUE);
    ASSERT_TRUE(recording_started(L"Z-001.mp4")) << (box() ? narrow(test::message_box_text(box())) : "no file");
    test::pump_for(1500ms);
    ASSERT_EQ(capture(w), TRUE);
    EXPECT_TRUE(completed(L"Z-001.mp4"));
    EXPECT_TRUE(no_box_for(500ms));
  }

  // The log's whole text; empty when there is none.
  std::string log_text() const {
    const auto log = test::read_whole_file(file(L"ffmpeg.log"));
    return log ? std::string(log->begin(), log->end()) : std::string();
  }

  // Z-001.mp4 copied where the native decoder looks for `as`.
  void keep_for_decoder(const std::wstring& as) const {
    const std::wstring artifacts = wine_path(ZM_WINE_ARTIFACTS);
    CreateDirectoryW(artifacts.c_str(), nullptr);
    EXPECT_TRUE(CopyFileW(file(L"Z-001.mp4").c_str(), (artifacts + L"\\" + as).c_str(), FALSE));
  }

  std::wstring folder_;
  std::wstring app_;
  DWORD pid_ = 0;
};

// Under Wine the shipped component finds no H.264 encoder: the user is told
// so, nothing is left in the folder, and the program keeps answering.
TEST_F(RecordProcess, WithoutAnH264EncoderTheUserIsToldAndTheNextCommandIsAnswered) {
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  for (int press = 1; press <= 2; ++press) {
    ASSERT_EQ(capture(w), TRUE) << "press " << press;
    const std::optional<std::wstring> text = answer_box();
    ASSERT_TRUE(text) << "press " << press << ": no box";
    EXPECT_EQ(*text, L"No H.264 encoder was found.\n\nPlease install the Media Feature Pack.") << narrow(*text);
    EXPECT_TRUE(files().empty()) << "press " << press << ": the reserved file stayed";
  }
  quit_and_wait(w, p);
}

TEST_F(RecordProcess, WithoutTheComponentTheUserIsToldTheFileIsMissing) {
  Process p(L"/start", program_copy(false));
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(capture(w), TRUE);
  const std::optional<std::wstring> text = answer_box();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, L"\"ZelmoraCodec.dll\" file not found.") << narrow(*text);
  EXPECT_TRUE(files().empty());
  quit_and_wait(w, p);
}

// One command starts, the next stops; the log collects the recording's
// lines. A third starts again, and the uninstaller's quit finishes that
// file without a word.
TEST_F(RecordProcess, OneCommandStartsTheNextStopsAndTheLogCollectsTheLines) {
  set_dword(kPrefsKey, L"ffmpeg_log", 1);
  Process p(L"/start", program_copy(true));
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);

  ASSERT_NO_FATAL_FAILURE(record_a_moment(w));

  const std::string text = log_text();
  ASSERT_FALSE(text.empty()) << "no ffmpeg.log";
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t crlf = text.find("\r\n", from);
    ASSERT_NE(crlf, std::string::npos) << "a line without CR LF at the end:\n" << text;
    lines.push_back(text.substr(from, crlf - from));
    from = crlf + 2;
  }
  ASSERT_GE(lines.size(), 2u) << text;
  EXPECT_TRUE(lines.front().starts_with("==== ")) << lines.front();
  EXPECT_TRUE(lines.front().ends_with("\\Z-001.mp4 1280x800 30fps")) << lines.front();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.starts_with("==== ") && l.ends_with(" GDI"); }),
            lines.end())
      << text;
  for (const std::string& line : lines) {
    EXPECT_FALSE(line.empty()) << text;
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare line feed in\n" << text;
  }

  keep_for_decoder(L"process_recording.mp4");

  ASSERT_EQ(capture(w), TRUE);
  ASSERT_TRUE(recording_started(L"Z-002.mp4"));
  PostMessageW(w, WM_USER, 2, 0);
  EXPECT_EQ(p.wait(30s), 0u) << "the uninstaller's quit while recording";
  EXPECT_TRUE(completed(L"Z-002.mp4", 1s));
}

// Wine's sound driver switched off in the registry, as on a machine without
// an output device: with sound asked for, the recording still starts, runs
// without sound, is labelled without " + aac", stops and the program quits
// promptly.
TEST_F(RecordProcess, WithSoundOnButNoDeviceTheRecordingGoesOnSilently) {
  HKEY drivers = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &drivers, nullptr),
            ERROR_SUCCESS);
  const wchar_t none[] = L"";
  ASSERT_EQ(RegSetValueExW(drivers, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(none), sizeof none),
            ERROR_SUCCESS);
  set_dword(kPrefsKey, L"audio", 1);
  set_dword(kPrefsKey, L"ffmpeg_log", 1);
  Process p(L"/start", program_copy(true));
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);

  ASSERT_NO_FATAL_FAILURE(record_a_moment(w));

  const std::string text = log_text();
  ASSERT_FALSE(text.empty()) << "no ffmpeg.log";
  EXPECT_NE(text.find(" GDI\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(" + aac"), std::string::npos) << text;

  keep_for_decoder(L"process_recording_no_sound.mp4");

  quit_and_wait(w, p);
  RegDeleteValueW(drivers, L"Audio");
  RegCloseKey(drivers);
}

// Logging off while recording: the file is finished, nothing is shown, the
// program ends.
TEST_F(RecordProcess, EndingTheSessionFinishesTheRecordingSilently) {
  Process p(L"/start", program_copy(true));
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(capture(w), TRUE);
  ASSERT_TRUE(recording_started(L"Z-001.mp4"));

  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer));
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
  bool box_seen = false;
  test::poll_until([&] {
    box_seen = box_seen || box() != nullptr;
    return !p.running();
  }, 30s);
  EXPECT_FALSE(box_seen);
  EXPECT_EQ(p.wait(1s), 0u);
  EXPECT_TRUE(completed(L"Z-001.mp4", 1s));
}

}  // namespace
}  // namespace zm::process_test
