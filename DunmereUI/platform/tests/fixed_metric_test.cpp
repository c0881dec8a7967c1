#include "platform/fixed_metric.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dunmere::platform {
namespace {

dom::FontSpec font(float size, float letter_spacing = 0) {
  dom::FontSpec result;
  result.size = size;
  result.letter_spacing = letter_spacing;
  return result;
}

struct WidthCase {
  const char* name;
  std::string text;
  float size;
  float letter_spacing;
  float width;
};

class MeasureWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(MeasureWidth, AdvancesEachCharacterByItsClass) {
  const WidthCase& c = GetParam();
  FixedMetricMeasurer measurer;
  const dom::TextMetrics metrics = measurer.measure(c.text.data(), c.text.size(), font(c.size, c.letter_spacing));
  EXPECT_FLOAT_EQ(metrics.width, c.width);
  EXPECT_FLOAT_EQ(metrics.ascent, c.size * 0.8f);
  EXPECT_FLOAT_EQ(metrics.descent, c.size * 0.2f);
}

// Wide: U+1100-11FF, U+2E80-9FFF, U+AC00-D7AF, U+F900-FAFF, U+FF00-FFEF,
// U+20000-2FFFF. The cases sit on both sides of each range's ends.
INSTANTIATE_TEST_SUITE_P(
    FixedMetric, MeasureWidth,
    testing::Values(
        WidthCase{"Empty", "", 16, 0, 0}, WidthCase{"Ascii", "Hello", 16, 0, 40},
        WidthCase{"AsciiSpacing", "ab", 10, 1.5f, 13},
        WidthCase{"HangulSyllables", "\xED\x95\x9C\xEA\xB8\x80", 16, 0, 32},          // 한글
        WidthCase{"HangulSyllableEnds", "\xEA\xB0\x80\xED\x9E\xAF", 10, 0, 20},       // U+AC00 U+D7AF
        WidthCase{"AfterHangulSyllables", "\xED\x9E\xB0", 10, 0, 5},                  // U+D7B0
        WidthCase{"HangulJamo", "\xE1\x84\x80\xE1\x87\xBF", 10, 0, 20},               // U+1100 U+11FF
        WidthCase{"AroundJamo", "\xE1\x83\xBF\xE1\x88\x80", 10, 0, 10},               // U+10FF U+1200
        WidthCase{"CjkEnds", "\xE2\xBA\x80\xE9\xBF\xBF", 10, 0, 20},                  // U+2E80 U+9FFF
        // E2 BA wants one more continuation byte: both count alone.
        WidthCase{"BrokenSequenceRestarts", "\xE2\xBA\x7F" "x", 10, 0, 20},
        WidthCase{"JustBeforeCjk", "\xE2\xB9\xBF", 10, 0, 5},                         // U+2E7F
        WidthCase{"CompatibilityIdeographs", "\xEF\xA4\x80\xEF\xAB\xBF", 10, 0, 20},  // U+F900 U+FAFF
        WidthCase{"FullwidthForms", "\xEF\xBC\x80\xEF\xBF\xAF", 10, 0, 20},           // U+FF00 U+FFEF
        WidthCase{"AfterFullwidth", "\xEF\xBF\xB0", 10, 0, 5},                        // U+FFF0
        WidthCase{"SupplementaryIdeographs", "\xF0\xA0\x80\x80\xF0\xAF\xBF\xBF", 10, 0, 20},  // U+20000 U+2FFFF
        WidthCase{"AfterSupplementary", "\xF0\xB0\x80\x80", 10, 0, 5},                        // U+30000
        WidthCase{"Emoji", "\xF0\x9F\x98\x80", 10, 0, 5},
        WidthCase{"ZeroWidthSpace", "a\xE2\x80\x8B" "b", 10, 0, 10},
        WidthCase{"ZeroWidthSpaceTakesSpacing", "\xE2\x80\x8B", 10, 2, 2},
        WidthCase{"WideWithSpacing", "\xED\x95\x9C" "a", 16, 1, 26},
        WidthCase{"NegativeSpacing", "ab", 10, -1, 8},
        // Each byte that does not start a well-formed sequence is one
        // half-width character; the bytes after it are read afresh.
        WidthCase{"LoneContinuation", "\x80", 10, 0, 5}, WidthCase{"InvalidLeads", "\xC0\xC1\xF5\xFF", 10, 0, 20},
        WidthCase{"OverlongTwoBytes", "\xC0\xAF", 10, 0, 10},
        WidthCase{"OverlongThreeBytes", "\xE0\x80\xAF", 10, 0, 15},
        WidthCase{"Surrogate", "\xED\xA0\x80", 10, 0, 15}, WidthCase{"AboveUnicode", "\xF4\x90\x80\x80", 10, 0, 20},
        WidthCase{"TruncatedWideAtEnd", "a\xED\x95", 10, 0, 15},
        WidthCase{"WideAfterBrokenLead", "\xE0\xED\x95\x9C", 10, 0, 15}),
    [](const testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

TEST(FixedMetric, NeverReadsPastTheLength) {
  // The length cuts a wide character short: the rest of the buffer must not
  // complete it.
  const char text[] = "\xED\x95\x9C";
  FixedMetricMeasurer measurer;
  EXPECT_FLOAT_EQ(measurer.measure(text, 2, font(10)).width, 10);
  EXPECT_FLOAT_EQ(measurer.measure(text, 0, font(10)).width, 0);
  EXPECT_FLOAT_EQ(measurer.measure(nullptr, 0, font(10)).width, 0);
}

struct HitCase {
  const char* name;
  std::string text;
  float letter_spacing;
  float x;
  std::size_t offset;
};

class HitTest : public testing::TestWithParam<HitCase> {};

TEST_P(HitTest, ReturnsTheNearestBoundary) {
  const HitCase& c = GetParam();
  FixedMetricMeasurer measurer;
  EXPECT_EQ(measurer.hit_test(c.text.data(), c.text.size(), font(10, c.letter_spacing), c.x), c.offset);
}

// Size 10: ASCII advances 5, Hangul 10.
INSTANTIATE_TEST_SUITE_P(
    FixedMetric, HitTest,
    testing::Values(HitCase{"Empty", "", 0, 3, 0}, HitCase{"LeftOfText", "abc", 0, -4, 0},
                    HitCase{"NearStart", "abc", 0, 2.4f, 0}, HitCase{"NearFirstBoundary", "abc", 0, 2.6f, 1},
                    HitCase{"HalfwayTakesTheEarlier", "abc", 0, 7.5f, 1}, HitCase{"PastTheEnd", "abc", 0, 99, 3},
                    // Offsets are bytes: each syllable is three.
                    HitCase{"HangulFirst", "\xED\x95\x9C\xEA\xB8\x80", 0, 4, 0},
                    HitCase{"HangulMiddle", "\xED\x95\x9C\xEA\xB8\x80", 0, 6, 3},
                    HitCase{"HangulEnd", "\xED\x95\x9C\xEA\xB8\x80", 0, 16, 6},
                    HitCase{"MixedAfterWide", "\xED\x95\x9C" "ab", 0, 13, 4},
                    HitCase{"Spacing", "abc", 5, 11, 1},
                    // A zero-width space shares its boundary with the
                    // character before it; the first offset wins.
                    HitCase{"ZeroWidthSpace", "a\xE2\x80\x8B" "b", 0, 5, 1},
                    HitCase{"InvalidBytes", "\xFF\xFE", 0, 6, 1}),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dunmere::platform
