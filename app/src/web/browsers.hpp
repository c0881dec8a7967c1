#pragma once
// Finding the installed Chromium-based browsers that whole-page capture can
// drive: where each one is registered or usually installed, which of those
// files exist, and which one the user prefers. The registry, the environment
// and the file system are reached through BrowserEnv, so the decisions are
// tested natively; the Windows side is a thin adapter over RegGetValueW,
// ExpandEnvironmentStringsW and GetFileAttributesW. All text is UTF-8.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zm {

struct BrowserEntry {
  std::string_view exe;            // the executable's file name
  std::string_view below_program;  // its path below a program folder
};

// The browsers, in the order they are tried when the user prefers neither.
inline constexpr std::array<BrowserEntry, 2> kBrowserTable = {{
    {"msedge.exe", "Microsoft\\Edge\\Application\\msedge.exe"},
    {"chrome.exe", "Google\\Chrome\\Application\\chrome.exe"},
}};

enum class RegistryRoot { LocalMachine, CurrentUser };
// Which registry view a read uses: the 64-bit or the 32-bit one explicitly,
// or the process's own (for per-user settings that are not redirected).
enum class RegistryView { Native, Bits64, Bits32 };

class BrowserEnv {
 public:
  virtual ~BrowserEnv() = default;
  // A string value (REG_SZ or REG_EXPAND_SZ) as stored, not expanded; an
  // empty `name` is the key's default value. Absent when the key or the
  // value is missing, or the value has another type.
  virtual std::optional<std::string> registry_string(RegistryRoot root, RegistryView view, std::string_view key,
                                                     std::string_view name) = 0;
  // %VARIABLE% references replaced as the system does; absent on failure.
  virtual std::optional<std::string> expand(std::string_view text) = 0;
  // An environment variable; absent when it is not set.
  virtual std::optional<std::string> variable(std::string_view name) = 0;
  // Whether `path` names something that exists and is not a folder (a link
  // that cannot be followed counts as missing).
  virtual bool is_file(std::string_view path) = 0;
};

// The key under HKEY_LOCAL_MACHINE / HKEY_CURRENT_USER whose default value
// registers `exe`.
std::string app_paths_key(std::string_view exe);

// The program folders a browser may be installed below, in the order they
// are looked at.
inline constexpr std::array<std::string_view, 4> kProgramFolderVariables = {
    "ProgramW6432", "ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"};

// The executable the user's default https handler names, if it is one of
// ours: msedge.exe or chrome.exe, else nothing.
std::optional<std::string_view> preferred_browser(BrowserEnv& env);

// The existing browser executables, best first: every registered or usual
// location of each browser of the table, without missing files, folders and
// repeated paths, the default browser's first.
std::vector<std::string> find_browsers(BrowserEnv& env);

// The file name part of a Windows path (after the last \ or /).
std::string_view path_file_name(std::string_view path);

// Whether two Windows paths name the same file as far as their text tells:
// ASCII letters compared without case, \ and / alike. Other characters must
// match exactly (the system's own case table is not known here; at worst a
// duplicate is tried twice).
bool same_path_text(std::string_view a, std::string_view b);

}  // namespace zm
