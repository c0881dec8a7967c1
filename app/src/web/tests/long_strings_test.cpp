// Cutting long strings out of a large message before it is parsed: what is
// cut, what is left alone, and that the rest is valid JSON exactly when the
// whole message is.
#include "web/long_strings.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zm {
namespace {

using Json = nlohmann::json;

// Small limits, so the cases stay readable: messages of 16 bytes and more,
// strings of 8 bytes and more.
constexpr CutLimits kSmall{16, 8};

std::string placeholder(std::size_t index) { return std::string(1, '\0') + std::to_string(index); }

// Each case lists the expected skeleton and the cut strings in the order they appear. Every text
// is checked against the 16-byte message limit and the 8-byte string limit of kSmall.
TEST(CutLongStrings, WhatIsCut) {
  struct Case {
    const char* name;
    std::string text;
    std::string skeleton;  // empty: nothing cut
    std::vector<std::string> strings;
  };
  const std::vector<Case> cases = {
      {"a value at the string limit", R"({"data":"ABCDEFGH"})", R"({"data":"\u00000"})", {"ABCDEFGH"}},
      {"a value one byte short", R"({"data":"ABCDEFG", "x":1})", "", {}},
      {"a message one byte short", R"(["ABCDEFGHIJKL")", "", {}},
      {"a message at the limit", R"(["ABCDEFGHIJKL"])", R"(["\u00000"])", {"ABCDEFGHIJKL"}},
      {"nested values in order", R"({"result":{"data":"AAAAAAAAAA"},"more":["BBBBBBBB",{"c":"CCCCCCCCCC"}]})",
       R"({"result":{"data":"\u00000"},"more":["\u00001",{"c":"\u00002"}]})", {"AAAAAAAAAA", "BBBBBBBB", "CCCCCCCCCC"}},
      {"a member name stays", R"({"ABCDEFGHIJ":"short"})", "", {}},
      {"a member name with blanks before the colon stays", "{\"ABCDEFGHIJ\" \r\n\t :\"ABCDEFGHIJ\"}",
       "{\"ABCDEFGHIJ\" \r\n\t :\"\\u00000\"}", {"ABCDEFGHIJ"}},
      {"a string with an escape stays", R"({"data":"ABCD\/EFGH"})", "", {}},
      {"an escaped quote does not end a string", R"({"a":"x\",\"ABCDEFGHIJ\"","b":"KLMNOPQRST"})",
       R"({"a":"x\",\"ABCDEFGHIJ\"","b":"\u00000"})", {"KLMNOPQRST"}},
      {"an escaped backslash before the closing quote", R"({"a":"\\","b":"KLMNOPQRST"})",
       R"({"a":"\\","b":"\u00000"})", {"KLMNOPQRST"}},
      {"U+0000 spelt anywhere: nothing is cut", R"({"a":"\u0000","data":"ABCDEFGHIJ"})", "", {}},
      {"an escaped backslash before u0000 is no U+0000", R"({"a":"\\u0000","data":"ABCDEFGHIJ"})",
       R"({"a":"\\u0000","data":"\u00000"})", {"ABCDEFGHIJ"}},
      {"a raw control character stays", std::string(R"({"data":"ABCD)") + "\x01" + R"(EFGH"})", "", {}},
      {"a multi-byte character stays", R"({"data":"ABCDEFGH)" "\xC3\xA9" R"("})", "", {}},
      {"a stray byte stays", R"({"data":"ABCDEFGH)" "\xFF" R"("})", "", {}},
      {"DEL is printable for JSON", R"({"data":"ABCDEFG)" "\x7F" R"("})", "{\"data\":\"\\u00000\"}", {"ABCDEFG\x7F"}},
      {"a whole message that is one string", R"("ABCDEFGHIJKLMNOP")", R"("\u00000")", {"ABCDEFGHIJKLMNOP"}},
      {"an unterminated long string", R"({"data":"ABCDEFGHIJKLMNOP)", "", {}},
      {"a backslash as the last byte", R"({"data":"ABCDEFGHIJKLMNOP\)", "", {}},
      {"cut before an unterminated string", R"({"data":"ABCDEFGHIJ","b":"xx)", R"({"data":"\u00000","b":"xx)",
       {"ABCDEFGHIJ"}},
  };
  // The trace names the failing case, since all cases share the same few expectations.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CutText cut = cut_long_strings(c.text, kSmall);
    EXPECT_EQ(cut.skeleton, c.skeleton);
    EXPECT_EQ(std::vector<std::string>(cut.strings.begin(), cut.strings.end()), c.strings);
    // cut() is expected to be true exactly when at least one string was taken out.
    EXPECT_EQ(cut.cut(), !c.strings.empty());
    // A cut string is a view into the message, not a copy.
    for (std::string_view s : cut.strings) {
      // Comparing pointers against the bounds of c.text shows each view lies inside the caller's
      // buffer, so the views are only valid while that text lives.
      EXPECT_GE(s.data(), c.text.data());
      EXPECT_LE(s.data() + s.size(), c.text.data() + c.text.size());
    }
  }
}

// Each byte value inside an otherwise plain string, at each place within the
// first words the scan reads eight bytes at a time, and in the tail.
TEST(CutLongStrings, OnlyPrintableAsciiIsCutWhateverItsPlace) {
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '"' || byte == '\\') continue;
    // The inner string has 21 bytes, so the message is 25 bytes and over the 16-byte limit. That
    // leaves the one changed byte as the only thing that decides whether a cut happens.
    for (std::size_t at = 0; at < 21; ++at) {
      std::string inner(21, 'A');
      inner[at] = static_cast<char>(byte);
      const std::string text = "[\"" + inner + "\"]";
      // 0x7F counts as printable, as in the DEL case above. Bytes below 0x20 and bytes 0x80 and
      // above must leave the string uncut.
      const bool printable = byte >= 0x20 && byte < 0x80;
      EXPECT_EQ(cut_long_strings(text, kSmall).cut(), printable) << "byte " << byte << " at " << at;
    }
  }
}

TEST(CutLongStrings, DefaultLimitsAreAMebibyteMessageAndA64KibString) {
  // Pads the message with spaces so it is exactly message_bytes long. The text is 9 bytes of
  // prefix, then the string, then its closing quote, with one byte kept for the brace; with a 64
  // KiB string that is 65546 bytes before the padding.
  const auto message = [](std::size_t string_bytes, std::size_t message_bytes) {
    std::string text = "{\"data\":\"" + std::string(string_bytes, 'A') + "\"";
    text += std::string(message_bytes - text.size() - 1, ' ');
    return text + "}";
  };
  // Both limits are inclusive: at exactly 64 KiB and 1 MiB the string is cut. One byte less on
  // either limit means nothing is cut.
  EXPECT_TRUE(cut_long_strings(message(64 << 10, 1 << 20)).cut());
  EXPECT_FALSE(cut_long_strings(message((64 << 10) - 1, 1 << 20)).cut());
  EXPECT_FALSE(cut_long_strings(message(64 << 10, (1 << 20) - 1)).cut());
}

// Whatever is wrong with a message, the rest left after the cut is wrong too.
TEST(CutLongStrings, TheRestIsValidJsonExactlyWhenTheMessageIs) {
  // Each text holds a long string. Most are malformed in one way: trailing comma, missing brace,
  // missing separator or an extra one, trailing data, a bad escape, a lone surrogate, a leading
  // zero, a comment, a raw newline, truncated UTF-8, a string used as a member name, or a second
  // colon.
  const std::vector<std::string> texts = {
      R"({"id":7,"result":{"data":"ABCDEFGHIJ"}})",
      R"({"data":"ABCDEFGHIJ",})",
      R"({"data":"ABCDEFGHIJ")",
      R"(["ABCDEFGHIJ" "KLMNOPQRST"])",
      R"(["ABCDEFGHIJ",,"KLMNOPQRST"])",
      R"({"data":"ABCDEFGHIJ"}x)",
      R"({"data":"ABCDEFGHIJ"} {"data":"ABCDEFGHIJ"})",
      R"({"data":"ABCDEFGHIJ", "bad":"\x"})",
      R"({"data":"ABCDEFGHIJ", "bad":"\uD800"})",
      R"({"data":"ABCDEFGHIJ", "ok":"\uD83D\uDE00"})",
      R"({"data":"ABCDEFGHIJ", "n":01})",
      R"({"data":"ABCDEFGHIJ"} // comment)",
      std::string(R"({"data":"ABCDEFGHIJ", "raw":"a)") + "\n" + R"("})",
      std::string(R"({"data":"ABCDEFGHIJ", "bad":")") + "\xC3" + R"("})",
      R"("ABCDEFGHIJKLMNOP")",
      R"(1 "ABCDEFGHIJKLMNOP")",
      R"({"ABCDEFGHIJKLMN"})",
      R"({"k":"v":"ABCDEFGHIJ"})",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const CutText cut = cut_long_strings(text, kSmall);
    // Without a cut the skeleton would not stand for the message, so the comparison below would
    // mean nothing.
    ASSERT_TRUE(cut.cut());
    // Json::accept reports whether the text parses, without throwing.
    EXPECT_EQ(Json::accept(cut.skeleton), Json::accept(text));
  }
}

// cut_string maps a parsed placeholder value back to the view it replaced.
TEST(CutString, OnlyThePlaceholdersOfTheCutNameCutStrings) {
  const std::string text = R"(["ABCDEFGHIJ","KLMNOPQRST"])";
  const CutText cut = cut_long_strings(text, kSmall);
  ASSERT_EQ(cut.strings.size(), 2u);
  // Indices follow the order in which the strings appear in the message.
  EXPECT_EQ(cut_string(cut, placeholder(0)), std::optional<std::string_view>("ABCDEFGHIJ"));
  EXPECT_EQ(cut_string(cut, placeholder(1)), std::optional<std::string_view>("KLMNOPQRST"));
  // And what the parsed rest holds is exactly those placeholders.
  const Json parsed = Json::parse(cut.skeleton);
  EXPECT_EQ(cut_string(cut, parsed[1].get<std::string>()), std::optional<std::string_view>("KLMNOPQRST"));

  // These are near misses: an index past the last cut, a leading zero, no digits, trailing junk, a
  // sign, a number beyond 64 bits, no leading NUL, the empty string, and the cut text itself.
  const std::vector<std::string> others = {
      placeholder(2),
      std::string(1, '\0') + "01",
      std::string(1, '\0'),
      std::string(1, '\0') + "1x",
      std::string(1, '\0') + "-1",
      std::string(1, '\0') + "18446744073709551617",
      "0",
      "",
      "ABCDEFGHIJ",
  };
  // Every value in the list must resolve to nothing.
  for (const std::string& value : others) EXPECT_FALSE(cut_string(cut, value).has_value()) << value.substr(1);
  // Without a cut nothing is a placeholder.
  EXPECT_FALSE(cut_string(cut_long_strings("[\"short\"]", kSmall), placeholder(0)).has_value());
}

}  // namespace
}  // namespace zm
