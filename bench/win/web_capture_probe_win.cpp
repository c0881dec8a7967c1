// Whole-page capture timed the way the user sees it: from the capture
// request to the page's PNG saved, through the program's own path
// (open_web_session with a real browser, the session thread, the screenshot
// answer, decode_png_with_wic, encode_with_wic as PNG, the file written).
// Run by bench/web_capture.py, which puts it beside browser_broker.py under
// Wine (the fake browser relays the launch to a native chromium):
//   zm_web_capture_probe.exe PAGE [RUNS]
// Prints "idle" once connected (the script reads the process's resident
// size then, and the probe waits two seconds), one line per capture after a
// warm-up, the medians, then "done" (the script reads the peak).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "output/wic_win.hpp"
#include "web/messages.hpp"
#include "web/web_session_win.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"

#include "win_test_support.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;



bool write_file(const std::wstring& path, const void* data, std::size_t size) {
  const zm::UniqueHandle file = zm::adopt_file_handle(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

// The process's resident size now and at its highest so far, in MB (Wine
// reads both from the Unix process's own VmRSS and VmHWM).
std::pair<double, double> resident_mb() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return {0, 0};
  return {counters.WorkingSetSize / 1048576.0, counters.PeakWorkingSetSize / 1048576.0};
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string describe(const std::optional<zm::WebResult>& result) {
  if (!result) return "nothing";
  if (const auto* error = std::get_if<zm::web_result::Error>(&*result)) return "error " + error->key + " / " + error->detail;
  if (std::holds_alternative<zm::web_result::BrowserClosed>(*result)) return "browser closed";
  return "picture";
}

struct Timing {
  double arrived = 0, decoded = 0, saved = 0;
  // The highest resident size so far, after each stage.
  double peak_arrived = 0, peak_decoded = 0, peak_saved = 0;
  std::size_t png_bytes = 0, saved_bytes = 0;
  std::uint32_t width = 0, height = 0;
};

// One capture: request -> answer -> decoded -> encoded -> on disk.
std::optional<Timing> capture_once(zm::WebSession& session, const std::wstring& out_path) {
  const auto start = Clock::now();
  session.requests.send(zm::session_message::Capture{});
  std::optional<zm::WebResult> result = session.results.recv_for(120s);
  auto* picture = result ? std::get_if<zm::web_result::Picture>(&*result) : nullptr;
  if (picture == nullptr) {
    std::printf("capture failed: %s\n", describe(result).c_str());
    return std::nullopt;
  }
  Timing t;
  t.arrived = ms(Clock::now() - start);
  t.peak_arrived = resident_mb().second;
  t.png_bytes = picture->png.size();
  auto image = zm::decode_png_with_wic(picture->png, zm::PixelLimit{20'000'000, zm::kPageTooLargeKey});
  if (!image) {
    std::printf("decode failed\n");
    return std::nullopt;
  }
  // The answer's bytes go once decoded, as in the program.
  picture->png = {};
  t.decoded = ms(Clock::now() - start);
  t.peak_decoded = resident_mb().second;
  t.width = image->width;
  t.height = image->height;
  auto file = zm::encode_with_wic(*image, zm::WicFormat::Png, 90);
  if (!file || !write_file(out_path, file->data(), file->size())) {
    std::printf("saving failed\n");
    return std::nullopt;
  }
  t.saved = ms(Clock::now() - start);
  t.peak_saved = resident_mb().second;
  t.saved_bytes = file->size();
  return t;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::printf("usage: zm_web_capture_probe.exe PAGE [RUNS]\n");
    return 2;
  }
  const std::string page = zm::from_wide(argv[1]);
  const int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 10;
  const std::string pages = zm::from_wide(zm::test::environment_variable(L"ZM_TEST_PAGES"));
  if (pages.empty() || zm::test::environment_variable(L"ZM_TEST_BROWSER_BROKER").empty()) {
    std::printf("run under browser_broker.py (see bench/web_capture.py)\n");
    return 2;
  }

  // The fake browser installed as Chrome in a folder of our own, the only
  // browser discovery sees; the profile goes below our own TEMP.
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring base = std::wstring(temp) + L"zm_web_probe_" + std::to_wstring(GetCurrentProcessId());
  const std::wstring apps = base + L"\\apps";
  const std::wstring app_folder = apps + L"\\Google\\Chrome\\Application";
  for (const std::wstring& folder : {base, apps, apps + L"\\Google", apps + L"\\Google\\Chrome", app_folder, base + L"\\temp"}) {
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  if (!CopyFileW((zm::test::exe_folder() + L"\\zm_fake_browser.exe").c_str(), (app_folder + L"\\chrome.exe").c_str(), FALSE)) {
    std::printf("zm_fake_browser.exe is not beside the probe\n");
    return 1;
  }
  const std::string mode = "relay\n";
  write_file(app_folder + L"\\fake_browser.mode", mode.data(), mode.size());
  const std::wstring nowhere = base + L"\\none";
  SetEnvironmentVariableW(L"LOCALAPPDATA", apps.c_str());
  for (const wchar_t* name : {L"ProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)"}) SetEnvironmentVariableW(name, nowhere.c_str());
  SetEnvironmentVariableW(L"TEMP", (base + L"\\temp").c_str());
  SetEnvironmentVariableW(L"TMP", (base + L"\\temp").c_str());

  int status = 0;
  {
    zm::WebSessionSettings settings;
    settings.start_url = pages + page;
    settings.wake = [] {};
    zm::WebSession session = zm::open_web_session(std::move(settings));
    const auto connect_start = Clock::now();
    while (!session.is_connected() && Clock::now() - connect_start < 60s) std::this_thread::sleep_for(10ms);
    if (!session.is_connected()) {
      std::printf("not connected: %s\n", describe(session.results.try_recv()).c_str());
      return 1;
    }
    std::printf("connected after %.0f ms (resident %.0f MB)\nidle\n", ms(Clock::now() - connect_start),
                resident_mb().first);
    std::fflush(stdout);
    std::this_thread::sleep_for(2s);

    const std::wstring out_path = base + L"\\page.png";
    std::vector<double> arrived, decoded, saved;
    for (int i = 0; i <= runs && status == 0; ++i) {
      const auto t = capture_once(session, out_path);
      if (!t) {
        status = 1;
        break;
      }
      std::printf("%s %2d: arrived %8.1f ms  decoded %8.1f ms  saved %8.1f ms  (%ux%u, answer PNG %zu bytes, saved %zu bytes;"
                  " peak so far %.0f / %.0f / %.0f MB)\n",
                  i == 0 ? "warm-up" : "run    ", i, t->arrived, t->decoded, t->saved, t->width, t->height,
                  t->png_bytes, t->saved_bytes, t->peak_arrived, t->peak_decoded, t->peak_saved);
      std::fflush(stdout);
      if (i == 0) continue;
      arrived.push_back(t->arrived);
      decoded.push_back(t->decoded);
      saved.push_back(t->saved);
    }
    if (status == 0) {
      std::printf("median_arrived_ms=%.1f median_decoded_ms=%.1f median_saved_ms=%.1f\n", median(arrived),
                  median(decoded), median(saved));
    }
    std::printf("done\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(2s);
  }  // dropping the session ends the browser and deletes its profile
  DeleteFileW((base + L"\\page.png").c_str());
  DeleteFileW((app_folder + L"\\fake_browser.mode").c_str());
  return status;
}
