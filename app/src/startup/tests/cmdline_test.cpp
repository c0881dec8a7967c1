#include "startup/cmdline.hpp"

#include <gtest/gtest.h>

#include "text/utf16.hpp"

namespace zm {
namespace {

std::vector<std::string> split8(std::string_view line) {
  std::vector<std::string> out;
  for (const auto& a : split_command_line(utf8_to_utf16(line))) out.push_back(utf16_to_utf8(a));
  return out;
}

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheRuntimeRules) {
  struct Case { const char* line; Args args; };
  const Case cases[] = {
      {R"(z.exe)", {"z.exe"}},
      {R"("C:\Program Files\Z\z.exe" /start)", {R"(C:\Program Files\Z\z.exe)", "/start"}},
      {R"("C:\dir\" x)", {R"(C:\dir\)", "x"}},  // program name takes no escapes
      {R"(z.exe "a b c" d e)", {"z.exe", "a b c", "d", "e"}},
      {R"(z.exe "ab\"c" "\\" d)", {"z.exe", R"(ab"c)", R"(\)", "d"}},
      {R"(z.exe a\\\b d"e f"g h)", {"z.exe", R"(a\\\b)", "de fg", "h"}},
      {R"(z.exe a\\\"b c d)", {"z.exe", R"(a\"b)", "c", "d"}},
      {R"(z.exe a\\\\"b c" d e)", {"z.exe", R"(a\\b c)", "d", "e"}},
      {R"(z.exe a"b"" c d)", {"z.exe", R"(ab" c d)"}},
      {R"(z.exe "" x)", {"z.exe", "", "x"}},
      {"z.exe \t  a\t\tb   ", {"z.exe", "a", "b"}},
      {R"(z.exe "unterminated arg)", {"z.exe", "unterminated arg"}},
      {R"(z.exe trailing\)", {"z.exe", R"(trailing\)"}},
      {"", {""}},
      {R"(z.exe --lang "pt BR")", {"z.exe", "--lang", "pt BR"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split8(c.line), c.args) << c.line;
}

TEST(SplitCommandLine, KeepsNonAsciiAndLoneSurrogatesIntact) {
  const std::u16string line = u"z.exe --lang \uD55C" + std::u16string(1, char16_t(0xD800));
  const auto args = split_command_line(line);
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[2], std::u16string(u"\uD55C") + char16_t(0xD800));
}

TEST(ParseSwitches, InstallerSwitchesOnlyAsExactFirstArgument) {
  struct Case { Args args; InstallerSwitch first; bool crash; };
  const Case cases[] = {
      {{"z"}, InstallerSwitch::None, false},
      {{"z", "/inst"}, InstallerSwitch::Inst, false},
      {{"z", "/start"}, InstallerSwitch::Start, false},
      {{"z", "/uninst"}, InstallerSwitch::Uninst, false},
      {{"z", "/START"}, InstallerSwitch::None, false},
      {{"z", "-start"}, InstallerSwitch::None, false},
      {{"z", "--lang", "ko", "/start"}, InstallerSwitch::None, false},
      {{"z", "/start", "--crash-test"}, InstallerSwitch::Start, true},
      {{"z", "x", "--crash-test"}, InstallerSwitch::None, true},
      {{"z", "--Crash-Test"}, InstallerSwitch::None, false},
      {{"--crash-test"}, InstallerSwitch::None, false},  // the program path is not a switch
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> args;
    for (const auto& a : c.args) args.push_back(utf8_to_utf16(a));
    const auto s = parse_switches(args);
    EXPECT_EQ(s.first, c.first) << ::testing::PrintToString(c.args);
    EXPECT_EQ(s.crash_test, c.crash) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace zm
