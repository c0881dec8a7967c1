// A stand-in for a browser executable in the Windows tests (never shipped).
// Copied under a browser's file name where discovery looks, it behaves as
// the file `fake_browser.mode` beside it says:
//   exit <code>        ends at once with that exit code
//   silent             runs and never publishes an endpoint
//   port <n> <path>    writes DevToolsActivePort ("<n>\n<path>") into its
//                      --user-data-dir folder, then runs on
//   relay ...          has the test broker run a real browser (see
//                      fake_browser_relay_win.hpp)
// Every start appends its command line and a line break to
// `fake_browser.log` beside it, so tests see exactly what was launched.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "web/tests/fake_browser_relay_win.hpp"
#include "win/wide.hpp"

#include "win_test_support.hpp"

namespace {


std::optional<std::string> read_whole(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string contents(4096, '\0');
  DWORD got = 0;
  const BOOL ok = ReadFile(file, contents.data(), static_cast<DWORD>(contents.size()), &got, nullptr);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  contents.resize(got);
  return contents;
}

bool write_all(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

void append_log(const std::wstring& folder) {
  // Several fake browsers may start at once: appending is one write each.
  const HANDLE log = CreateFileW((folder + L"\\fake_browser.log").c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
  if (log == INVALID_HANDLE_VALUE) return;
  write_all(log, zm::from_wide(GetCommandLineW()) + "\n");
  CloseHandle(log);
}

std::optional<std::wstring> user_data_dir(int argc, wchar_t** argv) {
  constexpr std::wstring_view kSwitch = L"--user-data-dir=";
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view arg = argv[i];
    if (arg.substr(0, kSwitch.size()) == kSwitch) return std::wstring(arg.substr(kSwitch.size()));
  }
  return std::nullopt;
}

[[noreturn]] void run_forever() {
  for (;;) Sleep(INFINITE);
}

int write_port_file(const std::wstring& profile, const std::string& port, const std::string& path) {
  const HANDLE file = CreateFileW((profile + L"\\DevToolsActivePort").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  // As the real browser writes it: no line break after the path.
  const bool ok = write_all(file, port + "\n" + path);
  CloseHandle(file);
  return ok ? 0 : 2;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return 2;
  const std::wstring folder = zm::test::exe_folder();
  append_log(folder);

  const std::optional<std::string> mode_text = read_whole(folder + L"\\fake_browser.mode");
  if (!mode_text) return 2;
  std::istringstream mode(*mode_text);
  std::string word;
  mode >> word;
  if (word == "exit") {
    std::uint64_t code = 0;
    mode >> code;
    ExitProcess(static_cast<UINT>(code));
  }
  if (word == "silent") run_forever();
  if (word == "port") {
    std::string port;
    std::string path;
    mode >> port >> path;
    const std::optional<std::wstring> profile = user_data_dir(argc, argv);
    if (!profile) return 2;
    if (const int failed = write_port_file(*profile, port, path)) return failed;
    run_forever();
  }
  if (word == "relay") return zm::run_relay(argc, argv);
  return 2;
}
