// How long Zelmora.exe takes from the "capture" command to a finished file,
// and from the command to the drag overlay's first paint, with the memory the
// full-screen PNG costs it. Zelmora runs as its own process, seeded through
// the registry and driven the way other programs drive it (WM_COPYDATA, which
// takes the same road as the hotkey).
//
//   bench/capture_latency.sh [runs]     the probe and the ImageMagick peers in
//                                       one Wine session, with the ratios
//   zm_capture_latency_probe.exe [runs]
//     1. full-screen PNG: command -> Z-001.png complete (its IEND chunk on
//        disk), polled every millisecond; the instance's PagefileUsage
//        sampled every millisecond from just before the command (idle) to the
//        end (peak). PrivateUsage is always 0 under Wine 8.
//     2. the same steps in this process, one by one: capture_once of the
//        monitor, WIC PNG encoding, writing the file into the folder.
//     3. drag overlay: command -> the dimmed background colour seen at the
//        screen's centre (GetPixel every millisecond), then Esc.
//   zm_capture_latency_probe.exe --scene guide|drag|box SECONDS
//     sets up what a user sees in that mode and holds it, for a screenshot.
#include <windows.h>
#include <mmsystem.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grab/capture.hpp"
#include "grab/screen_win.hpp"
#include "output/file_system_win.hpp"
#include "output/naming.hpp"
#include "output/wic_win.hpp"
#include "probe_support_win.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"
#include "win_test_support.hpp"

namespace {

using namespace std::chrono_literals;
using zm::probe::Clock;
using zm::probe::kPlain;
using zm::probe::ms_between;
using zm::test::pump_for;

constexpr wchar_t kPrefsKey[] = L"Software\\Dunmerenet\\Zelmora";

// ---------------------------------------------------------------- the instance

void set_dword(const wchar_t* name, DWORD v) {
  RegSetKeyValueW(HKEY_CURRENT_USER, kPrefsKey, name, REG_DWORD, &v, sizeof v);
}
void set_string(const wchar_t* name, const std::wstring& v) {
  RegSetKeyValueW(HKEY_CURRENT_USER, kPrefsKey, name, REG_SZ, v.c_str(),
                  static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
}

std::wstring exe_dir() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  return p.substr(0, p.find_last_of(L"\\/") + 1);
}

std::wstring temp_folder(const wchar_t* name) {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  const std::wstring folder = std::wstring(buf, n) + name;
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

class Instance {
 public:
  Instance() {
    std::wstring cmd = L"\"" + exe_dir() + L"Zelmora.exe\" /start";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    CloseHandle(pi.hThread);
    process_.reset(pi.hProcess);
    for (int i = 0; i < 1500 && !(window_ = FindWindowW(L"TFrmZelmora", nullptr)); ++i) Sleep(10);
    DWORD_PTR ignored = 0;
    // Answered once the set-up is over and the loop runs.
    if (window_) SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &ignored);
    pump_for(300ms);
  }
  ~Instance() {
    if (!process_) return;
    if (window_) PostMessageW(window_, WM_USER, 2, 0);
    if (WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0) TerminateProcess(process_.get(), 99);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  HWND window() const { return window_; }
  HANDLE process() const { return process_.get(); }

  // Answered at once: the instance replies before it captures.
  bool capture() const {
    const std::wstring json = L"{\"command\":\"capture\"}";
    COPYDATASTRUCT cds{1, static_cast<DWORD>(json.size() * sizeof(wchar_t)), const_cast<wchar_t*>(json.data())};
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 10000,
                               &result) &&
           result == TRUE;
  }

 private:
  zm::UniqueHandle process_;
  HWND window_ = nullptr;
};

// The background over the whole screen, drawn, and the instance's
// preferences pointed at a new folder for its files (no pointer in the
// pictures, no sound).
struct Stage {
  zm::UniqueWindow background;
  std::wstring folder;
};

Stage set_the_stage(bool striped, const wchar_t* folder_name) {
  Stage stage{zm::probe::show_background(striped), temp_folder(folder_name)};
  pump_for(300ms);
  set_string(L"path", stage.folder);
  set_dword(L"mouse", 0);
  set_dword(L"sound", 1);
  return stage;
}

// The PNG is complete once its last chunk, IEND, is on disk.
bool png_complete(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  static constexpr std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::uint8_t tail[12] = {};
  DWORD got = 0;
  LARGE_INTEGER back{};
  back.QuadPart = -12;
  const bool ok = SetFilePointerEx(file, back, nullptr, FILE_END) && ReadFile(file, tail, 12, &got, nullptr) &&
                  got == 12 && std::memcmp(tail, kEnd, 12) == 0;
  CloseHandle(file);
  return ok;
}

// ---------------------------------------------------------------- measurements

struct PngFigures {
  std::vector<double> latency_ms;
  std::vector<double> idle_mib;
  std::vector<double> extra_mib;
  int failures = 0;
};

PngFigures measure_png(int runs, const std::wstring& folder) {
  set_dword(L"area", 0);
  set_dword(L"saveto", 0);
  const Instance zelmora;
  PngFigures f;
  if (!zelmora.window()) {
    std::printf("Zelmora.exe did not start\n");
    f.failures = runs;
    return f;
  }
  const std::wstring file = folder + L"\\Z-001.png";
  for (int i = 0; i <= runs; ++i) {  // the first run is not counted: it learns about duplication
    DeleteFileW(file.c_str());
    pump_for(100ms);
    Clock::time_point t0;
    std::optional<Clock::time_point> t1;
    const zm::probe::MemoryPeak memory = zm::probe::memory_during(zelmora.process(), [&] {
      t0 = Clock::now();
      if (zelmora.capture()) t1 = zm::probe::moment_when([&] { return png_complete(file); });
    });
    if (i == 0) continue;
    if (!t1) {
      ++f.failures;
      continue;
    }
    f.latency_ms.push_back(ms_between(t0, *t1));
    f.idle_mib.push_back(memory.before_mib());
    f.extra_mib.push_back(memory.extra_mib());
  }
  DeleteFileW(file.c_str());
  return f;
}

struct SplitFigures {
  std::vector<double> capture_ms, encode_ms, write_ms;
  std::vector<double> capture_mib, encode_mib;  // peak - before, this process
};

// Peak of this process's memory above its value at the start, while `step` runs.
template <typename Step>
double peak_mib_during(Step&& step) {
  return zm::probe::memory_during(GetCurrentProcess(), std::forward<Step>(step)).extra_mib();
}

SplitFigures measure_split(int runs, const std::wstring& folder) {
  SplitFigures f;
  zm::Win32FileSystem files;
  const std::string utf8_folder = zm::from_wide(folder);
  for (int i = 0; i <= runs; ++i) {
    const auto t0 = Clock::now();
    const auto captured = zm::capture_once(zm::CaptureTarget::monitor_under_pointer(), false);
    const auto t1 = Clock::now();
    if (!captured) continue;
    const auto bytes = zm::encode_with_wic(captured->image, zm::WicFormat::Png, 100);
    const auto t2 = Clock::now();
    if (!bytes) continue;
    const auto path = zm::save_in_folder(files, utf8_folder, zm::FileNaming::Sequence1, "png", zm::LocalStamp{}, *bytes);
    const auto t3 = Clock::now();
    if (path) DeleteFileW(zm::to_wide(*path).c_str());
    if (i == 0) continue;
    f.capture_ms.push_back(ms_between(t0, t1));
    f.encode_ms.push_back(ms_between(t1, t2));
    f.write_ms.push_back(ms_between(t2, t3));
  }
  // Memory, apart from the timing runs (the sampler costs time).
  for (int i = 0; i < runs; ++i) {
    std::optional<zm::Image> image;
    f.capture_mib.push_back(peak_mib_during([&] {
      auto captured = zm::capture_once(zm::CaptureTarget::monitor_under_pointer(), false);
      if (captured) image = std::move(captured->image);
    }));
    if (!image) continue;
    f.encode_mib.push_back(peak_mib_during([&] { (void)zm::encode_with_wic(*image, zm::WicFormat::Png, 100); }));
  }
  return f;
}

std::vector<double> measure_drag(int runs, int& failures) {
  set_dword(L"area", 2);
  set_dword(L"saveto", 0);
  std::vector<double> shown;
  const Instance zelmora;
  if (!zelmora.window()) {
    failures += runs;
    return shown;
  }
  const zm::Point centre = zm::probe::screen_centre();
  const COLORREF dimmed = zm::probe::dimmed(kPlain);
  for (int i = 0; i <= runs; ++i) {
    if (!zm::probe::wait_for_colour(kPlain, centre)) {
      ++failures;
      continue;
    }
    const auto t0 = Clock::now();
    std::optional<Clock::time_point> t1;
    if (zelmora.capture()) {
      t1 = zm::probe::moment_when([&] { return zm::test::screen_pixel(centre.x, centre.y) == dimmed; });
    }
    zm::test::key_input(VK_ESCAPE);
    // The overlay goes (Wine waits two seconds on hiding it) and the
    // background repaints before the next run freezes the screen.
    for (int k = 0; k < 1000 && FindWindowW(L"ZelmoraDrag", nullptr); ++k) pump_for(10ms);
    if (i == 0) continue;
    if (t1) {
      shown.push_back(ms_between(t0, *t1));
    } else {
      ++failures;
    }
  }
  return shown;
}

// ---------------------------------------------------------------- scenes for screenshots

int scene(const std::string& which, int seconds) {
  const Stage stage = set_the_stage(true, L"zm-scene");
  set_dword(L"saveto", 0);

  zm::UniqueWindow dialog;
  if (which == "guide") {
    set_dword(L"area", 4);
    // A plain dialog-like window with a button; the pointer rests on the button.
    dialog.reset(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_BORDER, 400, 250, 360,
                                 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 130, 120, 100, 32, dialog.get(),
                    nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(dialog.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(dialog.get());
    SetCursorPos(580, 385);
  } else if (which == "drag") {
    set_dword(L"area", 2);
  } else if (which == "box") {
    set_dword(L"area", 0);
    set_dword(L"saveto", 9);  // no printer in the prefix: the failure box
  } else {
    std::printf("unknown scene %s\n", which.c_str());
    return 2;
  }
  const Instance zelmora;
  if (!zelmora.window()) return 1;
  if (which == "drag") {
    zelmora.capture();
    for (int i = 0; i < 500 && !FindWindowW(L"ZelmoraDrag", nullptr); ++i) pump_for(10ms);
    pump_for(300ms);
    zm::test::mouse_input_at({300, 200});
    zm::test::mouse_input_at({300, 200}, MOUSEEVENTF_LEFTDOWN);
    zm::test::mouse_input_at({600, 400});
    zm::test::mouse_input_at({800, 520});
  } else if (which == "box") {
    zelmora.capture();
  }
  std::printf("scene %s ready for %d s\n", which.c_str(), seconds);
  std::fflush(stdout);
  pump_for(std::chrono::seconds(seconds));
  if (which == "drag") {
    zm::test::key_input(VK_ESCAPE);
    zm::test::mouse_input_at({800, 520}, MOUSEEVENTF_LEFTUP);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::strcmp(argv[1], "--scene") == 0) return scene(argv[2], std::max(1, std::atoi(argv[3])));
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  timeBeginPeriod(1);

  const Stage stage = set_the_stage(false, L"zm-latency");
  const PngFigures png = measure_png(runs, stage.folder);
  const SplitFigures split = measure_split(runs, stage.folder);
  int drag_failures = 0;
  const std::vector<double> drag = measure_drag(runs, drag_failures);
  timeEndPeriod(1);

  const zm::Rect screen = zm::virtual_screen_rect();
  const double screen_mib = zm::probe::mib(static_cast<double>(screen.width()) * static_cast<double>(screen.height()) * 4);
  std::printf("screen %lldx%lld (%.2f MiB as 32-bit pixels), %d runs after one unmeasured\n",
              static_cast<long long>(screen.width()), static_cast<long long>(screen.height()), screen_mib, runs);
  zm::probe::print_row("PNG: command -> Z-001.png complete", png.latency_ms, "ms");
  zm::probe::print_row("  in this process: capture_once", split.capture_ms, "ms");
  zm::probe::print_row("  in this process: PNG encoding (WIC)", split.encode_ms, "ms");
  zm::probe::print_row("  in this process: writing into the folder", split.write_ms, "ms");
  zm::probe::print_row("drag: command -> dimmed screen seen", drag, "ms");
  zm::probe::print_row("memory (PagefileUsage): idle", png.idle_mib, "MiB");
  zm::probe::print_row("memory (PagefileUsage): peak - idle during PNG", png.extra_mib, "MiB");
  zm::probe::print_row("  in this process: capture_once, peak - before", split.capture_mib, "MiB");
  zm::probe::print_row("  in this process: PNG encoding, peak - before", split.encode_mib, "MiB");
  std::printf("%-48s %8.2f MiB\n", "memory goal (3 x screen)", 3 * screen_mib);
  std::printf("machine-readable: png_median_ms=%.3f drag_median_ms=%.3f\n", zm::probe::median(png.latency_ms),
              zm::probe::median(drag));
  std::printf("failures: %d\n", png.failures + drag_failures);
  return png.failures + drag_failures ? 1 : 0;
}
