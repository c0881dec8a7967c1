// Character references in text, attribute values and escapable raw text:
// the numeric forms with their limits, the six names, and everything else
// kept literally.
#include <gtest/gtest.h>

#include <string>

#include "html_test_support.hpp"

namespace dunmere::html::testing {
namespace {

struct ReferenceCase {
  const char* name;
  std::string text;      // placed as body text, in a value and in a textarea
  std::string decoded;
};

std::ostream& operator<<(std::ostream& out, const ReferenceCase& c) { return out << c.name; }

class References : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(References, DecodeAlikeInTextValuesAndTextarea) {
  const ReferenceCase& c = GetParam();
  {
    Parsed parsed("<p>" + c.text);
    Node* p = first_child(parsed.document->body);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text_content(p), c.decoded) << "text";
  }
  {
    Parsed parsed("<p title=\"" + c.text + "\">");
    Node* p = first_child(parsed.document->body);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(get_attribute(p, "title", 5), std::optional<std::string_view>(c.decoded)) << "value";
  }
  {
    Parsed parsed("<textarea>" + c.text + "</textarea>");
    Node* area = first_child(parsed.document->body);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(text_content(area), c.decoded) << "textarea";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, References,
    ::testing::Values(
        ReferenceCase{"hex_upper_and_lower", "&#x41;&#X62;", "Ab"},
        ReferenceCase{"decimal", "&#65;&#0066;", "AB"},
        ReferenceCase{"zero_becomes_replacement_character", "&#0;", "\xEF\xBF\xBD"},
        ReferenceCase{"two_three_and_four_byte_utf8", "&#xE9;&#x20AC;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        ReferenceCase{"last_code_point", "&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        ReferenceCase{"past_the_last_code_point_literal", "&#x110000;", "&#x110000;"},
        ReferenceCase{"surrogate_literal", "&#xD800;x", "&#xD800;x"},
        ReferenceCase{"surrogate_decimal_literal", "&#57343;", "&#57343;"},
        ReferenceCase{"no_digits_literal", "&#;&#x;", "&#;&#x;"},
        ReferenceCase{"missing_semicolon_literal", "&#65 &amp", "&#65 &amp"},
        ReferenceCase{"six_names", "&amp;&apos;&gt;&lt;&nbsp;&quot;", "&'><\xC2\xA0\""},
        ReferenceCase{"names_are_case_sensitive", "&AMP;&Lt;", "&AMP;&Lt;"},
        ReferenceCase{"unknown_name_literal", "&copy;&ampx;", "&copy;&ampx;"},
        ReferenceCase{"ten_letters_too_long", "&abcdefghij;", "&abcdefghij;"},
        ReferenceCase{"ampersand_then_space_literal", "a &b c", "a &b c"},
        ReferenceCase{"literal_run_then_reference", "&x &amp;", "&x &"},
        ReferenceCase{"fewer_than_three_bytes_left", "&#", "&#"},
        ReferenceCase{"lone_ampersand_at_the_end", "x&", "x&"},
        ReferenceCase{"two_bytes_of_name_left", "&a", "&a"},
        ReferenceCase{"shortest_name", "&lt;&gt;", "<>"}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

// Digits are accumulated with the limit checked at each one, so a long run
// neither wraps around to a small value nor costs more than one pass.
TEST(ReferenceLimits, MegabyteOfDigitsStaysLiteral) {
  std::string text = "&#";
  text.append(1 << 20, '9');
  text += ";z";
  Parsed parsed(text);
  ASSERT_EQ(parsed.status, EngineStatus::Ok);
  EXPECT_EQ(text_content(parsed.document->body), text);
}

TEST(ReferenceLimits, DigitsThatWouldWrapTo65StayLiteral) {
  // 2^32 + 65: a 32-bit accumulator without the running check would give "A".
  Parsed parsed("&#4294967361;");
  EXPECT_EQ(text_content(parsed.document->body), "&#4294967361;");
}

TEST(ReferenceLimits, LeadingZerosOfAnyLengthAreFine) {
  std::string text = "&#";
  text.append(100000, '0');
  text += "65;";
  Parsed parsed(text);
  EXPECT_EQ(text_content(parsed.document->body), "A");
}

TEST(ReferenceLimits, RawTextIsNeverDecoded) {
  Parsed parsed("<script>&amp;&#65;</script>");
  Node* script = first_child(parsed.document->head);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(text_content(script), "&amp;&#65;");
}

}  // namespace
}  // namespace dunmere::html::testing
