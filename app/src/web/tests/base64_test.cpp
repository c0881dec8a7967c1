#include "web/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zm {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, DecodesStandardPaddedText) {
  const std::pair<const char*, std::vector<std::uint8_t>> rows[] = {
      {"", {}},
      {"Zg==", bytes("f")},
      {"Zm8=", bytes("fo")},
      {"Zm9v", bytes("foo")},
      {"Zm9vYmFy", bytes("foobar")},
      // The bytes that the URL-safe alphabet writes differently.
      {"+/8=", {0xFB, 0xFF}},
      // The start of every PNG.
      {"iVBORw0KGgo=", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
  };
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE(text);
    auto decoded = decode_base64_strict(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, expected);
  }
}

TEST(Base64, RefusesAnythingButStrictStandardText) {
  const char* rows[] = {
      "-_8=",          // URL-safe alphabet
      "Zg",            // unpadded
      "Zm8",           // unpadded
      "Zg=",           // short padding
      "Zg===",         // too much padding
      "Z===",          // a lone character
      "Zg==Zg==",      // padding inside
      "Zm9v\nYmFy",    // line break
      "Zm9v YmFy",     // blank
      "Zh==",          // stray bits after the last byte
      "Zm9=",          // stray bits after the last two bytes
      "Zm9v!",         // not in the alphabet
      "====",
  };
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decode_base64_strict(text).has_value());
  }
  EXPECT_FALSE(decode_base64_strict(std::string("Zm\0v", 4)).has_value());
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // Written by Python's base64.b64encode(bytes(range(256))).
  const char* encoded =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";
  auto decoded = decode_base64_strict(encoded);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, all);
}

}  // namespace
}  // namespace zm
