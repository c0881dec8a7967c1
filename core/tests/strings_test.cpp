#include "text/path.hpp"
#include "text/strings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zm {
namespace {

TEST(TrimBlanks, DropsAsciiBlanksAtBothEndsOnly) {
  EXPECT_EQ(trim_blanks(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
  EXPECT_EQ(trim_blanks("   "), "");
  EXPECT_EQ(trim_blanks(""), "");
  // A no-break space is not ASCII: it stays.
  EXPECT_EQ(trim_blanks("\xC2\xA0x"), "\xC2\xA0x");
}

TEST(ParseInt32, TakesASignedDecimalAndRejectsEverythingElse) {
  struct Case { const char* text; std::optional<std::int32_t> want; };
  const Case cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},   // one past the top
      {"-2147483649", std::nullopt},  // one past the bottom
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1x", std::nullopt},
      {"0x10", std::nullopt},
      {"+-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_int32(c.text), c.want) << '"' << c.text << '"';
}

TEST(JoinPath, PutsExactlyOneSeparatorBetween) {
  struct Case { const char* folder; const char* name; const char* want; };
  const Case cases[] = {
      {"C:\\Users\\me", "Z-001.png", "C:\\Users\\me\\Z-001.png"},
      {"C:\\Users\\me\\", "Z-001.png", "C:\\Users\\me\\Z-001.png"},
      {"C:/Users/me/", "a", "C:/Users/me/a"},
      {"C:\\", "a", "C:\\a"},
      {"", "a", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_path(std::string_view(c.folder), c.name), c.want) << c.folder;
  EXPECT_EQ(join_path(std::wstring_view(L"C:\\t"), L"x"), L"C:\\t\\x");
}

TEST(TrimTrailingSeparators, KeepsDriveAndRootSeparators) {
  struct Case { const char* in; const char* want; };
  const Case cases[] = {
      {"C:\\a\\b\\\\", "C:\\a\\b"},
      {"C:\\a/", "C:\\a"},
      {"C:\\", "C:\\"},
      {"C:\\\\", "C:\\"},
      {"\\", "\\"},
      {"\\\\server\\share\\", "\\\\server\\share"},
      {"name", "name"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_trailing_separators(std::string(c.in)), c.want) << c.in;
}

TEST(RightToLeftEmbedded, WrapsEachNonEmptyLine) {
  struct Case { const wchar_t* text; const wchar_t* want; };
  const Case cases[] = {
      {L"", L""},
      {L"a b.", L"\u202Ba b.\u202C"},
      {L"one\n\ntwo", L"\u202Bone\u202C\n\n\u202Btwo\u202C"},
      {L"one\r\ntwo\n", L"\u202Bone\u202C\r\n\u202Btwo\u202C\n"},
      {L"\n", L"\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(right_to_left_embedded(c.text), c.want);
}

}  // namespace
}  // namespace zm
