// Cutting texts into the caller's buffers: never a split character, never a
// byte past the size, always a NUL.
#include "text_buffer.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zm::codec {
namespace {

struct CutCase {
  const char* label;
  std::string text;
  int32_t size;
  std::string expected;
};
// Cases are named by their label in test names and messages.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.label; }

class CopyText : public ::testing::TestWithParam<CutCase> {};

TEST_P(CopyText, KeepsWholeCharactersWithinTheSize) {
  const CutCase& c = GetParam();
  std::vector<char> buffer(std::size_t(std::max(c.size, 0)) + 4, '#');
  copy_text(c.text, buffer.data(), c.size);
  if (c.size < 1) {
    EXPECT_EQ(std::string(buffer.data(), 4), "####");
    return;
  }
  EXPECT_EQ(std::string(buffer.data()), c.expected);
  for (std::size_t i = std::size_t(c.size); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CopyText,
    ::testing::Values(CutCase{"fits", "abc", 4, "abc"}, CutCase{"ascii_cut", "abcdef", 4, "abc"},
                      CutCase{"only_nul", "abc", 1, ""}, CutCase{"zero_size", "abc", 0, ""},
                      CutCase{"negative_size", "abc", -1, ""},
                      // 한 is three bytes, 😀 four.
                      CutCase{"three_byte_whole", "한글", 4, "한"}, CutCase{"three_byte_split_1", "한글", 5, "한"},
                      CutCase{"three_byte_split_2", "한글", 6, "한"}, CutCase{"three_byte_both", "한글", 7, "한글"},
                      CutCase{"four_byte_split", "a😀b", 5, "a"}, CutCase{"four_byte_whole", "a😀b", 6, "a😀"},
                      CutCase{"two_byte", "éé", 4, "é"},
                      // Stray continuation bytes are not a character to wait for.
                      CutCase{"stray_continuations", "a\x80\x80\x80\x80\x80z", 6, "a\x80"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CopyText, NullBufferIsLeftAlone) { copy_text("abc", nullptr, 10); }

}  // namespace
}  // namespace zm::codec
