#pragma once
// The decisions of starting a browser for whole-page capture: the private
// profile folder's name, the command line, and the lines that tell the user
// why no candidate could be used. The Windows side draws the random bytes
// (BCryptGenRandom), creates the folder and starts the process.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web/devtools_port.hpp"

namespace zm {

inline constexpr std::string_view kProfilePrefix = "zmcap_";
inline constexpr std::string_view kProfileAlphabet = "abcdefghijklmnopqrstuvwxyz1234567890";
inline constexpr std::size_t kProfileRandomLength = 8;

// Fills the buffer with random bytes; false when the source failed.
using RandomSource = std::function<bool(std::span<std::uint8_t>)>;

// "zmcap_" and eight characters of the alphabet, each equally likely: bytes
// that would favour the first letters are drawn again. Absent when the
// source fails (or, absurdly, keeps giving only such bytes).
std::optional<std::string> draw_profile_name(const RandomSource& random);

// What creating a folder that must not exist yet did.
struct FolderCreation {
  enum class Outcome { Created, Exists, Failed };
  Outcome outcome = Outcome::Failed;
  std::uint32_t error = 0;  // the system's error number when Failed
};
// Creates `path` as a new folder (CreateDirectoryW does: it never reuses
// one). Exists when anything, a folder, a file or a link, is there already.
using CreateFolderExclusive = std::function<FolderCreation(const std::string& path)>;

struct ProfileFolderFailure {
  enum class Reason { Random, Create, Exhausted };
  Reason reason = Reason::Random;
  std::uint32_t error = 0;  // with Create: the system's error number
};

// The system error number a failed profile folder is reported with, as a
// launch failure of the candidate: the folder's own error when creating it
// failed; for the failures the system does not number, ERROR_GEN_FAILURE (no
// random bytes) and ERROR_ALREADY_EXISTS (every name drawn was taken).
std::uint32_t profile_failure_error(const ProfileFolderFailure& failure);

// A command line refused as unsafe is reported as ERROR_INVALID_PARAMETER.
inline constexpr std::uint32_t kUnsafeCommandError = 87;

// How many names are drawn before giving up: with 36^8 names a collision is
// already rare, so running out means something else is planting folders.
inline constexpr int kProfileNameAttempts = 16;

// The profile folder of one launch, created by us below `temp_folder`
// before the browser starts, so that nothing planted there in between can be
// used: a name that exists is drawn again. The folder's full path.
std::expected<std::string, ProfileFolderFailure> create_profile_folder(std::string_view temp_folder,
                                                                       const RandomSource& random,
                                                                       const CreateFolderExclusive& create);

// The browser's command line (UTF-8; the Windows side widens it): the quoted
// executable, the quoted profile folder, remote debugging on a port the
// browser chooses (bound to loopback by the browser's default: no address
// switch), and the start URL. Absent when a path contains a double quote or
// ends in a backslash, or the URL could be read as more than one argument
// or as a switch.
std::optional<std::string> browser_command_line(std::string_view exe_path, std::string_view profile_folder,
                                                std::string_view start_url);

// How long a started browser gets to publish its DevTools endpoint.
inline constexpr int kEndpointWaitSeconds = 10;

// One look while a started browser is waited for, in the order that
// decides: a complete port file wins (even if the browser has ended since:
// the connection will tell), then the browser's end, then the time.
struct EndpointWaitStep {
  enum class Kind { Connect, Exited, TimedOut, KeepWaiting };
  Kind kind = Kind::KeepWaiting;
  std::string endpoint;        // with Connect
  std::uint32_t exit_code = 0;  // with Exited
};
// `port_file`: the file's contents, absent while it cannot be read;
// `exit_code`: present once the browser has ended.
EndpointWaitStep endpoint_wait_step(std::optional<std::string_view> port_file, std::optional<std::uint32_t> exit_code,
                                    std::chrono::milliseconds since_launch);

// The reasons collected while the candidates are tried one after another,
// and the error the user sees when none worked.
class LaunchFailures {
 public:
  // The process could not be created: the system's error number.
  void add_launch_failure(std::string_view exe_path, std::uint32_t error);
  // The browser ended before publishing its endpoint.
  void add_exit(std::string_view exe_path, std::uint32_t exit_code);
  // The browser ran but published nothing within the wait.
  void add_timeout(std::string_view exe_path);

  // "Failed to launch the browser." until one browser started but could not
  // be reached, "Failed to connect to the browser." from then on.
  std::string_view key() const;
  // The lines, and "elevated" last when the program runs elevated, joined by
  // line breaks.
  std::string detail(bool elevated) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  bool started_one_ = false;
};

// An exit code as the detail shows it: decimal up to 0xFFFF, larger codes
// (NTSTATUS values like 0xC0000135) as "0x" and eight upper-case hex digits.
std::string exit_code_text(std::uint32_t exit_code);

}  // namespace zm
