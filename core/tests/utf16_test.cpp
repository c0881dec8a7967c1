#include "text/utf16.hpp"

#include <gtest/gtest.h>

namespace zm {
namespace {

TEST(Utf16, DecodesPairsAndReplacesLoneSurrogates) {
  struct Case { std::u16string in; std::string lossy; bool strict_ok; };
  const Case cases[] = {
      {u"", "", true},
      {u"abc", "abc", true},
      {u"\uD55C\uAE00", "\xED\x95\x9C\xEA\xB8\x80", true},                  // 한글
      {std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", true},           // 😀
      {std::u16string{u'a', 0xD83D}, "a\xEF\xBF\xBD", false},               // high at end
      {std::u16string{0xDE00, u'b'}, "\xEF\xBF\xBD" "b", false},            // lone low
      {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16_to_utf8(c.in), c.lossy);
    EXPECT_EQ(utf16_to_utf8_strict(c.in).has_value(), c.strict_ok);
    if (c.strict_ok) {
      EXPECT_EQ(utf8_to_utf16(c.lossy), c.in);
    }
  }
}

TEST(Utf16, EncodesInvalidUtf8AsReplacement) {
  EXPECT_EQ(utf8_to_utf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(utf8_to_utf16("\xC3"), u"\uFFFD");               // truncated
  EXPECT_EQ(utf8_to_utf16("\xE0\x80\x80"), u"\uFFFD");  // overlong
  EXPECT_EQ(utf8_to_utf16("\xED\xA0\x80"), u"\uFFFD");      // encoded surrogate
}

TEST(Utf16, CutAtNul) {
  EXPECT_EQ(cut_at_nul(std::u16string_view(u"ab\0cd", 5)), u"ab");
  EXPECT_EQ(cut_at_nul(u"abc"), u"abc");
}

}  // namespace
}  // namespace zm
