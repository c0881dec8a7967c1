/*
 * Tests parse_devtools_port, which reads the browser's port file as a decimal port on the first
 * line and a URL path on the second. It also tests devtools_endpoint, which joins port and path
 * into a ws address on 127.0.0.1. A nullopt result means the file is not usable, whether it is
 * still being written or holds text outside the accepted forms, and the table lists both kinds.
 * The last test runs every table entry again and checks that anything the parser accepts yields an
 * endpoint on the loopback host followed by a slash.
 */
#include "web/devtools_port.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace zm {
namespace {

constexpr std::string_view kPath = "/devtools/browser/3f2c8a1e-5b7d-4c9a-9e21-0d6f4b8a7c55";

struct PortFileCase {
  std::string name;
  std::string contents;
  std::optional<std::uint16_t> port;  // absent: not usable (yet)
  std::string path;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const PortFileCase& c, std::ostream* os) { *os << c.name; }

class DevToolsPortFile : public ::testing::TestWithParam<PortFileCase> {};

TEST_P(DevToolsPortFile, Parses) {
  const PortFileCase& c = GetParam();
  const auto parsed = parse_devtools_port(c.contents);
  if (!c.port) {
    // On an unexpected success the accepted path is printed to show what got through.
    EXPECT_EQ(parsed, std::nullopt) << (parsed ? parsed->path : "");
    return;
  }
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->port, *c.port);
  EXPECT_EQ(parsed->path, c.path);
}

// A std::string copy of kPath, since a string_view has no operator+ with a string literal and the
// table builds contents by concatenation.
const std::string P(kPath);

// Worked bounds: 65535 passes and 65536 fails, and 4294967297, which is 2^32 + 1 and would read as
// 1 if cut to 32 bits, still fails. A single leading plus is allowed, but +0 fails as zero, and
// two pluses or a plus with no digits fail. A final CR or LF after the path is dropped, while a CR
// inside the path rejects the file.
const PortFileCase kPortFileCases[] = {
    // As the browser writes it: no line ending after the path.
    {"AsWritten", "38147\n" + P, 38147, P},
    {"PathWithLineEnding", "38147\n" + P + "\n", 38147, P},
    {"Crlf", "38147\r\n" + P + "\r\n", 38147, P},
    {"CrlfLastLineUnended", "38147\r\n" + P + "\r", 38147, P},
    {"PlusSign", "+9222\n" + P, 9222, P},
    {"LeadingZeros", "0080\n/x", 80, "/x"},
    {"Lowest", "1\n/", 1, "/"},
    {"Highest", "65535\n/p", 65535, "/p"},
    {"ExtraLinesIgnored", "9222\n/p\nsomething else\n", 9222, "/p"},
    {"PathCharacters", "9222\n/a-b._~!$&'()*+,;=:@%20/", 9222, "/a-b._~!$&'()*+,;=:@%20/"},
    // Not there yet, or half written: keep waiting.
    {"Empty", "", std::nullopt, ""},
    {"PortStillGrowing", "92", std::nullopt, ""},
    {"NoSecondLine", "9222\n", std::nullopt, ""},
    {"NoSecondLineCrlf", "9222\r\n", std::nullopt, ""},
    {"EmptyPath", "9222\n\n", std::nullopt, ""},
    // Not a port.
    {"Zero", "0\n/p", std::nullopt, ""},
    {"ZeroWithPlus", "+0\n/p", std::nullopt, ""},
    {"TooLarge", "70000\n/p", std::nullopt, ""},
    {"JustTooLarge", "65536\n/p", std::nullopt, ""},
    {"HugeDoesNotWrap", "4294967297\n/p", std::nullopt, ""},
    {"TrailingLetter", "8x\n/p", std::nullopt, ""},
    {"Negative", "-9222\n/p", std::nullopt, ""},
    {"PlusOnly", "+\n/p", std::nullopt, ""},
    {"DoublePlus", "++9222\n/p", std::nullopt, ""},
    {"Blanks", " 9222\n/p", std::nullopt, ""},
    {"TrailingBlank", "9222 \n/p", std::nullopt, ""},
    {"Hex", "0x2406\n/p", std::nullopt, ""},
    // Not a path on the loopback host.
    {"PathWithoutSlash", "9222\ndevtools/browser/x", std::nullopt, ""},
    {"PathNamingAnotherHost", "9222\n@evil.example/x", std::nullopt, ""},
    {"PathWithBlank", "9222\n/dev tools", std::nullopt, ""},
    {"PathWithQuery", "9222\n/p?x=1", std::nullopt, ""},
    {"PathWithFragment", "9222\n/p#x", std::nullopt, ""},
    {"PathWithBackslash", "9222\n/\\evil.example", std::nullopt, ""},
    {"PathWithNonAscii", "9222\n/caf\xc3\xa9", std::nullopt, ""},
    {"PathWithNul", std::string("9222\n/p\0q", 9), std::nullopt, ""},
    {"CarriageReturnInsidePath", "9222\n/p\rq\n", std::nullopt, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, DevToolsPortFile, ::testing::ValuesIn(kPortFileCases),
                         [](const auto& info) { return info.param.name; });

TEST(DevToolsEndpoint, AlwaysLoopback) {
  EXPECT_EQ(devtools_endpoint(DevToolsPort{38147, P}), "ws://127.0.0.1:38147" + P);
  EXPECT_EQ(devtools_endpoint(DevToolsPort{1, "/"}), "ws://127.0.0.1:1/");
  EXPECT_EQ(devtools_endpoint(DevToolsPort{65535, "/p"}), "ws://127.0.0.1:65535/p");
  // Whatever a file says, what it yields names a path on 127.0.0.1.
  for (const PortFileCase& c : kPortFileCases) {
    const auto parsed = parse_devtools_port(c.contents);
    if (!parsed) continue;
    const std::string endpoint = devtools_endpoint(*parsed);
    const std::string host_port = "ws://127.0.0.1:" + std::to_string(parsed->port);
    ASSERT_TRUE(endpoint.starts_with(host_port + "/")) << c.name;
  }
}

}  // namespace
}  // namespace zm
