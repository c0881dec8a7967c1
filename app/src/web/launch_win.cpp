/*
 * Carries out a browser launch on Windows: system randomness and exclusive folder creation feed
 * the naming in launch.cpp, launch_browser starts the browser suspended inside a kill-on-close job
 * (under the shell's token when elevated), and read_port_file and exit_code_if_ended feed each
 * wait step. Clean-up keeps an order: terminate the browser, close its job, then on a detached
 * thread end the descendants that escaped and delete the profile. The pid together with the
 * creation time identifies the browser throughout, so a recycled pid is not taken for it.
 */
#include "web/launch_win.hpp"

#include <bcrypt.h>
#include <tlhelp32.h>

#include <thread>
#include <utility>

#include "sys/thread_win.hpp"
#include "sys/tree_delete_win.hpp"
#include "web/devtools_port.hpp"
#include "win/wide.hpp"

namespace zm {

namespace {

// CREATE_SUSPENDED | CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS: suspended so
// that the job holds the browser before it can start anything.
constexpr DWORD kLaunchFlags = CREATE_SUSPENDED | CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS;
// Pins the combination to 0x4 + 0x10 + 0x20.
static_assert(kLaunchFlags == 0x34);

std::uint64_t filetime_value(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool same_session(DWORD pid) {
  DWORD ours = 0;
  DWORD theirs = 0;
  // Either lookup failing counts as another session, so that process is passed over.
  return ProcessIdToSessionId(GetCurrentProcessId(), &ours) && ProcessIdToSessionId(pid, &theirs) && ours == theirs;
}

// The primary token of the first shell process of our session that can be
// duplicated: the browser started with it runs with the user's normal
// rights even when we were started elevated.
UniqueHandle shell_token() {
  const UniqueHandle snapshot = adopt_file_handle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return nullptr;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    // Matched case-insensitively by executable name; a shell in another session is skipped.
    if (lstrcmpiW(entry.szExeFile, L"explorer.exe") != 0 || !same_session(entry.th32ProcessID)) continue;
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process) continue;
    HANDLE raw_token = nullptr;
    if (!OpenProcessToken(process.get(), TOKEN_DUPLICATE, &raw_token)) continue;
    const UniqueHandle token(raw_token);
    HANDLE duplicate = nullptr;
    // CreateProcessWithTokenW needs a primary token, so the shell's token is duplicated as one;
    // any failure before this moves on to the next candidate.
    if (!DuplicateTokenEx(token.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &duplicate)) {
      continue;
    }
    return UniqueHandle(duplicate);
  }
  return nullptr;
}

// A kill-on-close job holding `process`; null when that could not be set
// up (the browser then merely outlives a crash of ours).
UniqueHandle kill_on_close_job(HANDLE process) {
  // On any failure the job handle is closed on return, which ends nothing since the kill limit or
  // the assignment never took hold.
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) return nullptr;
  if (!AssignProcessToJobObject(job.get(), process)) return nullptr;
  return job;
}

}  // namespace

bool system_random(std::span<std::uint8_t> bytes) {
  return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

FolderCreation create_folder_exclusive(const std::string& path) {
  if (CreateDirectoryW(to_wide(path).c_str(), nullptr)) return {FolderCreation::Outcome::Created, 0};
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return {FolderCreation::Outcome::Exists, 0};
  return {FolderCreation::Outcome::Failed, error};
}

std::optional<std::string> temp_folder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  // GetTempPathW returns the length without the terminator, or the size it needs when the buffer
  // is too small, so a length above MAX_PATH + 1 means no usable path.
  if (length == 0 || length > MAX_PATH + 1) return std::nullopt;
  std::wstring path(buffer, length);
  // "C:\Temp\" -> "C:\Temp", but a drive's root keeps its backslash.
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return from_wide(path);
}

bool is_elevated() {
  HANDLE raw = nullptr;
  // A token that cannot be opened or queried reads as not elevated, so the launch takes the plain
  // CreateProcessW path.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  const UniqueHandle token(raw);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size)) return false;
  return elevation.TokenIsElevated != 0;
}

std::expected<LaunchedBrowser, std::uint32_t> launch_browser(const std::string& command_line, bool elevated) {
  std::wstring command = to_wide(command_line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  bool started = false;
  if (elevated) {
    if (const UniqueHandle token = shell_token()) {
      std::wstring copy = command;  // the call may write into its command line
      started = CreateProcessWithTokenW(token.get(), 0, nullptr, copy.data(), kLaunchFlags, nullptr, nullptr, &startup,
                                        &info) != FALSE;
    }
  }
  // Without elevation, without a shell token, or when the token launch fails, the browser starts
  // with our own token.
  if (!started) {
    // Cleared so the second attempt starts from nothing the failed one may have written.
    info = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, kLaunchFlags, nullptr, nullptr, &startup,
                        &info)) {
      return std::unexpected(static_cast<std::uint32_t>(GetLastError()));
    }
  }
  LaunchedBrowser browser;
  // The handles are owned at once; the thread handle is needed only to resume and is closed on
  // return.
  browser.process.reset(info.hProcess);
  const UniqueHandle thread(info.hThread);
  browser.pid = info.dwProcessId;
  // Read while the process is still suspended, so it is alive and its id cannot have been reused.
  browser.created = process_creation_time(info.hProcess);
  browser.job = kill_on_close_job(info.hProcess);
  // Resumed only after the job holds it, so whatever it starts lands in the job; when the job
  // could not be set up it runs anyway.
  ResumeThread(thread.get());
  return browser;
}

std::optional<std::string> read_port_file(const std::string& profile_folder) {
  const std::wstring path = to_wide(profile_folder) + L'\\' + to_wide(kDevToolsPortFile);
  // The browser may be writing or replacing it: share everything.
  const UniqueHandle file = adopt_file_handle(CreateFileW(path.c_str(), GENERIC_READ,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  // Read in a loop because ReadFile may return fewer bytes than asked; a zero count is the end of
  // the file, and nothing past the cap is read.
  std::string contents(kDevToolsPortFileMaxBytes, '\0');
  std::size_t filled = 0;
  while (filled < contents.size()) {
    DWORD got = 0;
    if (!ReadFile(file.get(), contents.data() + filled, static_cast<DWORD>(contents.size() - filled), &got, nullptr)) {
      return std::nullopt;
    }
    if (got == 0) break;
    filled += got;
  }
  contents.resize(filled);
  return contents;
}

std::optional<std::uint32_t> exit_code_if_ended(HANDLE process) {
  // A zero timeout only polls; a failed wait also counts as still running.
  if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return std::nullopt;
  return code;
}

std::uint64_t process_creation_time(HANDLE process) {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return filetime_value(created);
}

std::vector<ProcessRecord> process_snapshot() {
  std::vector<ProcessRecord> records;
  const UniqueHandle snapshot = adopt_file_handle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return records;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    ProcessRecord record;
    record.pid = entry.th32ProcessID;
    record.parent_pid = entry.th32ParentProcessID;
    // A process that cannot be opened keeps creation time 0 but stays in the list with its parent
    // id.
    if (const UniqueHandle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)}) {
      record.created = process_creation_time(process.get());
    }
    records.push_back(record);
  }
  return records;
}

void end_descendants(DWORD root_pid, std::uint64_t root_created) {
  const std::vector<ProcessRecord> snapshot = process_snapshot();
  for (const std::uint32_t pid : select_descendants(root_pid, root_created, snapshot)) {
    // A descendant that cannot be opened for termination is skipped; it ends with exit code 1, as
    // the browser does.
    if (const UniqueHandle process{OpenProcess(PROCESS_TERMINATE, FALSE, pid)}) {
      TerminateProcess(process.get(), 1);
    }
  }
}

bool delete_profile_folder(const std::string& folder, int attempts, std::chrono::milliseconds interval) {
  const std::wstring path = to_wide(folder);
  // With 10 attempts 300 ms apart the first try is immediate and at most nine waits, 2.7 s,
  // follow; zero attempts return false without trying.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(interval);
    // Never std::filesystem::remove_all: the browser leaves links pointing
    // out of the profile, and that one follows them.
    if (delete_tree(path)) return true;
  }
  return false;
}

void clean_up_browser(LaunchedBrowser browser, std::string profile_folder) {
  // Terminated first so it stops holding the profile; the pid and creation time are copied before
  // the handles are released, for the detached thread.
  if (browser.process) TerminateProcess(browser.process.get(), 1);
  const DWORD pid = browser.pid;
  const std::uint64_t created = browser.created;
  browser.process.reset();
  // Closing the job ends everything the browser started inside it.
  browser.job.reset();
  // The thread owns copies of all it uses, the folder moved in, so it may outlive the caller.
  spawn_detached([pid, created, folder = std::move(profile_folder)] {
    // What escaped the job (a process may leave it) holds files of the
    // profile open.
    end_descendants(pid, created);
    delete_profile_folder(folder, kProfileDeleteAttempts, kProfileDeleteInterval);
  });
}

}  // namespace zm
