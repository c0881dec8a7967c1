// The recording on Windows under Wine: finding the codec component beside
// the program, and a whole session over the real GDI screen with the
// component's test-only build (Wine has no H.264 encoder; that build falls
// back to MPEG-4 Visual), whose file a native test decodes afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "record/codec_win.hpp"
#include "record/session_win.hpp"
#include "win/wide.hpp"
#include "win_test_support.hpp"

namespace zm {
namespace {

using namespace std::chrono_literals;

std::wstring own_path() {
  wchar_t buf[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::wstring(buf, n);
}
std::wstring own_folder() {
  const std::wstring p = own_path();
  return p.substr(0, p.find_last_of(L"\\/") + 1);
}
std::wstring temp_folder(const std::wstring& name) {
  wchar_t buf[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, buf);
  std::wstring folder = std::wstring(buf) + name + L"-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\";
}
// A path of this machine's file system as the program sees it under Wine.
std::wstring wine_path(std::string_view unix_path) {
  std::wstring path = L"Z:" + to_wide(unix_path);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}
bool file_exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs this test program from `folder` with `filter`; its exit code.
DWORD run_copy_of_self(const std::wstring& folder, const std::wstring& filter) {
  const std::wstring copy = folder + L"record_win_tests.exe";
  if (!CopyFileW(own_path().c_str(), copy.c_str(), FALSE)) return 1000 + GetLastError();
  std::wstring cmd = L"\"" + copy + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + filter;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
    return 2000 + GetLastError();
  }
  const UniqueHandle process(pi.hProcess);
  const UniqueHandle thread(pi.hThread);
  WaitForSingleObject(process.get(), 120000);
  DWORD code = 3000;
  GetExitCodeProcess(process.get(), &code);
  DeleteFileW(copy.c_str());
  return code;
}

// ---------------------------------------------------------------- finding the component

TEST(CheckCodec, FindsTheComponentBesideTheProgramOnceForTheWholeRun) {
  ASSERT_TRUE(file_exists(own_folder() + L"ZelmoraCodec.dll")) << "the build puts the component beside the programs";
  const CodecCheck& first = check_codec();
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->complete());
  EXPECT_NE(first->check(), 0);
  EXPECT_EQ(&check_codec(), &first) << "checked once, the answer kept";
}

// Run by the test below in a folder that holds only a copy of this program.
TEST(CheckCodec, DISABLED_AloneTheComponentIsMissing) {
  const CodecCheck& alone = check_codec();
  ASSERT_FALSE(alone.has_value());
  EXPECT_EQ(alone.error().file_name, "ZelmoraCodec.dll");
  EXPECT_EQ(&check_codec(), &alone);
}

TEST(CheckCodec, WithoutTheFileBesideTheProgramTheFileIsReportedMissing) {
  const std::wstring folder = temp_folder(L"zm-no-codec");
  ASSERT_FALSE(file_exists(folder + L"ZelmoraCodec.dll"));
  EXPECT_EQ(run_copy_of_self(folder, L"CheckCodec.DISABLED_AloneTheComponentIsMissing"), 0u);
  RemoveDirectoryW(folder.c_str());
}

TEST(LoadCodec, OnlyAFileWithAllEightFunctionsIsTheComponent) {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  struct Case {
    const char* name;
    std::wstring path;
    bool usable;
  };
  const Case cases[] = {
      {"the shipped build", own_folder() + L"ZelmoraCodec.dll", true},
      {"the test-only build", wine_path(ZM_CODEC_TEST_DLL), true},
      {"a DLL of the system without the functions", std::wstring(system) + L"\\version.dll", false},
      {"no file", own_folder() + L"NoSuchCodec.dll", false},
  };
  for (const Case& c : cases) {
    auto loaded = load_codec(c.path, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    EXPECT_EQ(loaded.has_value(), c.usable) << c.name;
    if (loaded) {
      EXPECT_TRUE(loaded->api.complete()) << c.name;
    }
  }
}

// ---------------------------------------------------------------- a whole session over GDI

constexpr COLORREF kColours[] = {RGB(0xE0, 0x20, 0x20), RGB(0x20, 0xC0, 0x40), RGB(0x20, 0x40, 0xE0)};

TEST(GdiSession, RecordsTheWindowsColoursInTheirOrder) {
  auto codec = load_codec(wine_path(ZM_CODEC_TEST_DLL), LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  ASSERT_TRUE(codec) << "the test-only build of the component";
  const CodecApi api = codec->api;

  const std::wstring folder = wine_path(ZM_WINE_ARTIFACTS);
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring video = folder + L"\\gdi_session.mp4";
  const std::wstring colours = folder + L"\\gdi_session.colours";
  DeleteFileW(video.c_str());
  DeleteFileW(colours.c_str());

  const Rect at{120, 120, 120 + 160, 120 + 120};
  test::FlatWindow window(at, kColours[0]);
  ASSERT_TRUE(window.wait_shown());

  std::atomic<bool> woken{false};
  RecordingRequest request;
  request.output_path = from_wide(video);
  request.format = recording_format::Mp4{};
  request.rect = at;
  request.fps = 10;
  request.draw_pointer = false;
  auto started = start_session(request, win32_session_services([&] { woken = true; },
                                                               [api]() -> CodecCheck { return api; }));
  ASSERT_TRUE(started) << started.error().raw();
  std::optional<RecordingSession> session(std::move(*started));

  for (const COLORREF colour : kColours) {
    ASSERT_TRUE(window.show_colour(colour));
    // A few frames of each colour; the window repaints only while this
    // thread pumps.
    const std::uint64_t from = session->current_frame->load();
    ASSERT_TRUE(test::wait_until([&] { return session->current_frame->load() >= from + 6; }, 30s));
  }
  stop_session(*session);
  ASSERT_TRUE(test::wait_until([&] { return woken.load(); }, 60s)) << "the session never reported its end";
  const std::optional<RecordingEnd> end = session->result->take();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->error, std::nullopt) << (end->error ? end->error->raw() : "");
  EXPECT_GE(end->frames, 18u);
  session.reset();  // its threads are waited for

  ASSERT_TRUE(file_exists(video));
  // For the native decoder (the test that depends on this one).
  FILE* out = _wfopen(colours.c_str(), L"wb");
  ASSERT_NE(out, nullptr);
  for (const COLORREF colour : kColours) {
    std::fprintf(out, "%02X%02X%02X\n", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  }
  std::fclose(out);
}

}  // namespace
}  // namespace zm
