/*
 * Tests the launch logic that needs no real process: drawing a profile name from a random source,
 * creating the profile folder exclusively with fresh draws while a name is taken, building the
 * browser's command line and refusing text that could split it, and turning launch outcomes into a
 * message key, a detail and an endpoint-wait decision. Every input is scripted, a byte list as the
 * random source and a set of paths as the file system, so each expected string can be traced by
 * hand from the bytes given.
 */
#include "web/launch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "i18n/language.hpp"
#include "web/messages.hpp"

namespace zm {
namespace {

// A random source that hands out the given bytes in order, then fails.
RandomSource scripted(std::vector<std::uint8_t> bytes) {
  // The position lives in shared state, so every copy of the returned RandomSource reads from the
  // same place and no byte is handed out twice.
  auto state = std::make_shared<std::pair<std::vector<std::uint8_t>, std::size_t>>(std::move(bytes), 0);
  return [state](std::span<std::uint8_t> out) {
    auto& [data, at] = *state;
    // A request larger than what is left fails whole: no partial copy, and the position stays
    // where it was.
    if (at + out.size() > data.size()) return false;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), out.size(), out.begin());
    at += out.size();
    return true;
  };
}

// Sixteen bytes per draw: the first eight pick "abcdefgh"-style letters.
std::vector<std::uint8_t> round_of(std::array<std::uint8_t, 16> bytes) { return {bytes.begin(), bytes.end()}; }

// Worked bytes from the second row: 25 gives 'z', 26 gives '1', 35 gives '0', 36 and 72 wrap to
// 'a' (36 and 72 are multiples of 36), 71 and 251 leave 35 and give '0'.
TEST(ProfileName, MapsBytesOntoTheAlphabet) {
  const struct {
    std::array<std::uint8_t, 16> bytes;
    std::string expected;
  } cases[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7}, "zmcap_abcdefgh"},
      {{25, 26, 35, 36, 71, 72, 251, 0}, "zmcap_z10a0a0a"},
      // 252..255 would favour "abcd": they are skipped, later bytes fill in.
      {{252, 253, 254, 255, 0, 1, 2, 3, 4, 5, 6, 7}, "zmcap_abcdefgh"},
  };
  // round_of pads each row with zeros to sixteen bytes, so the third row still has eight usable
  // bytes after its four skipped ones.
  for (const auto& c : cases) {
    EXPECT_EQ(draw_profile_name(scripted(round_of(c.bytes))), c.expected);
  }
}

// The first round of sixteen yields only bytes[3] = 1, giving 'b'; a second round is drawn and its
// first seven bytes, 10 to 16, give "klmnopq".
TEST(ProfileName, DrawsMoreBytesWhenARoundIsMostlyRejected) {
  std::vector<std::uint8_t> bytes(16, 255);
  bytes[3] = 1;
  for (std::uint8_t b = 10; b < 10 + 16; ++b) bytes.push_back(b);
  EXPECT_EQ(draw_profile_name(scripted(bytes)), "zmcap_bklmnopq");
}

// An empty script fails on the first request, and a default-constructed RandomSource holds no
// callable; both must end in nullopt without a name.
TEST(ProfileName, FailingOrHostileSourceGivesNothing) {
  EXPECT_EQ(draw_profile_name(scripted({})), std::nullopt);
  EXPECT_EQ(draw_profile_name(RandomSource{}), std::nullopt);
  // Only rejected bytes for ever: the draw gives up instead of spinning.
  int calls = 0;
  const RandomSource stuck = [&](std::span<std::uint8_t> out) {
    ++calls;
    std::fill(out.begin(), out.end(), std::uint8_t{252});
    return true;
  };
  EXPECT_EQ(draw_profile_name(stuck), std::nullopt);
  // The bound only shows that the draw stops after a limited number of rounds; the exact count is
  // the code's own.
  EXPECT_LT(calls, 1000);
}

// 252 is 7 × 36, so only bytes below 252 map evenly; each of the 36 characters then comes from
// exactly 7 values.
TEST(ProfileName, EveryCharacterEquallyLikelyOverAllBytes) {
  // Each byte value once as the first byte of a draw, "0" after it: the 252
  // usable values give every character exactly 7 times, and the 4 that a
  // plain modulo would add to "abcd" are skipped.
  std::map<char, int> counts;
  for (int b = 0; b < 256; ++b) {
    std::array<std::uint8_t, 16> round{};
    round.fill(35);
    round[0] = static_cast<std::uint8_t>(b);
    const auto drawn = draw_profile_name(scripted(round_of(round)));
    ASSERT_TRUE(drawn) << b;
    // A skipped first byte lets the next byte, 35, take its place, so the whole name is zeros.
    if (b >= 252) {
      EXPECT_EQ(*drawn, "zmcap_00000000") << b;
      continue;
    }
    // The character after the prefix is the drawn one; the seven that follow all come from the
    // 35s.
    EXPECT_EQ(drawn->substr(kProfilePrefix.size() + 1), "0000000") << b;
    ++counts[(*drawn)[kProfilePrefix.size()]];
  }
  ASSERT_EQ(counts.size(), kProfileAlphabet.size());
  for (char c : kProfileAlphabet) EXPECT_EQ(counts[c], 7) << c;
}

// Each round fills all sixteen bytes with one value, so the three draws give "aaaaaaaa",
// "bbbbbbbb" and "cccccccc"; the first two paths are already in the set and answer Exists.
TEST(ProfileFolder, CreatedBelowTempDrawingAgainWhileTaken) {
  std::vector<std::string> tried;
  std::set<std::string> existing = {"C:\\Temp Dir\\zmcap_aaaaaaaa", "C:\\Temp Dir\\zmcap_bbbbbbbb"};
  const CreateFolderExclusive create = [&](const std::string& path) {
    tried.push_back(path);
    if (existing.contains(path)) return FolderCreation{FolderCreation::Outcome::Exists, 183};
    existing.insert(path);
    return FolderCreation{FolderCreation::Outcome::Created, 0};
  };
  std::vector<std::uint8_t> bytes;
  for (std::uint8_t letter : {0, 1, 2}) {
    std::array<std::uint8_t, 16> round{};
    round.fill(letter);
    bytes.insert(bytes.end(), round.begin(), round.end());
  }
  // The base ends in a backslash and the expected paths hold a single one there, so no separator
  // is doubled.
  const auto folder = create_profile_folder("C:\\Temp Dir\\", scripted(bytes), create);
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, "C:\\Temp Dir\\zmcap_cccccccc");
  EXPECT_EQ(tried, (std::vector<std::string>{"C:\\Temp Dir\\zmcap_aaaaaaaa", "C:\\Temp Dir\\zmcap_bbbbbbbb",
                                             "C:\\Temp Dir\\zmcap_cccccccc"}));
}

// Each failure reaches the user as a launch line with an error number; the
// ones the system does not number get a fitting one of its own.
TEST(ProfileFolder, FailuresAreReportedWithASystemErrorNumber) {
  using Reason = ProfileFolderFailure::Reason;
  // The Random and Exhausted rows carry error 0; their rows show the number the function supplies
  // instead, while Create passes the creator's own number through.
  const struct {
    ProfileFolderFailure failure;
    std::uint32_t error;
  } rows[] = {
      {{Reason::Random, 0}, 31},
      {{Reason::Create, 5}, 5},
      {{Reason::Exhausted, 0}, 183},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(profile_failure_error(row.failure), row.error) << static_cast<int>(row.failure.reason);
  }
}

TEST(ProfileFolder, Failures) {
  using Reason = ProfileFolderFailure::Reason;
  // Sixty-four rounds of the same byte: every draw gives the same name, so the only limit on
  // attempts is kProfileNameAttempts.
  std::vector<std::uint8_t> plenty(16 * 64, 5);
  int calls = 0;
  const CreateFolderExclusive always_exists = [&](const std::string&) {
    ++calls;
    return FolderCreation{FolderCreation::Outcome::Exists, 183};
  };
  const auto exhausted = create_profile_folder("C:\\T", scripted(plenty), always_exists);
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error().reason, Reason::Exhausted);
  // The creator is asked once per attempt and never more, whatever bytes are left.
  EXPECT_EQ(calls, kProfileNameAttempts);

  const CreateFolderExclusive denied = [](const std::string&) {
    return FolderCreation{FolderCreation::Outcome::Failed, 5};
  };
  const auto refused = create_profile_folder("C:\\T", scripted(plenty), denied);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().reason, Reason::Create);
  EXPECT_EQ(refused.error().error, 5u);

  bool created = false;
  const CreateFolderExclusive never_called = [&](const std::string&) {
    created = true;
    return FolderCreation{FolderCreation::Outcome::Created, 0};
  };
  // Without random bytes no name exists, so the creator must not be called at all.
  const auto no_random = create_profile_folder("C:\\T", scripted({}), never_called);
  ASSERT_FALSE(no_random);
  EXPECT_EQ(no_random.error().reason, Reason::Random);
  EXPECT_FALSE(created);
}

// The fixed switches between the quoted profile and the URL, with a blank on each side; the port 0
// lets the browser pick its own port.
constexpr std::string_view kSwitches =
    " --remote-debugging-port=0 --no-first-run --no-default-browser-check --disable-sync"
    " --disable-features=msEdgeSignin,EdgeSyncPromo,IdentityConsistency,AsyncDns"
    " --disable-blink-features=AutomationControlled --test-type ";

// Both paths are quoted as they stand, the non-ASCII one included; the URL follows the switches
// unquoted, as the last argument.
TEST(CommandLine, ExactText) {
  const struct {
    std::string exe, profile, url, expected_head;
  } cases[] = {
      {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
       "C:\\Users\\Jo Doe\\AppData\\Local\\Temp\\zmcap_ab12cd34", "https://example.com/n/",
       "\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" "
       "--user-data-dir=\"C:\\Users\\Jo Doe\\AppData\\Local\\Temp\\zmcap_ab12cd34\""},
      {"D:\\한글\\chrome.exe", "C:\\Temp\\zmcap_zzzzzzzz", "about:blank",
       "\"D:\\한글\\chrome.exe\" --user-data-dir=\"C:\\Temp\\zmcap_zzzzzzzz\""},
  };
  for (const auto& c : cases) {
    const auto line = browser_command_line(c.exe, c.profile, c.url);
    ASSERT_TRUE(line) << c.exe;
    EXPECT_EQ(*line, c.expected_head + std::string(kSwitches) + c.url);
  }
}

// Any of these texts in the line would open debugging to other addresses, origins or channels;
// none may appear.
TEST(CommandLine, DebuggingStaysOnTheBrowsersOwnLoopbackPort) {
  const auto line = browser_command_line("C:\\e\\msedge.exe", "C:\\T\\zmcap_a", "https://example.com/");
  ASSERT_TRUE(line);
  EXPECT_NE(line->find(" --remote-debugging-port=0 "), std::string::npos);
  for (std::string_view widening : {"--remote-debugging-address", "--remote-allow-origins", "--remote-debugging-pipe",
                                    "0.0.0.0"}) {
    EXPECT_EQ(line->find(widening), std::string::npos) << widening;
  }
}

// Each row would let the quoted text end early, add a switch, or split the URL into two arguments;
// an empty part is refused as well.
TEST(CommandLine, RefusesTextThatWouldSplitOrAddArguments) {
  const struct {
    std::string exe, profile, url;
  } bad[] = {
      {"C:\\a\"b\\chrome.exe", "C:\\T\\zmcap_a", "https://x/"},
      {"C:\\e\\chrome.exe", "C:\\T\\zmcap_a\\", "https://x/"},  // \" would escape the closing quote
      {"C:\\e\\chrome.exe", "C:\\T\\zm\"cap", "https://x/"},
      {"", "C:\\T\\zmcap_a", "https://x/"},
      {"C:\\e\\chrome.exe", "", "https://x/"},
      {"C:\\e\\chrome.exe", "C:\\T\\zmcap_a", "https://x/a b"},
      {"C:\\e\\chrome.exe", "C:\\T\\zmcap_a", "https://x/\" --remote-debugging-address=0.0.0.0"},
      {"C:\\e\\chrome.exe", "C:\\T\\zmcap_a", "--remote-debugging-address=0.0.0.0"},
      {"C:\\e\\chrome.exe", "C:\\T\\zmcap_a", "https://x/\tb"},
      {"C:\\e\\chrome.exe", "C:\\T\\zmcap_a", ""},
  };
  for (const auto& c : bad) {
    EXPECT_EQ(browser_command_line(c.exe, c.profile, c.url), std::nullopt) << c.exe << " | " << c.profile << " | " << c.url;
  }
}

// Codes up to 0xFFFF read as decimal, larger ones as eight uppercase hex digits; 3221225781 is
// 0xC0000135, the same as the row above it.
TEST(LaunchFailures, ExitCodeText) {
  const struct {
    std::uint32_t code;
    std::string_view text;
  } cases[] = {
      {0, "0"}, {1, "1"}, {0xFFFF, "65535"}, {0x10000, "0x00010000"}, {0xC0000135, "0xC0000135"}, {0xFFFFFFFF, "0xFFFFFFFF"},
      {3221225781u, "0xC0000135"},
  };
  for (const auto& c : cases) EXPECT_EQ(exit_code_text(c.code), c.text) << c.code;
}

// The detail names only the file after the last separator, for a backslash path and a forward
// slash one alike.
TEST(LaunchFailures, LinesKeyAndDetail) {
  const std::string edge = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
  const std::string chrome = "C:/Program Files/Google/Chrome/Application/chrome.exe";
  struct Step {
    enum { Launch, Exit, Timeout } kind;
    std::string exe;
    std::uint32_t code;
  };
  const struct {
    std::string name;
    std::vector<Step> steps;
    bool elevated;
    std::string_view key;
    std::string detail;
  } cases[] = {
      {"nothing started", {{Step::Launch, edge, 2}, {Step::Launch, chrome, 740}}, false, kBrowserLaunchFailedKey,
       "msedge.exe: launch code=2\nchrome.exe: launch code=740"},
      {"exit then timeout, elevated",
       {{Step::Exit, edge, 3221225781u}, {Step::Timeout, chrome, 0}},
       true,
       kBrowserConnectFailedKey,
       "msedge.exe: exit code=0xC0000135\nchrome.exe: timeout 10s\nelevated"},
      // Once one browser started, the key stays on connecting even when a
      // later candidate cannot be launched at all.
      {"exit then launch failure",
       {{Step::Exit, edge, 21}, {Step::Launch, chrome, 5}},
       false,
       kBrowserConnectFailedKey,
       "msedge.exe: exit code=21\nchrome.exe: launch code=5"},
      {"launch failure then timeout", {{Step::Launch, edge, 5}, {Step::Timeout, chrome, 0}}, false,
       kBrowserConnectFailedKey, "msedge.exe: launch code=5\nchrome.exe: timeout 10s"},
      {"no lines, elevated", {}, true, kBrowserLaunchFailedKey, "elevated"},
      {"no lines", {}, false, kBrowserLaunchFailedKey, ""},
  };
  // Each case starts from an empty LaunchFailures, and its steps are added in order, since the key
  // depends on whether any browser ever started.
  for (const auto& c : cases) {
    LaunchFailures failures;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::Launch: failures.add_launch_failure(step.exe, step.code); break;
        case Step::Exit: failures.add_exit(step.exe, step.code); break;
        case Step::Timeout: failures.add_timeout(step.exe); break;
      }
    }
    EXPECT_EQ(failures.key(), c.key) << c.name;
    EXPECT_EQ(failures.detail(c.elevated), c.detail) << c.name;
  }
}

// Each key must translate to English text other than the key itself; the five expected texts are
// then pinned.
TEST(LaunchFailures, KeysAreRowsOfTheMessageTable) {
  for (std::string_view key : {kBrowserNotInstalledKey, kBrowserExeNotFoundKey, kBrowserLaunchFailedKey,
                               kBrowserConnectFailedKey, kBrowserNotConnectedKey}) {
    EXPECT_NE(tr(key, "en"), key) << key;
  }
  EXPECT_EQ(tr(kBrowserLaunchFailedKey, "en"), "Failed to launch the browser.");
  EXPECT_EQ(tr(kBrowserConnectFailedKey, "en"), "Failed to connect to the browser.");
  EXPECT_EQ(tr(kBrowserExeNotFoundKey, "en"), "Browser executable not found.");
  EXPECT_EQ(tr(kBrowserNotConnectedKey, "en"), "The browser is not connected.");
  EXPECT_EQ(tr(kBrowserNotInstalledKey, "en"), "Microsoft Edge or Google Chrome is not installed.");
}

// The order of the decision, case by case: a complete port file connects even after the browser
// ended; without one an exit wins, even past the time; otherwise 9 999 ms still waits and 10 000
// ms times out; a half-written file or one with port 0 or 70000 counts as no file.
TEST(EndpointWait, DecidesInOrder) {
  using Kind = EndpointWaitStep::Kind;
  using std::chrono::milliseconds;
  const std::string file = "38147\n/devtools/browser/abc";
  const struct {
    std::string name;
    std::optional<std::string> port_file;
    std::optional<std::uint32_t> exit_code;
    milliseconds since_launch;
    Kind kind;
    std::string endpoint;
    std::uint32_t exit;
  } cases[] = {
      {"nothing yet", std::nullopt, std::nullopt, milliseconds(50), Kind::KeepWaiting, "", 0},
      {"half written", "3814", std::nullopt, milliseconds(50), Kind::KeepWaiting, "", 0},
      {"complete", file, std::nullopt, milliseconds(300), Kind::Connect, "ws://127.0.0.1:38147/devtools/browser/abc", 0},
      {"complete at the last look", file, std::nullopt, milliseconds(10'000), Kind::Connect,
       "ws://127.0.0.1:38147/devtools/browser/abc", 0},
      {"complete but ended since", file, 0u, milliseconds(300), Kind::Connect,
       "ws://127.0.0.1:38147/devtools/browser/abc", 0},
      {"ended", std::nullopt, 3221225781u, milliseconds(20), Kind::Exited, "", 3221225781u},
      {"ended with a useless file", "0\n/p", 7u, milliseconds(20), Kind::Exited, "", 7},
      {"ended after the time too", std::nullopt, 1u, milliseconds(12'000), Kind::Exited, "", 1},
      {"just before the time", std::nullopt, std::nullopt, milliseconds(9'999), Kind::KeepWaiting, "", 0},
      {"time is up", std::nullopt, std::nullopt, milliseconds(10'000), Kind::TimedOut, "", 0},
      {"bad file and time is up", "70000\n/p", std::nullopt, milliseconds(10'050), Kind::TimedOut, "", 0},
  };
  for (const auto& c : cases) {
    // The string is copied into an optional string_view only when present, so the view points into
    // the case's own string for the call.
    const auto step = endpoint_wait_step(c.port_file ? std::optional<std::string_view>(*c.port_file) : std::nullopt,
                                         c.exit_code, c.since_launch);
    EXPECT_EQ(step.kind, c.kind) << c.name;
    EXPECT_EQ(step.endpoint, c.endpoint) << c.name;
    EXPECT_EQ(step.exit_code, c.exit) << c.name;
  }
}

}  // namespace
}  // namespace zm
