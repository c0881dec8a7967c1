// Measures how long `Zelmora.exe /start` takes until its main window exists,
// and the working set of the idle process. Run under Wine with a warm prefix:
//   scripts/with-wine.sh wine build/windows/bin/zm_startup_probe.exe [runs]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring zelmora_path() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  return p.substr(0, p.find_last_of(L"\\/") + 1) + L"Zelmora.exe";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 7;
  std::vector<double> start_ms;
  std::vector<double> working_set_kib;
  for (int i = 0; i < runs + 1; ++i) {  // the first run warms the prefix and is not counted
    std::wstring cmd = L"\"" + zelmora_path() + L"\" /start";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const auto t0 = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      std::fprintf(stderr, "cannot start Zelmora.exe\n");
      return 1;
    }
    HWND w = nullptr;
    while (!(w = FindWindowW(L"TFrmZelmora", nullptr))) {
      if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!w) {
      std::fprintf(stderr, "Zelmora.exe exited without a window\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // idle
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc);
    PostMessageW(w, WM_USER, 2, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (i == 0) continue;
    start_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    working_set_kib.push_back(static_cast<double>(pmc.WorkingSetSize) / 1024.0);
  }
  std::printf("runs: %d\n", runs);
  std::printf("start to window: median %.1f ms (min %.1f, max %.1f)\n", median(start_ms),
              *std::min_element(start_ms.begin(), start_ms.end()), *std::max_element(start_ms.begin(), start_ms.end()));
  std::printf("idle working set: median %.0f KiB\n", median(working_set_kib));
  return 0;
}
