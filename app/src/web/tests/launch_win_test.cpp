// Finding, launching and cleaning up after browsers with real processes:
// the stand-in browser (zm_fake_browser.exe, built beside this test) is
// copied under a browser's name into test folders that discovery is pointed
// at, and behaves as its mode file says.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sys/tests/file_tree_win.hpp"
#include "web/launch.hpp"
#include "web/launch_win.hpp"
#include "web/messages.hpp"
#include "web/web_session_win.hpp"
#include "win/wide.hpp"
#include "win_test_support.hpp"

namespace zm {
namespace {

using namespace std::chrono_literals;

// Where the program folders hold each browser, as discovery looks for them below each folder.
constexpr const wchar_t* kEdgeBelow = L"Microsoft\\Edge\\Application\\msedge.exe";
constexpr const wchar_t* kChromeBelow = L"Google\\Chrome\\Application\\chrome.exe";
// The per-user default choice for https links; the tests write and delete its ProgId values under
// HKEY_CURRENT_USER.
constexpr const wchar_t* kUrlAssociations = L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\";
// The per-user registered locations of executables, one subkey per file name.
constexpr const wchar_t* kAppPaths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";


void set_registry_text(const std::wstring& key_path, const wchar_t* name, DWORD type, const std::wstring& text) {
  HKEY key = nullptr;
  // The key is created if missing; a failing ASSERT returns from this void function at once.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Closes the key on every way out, a failing ASSERT below included.
  const UniqueRegKey owner(key);
  // The size is in bytes and counts the terminating NUL.
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

// The processes running from a file of this name.
std::vector<DWORD> processes_named(const wchar_t* exe) {
  std::vector<DWORD> found;
  // Process32FirstW fails on a bad snapshot handle, so the loop then finds nothing.
  const UniqueHandle snapshot = adopt_file_handle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    // Only the executable's file name is compared, case-insensitively, so every process started
    // from any copy of that name counts.
    if (lstrcmpiW(entry.szExeFile, exe) == 0) found.push_back(entry.th32ProcessID);
  }
  return found;
}

// A zero timeout only samples the handle: signalled means the process has ended.
bool has_ended(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

// Renders a result for failure messages: an Error as key and detail, anything else as the name of
// its kind.
std::string error_text(const WebResult& result) {
  if (const auto* error = std::get_if<web_result::Error>(&result)) return error->key + " | " + error->detail;
  return std::holds_alternative<web_result::BrowserClosed>(result) ? "BrowserClosed" : "Picture";
}

// All results in order, for the message of an assertion on their count.
std::string describe(const std::vector<WebResult>& results) {
  std::string text;
  for (const WebResult& result : results) text += "[" + error_text(result) + "] ";
  return text;
}

// Each test gets its own folder tree, with the environment variables discovery and profile
// creation read pointed into it, and the registry keys discovery reads cleared before and after.
class WebLaunchTest : public test::FileTreeTest {
 public:
  using FileTreeTest::base_;
  using FileTreeTest::path;

  // The originals are saved before anything is changed, so TearDown can put each one back, or
  // remove it if it was absent.
  void SetUp() override {
    FileTreeTest::SetUp();
    for (const wchar_t* name : {L"ProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)", L"LOCALAPPDATA", L"TEMP",
                                L"TMP"}) {
      saved_.push_back({name, variable(name)});
    }
    // Every program folder discovery looks at is one of ours, so only the
    // stand-ins installed by a test are found.
    for (const wchar_t* folder : {L"prog64", L"prog", L"prog86", L"local", L"temp dir"}) {
      test::make_dir(path(folder));
    }
    // Each variable names its own folder, so a found path shows which one discovery used.
    SetEnvironmentVariableW(L"ProgramW6432", path(L"prog64").c_str());
    SetEnvironmentVariableW(L"ProgramFiles", path(L"prog").c_str());
    SetEnvironmentVariableW(L"ProgramFiles(x86)", path(L"prog86").c_str());
    SetEnvironmentVariableW(L"LOCALAPPDATA", path(L"local").c_str());
    // The profiles land here: a temporary folder with a blank in its path.
    SetEnvironmentVariableW(L"TEMP", path(L"temp dir").c_str());
    SetEnvironmentVariableW(L"TMP", path(L"temp dir").c_str());
    // Clears what an earlier test left, so discovery finds only the program folders set above.
    clear_registry();
    // As for the program itself, a desktop with its shell: an elevated
    // launch then goes through the shell's token (without a shell process it
    // falls back to CreateProcessW).
    GetDesktopWindow();
    // Waits up to ten seconds for a shell process; the result is not checked, so setup goes on
    // without one.
    test::poll_until([] { return !processes_named(L"explorer.exe").empty(); }, 10s);
  }

  void TearDown() override {
    clear_registry();
    // Whatever a failed test left running holds files of the folder.
    for (const wchar_t* exe : {L"msedge.exe", L"chrome.exe"}) {
      for (const DWORD pid : processes_named(exe)) {
        // Only ids still openable with the rights to end and wait on them are ended.
        if (const UniqueHandle process{OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)}) {
          TerminateProcess(process.get(), 1);
          WaitForSingleObject(process.get(), 5000);
        }
      }
    }
    for (const auto& [name, value] : saved_) {
      // A null value deletes the variable, restoring one that did not exist before the test.
      SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    }
    FileTreeTest::TearDown();
  }

  // The buffer holds the longest value a Windows environment variable can have.
  static std::optional<std::wstring> variable(const wchar_t* name) {
    std::wstring value(32768, L'\0');
    // GetEnvironmentVariableW also returns 0 for a variable that is set but empty; clearing the
    // last error first keeps such a variable as an empty string instead of taking it as absent.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    value.resize(length);
    return value;
  }

  // Deletes both the registered paths and both default-choice keys; deleting a key that is not
  // there is harmless and its result is ignored.
  static void clear_registry() {
    for (const wchar_t* exe : {L"msedge.exe", L"chrome.exe"}) {
      RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kAppPaths) + exe).c_str());
    }
    for (const wchar_t* choice : {L"UserChoiceLatest", L"UserChoice"}) {
      RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kUrlAssociations) + choice).c_str());
    }
  }

  // Copies the stand-in to `folder`\`below` and gives it `mode`; the path.
  std::wstring install(const std::wstring& folder, const std::wstring& below, const std::string& mode) {
    // Each folder between `folder` and the file is created in turn, starting past the separator
    // that joins them; folders that already exist make CreateDirectoryW fail, which is ignored.
    const std::wstring target = test::join(folder, below);
    for (std::size_t slash = target.find(L'\\', folder.size() + 1); slash != std::wstring::npos;
         slash = target.find(L'\\', slash + 1)) {
      CreateDirectoryW(target.substr(0, slash).c_str(), nullptr);
    }
    EXPECT_TRUE(CopyFileW((test::exe_folder() + L"\\zm_fake_browser.exe").c_str(), target.c_str(), FALSE))
        << "error " << GetLastError();
    const std::wstring dir = target.substr(0, target.find_last_of(L'\\'));
    test::write_file(test::join(dir, L"fake_browser.mode"), mode);
    return target;
  }

  static std::string log_beside(const std::wstring& exe) {
    return test::read_file(test::join(exe.substr(0, exe.find_last_of(L'\\')), L"fake_browser.log")).value_or("");
  }

  // The profile folders in the temporary folder.
  std::set<std::wstring> profiles() const {
    // Only entries directly in the temporary folder, with no separator, and named like a profile
    // are counted.
    std::set<std::wstring> found;
    for (const std::wstring& entry : test::list_tree(path(L"temp dir"))) {
      if (entry.rfind(L"zmcap_", 0) == 0 && entry.find(L'\\') == std::wstring::npos) found.insert(entry);
    }
    return found;
  }

  // Opens a session and collects its results up to BrowserClosed.
  struct Run {
    std::vector<WebResult> results;
    int wakes = 0;
  };
  // `meanwhile` runs on the open session before any result is read, so a test can send a request
  // at the very start.
  static Run run_session(const std::function<void(WebSession&)>& meanwhile = {}) {
    // Shared with the callback, which the session holds by value, so the count stays valid
    // whatever thread calls it.
    auto wakes = std::make_shared<std::atomic<int>>(0);
    WebSession session = open_web_session({"https://example.test/start?a=1", [wakes] { ++*wakes; }});
    if (meanwhile) meanwhile(session);
    Run run;
    // A hang guard only: every run here ends within about 11 s.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    // Results are gathered until BrowserClosed, the last thing a session reports.
    while (std::chrono::steady_clock::now() < give_up) {
      std::optional<WebResult> result = session.results.recv_for(100ms);
      if (!result) continue;
      run.results.push_back(std::move(*result));
      if (std::holds_alternative<web_result::BrowserClosed>(run.results.back())) break;
    }
    // Dropping the session before reading the count lets every wake the session makes reach it.
    session = WebSession{};
    run.wakes = wakes->load();
    return run;
  }

  // Waits until the detached clean-up removed every profile folder.
  void expect_profiles_deleted() {
    // The clean-up runs apart from the session, so deletion is polled; on failure the first folder
    // left is named.
    EXPECT_TRUE(test::poll_until([&] { return profiles().empty(); }, 10s))
        << "left: " << (profiles().empty() ? "" : from_wide(*profiles().begin()));
  }

  void expect_no_browser_running() {
    EXPECT_TRUE(test::poll_until(
        [] { return processes_named(L"msedge.exe").empty() && processes_named(L"chrome.exe").empty(); }, 10s));
  }

  // Each variable's name with its value before the test, nullopt when it was not set.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

// ---------------------------------------------------------------- discovery

TEST_F(WebLaunchTest, DiscoveryFindsInstalledBrowsersInPreferenceOrder) {
  // Each case names what discovery should return, in order, as paths below the test folder.
  struct Case {
    const char* label;
    std::function<void(WebLaunchTest&)> arrange;
    std::vector<std::wstring> expected;  // below the test folder
  };
  const std::wstring edge_prog = test::join(L"prog", kEdgeBelow);
  const std::wstring chrome_prog = test::join(L"prog", kChromeBelow);
  const auto both_in_prog = [](WebLaunchTest& t) {
    t.install(t.path(L"prog"), kEdgeBelow, "silent");
    t.install(t.path(L"prog"), kChromeBelow, "silent");
  };
  // The first case shows Edge before Chrome, and for Edge the prog86 copy before the local one;
  // the prog64 entry named chrome.exe is a folder and is skipped.
  const Case cases[] = {
      {"program folders in their order; a folder named like the browser is no browser",
       [](WebLaunchTest& t) {
         t.install(t.path(L"local"), kEdgeBelow, "silent");
         t.install(t.path(L"prog86"), kEdgeBelow, "silent");
         CreateDirectoryW(t.path(L"prog64\\Google").c_str(), nullptr);
         CreateDirectoryW(t.path(L"prog64\\Google\\Chrome").c_str(), nullptr);
         CreateDirectoryW(t.path(L"prog64\\Google\\Chrome\\Application").c_str(), nullptr);
         test::make_dir(t.path(L"prog64\\Google\\Chrome\\Application\\chrome.exe"));
         t.install(t.path(L"prog"), kChromeBelow, "silent");
       },
       {test::join(L"prog86", kEdgeBelow), test::join(L"local", kEdgeBelow), chrome_prog}},
      {"registered paths first, expanded; a stale one is skipped",
       [](WebLaunchTest& t) {
         t.install(t.path(L"apps"), L"msedge.exe", "silent");
         SetEnvironmentVariableW(L"ZM_TEST_APPS", t.path(L"apps").c_str());
         // REG_EXPAND_SZ with a variable: the found path must be the expanded one.
         set_registry_text(std::wstring(kAppPaths) + L"msedge.exe", L"", REG_EXPAND_SZ, L"%ZM_TEST_APPS%\\msedge.exe");
         // A registered path to a file that does not exist is left out of the list.
         set_registry_text(std::wstring(kAppPaths) + L"chrome.exe", L"", REG_SZ, t.path(L"removed\\chrome.exe"));
         t.install(t.path(L"prog"), kEdgeBelow, "silent");
         t.install(t.path(L"prog"), kChromeBelow, "silent");
       },
       {L"apps\\msedge.exe", edge_prog, chrome_prog}},
      {"a registered path that repeats a program folder's is kept once",
       [](WebLaunchTest& t) {
         t.install(t.path(L"prog"), kChromeBelow, "silent");
         // The same file as the program-folder copy, spelled with other case and forward slashes;
         // only one entry remains, and it has this spelling.
         const std::wstring spelled = t.base_ + L"\\PROG/google/chrome/application/CHROME.EXE";
         set_registry_text(std::wstring(kAppPaths) + L"chrome.exe", L"", REG_SZ, spelled);
       },
       {L"PROG/google/chrome/application/CHROME.EXE"}},
      {"the newer default-browser choice decides over the older one",
       [both_in_prog](WebLaunchTest& t) {
         both_in_prog(t);
         set_registry_text(std::wstring(kUrlAssociations) + L"UserChoiceLatest", L"ProgId", REG_SZ, L"ChromeHTML");
         set_registry_text(std::wstring(kUrlAssociations) + L"UserChoice", L"ProgId", REG_SZ, L"MSEdgeHTM");
       },
       {chrome_prog, edge_prog}},
      {"the older choice when there is no newer one",
       [both_in_prog](WebLaunchTest& t) {
         both_in_prog(t);
         // A ProgId with a suffix after "ChromeHTML" still picks Chrome.
         set_registry_text(std::wstring(kUrlAssociations) + L"UserChoice", L"ProgId", REG_SZ, L"ChromeHTML.ABC");
       },
       {chrome_prog, edge_prog}},
      {"another default browser: the table's order",
       [both_in_prog](WebLaunchTest& t) {
         both_in_prog(t);
         // An unknown newer choice decides alone: the older ChromeHTML below it is not consulted,
         // and the table order applies.
         set_registry_text(std::wstring(kUrlAssociations) + L"UserChoiceLatest", L"ProgId", REG_SZ, L"FirefoxURL-1");
         set_registry_text(std::wstring(kUrlAssociations) + L"UserChoice", L"ProgId", REG_SZ, L"ChromeHTML");
       },
       {edge_prog, chrome_prog}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    clear_registry();
    for (const wchar_t* folder : {L"prog64", L"prog", L"prog86", L"local", L"apps"}) {
      delete_tree(path(folder));
      test::make_dir(path(folder));
    }
    c.arrange(*this);
    std::vector<std::string> expected;
    for (const std::wstring& below : c.expected) expected.push_back(from_wide(path(below)));
    EXPECT_EQ(find_browsers(), expected);
  }
  // The variable was set only for the expanded registry path; it is removed so it does not outlive
  // the test.
  SetEnvironmentVariableW(L"ZM_TEST_APPS", nullptr);
}

// ---------------------------------------------------------------- launch

TEST_F(WebLaunchTest, NoBrowserAtAll) {
  // Two results with no browser installed: the not-found error with an empty detail, then the end,
  // each with its own wake.
  const Run run = run_session();
  ASSERT_EQ(run.results.size(), 2u);
  EXPECT_EQ(run.results[0], WebResult(web_result::Error{std::string(kBrowserExeNotFoundKey), ""}));
  EXPECT_EQ(run.results[1], WebResult(web_result::BrowserClosed{}));
  EXPECT_EQ(run.wakes, 2);
}

// The request reaches the queue before the thread has even looked for a
// browser; with none there the thread goes without serving it, and must still
// answer it before reporting the end.
TEST_F(WebLaunchTest, ACaptureAskedAsTheSessionEndsIsAnswered) {
  bool sent = false;
  // The capture is sent before any result is read.
  const Run run = run_session([&](WebSession& session) { sent = session.requests.send(session_message::Capture{}); });
  ASSERT_TRUE(sent);
  ASSERT_EQ(run.results.size(), 3u);
  EXPECT_EQ(run.results[0], WebResult(web_result::Error{std::string(kBrowserExeNotFoundKey), ""}));
  // The capture gets its answer between the launch error and BrowserClosed.
  EXPECT_EQ(run.results[1], WebResult(web_result::Error{std::string(kBrowserNotConnectedKey), ""}));
  EXPECT_EQ(run.results[2], WebResult(web_result::BrowserClosed{}));
}

TEST_F(WebLaunchTest, LogsTheExactCommandLineAndDeletesTheProfile) {
  const std::wstring chrome = install(path(L"prog"), kChromeBelow, "exit 0");
  const Run run = run_session();

  const std::string log = log_beside(chrome);
  // The folder name "temp dir" holds a blank, so this shows the profile path quoted inside the
  // switch.
  const std::string before = "\"" + from_wide(chrome) + "\" --user-data-dir=\"" + from_wide(path(L"temp dir")) +
                             "\\zmcap_";
  const std::string after =
      "\" --remote-debugging-port=0 --no-first-run --no-default-browser-check --disable-sync "
      "--disable-features=msEdgeSignin,EdgeSyncPromo,IdentityConsistency,AsyncDns "
      "--disable-blink-features=AutomationControlled --test-type https://example.test/start?a=1\n";
  // The length pins the drawn part to exactly kProfileRandomLength characters, so the three pieces
  // checked below cover the whole log.
  ASSERT_EQ(log.size(), before.size() + kProfileRandomLength + after.size()) << log;
  EXPECT_EQ(log.substr(0, before.size()), before);
  const std::string drawn = log.substr(before.size(), kProfileRandomLength);
  // Every drawn character must come from the profile alphabet.
  EXPECT_EQ(drawn.find_first_not_of(kProfileAlphabet), std::string::npos) << drawn;
  EXPECT_EQ(log.substr(before.size() + kProfileRandomLength), after);

  ASSERT_EQ(run.results.size(), 2u);
  // An elevated test run adds a last line "elevated" to the detail.
  const std::string elevated = is_elevated() ? "\nelevated" : "";
  EXPECT_EQ(run.results[0],
            WebResult(web_result::Error{std::string(kBrowserConnectFailedKey), "chrome.exe: exit code=0" + elevated}));
  EXPECT_EQ(run.results[1], WebResult(web_result::BrowserClosed{}));
  expect_profiles_deleted();
}

TEST_F(WebLaunchTest, LaunchFailuresAndTheKeyTheyLeadTo) {
  struct Case {
    const char* label;
    const char* edge;    // "" for a file that is no program
    const char* chrome;  // nullptr: not installed
    std::string_view key;
    const char* second_line;
  };
  // Edge is a file that is no program, so launching it fails; in the second case Chrome then
  // starts and ends, and the key moves to connecting.
  const Case cases[] = {
      {"nothing could be started", "", nullptr, kBrowserLaunchFailedKey, nullptr},
      {"one started and ended", "", "exit 3", kBrowserConnectFailedKey, "chrome.exe: exit code=3"},
  };
  // The prog folder is rebuilt for each case, so a Chrome from an earlier case is not found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    delete_tree(path(L"prog"));
    test::make_dir(path(L"prog"));
    const std::wstring edge = install(path(L"prog"), kEdgeBelow, "silent");
    // The copy is replaced by text under the same name, so discovery still finds it but it cannot
    // be started.
    ASSERT_TRUE(DeleteFileW(edge.c_str()));
    test::write_file(edge, "this is not a program");
    if (c.chrome) install(path(L"prog"), kChromeBelow, c.chrome);

    const Run run = run_session();
    ASSERT_EQ(run.results.size(), 2u) << describe(run.results);
    const auto* error = std::get_if<web_result::Error>(&run.results[0]);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->key, c.key);
    std::vector<std::string> lines;
    // Splits the detail at each line break; `start <= size` keeps a last empty piece, so an empty
    // detail gives one empty line.
    for (std::size_t start = 0; start <= error->detail.size();) {
      const std::size_t end = std::min(error->detail.find('\n', start), error->detail.size());
      lines.push_back(error->detail.substr(start, end - start));
      start = end + 1;
    }
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("msedge.exe: launch code=", 0), 0u) << lines[0];
    // The launch error number depends on the system, so only its presence after the label is
    // checked.
    EXPECT_GT(lines[0].size(), std::string("msedge.exe: launch code=").size());
    std::size_t next = 1;
    if (c.second_line) {
      ASSERT_GT(lines.size(), next);
      EXPECT_EQ(lines[next++], c.second_line);
    }
    if (is_elevated()) {
      ASSERT_GT(lines.size(), next);
      EXPECT_EQ(lines[next++], "elevated");
    }
    // No line is allowed beyond those expected.
    EXPECT_EQ(lines.size(), next);
    // The folder made for the launch that never happened goes too.
    expect_profiles_deleted();
  }
}

TEST_F(WebLaunchTest, BrokenFirstBrowserThenOneThatNeverAnswers) {
  // 3221225781 is 0xC0000135, so the detail shows it in hex.
  install(path(L"prog"), kEdgeBelow, "exit 3221225781");
  // A silent Chrome never writes its port file, so the wait runs to its ten seconds.
  install(path(L"prog"), kChromeBelow, "silent");
  const Run run = run_session();

  ASSERT_EQ(run.results.size(), 2u) << describe(run.results);
  std::string detail = "msedge.exe: exit code=0xC0000135\nchrome.exe: timeout 10s";
  if (is_elevated()) detail += "\nelevated";
  EXPECT_EQ(run.results[0], WebResult(web_result::Error{std::string(kBrowserConnectFailedKey), detail}));
  EXPECT_EQ(run.results[1], WebResult(web_result::BrowserClosed{}));
  EXPECT_EQ(run.wakes, 2);
  // The silent Chrome must be ended by the session, not left running.
  expect_no_browser_running();
  expect_profiles_deleted();
}

TEST_F(WebLaunchTest, CaptureBeforeTheEndpointAndDroppingTheSessionWhileWaiting) {
  const std::wstring chrome = install(path(L"prog"), kChromeBelow, "silent");
  auto wakes = std::make_shared<std::atomic<int>>(0);
  // The session is on the heap so it can be dropped from another thread below.
  auto session = std::make_unique<WebSession>(open_web_session({"about:blank", [wakes] { ++*wakes; }}));
  // Running, not merely created: its first act is to log its start.
  ASSERT_TRUE(test::poll_until([&] { return log_beside(chrome).find("--user-data-dir=") != std::string::npos; }, 10s));
  // The profile folder exists while the browser is still waiting for its endpoint.
  ASSERT_EQ(profiles().size(), 1u);

  session->requests.send(session_message::Capture{});
  const std::optional<WebResult> answer = session->results.recv_for(5s);
  ASSERT_TRUE(answer.has_value());
  // With no connection yet, a capture is answered at once with the not-connected error.
  EXPECT_EQ(*answer, WebResult(web_result::Error{std::string(kBrowserNotConnectedKey), ""}));
  // The UI is woken right after the result is queued, not before.
  EXPECT_TRUE(test::poll_until([&] { return wakes->load() == 1; }, 5s)) << wakes->load();
  // The wait for the endpoint has not finished, so the session is not connected.
  EXPECT_FALSE(session->is_connected());

  // Leaving the mode: the session thread ends long before the browser's
  // 10 s would have run out (the bound is a hang guard).
  auto dropped = std::async(std::launch::async, [&] { session.reset(); });
  ASSERT_EQ(dropped.wait_for(5s), std::future_status::ready);
  expect_no_browser_running();
  expect_profiles_deleted();
}

TEST_F(WebLaunchTest, EndpointPublishedHandsTheBrowserOverAndCleansUpAfter) {
  // The port file names a port where nothing listens: the connection fails
  // at once, and the session still ends with the browser and its profile.
  install(path(L"prog"), kChromeBelow, "port 1 /devtools/browser/0d9b1e7c");
  const Run run = run_session();

  ASSERT_GE(run.results.size(), 1u);
  EXPECT_EQ(run.results.back(), WebResult(web_result::BrowserClosed{}));
  // The results before the end may vary with how the connection fails; none may be a wait timeout
  // or a browser exit.
  for (std::size_t i = 0; i + 1 < run.results.size(); ++i) {
    // Whatever the connection reported, the wait itself did not fail.
    EXPECT_EQ(error_text(run.results[i]).find("timeout"), std::string::npos) << error_text(run.results[i]);
    EXPECT_EQ(error_text(run.results[i]).find("exit code"), std::string::npos) << error_text(run.results[i]);
  }
  // Every result, BrowserClosed included, comes with exactly one wake.
  EXPECT_EQ(static_cast<std::size_t>(run.wakes), run.results.size());
  expect_no_browser_running();
  expect_profiles_deleted();
}

// ---------------------------------------------------------------- clean-up

TEST_F(WebLaunchTest, CleanUpEndsTheBrowserAndDeletesItsProfileWithoutFollowingLinks) {
  const std::wstring chrome = install(path(L"prog"), kChromeBelow, "silent");
  // A file outside the profile that a link inside it points to; it must survive the clean-up.
  make_outside();
  test::make_dir(path(L"profile"));
  test::make_dir(path(L"profile\\Default"));
  test::write_file(path(L"profile\\Default\\Preferences"), "{}");
  test::write_file(path(L"profile\\Local State"), "{}");
  // The link kind returned decides below what the clean-up is expected to remove.
  const test::LinkKind kind = make_link(path(L"profile\\SingletonCookie"), path(L"outside\\linked"));

  auto launched = launch_browser("\"" + from_wide(chrome) + "\" --user-data-dir=\"" + from_wide(path(L"profile")) +
                                     "\"",
                                 false);
  ASSERT_TRUE(launched.has_value()) << "error " << launched.error();
  EXPECT_NE(launched->created, 0u);
  EXPECT_NE(launched->job, nullptr);
  // A handle of its own lets the test see the process end after the launched value has been handed
  // over.
  const UniqueHandle watch(OpenProcess(SYNCHRONIZE, FALSE, launched->pid));
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(has_ended(watch.get()));

  // The launched browser is moved in, so the clean-up owns its handles from here.
  clean_up_browser(std::move(*launched), from_wide(path(L"profile")));

  EXPECT_EQ(WaitForSingleObject(watch.get(), 10000), WAIT_OBJECT_0);
  if (kind == test::LinkKind::Windows) {
    // With a Windows link the whole profile goes, while the linked file outside stays.
    EXPECT_TRUE(test::poll_until([&] { return !test::exists(path(L"profile")); }, 10s));
  } else {
    // No Win32 call removes a host's link: all else goes, the link stays.
    EXPECT_TRUE(test::poll_until(
        [&] { return test::list_tree(path(L"profile")) == std::set<std::wstring>{L"SingletonCookie"}; }, 10s));
  }
  expect_outside_intact();
}

TEST_F(WebLaunchTest, DroppingALaunchedBrowserEndsItThroughItsJob) {
  const std::wstring chrome = install(path(L"prog"), kChromeBelow, "silent");
  // The second argument follows whether the test runs elevated, so the elevated way of launching
  // is taken when it applies.
  auto launched = launch_browser("\"" + from_wide(chrome) + "\"", is_elevated());
  ASSERT_TRUE(launched.has_value()) << "error " << launched.error();
  const UniqueHandle watch(OpenProcess(SYNCHRONIZE, FALSE, launched->pid));
  ASSERT_NE(watch, nullptr);
  ASSERT_NE(launched->job, nullptr);
  EXPECT_FALSE(has_ended(watch.get()));
  *launched = LaunchedBrowser{};
  EXPECT_EQ(WaitForSingleObject(watch.get(), 10000), WAIT_OBJECT_0);
}

TEST_F(WebLaunchTest, OnlyTrueDescendantsAreEnded) {
  const std::wstring child_exe = install(path(L"prog"), kChromeBelow, "silent");
  test::make_dir(path(L"other"));
  const std::wstring other_exe = install(path(L"other"), L"msedge.exe", "silent");
  // The root: a shell that starts the stand-in as its child and waits for
  // it, like a browser starting its helpers.
  std::wstring root_command = L"cmd.exe /c \"\"" + child_exe + L"\"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION root{};
  ASSERT_TRUE(CreateProcessW(nullptr, root_command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &root))
      << GetLastError();
  const UniqueHandle root_process(root.hProcess);
  const UniqueHandle root_thread(root.hThread);
  std::wstring other_command = L"\"" + other_exe + L"\"";
  PROCESS_INFORMATION other{};
  ASSERT_TRUE(CreateProcessW(nullptr, other_command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &other));
  const UniqueHandle other_process(other.hProcess);
  const UniqueHandle other_thread(other.hThread);

  // Waits for cmd to have started the child; only one chrome.exe may run.
  ASSERT_TRUE(test::poll_until([] { return processes_named(L"chrome.exe").size() == 1; }, 10s));
  const DWORD child_pid = processes_named(L"chrome.exe").front();
  const UniqueHandle child(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child_pid));
  ASSERT_NE(child, nullptr);
  bool parent_is_root = false;
  for (const ProcessRecord& record : process_snapshot()) {
    if (record.pid == child_pid) parent_is_root = record.parent_pid == root.dwProcessId;
  }
  // The parent id is what end_descendants follows, so the test stops here if the shell did not
  // start the child itself.
  ASSERT_TRUE(parent_is_root) << "the shell did not start the child itself";
  const std::uint64_t root_created = process_creation_time(root_process.get());
  ASSERT_NE(root_created, 0u);

  // A root that claims to be younger than the child is another process
  // that took over a recycled id: its "child" is left alone.
  end_descendants(root.dwProcessId, process_creation_time(child.get()) + 1);
  // Gives a wrongly ending call time to act before the child is checked.
  Sleep(300);
  EXPECT_FALSE(has_ended(child.get()));

  // The browser is ended first, then what it started.
  TerminateProcess(root_process.get(), 1);
  WaitForSingleObject(root_process.get(), 5000);
  // With the root ended and its real creation time given, its child is found through the parent id
  // and ended.
  end_descendants(root.dwProcessId, root_created);
  EXPECT_EQ(WaitForSingleObject(child.get(), 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(has_ended(other_process.get()));

  // Ended here because no clean-up owns it.
  TerminateProcess(other_process.get(), 1);
  WaitForSingleObject(other_process.get(), 5000);
}

TEST(WebLaunchPieces, ProfileFolderIsCreatedOnlyWhereNothingIs) {
  const std::optional<std::string> temp = temp_folder();
  ASSERT_TRUE(temp.has_value());
  // The temporary folder comes without a trailing backslash, so paths are joined with one.
  EXPECT_NE(temp->back(), '\\');
  // The process id in the name keeps concurrent test runs apart.
  const std::string folder = *temp + "\\zm_launch_exclusive_" + std::to_string(GetCurrentProcessId());
  EXPECT_EQ(create_folder_exclusive(folder).outcome, FolderCreation::Outcome::Created);
  EXPECT_EQ(create_folder_exclusive(folder).outcome, FolderCreation::Outcome::Exists);
  const std::string file = folder + "\\a file";
  test::write_file(to_wide(file), "x");
  // An existing file under the name also counts as taken.
  EXPECT_EQ(create_folder_exclusive(file).outcome, FolderCreation::Outcome::Exists);
  const FolderCreation below_missing = create_folder_exclusive(folder + "\\missing\\deeper");
  // A missing parent fails instead of being created, and the system's error number is passed
  // through.
  EXPECT_EQ(below_missing.outcome, FolderCreation::Outcome::Failed);
  EXPECT_EQ(below_missing.error, static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(delete_tree(to_wide(folder)));

  // Two draws from the system's generator are not the same bytes.
  std::uint8_t first[32] = {};
  std::uint8_t second[32] = {};
  ASSERT_TRUE(system_random(first));
  ASSERT_TRUE(system_random(second));
  // Two 32-byte draws that were equal would show a source that does not change.
  EXPECT_FALSE(std::equal(std::begin(first), std::end(first), std::begin(second)));
}

}  // namespace
}  // namespace zm

namespace zm {
namespace {

// ---------------------------------------------------------------- the browser's window

struct TestWindowClass {
  // The class uses the default window procedure, so windows of it do nothing but exist and show.
  explicit TestWindowClass(const wchar_t* name) : name(name) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = name;
    EXPECT_NE(RegisterClassExW(&window_class), 0);
  }
  // The class objects are declared before their windows in each test, so the windows are destroyed
  // first and the class can be unregistered.
  ~TestWindowClass() { UnregisterClassW(name, GetModuleHandleW(nullptr)); }
  const wchar_t* name;
};

UniqueWindow make_window(const wchar_t* class_name, bool visible, HWND owner = nullptr) {
  // The no-activate style, with SW_SHOWNOACTIVATE below, keeps these windows from taking the focus
  // while tests run.
  HWND window = CreateWindowExW(WS_EX_NOACTIVATE, class_name, L"page", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150, owner,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(window, nullptr);
  if (visible) ShowWindow(window, SW_SHOWNOACTIVATE);
  return UniqueWindow(window);
}

TEST(FindBrowserWindow, OnlyAVisibleUnownedWindowOfExactlyTheBrowsersClass) {
  // "Chrome_WidgetWin_10" shares the browser class as a prefix, to show the class must match
  // exactly.
  const TestWindowClass browser(L"Chrome_WidgetWin_1");
  const TestWindowClass longer(L"Chrome_WidgetWin_10");
  const TestWindowClass other(L"Chrome_RenderWidgetHostHWND");
  const DWORD self = GetCurrentProcessId();

  // Four windows that must all be passed over: hidden, owned by another window, of a longer class
  // name, and of another class.
  const UniqueWindow hidden = make_window(browser.name, false);
  const UniqueWindow owner = make_window(other.name, true);
  const UniqueWindow owned = make_window(browser.name, true, owner.get());
  const UniqueWindow similar = make_window(longer.name, true);
  // Messages are pumped so the windows are shown before the search.
  test::pump_for(100ms);
  EXPECT_EQ(find_browser_window(self), nullptr);

  const UniqueWindow main_window = make_window(browser.name, true);
  test::pump_for(100ms);
  // A visible, unowned window of the exact class in this process is the one found.
  EXPECT_EQ(find_browser_window(self), main_window.get());
  // Another process's windows are not ours to raise.
  EXPECT_EQ(find_browser_window(self + 4), nullptr);
}

}  // namespace
}  // namespace zm
