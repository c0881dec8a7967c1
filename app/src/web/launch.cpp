/*
 * Makes the launch decisions without touching the system: the Windows side supplies random bytes,
 * folder creation results, port file contents and exit codes, and gets back a profile name and
 * folder, a vetted command line and one step of the endpoint wait. LaunchFailures gathers one line
 * per failed candidate across the whole attempt and is read once at the end through key and
 * detail.
 */
#include "web/launch.hpp"

#include <array>
#include <cstdio>

#include "text/path.hpp"
#include "web/browsers.hpp"
#include "web/messages.hpp"

namespace zm {
namespace {

// The largest multiple of the alphabet's size that fits a byte: bytes from
// here up would make the first letters likelier, so they are drawn again.
constexpr unsigned kUnbiasedLimit = 256 - 256 % kProfileAlphabet.size();
// Rounds of random bytes before giving up; a fair source needs more than
// one round with probability below 2%, so this bound is never reached by one.
constexpr int kRandomRounds = 64;

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

bool usable_quoted_path(std::string_view path) {
  // Inside quotes a backslash before the closing quote would escape it, and
  // a quote would end the argument early; Windows paths have neither.
  if (path.empty() || path.back() == '\\') return false;
  for (char c : path) {
    if (c == '"' || is_control(c)) return false;
  }
  return true;
}

bool usable_url(std::string_view url) {
  // A leading dash would be read as a switch, and a space, tab or quote would split or end the
  // argument, since the URL is appended unquoted.
  if (url.empty() || url.front() == '-') return false;
  for (char c : url) {
    if (c == ' ' || c == '"' || c == '\t' || is_control(c)) return false;
  }
  return true;
}

std::string line(std::string_view exe_path, std::string_view what) {
  std::string out(path_file_name(exe_path));
  out += ": ";
  out += what;
  return out;
}

}  // namespace

std::optional<std::string> draw_profile_name(const RandomSource& random) {
  std::string name(kProfilePrefix);
  std::array<std::uint8_t, 16> bytes{};
  for (int round = 0; round < kRandomRounds; ++round) {
    // An empty source counts as a failed one, and any failed round discards the letters drawn so
    // far.
    if (!random || !random(bytes)) return std::nullopt;
    for (std::uint8_t byte : bytes) {
      // With 36 letters the limit is 252, so only bytes 252 to 255 are skipped; byte 200 gives 200
      // % 36 = 20, the letter 'u'.
      if (byte >= kUnbiasedLimit) continue;
      name += kProfileAlphabet[byte % kProfileAlphabet.size()];
      // Done at 14 characters, the six of the prefix and eight drawn; the rest of the round's
      // bytes are dropped.
      if (name.size() == kProfilePrefix.size() + kProfileRandomLength) return name;
    }
  }
  return std::nullopt;
}

std::expected<std::string, ProfileFolderFailure> create_profile_folder(std::string_view temp_folder,
                                                                       const RandomSource& random,
                                                                       const CreateFolderExclusive& create) {
  using Reason = ProfileFolderFailure::Reason;
  for (int attempt = 0; attempt < kProfileNameAttempts; ++attempt) {
    const auto name = draw_profile_name(random);
    // A random failure or a creation error ends the search at once; only Exists draws another
    // name, up to 16 times.
    if (!name) return std::unexpected(ProfileFolderFailure{Reason::Random, 0});
    std::string path = join_path(temp_folder, *name);
    const FolderCreation made = create(path);
    switch (made.outcome) {
      case FolderCreation::Outcome::Created:
        return path;
      case FolderCreation::Outcome::Exists:
        continue;
      case FolderCreation::Outcome::Failed:
        return std::unexpected(ProfileFolderFailure{Reason::Create, made.error});
    }
  }
  return std::unexpected(ProfileFolderFailure{Reason::Exhausted, 0});
}

std::optional<std::string> browser_command_line(std::string_view exe_path, std::string_view profile_folder,
                                                std::string_view start_url) {
  if (!usable_quoted_path(exe_path) || !usable_quoted_path(profile_folder) || !usable_url(start_url)) {
    return std::nullopt;
  }
  // Port 0 leaves the choice of port to the browser, which is why the port file has to be waited
  // for.
  std::string out = "\"";
  out += exe_path;
  out += "\" --user-data-dir=\"";
  out += profile_folder;
  out +=
      "\" --remote-debugging-port=0 --no-first-run --no-default-browser-check --disable-sync"
      " --disable-features=msEdgeSignin,EdgeSyncPromo,IdentityConsistency,AsyncDns"
      " --disable-blink-features=AutomationControlled --test-type ";
  out += start_url;
  return out;
}

EndpointWaitStep endpoint_wait_step(std::optional<std::string_view> port_file, std::optional<std::uint32_t> exit_code,
                                    std::chrono::milliseconds since_launch) {
  using Kind = EndpointWaitStep::Kind;
  // A port file that does not parse yet falls through to the exit and time checks instead of
  // failing.
  if (port_file) {
    if (const auto port = parse_devtools_port(*port_file)) return {Kind::Connect, devtools_endpoint(*port), 0};
  }
  if (exit_code) return {Kind::Exited, {}, *exit_code};
  // With the 10-second wait, 10000 ms times out and 9999 ms keeps waiting; the default step is
  // KeepWaiting.
  if (since_launch >= std::chrono::seconds(kEndpointWaitSeconds)) return {Kind::TimedOut, {}, 0};
  return {};
}

std::string exit_code_text(std::uint32_t exit_code) {
  std::array<char, 16> text{};
  // 259 prints as "259", 0xC0000135 as "0xC0000135" and 65536 as "0x00010000"; the 16-byte buffer
  // holds the ten characters and the terminator.
  if (exit_code <= 0xFFFF) {
    std::snprintf(text.data(), text.size(), "%u", static_cast<unsigned>(exit_code));
  } else {
    std::snprintf(text.data(), text.size(), "0x%08X", static_cast<unsigned>(exit_code));
  }
  return text.data();
}

std::uint32_t profile_failure_error(const ProfileFolderFailure& failure) {
  constexpr std::uint32_t kGenFailure = 31;     // ERROR_GEN_FAILURE
  constexpr std::uint32_t kAlreadyExists = 183;  // ERROR_ALREADY_EXISTS
  switch (failure.reason) {
    case ProfileFolderFailure::Reason::Random:
      return kGenFailure;
    case ProfileFolderFailure::Reason::Create:
      return failure.error;
    case ProfileFolderFailure::Reason::Exhausted:
      return kAlreadyExists;
  }
  // Reached only with a reason outside the three enumerators.
  return kGenFailure;
}

void LaunchFailures::add_launch_failure(std::string_view exe_path, std::uint32_t error) {
  lines_.push_back(line(exe_path, "launch code=" + std::to_string(error)));
}

void LaunchFailures::add_exit(std::string_view exe_path, std::uint32_t exit_code) {
  lines_.push_back(line(exe_path, "exit code=" + exit_code_text(exit_code)));
  // An exit or a timeout means a browser did start, which switches key() to the connect message
  // for good; launch failures leave it alone.
  started_one_ = true;
}

void LaunchFailures::add_timeout(std::string_view exe_path) {
  lines_.push_back(line(exe_path, "timeout " + std::to_string(kEndpointWaitSeconds) + "s"));
  started_one_ = true;
}

std::string_view LaunchFailures::key() const {
  return started_one_ ? kBrowserConnectFailedKey : kBrowserLaunchFailedKey;
}

// Example: two lines and elevated give "a.exe: launch code=2", "a.exe: exit code=259" and
// "elevated" on three lines; with no lines, just "elevated".
std::string LaunchFailures::detail(bool elevated) const {
  std::string out;
  for (const std::string& text : lines_) {
    if (!out.empty()) out += '\n';
    out += text;
  }
  if (elevated) {
    if (!out.empty()) out += '\n';
    out += "elevated";
  }
  return out;
}

}  // namespace zm
