#include "web/web_session_win.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "sys/thread_win.hpp"
#include "web/browser_env_win.hpp"
#include "web/browsers.hpp"
#include "web/devtools_win.hpp"
#include "web/launch.hpp"
#include "web/launch_win.hpp"
#include "web/messages.hpp"

namespace zm {

namespace {

// How often a starting browser's port file and exit are looked at; the
// session queue is listened to in between.
constexpr std::chrono::milliseconds kEndpointPollInterval{50};

struct SessionThread {
  std::string start_url;
  Receiver<SessionMessage> queue;
  Sender<SessionMessage> queue_sender;
  Sender<WebResult> results;
  std::function<void()> wake;
  std::shared_ptr<std::atomic<bool>> connected;
  std::size_t message_cap = kMaxMessageBytes;

  void deliver(WebResult result) {
    if (results.send(std::move(result)) && wake) wake();
  }

  void deliver_error(std::string_view key, std::string detail = {}) {
    deliver(web_result::Error{std::string(key), std::move(detail)});
  }

  enum class Outcome { Finished, TryNext };

  // Waits for the launched browser's endpoint and, once it is there, serves
  // the session through it. Finished when the session is over (served, or
  // Shutdown): no further candidate is tried.
  Outcome wait_and_serve(const std::string& exe, LaunchedBrowser browser, const std::string& profile,
                         LaunchFailures& failures) {
    const auto launched_at = std::chrono::steady_clock::now();
    for (;;) {
      const std::optional<std::string> port_file = read_port_file(profile);
      const std::optional<std::uint32_t> exit_code = exit_code_if_ended(browser.process.get());
      const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                               launched_at);
      const EndpointWaitStep step = endpoint_wait_step(port_file, exit_code, since);
      switch (step.kind) {
        case EndpointWaitStep::Kind::Connect: {
          DevToolsContext context;
          context.endpoint = step.endpoint;
          context.browser_pid = browser.pid;
          context.browser_process = browser.process.get();
          context.queue = &queue;
          context.queue_sender = queue_sender;
          context.deliver = [this](WebResult result) { deliver(std::move(result)); };
          context.connected = connected.get();
          context.message_cap = message_cap;
          run_devtools_session(context);
          clean_up_browser(std::move(browser), profile);
          return Outcome::Finished;
        }
        case EndpointWaitStep::Kind::Exited:
          failures.add_exit(exe, step.exit_code);
          clean_up_browser(std::move(browser), profile);
          return Outcome::TryNext;
        case EndpointWaitStep::Kind::TimedOut:
          failures.add_timeout(exe);
          clean_up_browser(std::move(browser), profile);
          return Outcome::TryNext;
        case EndpointWaitStep::Kind::KeepWaiting:
          break;
      }
      std::optional<SessionMessage> message = queue.recv_for(kEndpointPollInterval);
      if (!message) continue;
      if (std::holds_alternative<session_message::Capture>(*message)) {
        deliver_error(kBrowserNotConnectedKey);
      } else if (std::holds_alternative<session_message::Shutdown>(*message)) {
        clean_up_browser(std::move(browser), profile);
        return Outcome::Finished;
      }
      // Anything else belongs to no connection yet.
    }
  }

  // Makes the profile folder, launches `exe` and serves the session if the
  // browser can be reached.
  Outcome try_candidate(const std::string& exe, bool elevated, LaunchFailures& failures) {
    const std::optional<std::string> temp = temp_folder();
    if (!temp) {
      failures.add_launch_failure(exe, GetLastError());
      return Outcome::TryNext;
    }
    const auto profile = create_profile_folder(*temp, system_random, create_folder_exclusive);
    if (!profile) {
      failures.add_launch_failure(exe, profile_failure_error(profile.error()));
      return Outcome::TryNext;
    }
    const std::optional<std::string> command = browser_command_line(exe, *profile, start_url);
    if (!command) {
      failures.add_launch_failure(exe, kUnsafeCommandError);
      delete_profile_folder(*profile, 1, {});
      return Outcome::TryNext;
    }
    auto browser = launch_browser(*command, elevated);
    if (!browser) {
      failures.add_launch_failure(exe, browser.error());
      // Nothing ran in it: the folder we made goes at once.
      delete_profile_folder(*profile, 1, {});
      return Outcome::TryNext;
    }
    return wait_and_serve(exe, std::move(*browser), *profile, failures);
  }

  void run() {
    const std::vector<std::string> candidates = find_browsers();
    if (candidates.empty()) {
      deliver_error(kBrowserExeNotFoundKey);
    } else {
      const bool elevated = is_elevated();
      LaunchFailures failures;
      bool finished = false;
      for (const std::string& exe : candidates) {
        if (try_candidate(exe, elevated, failures) == Outcome::Finished) {
          finished = true;
          break;
        }
      }
      if (!finished) deliver_error(failures.key(), failures.detail(elevated));
    }
    connected->store(false);
    answer_waiting_captures();
    deliver(web_result::BrowserClosed{});
  }

  // A capture asked for just as the browser went found no loop to take it;
  // it still gets its answer, or the UI would wait for it with nothing
  // coming but the browser's end.
  void answer_waiting_captures() {
    while (std::optional<SessionMessage> message = queue.try_recv()) {
      if (std::holds_alternative<session_message::Capture>(*message)) deliver_error(kBrowserNotConnectedKey);
    }
  }
};

}  // namespace

std::vector<std::string> find_browsers() {
  Win32BrowserEnv env;
  return find_browsers(env);
}

WebSession open_web_session(WebSessionSettings settings) {
  auto [request_sender, request_receiver] = make_channel<SessionMessage>();
  auto [result_sender, result_receiver] = make_channel<WebResult>();
  WebSession session;
  session.requests = request_sender;
  session.results = std::move(result_receiver);
  auto thread = std::make_shared<SessionThread>(SessionThread{std::move(settings.start_url),
                                                              std::move(request_receiver),
                                                              std::move(request_sender),
                                                              std::move(result_sender),
                                                              std::move(settings.wake),
                                                              session.connected,
                                                              settings.message_cap});
  session.thread = spawn_joinable([thread] { thread->run(); });
  return session;
}

namespace {

struct WindowSearch {
  DWORD process_id = 0;
  HWND found = nullptr;
};

BOOL CALLBACK visit_window(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
  DWORD owner_pid = 0;
  GetWindowThreadProcessId(window, &owner_pid);
  if (owner_pid != search.process_id) return TRUE;
  // The class name is read with room for one character more than the 32
  // compared, so a longer name that merely begins the same never matches.
  wchar_t class_name[33] = {};
  const int length = GetClassNameW(window, class_name, 33);
  if (std::wstring_view(class_name, length > 0 ? static_cast<std::size_t>(length) : 0) != L"Chrome_WidgetWin_1") {
    return TRUE;
  }
  search.found = window;
  return FALSE;
}

}  // namespace

HWND find_browser_window(DWORD process_id) {
  WindowSearch search{process_id, nullptr};
  EnumWindows(visit_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace zm
