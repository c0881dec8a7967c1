#include "css/length.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace dunmere::css {
namespace {

// Inputs live in a block of exactly their length, so the address sanitizer
// catches a read past it.
std::optional<Length> parse(const std::string& text) {
  const std::vector<char> bytes(text.begin(), text.end());
  return parse_length(bytes.data(), bytes.size());
}

struct LengthCase {
  const char* input;
  float value;
  Unit unit;
};

TEST(CssLength, UnitsAndParseTimeConversions) {
  const std::vector<LengthCase> cases = {
      {"12px", 12.0f, Unit::Px},
      {"50%", 50.0f, Unit::Percent},
      {"1.5em", 1.5f, Unit::Em},
      {"2rem", 2.0f, Unit::Rem},
      {"50vw", 50.0f, Unit::Vw},
      {"25vh", 25.0f, Unit::Vh},
      {"-3px", -3.0f, Unit::Px},
      {"2in", 192.0f, Unit::Px},
      {"1ch", 0.5f, Unit::Em},
      {"1pt", 4.0f / 3.0f, Unit::Px},
      {"3pt", 4.0f, Unit::Px},
      {"1pc", 16.0f, Unit::Px},
      {"1cm", static_cast<float>(96.0 / 2.54), Unit::Px},
      {"1mm", static_cast<float>(96.0 / 25.4), Unit::Px},
      {"2.54cm", 96.0f, Unit::Px},
      {"0", 0.0f, Unit::Px},
      {"0.0", 0.0f, Unit::Px},
      {"-0", 0.0f, Unit::Px},
      {"0e5", 0.0f, Unit::Px},
      {"  7px  ", 7.0f, Unit::Px},
      // Unit names are ASCII case-insensitive.
      {"12PX", 12.0f, Unit::Px},
      {"1Em", 1.0f, Unit::Em},
      {"2IN", 192.0f, Unit::Px},
      {"4REM", 4.0f, Unit::Rem},
      {"5Vw", 5.0f, Unit::Vw},
      {"1cH", 0.5f, Unit::Em},
  };
  for (const LengthCase& c : cases) {
    const auto length = parse(c.input);
    ASSERT_TRUE(length.has_value()) << c.input;
    EXPECT_FLOAT_EQ(length->value, c.value) << c.input;
    EXPECT_EQ(length->unit, c.unit) << c.input;
  }
  // A negative zero is stored as a plain zero, so equal lengths compare equal.
  EXPECT_FALSE(std::signbit(parse("-0")->value));
}

TEST(CssLength, InvalidLengths) {
  const char* cases[] = {
      "5",          // only zero may go without a unit
      "0.5",        //
      "-1",         //
      "12",         //
      "10xx",       // unknown unit
      "10p x",      //
      "10px 2px",   // two values
      "px",         //
      "",           //
      "auto",       // keywords belong to the properties that take them
      "1e39px",     // beyond a float
      "1e999px",    //
      "-1e39px",    //
      "1e39%",      //
      "1e38in",     // finite as written, not after conversion to px
      "-3e37in",    //
      "10\xe2\x84\xaapx",  // non-ASCII bytes never fold into a unit
  };
  for (const char* input : cases) EXPECT_FALSE(parse(input).has_value()) << input;
}

TEST(CssLength, ViewportUnitsAreNoted) {
  EXPECT_TRUE(uses_viewport(*parse("10vw")));
  EXPECT_TRUE(uses_viewport(*parse("10VH")));
  for (const char* input : {"10px", "10%", "1em", "1rem", "0"}) EXPECT_FALSE(uses_viewport(*parse(input))) << input;
}

Token first_token(const std::string& text) {
  Tokenizer tokens(text.data(), text.size());
  return tokens.next_significant();
}

struct IntegerCase {
  const char* input;
  std::optional<std::int32_t> value;
};

TEST(CssNumber, IntegersClampToThirtyTwoBits) {
  constexpr auto max = std::numeric_limits<std::int32_t>::max();
  constexpr auto min = std::numeric_limits<std::int32_t>::min();
  const std::vector<IntegerCase> cases = {
      {"0", 0},
      {"7", 7},
      {"-12", -12},
      {"+5", 5},
      {"99999999999", max},
      {"-99999999999", min},
      {"2147483647", max},
      {"2147483648", max},
      {"-2147483648", min},
      {"16777216", 16777216},
      {"1.5", std::nullopt},  // not an integer
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"5px", std::nullopt},
      {"5%", std::nullopt},
      {"a", std::nullopt},
      // Too large even for a float: invalid, not clamped.
      {"1000000000000000000000000000000000000000000", std::nullopt},
  };
  for (const IntegerCase& c : cases) {
    const std::string text = c.input;
    EXPECT_EQ(integer_from_token(first_token(text)), c.value) << c.input;
  }
}

struct NumberCase {
  const char* input;
  std::optional<float> value;
};

TEST(CssNumber, NumbersMustBeFiniteAsFloats) {
  const std::vector<NumberCase> cases = {
      {"0", 0.0f},          {"1.5", 1.5f},     {"-2", -2.0f},          {"3e2", 300.0f},
      {"3e38", 3e38f},      {"1e39", std::nullopt}, {"-1e39", std::nullopt}, {"1e999", std::nullopt},
      {"5px", std::nullopt}, {"5%", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    const std::string text = c.input;
    EXPECT_EQ(number_from_token(first_token(text)), c.value) << c.input;
  }
}

}  // namespace
}  // namespace dunmere::css
