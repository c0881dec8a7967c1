/*
 * Checks MessageAssembler and repair_utf8 through table rows: each row feeds its fragments to a
 * fresh assembler, marks only the last one as final, and compares the outcome rendered as text.
 * Rows cover joining fragments, UTF-8 split across fragments, invalid bytes turned into
 * replacement characters, and the size cap, after which the same assembler must still assemble the
 * next message normally.
 */
#include "web/message_assembly.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zm {
namespace {

// Views the text's bytes without copying; the span is only good while the string behind it lives,
// which holds because each fragment stays in the vector during its add call.
std::span<const std::uint8_t> span_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Feeds the fragments, the last one completing the message.
std::optional<SessionMessage> assemble(MessageAssembler& assembler, const std::vector<std::string>& fragments) {
  std::optional<SessionMessage> message;
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    message = assembler.add(span_of(fragments[i]), i + 1 == fragments.size());
    if (i + 1 < fragments.size()) {
      EXPECT_FALSE(message.has_value()) << "complete before its last fragment";
    }
  }
  return message;
}

// Renders every outcome as one comparable string, so rows in both tests share a single expected
// column: no message, the oversized marker, or the text itself.
std::string text_of(const std::optional<SessionMessage>& message) {
  if (!message) return "<none>";
  if (std::holds_alternative<session_message::Oversized>(*message)) return "<oversized>";
  return std::get<session_message::Text>(*message).text;
}

// The replacement character's UTF-8 bytes, used by the expected rows wherever invalid input is
// repaired.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(MessageAssembly, JoinsFragmentsAndRepairsInvalidUtf8) {
  struct Row {
    const char* name;
    std::vector<std::string> fragments;
    std::string expected;
  };
  const std::string han = "\xED\x95\x9C";        // 한
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600
  // Invalid bytes are replaced one each, so the overlong pair gives two replacements and the
  // surrogate three, while a character cut short gives a single replacement and the byte after it
  // is read afresh.
  const Row rows[] = {
      {"one piece", {R"({"id":1,"result":{}})"}, R"({"id":1,"result":{}})"},
      {"empty message", {""}, ""},
      {"fragments", {R"({"id":)", "1,", R"("result":{}})"}, R"({"id":1,"result":{}})"},
      {"empty fragments between", {"a", "", "b", ""}, "ab"},
      {"three-byte character split 1+2", {"x" + han.substr(0, 1), han.substr(1) + "y"}, "x" + han + "y"},
      {"three-byte character split 2+1", {han.substr(0, 2), han.substr(2)}, han},
      {"four-byte character in single bytes",
       {smile.substr(0, 1), smile.substr(1, 1), smile.substr(2, 1), smile.substr(3)},
       smile},
      {"lone continuation byte", {"a\x80" "b"}, "a" + kReplacement + "b"},
      {"invalid lead byte", {"a\xFF" "b"}, "a" + kReplacement + "b"},
      {"overlong encoding", {"\xC0\xAF"}, kReplacement + kReplacement},
      {"surrogate", {"\xED\xA0\x80"}, kReplacement + kReplacement + kReplacement},
      {"above U+10FFFF", {"\xF4\x90\x80\x80"}, kReplacement + kReplacement + kReplacement + kReplacement},
      // A truncated character is one replacement, and the byte after it stays.
      {"truncated then ASCII", {"\xED\x95", "A"}, kReplacement + "A"},
      {"truncated across fragments at the end", {"ok", "\xF0\x9F\x98"}, "ok" + kReplacement},
      {"truncated then a whole character", {"\xF0\x9F", smile}, kReplacement + smile},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new assembler per row, so a half character left by one row cannot carry into the next.
    MessageAssembler assembler;
    EXPECT_EQ(text_of(assemble(assembler, row.fragments)), row.expected);
  }
}

TEST(MessageAssembly, CapDropsTheRestAndReportsOnceThenRecovers) {
  struct Row {
    const char* name;
    std::vector<std::string> fragments;
    std::string expected;
  };
  const Row rows[] = {
      {"exactly the cap", {"12345", "678"}, "12345678"},
      {"one byte over in the last fragment", {"12345", "6789"}, "<oversized>"},
      {"over in the middle, rest dropped", {"123456789", "abc", "def"}, "<oversized>"},
      {"one fragment over", {"123456789"}, "<oversized>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A cap of 8 bytes: 5 + 3 fragment bytes is exactly 8 and passes, while 5 + 4 is 9 and is
    // reported oversized.
    MessageAssembler assembler(8);
    EXPECT_EQ(text_of(assemble(assembler, row.fragments)), row.expected);
    // The next message starts from nothing.
    EXPECT_EQ(text_of(assemble(assembler, {"ab", "cd"})), "abcd");
  }
}

// 128 * 1024 * 1024 is 134217728 bytes.
TEST(MessageAssembly, DefaultCapIs128MiB) { EXPECT_EQ(kMaxMessageBytes, 128u * 1024 * 1024); }

TEST(MessageAssembly, ValidTextIsKeptAsIs) {
  std::string text = "plain \xED\x95\x9C\xEA\xB8\x80 text";
  EXPECT_EQ(repair_utf8(text), text);
}

}  // namespace
}  // namespace zm
