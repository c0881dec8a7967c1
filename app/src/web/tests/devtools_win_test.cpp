// The WebSocket to the browser and the DevTools loop against loopback servers
// that play a browser's part (tests/ws_script_server.py, run natively by
// Debian's python3). This program also stands in for the browser's process:
// started with --zm-hold it keeps a connection to the server that the
// server ties to one WebSocket (ending the process drops that WebSocket, as
// ending a browser does); with --zm-sleep it holds nothing.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <mutex>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "model/web_session.hpp"
#include "recording/frame_queue.hpp"
#include "web/devtools_session.hpp"
#include "web/devtools_win.hpp"
#include "web/messages.hpp"
#include "web/websocket_win.hpp"
#include "win/handles_win.hpp"

namespace zm {

// Readable failures: what arrived, not the bytes of the objects.
namespace web_result {
void PrintTo(const Picture& picture, std::ostream* out) { *out << "Picture of " << picture.png.size() << " bytes"; }
void PrintTo(const Error& error, std::ostream* out) { *out << "Error \"" << error.key << "\" / \"" << error.detail << "\""; }
void PrintTo(const BrowserClosed&, std::ostream* out) { *out << "BrowserClosed"; }
}  // namespace web_result

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the scripted browser sends as its screenshot (a 3 x 2 red PNG).
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12, 0x16, 0xf1, 0x4d, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x41, 0x0c, 0x70, 0x16, 0x00, 0x41, 0xd2, 0x05, 0xfb,
    0x6f, 0xf1, 0x16, 0xc7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Hang guards only: far beyond anything a working build needs.
constexpr auto kResultGuard = 20s;
// The ending's promise (about three seconds), with room for a slow machine.
constexpr auto kLivenessBound = 5s;

web_result::Error error(std::string_view key, std::string detail = {}) {
  return web_result::Error{std::string(key), std::move(detail)};
}

// ---------------------------------------------------------------- the server

SOCKET connect_loopback(std::uint16_t port) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

bool send_line(SOCKET s, const std::string& line) {
  return send(s, line.data(), static_cast<int>(line.size()), 0) == static_cast<int>(line.size());
}

bool under_wine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::string unix_name(const std::wstring& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  const auto convert = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return {};
  char* name = convert(path.c_str());
  if (name == nullptr) return {};
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::optional<std::string> read_small_file(const std::wstring& path) {
  const UniqueHandle file = adopt_file_handle(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return std::nullopt;
  char buffer[64];
  DWORD got = 0;
  if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
  return std::string(buffer, got);
}

// The scripted browser, started once for the whole program and ended with it
// (the server ends when the control connection goes).
class ScriptServer {
 public:
  static ScriptServer& instance() {
    static ScriptServer server;
    return server;
  }

  bool ready() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const { return "ws://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  ScriptServer() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"zm_ws_server_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring port_file = folder + L"\\port";
    const std::string unix_folder = unix_name(folder);
    if (unix_folder.empty()) return;

    // Wine starts the host's python3 as it is; its handle cannot be waited
    // on, so readiness is the port file appearing.
    std::wstring command = L"\"/usr/bin/python3\" \"";
    for (char c : std::string(ZM_WS_SCRIPT_SERVER)) command += static_cast<wchar_t>(c);
    command += L"\" \"";
    for (char c : unix_folder + "/port") command += static_cast<wchar_t>(c);
    command += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      return;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::optional<std::string> text;
    for (int i = 0; i < 2000 && !(text = read_small_file(port_file)); ++i) Sleep(10);
    if (!text) return;
    const int port = std::atoi(text->c_str());
    control_ = connect_loopback(static_cast<std::uint16_t>(port));
    if (control_ == INVALID_SOCKET || !send_line(control_, "CONTROL\n")) return;
    port_ = static_cast<std::uint16_t>(port);
    DeleteFileW(port_file.c_str());
    RemoveDirectoryW(folder.c_str());
  }

  std::uint16_t port_ = 0;
  SOCKET control_ = INVALID_SOCKET;  // kept open for the program's life
};

// ---------------------------------------------------------------- a browser's process

std::wstring own_path() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// A process standing in for the browser; terminated when dropped.
struct StandIn {
  UniqueHandle process;
  ~StandIn() {
    if (process) TerminateProcess(process.get(), 0);
  }
  bool ended() const { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }
};

// Holds the server's tie for `token` (so ending it drops that WebSocket), or
// nothing when the token is empty; with `window`, it shows a minimised
// browser main window titled `title` instead. Returns once it is ready.
std::unique_ptr<StandIn> start_stand_in(const std::string& token, const std::wstring& window_title = {}) {
  static int counter = 0;
  const std::wstring ready_name =
      L"zm_stand_in_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
  const UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str()));
  std::wstring command = L"\"" + own_path() + L"\" ";
  if (!window_title.empty()) {
    command += L"--zm-window=" + ready_name + L":" + window_title;
  } else if (token.empty()) {
    command += L"--zm-sleep=" + ready_name;
  } else {
    command += L"--zm-hold=" + std::to_wstring(ScriptServer::instance().port()) + L":" +
               std::wstring(token.begin(), token.end()) + L":" + ready_name;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "CreateProcessW error " << GetLastError();
    return nullptr;
  }
  CloseHandle(process.hThread);
  auto stand_in = std::make_unique<StandIn>();
  stand_in->process.reset(process.hProcess);
  const HANDLE waits[] = {ready.get(), process.hProcess};
  if (WaitForMultipleObjects(2, waits, FALSE, 20'000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the stand-in browser did not get ready";
  }
  return stand_in;
}

// The stand-in's window: what the browser's main window looks like to
// find_browser_window (class, unowned, visible), minimised.
void show_minimised_browser_window(const std::wstring& title) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = L"Chrome_WidgetWin_1";
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, L"Chrome_WidgetWin_1", title.c_str(), WS_OVERLAPPEDWINDOW, 100, 100, 400,
                                      300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(window, SW_SHOWMINNOACTIVE);
}

// The stand-in's side (see main).
int run_stand_in(const std::wstring& argument) {
  std::wstring ready_name;
  if (argument.starts_with(L"--zm-window=")) {
    const std::wstring rest = argument.substr(12);
    const std::size_t colon = rest.find(L':');
    ready_name = rest.substr(0, colon);
    show_minimised_browser_window(rest.substr(colon + 1));
    const UniqueHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_name.c_str()));
    if (ready) SetEvent(ready.get());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
  }
  if (argument.starts_with(L"--zm-hold=")) {
    const std::wstring rest = argument.substr(10);
    const std::size_t first = rest.find(L':');
    const std::size_t second = rest.find(L':', first + 1);
    const int port = std::stoi(rest.substr(0, first));
    const std::wstring token = rest.substr(first + 1, second - first - 1);
    ready_name = rest.substr(second + 1);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET tie = connect_loopback(static_cast<std::uint16_t>(port));
    if (tie == INVALID_SOCKET || !send_line(tie, "HOLD " + std::string(token.begin(), token.end()) + "\n")) return 2;
    char answer[8];
    if (recv(tie, answer, sizeof answer, 0) <= 0) return 3;
  } else {
    ready_name = argument.substr(11);
  }
  const UniqueHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_name.c_str()));
  if (ready) SetEvent(ready.get());
  Sleep(INFINITE);
  return 0;
}

// ---------------------------------------------------------------- a session on its own thread

// run_devtools_session on a thread of its own, as the session thread runs
// it; requests go in, results come out in order.
class SessionUnderTest {
 public:
  explicit SessionUnderTest(const std::string& endpoint, HANDLE browser = nullptr,
                            std::size_t message_cap = kMaxMessageBytes)
      : shared_(std::make_shared<Shared>()) {
    auto [requests, queue] = make_channel<SessionMessage>();
    auto [deliver, results] = make_channel<WebResult>();
    requests_ = requests;
    results_ = std::move(results);
    shared_->queue = std::move(queue);
    DevToolsContext& context = shared_->context;
    context.endpoint = endpoint;
    context.browser_pid = browser ? GetProcessId(browser) : 0;
    context.browser_process = browser;
    context.queue = &shared_->queue;
    context.queue_sender = requests;
    context.deliver = [deliver](WebResult result) mutable { deliver.send(std::move(result)); };
    context.connected = &shared_->connected;
    context.message_cap = message_cap;
    // Detached with everything it uses shared, so that a session that hangs
    // fails its test instead of hanging the program.
    std::thread([shared = shared_] {
      run_devtools_session(shared->context);
      {
        std::lock_guard lock(shared->mutex);
        shared->returned = true;
      }
      shared->done.notify_all();
    }).detach();
  }

  ~SessionUnderTest() {
    requests_.send(session_message::Shutdown{});
    wait_returned(kResultGuard);
  }

  void capture() { requests_.send(session_message::Capture{}); }
  void shut_down() { requests_.send(session_message::Shutdown{}); }

  std::optional<WebResult> next_result(std::chrono::seconds guard = kResultGuard) {
    return results_.recv_for(guard);
  }
  // Anything delivered without waiting.
  std::optional<WebResult> pending_result() { return results_.try_recv(); }

  bool wait_returned(Clock::duration limit) {
    std::unique_lock lock(shared_->mutex);
    return shared_->done.wait_for(lock, limit, [&] { return shared_->returned; });
  }

  bool wait_connected() {
    for (int i = 0; i < 2000 && !shared_->connected.load(); ++i) Sleep(10);
    return shared_->connected.load();
  }
  bool connected() const { return shared_->connected.load(); }

 private:
  struct Shared {
    Receiver<SessionMessage> queue;
    DevToolsContext context;
    std::atomic<bool> connected{false};
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false;
  };
  std::shared_ptr<Shared> shared_;
  Sender<SessionMessage> requests_;
  Receiver<WebResult> results_;
};

class DevToolsWin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ScriptServer::instance().ready()) << "the scripted browser (" ZM_WS_SCRIPT_SERVER ") did not start";
  }
  static std::string url(const std::string& path) { return ScriptServer::instance().url(path); }
};

// ---------------------------------------------------------------- connecting

TEST_F(DevToolsWin, ConnectionFailuresGiveTheirDetails) {
  struct Row {
    std::string endpoint;
    std::string detail;
  };
  const std::vector<Row> rows = {
      {url("/refuse"), "WebSocket 업그레이드 거부 (HTTP 200)"},
      // Nothing listens on port 1 of the loopback: the connection is refused.
      {"ws://127.0.0.1:1/devtools/browser/x", "WinHttpSendRequest 실패 (code=12029)"},
      {"http://127.0.0.1:9222/x", "잘못된 WebSocket URL: http://127.0.0.1:9222/x"},
      {"ws://127.0.0.1:70000/x", "잘못된 WebSocket URL: ws://127.0.0.1:70000/x"},
      // Accepts and never answers: the handshake's own limit ends the wait.
      // Windows names it ERROR_WINHTTP_TIMEOUT; Wine 8 passes on the
      // socket's WSAETIMEDOUT.
      {url("/silent"), under_wine() ? "WinHttpReceiveResponse 실패 (code=10060)"
                                    : "WinHttpReceiveResponse 실패 (code=12002)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.endpoint);
    const auto started = Clock::now();
    std::expected<DevToolsSocket, std::string> socket = DevToolsSocket::connect(row.endpoint);
    ASSERT_FALSE(socket.has_value());
    EXPECT_EQ(socket.error(), row.detail);
    EXPECT_LT(Clock::now() - started, kResultGuard);
  }
}

TEST_F(DevToolsWin, AFailedConnectionIsDeliveredAndTheLoopReturnsUnconnected) {
  SessionUnderTest session(url("/refuse"));
  EXPECT_EQ(session.next_result(), WebResult(error(kBrowserConnectFailedKey, "WebSocket 업그레이드 거부 (HTTP 200)")));
  EXPECT_TRUE(session.wait_returned(kResultGuard));
  EXPECT_FALSE(session.connected());
  EXPECT_EQ(session.pending_result(), std::nullopt);
}

// ---------------------------------------------------------------- captures

TEST_F(DevToolsWin, ScriptedAnswersReachTheirResults) {
  struct Row {
    std::string script;
    WebResult expected;
  };
  // Commands are numbered from 1: the tabs, the attach, the evaluation, the
  // layout, the screenshot.
  const std::vector<Row> rows = {
      {"browser", web_result::Picture{kPng}},
      {"bad-json", error(kBrowserResponseFailedKey, "JSON")},
      {"targets-number", error(kNoPageTabKey, R"({"id": 1, "result": {"targetInfos": 5}})")},
      {"result-number", error(kNoPageTabKey, R"({"id": 1, "result": 5})")},
      {"data-number", error(kScreenshotNotReceivedKey, R"({"id": 5, "result": {"data": 5}})")},
      {"data-url-safe", error(kScreenshotNotReceivedKey, "base64")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    SessionUnderTest session(url("/ws/" + row.script));
    ASSERT_TRUE(session.wait_connected());
    session.capture();
    EXPECT_EQ(session.next_result(), std::optional<WebResult>(row.expected));
    // The session goes on serving after a hostile answer: the next capture
    // meets the same answer (with other command numbers in a quoted text).
    session.capture();
    const std::optional<WebResult> again = session.next_result();
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->index(), row.expected.index());
    if (const auto* failure = std::get_if<web_result::Error>(&*again)) {
      EXPECT_EQ(failure->key, std::get<web_result::Error>(row.expected).key);
    }
    EXPECT_TRUE(session.connected());
  }
}

TEST_F(DevToolsWin, AMessageOverTheCapEndsThatCaptureOnlyAndTheNextOneWorks) {
  // The first screenshot answer is about 300 KB, well over this cap; every
  // other answer is far below it.
  SessionUnderTest session(url("/ws/big-first"), nullptr, 100'000);
  session.capture();
  const std::optional<WebResult> first = session.next_result();
  EXPECT_EQ(first, std::optional<WebResult>(error(kScreenshotNotReceivedKey, "size")));
  session.capture();
  const std::optional<WebResult> second = session.next_result();
  EXPECT_EQ(second, std::optional<WebResult>(web_result::Picture{kPng}));
}

TEST_F(DevToolsWin, IdleLongerThanTheHandshakeLimitStillServes) {
  SessionUnderTest session(url("/ws/browser"));
  ASSERT_TRUE(session.wait_connected());
  // Longer than the handshake's limits, which must not reach the open
  // socket's receive.
  Sleep(static_cast<DWORD>(std::chrono::milliseconds(kHandshakeTimeout + 1500ms).count()));
  EXPECT_TRUE(session.connected());
  session.capture();
  const std::optional<WebResult> result = session.next_result();
  EXPECT_EQ(result, std::optional<WebResult>(web_result::Picture{kPng}));
}

// ---------------------------------------------------------------- the browser's window

TEST_F(DevToolsWin, AHiddenTabBringsTheBrowserWindowBackAndIsAskedAgain) {
  struct Row {
    const char* what;
    std::string script;
    bool with_window;
    WebResult expected;
  };
  const std::vector<Row> rows = {
      {"visible once the window is restored", "hidden-first", true, web_result::Picture{kPng}},
      {"hidden whatever happens", "hidden-always", true, error(kNoVisibleTabKey, "hidden=1, window=raised, retry=6")},
      {"no window to raise", "hidden-always", false, error(kNoVisibleTabKey, "hidden=1, window=none")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring title = L"zm-stand-in-window-" + std::to_wstring(GetTickCount64());
    std::unique_ptr<StandIn> browser = start_stand_in("", row.with_window ? title : L"");
    ASSERT_TRUE(browser);
    HWND window = nullptr;
    if (row.with_window) {
      window = FindWindowW(L"Chrome_WidgetWin_1", title.c_str());
      ASSERT_NE(window, nullptr);
      ASSERT_TRUE(IsIconic(window));
    }
    SessionUnderTest session(url("/ws/" + row.script), browser->process.get());
    session.capture();
    EXPECT_EQ(session.next_result(), std::optional<WebResult>(row.expected));
    if (window) {
      EXPECT_FALSE(IsIconic(window));
    }
  }
}

// ---------------------------------------------------------------- the end of a session

TEST_F(DevToolsWin, TheBrowserGoingMidCaptureFinishesTheCaptureAndEndsTheLoop) {
  struct Row {
    const char* what;
    std::string script;
    bool end_process;
  };
  const std::vector<Row> rows = {
      {"socket closed", "close-on-targets", false},
      {"process ended", "deaf/gone-mid-capture", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<StandIn> browser = start_stand_in(row.end_process ? "gone-mid-capture" : "");
    ASSERT_TRUE(browser);
    SessionUnderTest session(url("/ws/" + row.script), browser->process.get());
    ASSERT_TRUE(session.wait_connected());
    session.capture();
    if (row.end_process) {
      Sleep(200);  // the capture is under way: the deaf browser never answers
      TerminateProcess(browser->process.get(), 0);
    }
    const std::optional<WebResult> result = session.next_result();
    EXPECT_EQ(result, std::optional<WebResult>(error(kBrowserNotConnectedKey)));
    EXPECT_TRUE(session.wait_returned(kLivenessBound));
    EXPECT_FALSE(session.connected());
    EXPECT_EQ(session.pending_result(), std::nullopt);
  }
}

TEST_F(DevToolsWin, ShutdownReturnsPromptlyWhetherOrNotThePeerLetsGo) {
  struct Row {
    const char* what;
    std::string script;  // the token, when there is one, ties the stand-in to the socket
    std::string tie;
    bool with_stand_in;
    bool mid_capture;
  };
  const std::vector<Row> rows = {
      {"answering peer, idle", "browser", "", true, false},
      {"deaf peer, idle, browser ended", "deaf/idle-tied", "idle-tied", true, false},
      {"deaf peer, mid-capture, browser ended", "deaf/busy-tied", "busy-tied", true, true},
      {"deaf peer, idle, ending the browser changes nothing", "deaf", "", true, false},
      {"deaf peer, mid-capture, no browser to end", "deaf", "", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<StandIn> browser;
    if (row.with_stand_in) {
      browser = start_stand_in(row.tie);
      ASSERT_TRUE(browser);
    }
    SessionUnderTest session(url("/ws/" + row.script), browser ? browser->process.get() : nullptr);
    ASSERT_TRUE(session.wait_connected());
    if (row.mid_capture) {
      session.capture();
      Sleep(200);
    }
    const auto asked = Clock::now();
    session.shut_down();
    EXPECT_TRUE(session.wait_returned(kLivenessBound));
    EXPECT_LT(Clock::now() - asked, kLivenessBound);
    EXPECT_FALSE(session.connected());
    if (row.mid_capture) {
      const std::optional<WebResult> result = session.pending_result();
      EXPECT_EQ(result, std::optional<WebResult>(error(kBrowserNotConnectedKey)));
    }
    EXPECT_EQ(session.pending_result(), std::nullopt);
  }
}

TEST_F(DevToolsWin, ClosingTheSocketTakesTheGentlestWayThatWorks) {
  struct Row {
    const char* what;
    std::string path;
    std::string tie;
    bool with_stand_in;
    SocketEnding ending;
    bool browser_ended;
  };
  const std::vector<Row> rows = {
      {"the peer answers the close frame", "/ws/browser", "", true, SocketEnding::ReceiverEnded, false},
      {"the connection drops with the browser", "/ws/deaf/close-tied", "close-tied", true,
       SocketEnding::ReceiverEndedAfterTermination, true},
      {"nothing lets go", "/ws/deaf", "", true, SocketEnding::ReceiverLeftBehind, true},
      {"nothing lets go and there is no browser", "/ws/deaf", "", false, SocketEnding::ReceiverLeftBehind, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<StandIn> browser;
    if (row.with_stand_in) {
      browser = start_stand_in(row.tie);
      ASSERT_TRUE(browser);
    }
    std::expected<DevToolsSocket, std::string> socket = DevToolsSocket::connect(url(row.path));
    ASSERT_TRUE(socket.has_value()) << socket.error();
    auto [sender, queue] = make_channel<SessionMessage>();
    socket->start_receiver(sender);
    const auto started = Clock::now();
    EXPECT_EQ(socket->close(browser ? browser->process.get() : nullptr), row.ending);
    EXPECT_LT(Clock::now() - started, kLivenessBound);
    if (browser) {
      EXPECT_EQ(browser->ended(), row.browser_ended);
    }
    // An ending that was asked for is not reported as the socket closing.
    Sleep(100);
    EXPECT_EQ(queue.try_recv().has_value(), false);
  }
}

TEST_F(DevToolsWin, TheReceiverReportsAClosedSocketThatNobodyClosed) {
  std::expected<DevToolsSocket, std::string> socket = DevToolsSocket::connect(url("/ws/close-on-targets"));
  ASSERT_TRUE(socket.has_value()) << socket.error();
  auto [sender, queue] = make_channel<SessionMessage>();
  socket->start_receiver(sender);
  ASSERT_TRUE(socket->send_text(R"({"id":1,"method":"Target.getTargets"})"));
  const std::optional<SessionMessage> message = queue.recv_for(kResultGuard);
  ASSERT_TRUE(message.has_value());
  EXPECT_TRUE(std::holds_alternative<session_message::SocketClosed>(*message));
  EXPECT_EQ(socket->close(nullptr), SocketEnding::ReceiverEnded);
}

}  // namespace
}  // namespace zm

int main(int argc, char** argv) {
  // Started by the tests themselves as a stand-in for the browser's process.
  if (argc >= 2) {
    std::string argument(argv[1]);
    if (argument.starts_with("--zm-hold=") || argument.starts_with("--zm-sleep=") ||
        argument.starts_with("--zm-window=")) {
      return zm::run_stand_in(std::wstring(argument.begin(), argument.end()));
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
