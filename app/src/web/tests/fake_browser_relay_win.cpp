// The fake browser's `relay` mode (see the header): one line of JSON to the
// broker, then waiting for the real browser's end.
#include "fake_browser_relay_win.hpp"

#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "win/handles_win.hpp"
#include "win/socket_win.hpp"
#include "win/wide.hpp"
#include "win/window_class_win.hpp"

#include "win_test_support.hpp"

namespace zm {
namespace {

// What the rest of the mode file asks for.
struct RelayOptions {
  // Replaces the URL from the command line even when one was given.
  std::optional<std::string> url;    // instead of the URL on the command line
  // Passed to the broker as text, unchecked; it is sent as JSON null when absent.
  std::optional<std::string> scale;  // the device scale factor
  // None means no window is created.
  enum class Window { None, Shown, Minimized } window = Window::None;
};


// Absent only when the open fails; reading stops at the first failing or empty ReadFile, so a read
// error returns whatever text was read up to that point.
std::optional<std::string> read_small_file(const std::wstring& path) {
  const UniqueHandle file = adopt_file_handle(CreateFileW(path.c_str(), GENERIC_READ,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// Splits on spaces, tabs and line breaks, so an option value cannot contain whitespace. A later
// option of the same kind overrides an earlier one. Unknown options are reported on stderr and
// otherwise ignored; for example "relay url=about:blank window=min" gives that URL and a minimized
// window.
RelayOptions parse_mode(std::string_view text) {
  RelayOptions options;
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  // The first word is the mode's name.
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string_view w = words[i];
    if (w.starts_with("url=")) {
      options.url = std::string(w.substr(4));
    } else if (w.starts_with("scale=")) {
      options.scale = std::string(w.substr(6));
    } else if (w == "window") {
      options.window = RelayOptions::Window::Shown;
    } else if (w == "window=min") {
      options.window = RelayOptions::Window::Minimized;
    } else {
      std::fprintf(stderr, "fake browser: unknown relay option %s\n", words[i].c_str());
    }
  }
  return options;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string json_optional(const std::optional<std::string>& text) { return text ? json_string(*text) : "null"; }

// The Unix name of a Windows path, through Wine's own export; absent outside
// Wine or when the path cannot be mapped.
std::optional<std::string> unix_path(const std::wstring& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  // The export is looked up at run time, so outside Wine GetProcAddress finds nothing and the
  // result is absent.
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto convert = kernel ? reinterpret_cast<UnixName>(
                                    reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                              : nullptr;
  if (!convert) return std::nullopt;
  char* name = convert(path.c_str());
  if (!name) return std::nullopt;
  std::string result(name);
  // The name is copied first and then released on the process heap.
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::string strip_quotes(std::string text) {
  // Removes a single surrounding pair only when both ends are quotes; a lone quote is kept.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// A visible, unowned top-level window of the browser's class, so that the
// program under test finds "the browser's main window" in this process. It
// lives on its own thread with its own message loop.
class BrowserWindow {
 public:
  // Blocks until run has tried to create the window and its thread's message queue exists, so the
  // destructor's PostThreadMessageW has a queue to reach.
  explicit BrowserWindow(RelayOptions::Window kind) {
    ready_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_ = std::thread([this, kind] { run(kind); });
    WaitForSingleObject(ready_.get(), INFINITE);
  }
  ~BrowserWindow() {
    // WM_QUIT ends the GetMessageW loop, and the window, owned by run, is destroyed on the thread
    // that created it as run returns.
    if (thread_id_ != 0) PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  BrowserWindow(const BrowserWindow&) = delete;
  BrowserWindow& operator=(const BrowserWindow&) = delete;

 private:
  void run(RelayOptions::Window kind) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    UniqueWindow window;
    // If registration or creation fails, the error is reported but the loop still runs, so the
    // constructor's wait and the destructor's join behave the same.
    if (register_window_class(instance, L"Chrome_WidgetWin_1", DefWindowProcW, IDC_ARROW)) {
      window.reset(CreateWindowExW(0, L"Chrome_WidgetWin_1", L"Fake browser", WS_OVERLAPPEDWINDOW, 120, 120, 480,
                                   320, nullptr, nullptr, instance, nullptr));
    }
    if (window) {
      // Shown without activation: a window activated as it appears makes its
      // destruction wait under Wine without a window manager.
      ShowWindow(window.get(), kind == RelayOptions::Window::Minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
    } else {
      std::fprintf(stderr, "fake browser: no window (error %lu)\n", GetLastError());
    }
    MSG message;
    // A thread has no message queue until it calls a message function; without this, WM_QUIT
    // posted from the destructor could be lost.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here
    thread_id_ = GetCurrentThreadId();
    SetEvent(ready_.get());
    // GetMessageW returns 0 for WM_QUIT and -1 on error; the loop ends on either.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  UniqueHandle ready_;
  DWORD thread_id_ = 0;
  std::thread thread_;
};

// Loops because send may accept only part of the data; false on an error or a zero-byte send.
bool send_all(SOCKET socket, std::string_view data) {
  while (!data.empty()) {
    const int sent = send(socket, data.data(), static_cast<int>(data.size()), 0);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads the broker's lines until "exit <code>"; absent when the connection
// ends first.
std::optional<DWORD> wait_for_exit(SOCKET socket) {
  // pending keeps a partial line across recv calls; lines other than "exit" are skipped, and with
  // "exit 3\r" strtoul stops at the \r and gives 3.
  std::string pending;
  char buffer[512];
  for (;;) {
    const int got = recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) return std::nullopt;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.starts_with("exit ")) return static_cast<DWORD>(std::strtoul(line.c_str() + 5, nullptr, 10));
    }
  }
}

}  // namespace

int run_relay(int argc, wchar_t** argv) {
  // A missing mode file parses as empty text: no URL override, no scale and no window.
  const RelayOptions options = parse_mode(read_small_file(zm::test::exe_folder() + L"\\fake_browser.mode").value_or(""));

  std::optional<std::string> profile;
  std::vector<std::string> switches;
  std::optional<std::string> url;
  // Switches keep their order and spelling, and the last non-dash argument becomes the URL.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = from_wide(argv[i]);
    constexpr std::string_view kProfileSwitch = "--user-data-dir=";
    if (arg.starts_with(kProfileSwitch)) {
      // The profile path is unquoted before conversion; a path Wine cannot map ends the run with
      // 1.
      profile = unix_path(to_wide(strip_quotes(arg.substr(kProfileSwitch.size()))));
      if (!profile) {
        std::fprintf(stderr, "fake browser: no Unix name for %s\n", arg.c_str());
        return 1;
      }
    } else if (arg.starts_with("-")) {
      switches.push_back(arg);
    } else {
      url = arg;
    }
  }
  if (!profile) {
    std::fprintf(stderr, "fake browser: no --user-data-dir\n");
    return 1;
  }
  if (options.url) url = options.url;

  // The broker's TCP port on the loopback address, given as decimal text in the environment.
  wchar_t port_text[16] = {};
  if (GetEnvironmentVariableW(L"ZM_TEST_BROWSER_BROKER", port_text, 16) == 0) {
    std::fprintf(stderr, "fake browser: ZM_TEST_BROWSER_BROKER is not set\n");
    return 1;
  }
  const WinsockSession winsock;
  if (!winsock) return 1;
  UniqueSocket connection(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!connection) return 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::wcstoul(port_text, nullptr, 10)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    std::fprintf(stderr, "fake browser: the broker refused (error %d)\n", WSAGetLastError());
    return 1;
  }

  // Builds one newline-terminated line, for example
  // {"profile":"/tmp/p","switches":["--a"],"url":null,"scale":null}.
  std::string request = "{\"profile\":" + json_string(*profile) + ",\"switches\":[";
  for (std::size_t i = 0; i < switches.size(); ++i) request += (i ? "," : "") + json_string(switches[i]);
  request += "],\"url\":" + json_optional(url) + ",\"scale\":" + json_optional(options.scale) + "}\n";
  if (!send_all(connection.get(), request)) return 1;

  // The window appears only after the request has been sent, and it lasts until the exit line
  // arrives or the connection ends.
  std::optional<BrowserWindow> window;
  if (options.window != RelayOptions::Window::None) window.emplace(options.window);
  const std::optional<DWORD> code = wait_for_exit(connection.get());
  // The broker's exit code becomes this process's exit code; a connection that ends without one
  // gives 1.
  return code ? static_cast<int>(*code) : 1;
}

}  // namespace zm
