/*
 * Tests the angle and time readers. Each helper copies a string into an exact-length buffer and
 * runs the parser. shown turns the optional result into "invalid" or a four-decimal string, so a
 * float result and a rejection compare as text and a failure prints its input. The angle tests
 * check conversion to degrees, the bare-zero rule and rejected forms. The time tests run every
 * input under both sign modes, and the last test hands tokens from one shared Tokenizer to
 * read_time.
 */
#include "css/time.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace dunmere::css {
namespace {

// Inputs live in a block of exactly their length, so the address sanitizer
// catches a read past it.
std::optional<float> angle(const std::string& text) {
  const std::vector<char> bytes(text.begin(), text.end());
  return parse_angle(bytes.data(), bytes.size());
}

std::optional<float> time(const std::string& text, TimeSign sign) {
  const std::vector<char> bytes(text.begin(), text.end());
  return parse_time(bytes.data(), bytes.size(), sign);
}

// Four decimals let a computed value match its expected float after rounding: 1rad is about
// 57.29578 degrees and prints as 57.2958. An empty optional prints as "invalid", so a wrong accept
// or a wrong reject shows up as a text mismatch.
std::string shown(const std::optional<float>& value) {
  if (!value) return "invalid";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(*value));
  return text;
}

// One row holds the text to parse and either the expected degrees or nullopt for a rejection.
struct Case {
  const char* input;
  std::optional<float> expected;
};

TEST(CssAngle, UnitsConvertToDegreesWithoutCase) {
  const std::vector<Case> cases = {
      {"90deg", 90.0f},       {"-45deg", -45.0f},      {"0.5turn", 180.0f},     {"1turn", 360.0f},
      {"3.14159265rad", 180.0f}, {"1rad", 57.2958f},   {"100grad", 90.0f},      {"400grad", 360.0f},
      {"90DEG", 90.0f},       {"0.25TuRn", 90.0f},     {"1RAD", 57.2958f},      {"200Grad", 180.0f},
      {"  30deg  ", 30.0f},   {"1e2deg", 100.0f},      {"/* a */ 10deg", 10.0f},
  };
  // Comparing shown strings compares at four decimals, so "3.14159265rad" only needs to round to
  // 180.0000.
  for (const Case& c : cases) EXPECT_EQ(shown(angle(c.input)), shown(c.expected)) << c.input;
}

TEST(CssAngle, OnlyAZeroMayGoWithoutUnit) {
  const std::vector<Case> cases = {
      {"0", 0.0f}, {"0.0", 0.0f}, {"-0", 0.0f}, {"+0", 0.0f}, {"-0deg", 0.0f}, {"0turn", 0.0f},
      {"5", std::nullopt}, {"0.001", std::nullopt}, {"-1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(angle(c.input)), shown(c.expected)) << c.input;
}

TEST(CssAngle, RejectsOtherFormsAndNonFiniteValues) {
  // Two kinds of non-finite input are refused. In "1e39deg" the number itself is past float range.
  // In "1e38turn" the number fits, but 1e38 turns times 360 is about 3.6e40 degrees, which
  // overflows after conversion.
  for (const char* input : {"", "deg", "10", "10%", "10px", "10degs", "10 deg", "10de", "\"10deg\"", "10deg 5deg",
                            "calc(10deg)", "1e39deg", "1e999deg", "-1e39deg", "1e38turn", "1e38rad", "nan",
                            "10\xC4\x8F" "eg"}) {
    EXPECT_EQ(shown(angle(input)), "invalid") << input;
  }
}

struct TimeCase {
  const char* input;
  std::optional<float> duration;  // read as a non-negative time
  std::optional<float> delay;     // read as a time that may be negative
};

TEST(CssTime, UnitsConvertToMillisecondsAndNegativesOnlyWhereAllowed) {
  const std::vector<TimeCase> cases = {
      {"1s", 1000.0f, 1000.0f},
      {"0.25s", 250.0f, 250.0f},
      {"250ms", 250.0f, 250.0f},
      {"0s", 0.0f, 0.0f},
      {"0ms", 0.0f, 0.0f},
      {"1S", 1000.0f, 1000.0f},
      {"10MS", 10.0f, 10.0f},
      {"10mS", 10.0f, 10.0f},
      {" 2s ", 2000.0f, 2000.0f},
      {"1.5e3ms", 1500.0f, 1500.0f},
      // A negative delay starts part-way through; a negative duration means
      // nothing and is refused.
      {"-500ms", std::nullopt, -500.0f},
      {"-1s", std::nullopt, -1000.0f},
      {"-0s", 0.0f, 0.0f},
  };
  // Each row is read once in each sign mode. Only a negative value gives different answers, and
  // "-0s" is accepted by both modes.
  for (const TimeCase& c : cases) {
    EXPECT_EQ(shown(time(c.input, TimeSign::NonNegative)), shown(c.duration)) << c.input;
    EXPECT_EQ(shown(time(c.input, TimeSign::NegativeAllowed)), shown(c.delay)) << c.input;
  }
}

TEST(CssTime, RejectsOtherFormsAndNonFiniteValues) {
  // "1e36s" is a finite number, but 1e36 seconds times 1000 is 1e39 ms, past float range, so it is
  // refused like the plain overflows.
  for (const char* input : {"", "s", "0", "5", "10%", "10px", "10sec", "10m", "10mss", "1 s", "1s 2s", "1e39s",
                            "1e39ms", "1e999s", "-1e39s", "1e36s", "\"1s\"", "ms(1)", "1deg"}) {
    EXPECT_EQ(shown(time(input, TimeSign::NegativeAllowed)), "invalid") << input;
    EXPECT_EQ(shown(time(input, TimeSign::NonNegative)), "invalid") << input;
  }
}

TEST(CssTime, ReadsOneTokenOfALongerValue) {
  const std::string text = "opacity 0s 500ms";
  // The tokenizer steps past "opacity" and then yields the two time tokens. read_time gets the
  // whole text plus one token and reads only that token's byte range.
  Tokenizer tokens(text.data(), text.size());
  EXPECT_TRUE(tokens.next_significant().is(TokenKind::Ident));
  const Token duration = tokens.next_significant();
  const Token delay = tokens.next_significant();
  EXPECT_EQ(shown(read_time(text.data(), duration, TimeSign::NonNegative)), shown(0.0f));
  EXPECT_EQ(shown(read_time(text.data(), delay, TimeSign::NegativeAllowed)), shown(500.0f));
}

}  // namespace
}  // namespace dunmere::css
