#pragma once
// Starting a browser for whole-page capture and cleaning up after it on
// Windows: random profile names, the profile folder, the launch (with the
// shell's un-elevated token when we run elevated), the job that ends the
// browser with us, reading its port file, and ending it and whatever it
// started before its profile is deleted.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "web/descendants.hpp"
#include "web/launch.hpp"
#include "win/handles_win.hpp"

namespace zm {

// Fills `bytes` from the system's preferred random generator.
bool system_random(std::span<std::uint8_t> bytes);

// CreateDirectoryW, which never reuses what is there: Exists for anything
// already at `path` (folder, file or link).
FolderCreation create_folder_exclusive(const std::string& path);

// The user's temporary folder without a trailing backslash (UTF-8).
std::optional<std::string> temp_folder();

// Whether this process's token is elevated.
bool is_elevated();

// A started browser. Dropping it closes the handles only: the job then ends
// the browser and everything it started, but the profile stays; use
// clean_up_browser for the whole clean-up.
struct LaunchedBrowser {
  UniqueHandle process;
  UniqueHandle job;  // null when the job could not be set up
  DWORD pid = 0;
  // The process's creation time (FILETIME units), read at once so that
  // its descendants can still be told from processes that took over a
  // recycled id after it ended.
  std::uint64_t created = 0;
};

// Starts `command_line` (UTF-8) suspended in a new console, puts it into a
// kill-on-close job and lets it run. When `elevated`, the shell's token is
// tried first so the browser gets the user's normal rights. The system's
// error number when the process could not be created.
std::expected<LaunchedBrowser, std::uint32_t> launch_browser(const std::string& command_line, bool elevated);

// The browser's port file in `profile_folder` (at most
// kDevToolsPortFileMaxBytes), absent while it cannot be read.
std::optional<std::string> read_port_file(const std::string& profile_folder);

// The exit code once the process has ended; absent while it runs.
std::optional<std::uint32_t> exit_code_if_ended(HANDLE process);

// A process's creation time in FILETIME units; 0 when it cannot be read.
std::uint64_t process_creation_time(HANDLE process);

// Every process of a fresh snapshot with its parent and creation time.
std::vector<ProcessRecord> process_snapshot();

// Terminates the descendants of the process `root_pid` created at
// `root_created` (the root itself is left alone).
void end_descendants(DWORD root_pid, std::uint64_t root_created);

// Deletes the profile folder and everything below it without following
// links, trying `attempts` times `interval` apart while files are still
// held open; true once the folder is gone.
bool delete_profile_folder(const std::string& folder, int attempts, std::chrono::milliseconds interval);

inline constexpr int kProfileDeleteAttempts = 10;
inline constexpr std::chrono::milliseconds kProfileDeleteInterval{300};

// Terminates the browser, closes its handles and job, then, on a detached
// thread, ends its descendants and deletes its profile folder.
void clean_up_browser(LaunchedBrowser browser, std::string profile_folder);

}  // namespace zm
