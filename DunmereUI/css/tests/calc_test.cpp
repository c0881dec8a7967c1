#include "css/calc.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace dunmere::css {
namespace {

// Inputs live in a block of exactly their length, so the address sanitizer
// catches a read past it.
std::optional<CalcValue> parse(const std::string& text) {
  const std::vector<char> bytes(text.begin(), text.end());
  return parse_calc(bytes.data(), bytes.size());
}

// One sum as "px % em rem vw vh", so a failure shows every coefficient.
std::string shown(const CalcSum& sum) {
  std::string out;
  for (float c : sum.coefficient) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%g", out.empty() ? "" : " ", static_cast<double>(c));
    out += text;
  }
  return out;
}

std::string shown(const std::optional<CalcValue>& value) {
  if (!value) return "invalid";
  const char* ops[] = {"sum", "min", "max", "clamp"};
  std::string out = ops[static_cast<int>(value->op)];
  for (std::size_t i = 0; i < value->term_count(); ++i) out += " [" + shown(value->terms[i]) + "]";
  return out;
}

struct Case {
  const char* input;
  const char* expected;  // shown(), or "invalid"
};

void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(shown(parse(c.input)), c.expected) << c.input;
}

TEST(CssCalc, LinearExpressionsReduceToOneCoefficientPerUnit) {
  expect_all({
      {"calc(10px)", "sum [10 0 0 0 0 0]"},
      {"calc(10px + 5%)", "sum [10 5 0 0 0 0]"},
      {"calc(10px - 5%)", "sum [10 -5 0 0 0 0]"},
      {"calc((1em + 2px) * 2)", "sum [4 0 2 0 0 0]"},
      {"calc(2 * (1em + 2px))", "sum [4 0 2 0 0 0]"},
      {"calc(100% / 3)", "sum [0 33.3333 0 0 0 0]"},
      {"calc(1px + 2px + 3em - 1em)", "sum [3 0 2 0 0 0]"},
      {"calc(1rem + 10vw - 5vh)", "sum [0 0 0 1 10 -5]"},
      {"calc(1in + 1ch + 3pt)", "sum [100 0 0.5 0 0 0]"},
      {"calc(10px*2/4)", "sum [5 0 0 0 0 0]"},
      {"calc(2 * 3 * 1px)", "sum [6 0 0 0 0 0]"},
      {"calc(1px - 1px)", "sum [0 0 0 0 0 0]"},
      {"calc(calc(1px + 2%) * 3)", "sum [3 6 0 0 0 0]"},
      {"calc(1px + calc(2em - calc(1em)))", "sum [1 0 1 0 0 0]"},
      {"calc(1px + -2px)", "sum [-1 0 0 0 0 0]"},
      {"CALC(1PX + 2EM)", "sum [1 0 2 0 0 0]"},
      {"  calc( 1px )  ", "sum [1 0 0 0 0 0]"},
      {"calc(1px + /**/ 2px)", "sum [3 0 0 0 0 0]"},
      {"calc(1px\n+\t2px)", "sum [3 0 0 0 0 0]"},
  });
}

TEST(CssCalc, MinMaxClampKeepTheirArguments) {
  expect_all({
      {"min(10px, 5%)", "min [10 0 0 0 0 0] [0 5 0 0 0 0]"},
      {"max(1em + 2px, 50vw)", "max [2 0 1 0 0 0] [0 0 0 0 50 0]"},
      {"clamp(10px, 50%, 2rem)", "clamp [10 0 0 0 0 0] [0 50 0 0 0 0] [0 0 0 2 0 0]"},
      {"clamp(1em, calc(10vw + 5px) * 2, 100%)", "clamp [0 0 1 0 0 0] [10 0 0 0 20 0] [0 100 0 0 0 0]"},
      {"MIN( 1px , (2px + 1%) )", "min [1 0 0 0 0 0] [2 1 0 0 0 0]"},
      // Exactly two arguments for min and max, three for clamp.
      {"min(10px)", "invalid"},
      {"min(10px, 5%, 1em)", "invalid"},
      {"max(1px,)", "invalid"},
      {"clamp(1px, 2px)", "invalid"},
      {"clamp(1px, 2px, 3px, 4px)", "invalid"},
      // Nested inside a sum or another min they would need a tree.
      {"calc(min(1px, 2px) + 1px)", "invalid"},
      {"min(max(1px, 2px), 3px)", "invalid"},
      // Every argument must be a length.
      {"min(1px, 2)", "invalid"},
  });
}

TEST(CssCalc, PlusAndMinusNeedWhitespaceOnBothSides) {
  expect_all({
      {"calc(10px + 5px)", "sum [15 0 0 0 0 0]"},
      {"calc(10px - 5px)", "sum [5 0 0 0 0 0]"},
      {"calc(10px+5px)", "invalid"},   // "+5px" is a signed number
      {"calc(10px +5px)", "invalid"},
      {"calc(10px+ 5px)", "invalid"},
      {"calc(10px -5px)", "invalid"},
      {"calc(10px- 5px)", "invalid"},  // the unit is "px-"
      {"calc(10px-5px)", "invalid"},   // the unit is "px-5px"
      {"calc(10px * 2)", "sum [20 0 0 0 0 0]"},
      {"calc(10px*2)", "sum [20 0 0 0 0 0]"},
  });
}

TEST(CssCalc, InvalidExpressions) {
  expect_all({
      {"calc(10px / 0)", "invalid"},
      {"calc(10px / 0.0)", "invalid"},
      {"calc(10px / (1 - 1))", "invalid"},
      {"calc(10px * 1px)", "invalid"},   // unit × unit
      {"calc(10px / 2px)", "invalid"},
      {"calc(2 / 1px)", "invalid"},      // number / length
      {"calc(2 * 3)", "invalid"},        // a number where a length is required
      {"calc(0)", "invalid"},
      {"calc(0 + 10px)", "invalid"},     // 0 is a number inside calc
      {"calc(1 + 1px)", "invalid"},
      {"calc(1px + 1)", "invalid"},      // a length plus a number
      {"calc(1em - 2)", "invalid"},
      {"calc(1e39px)", "invalid"},       // not finite as a float
      {"calc(1e999px)", "invalid"},
      {"calc(3e38px + 3e38px)", "invalid"},
      {"calc(3e38px * 10)", "invalid"},
      {"calc(1px / 1e-45 / 1e-45)", "invalid"},
      {"calc(1e38in)", "invalid"},
      {"calc(10qq)", "invalid"},         // unknown unit
      {"calc()", "invalid"},
      {"calc(10px +)", "invalid"},
      {"calc(10px 5px)", "invalid"},
      {"calc(10px, 5px)", "invalid"},
      {"calc(pi * 1px)", "invalid"},
      {"calc(var(--x))", "invalid"},
      {"calc(rgb(1, 2, 3))", "invalid"},
      {"calc(foo(1px))", "invalid"},     // only calc() nests
      {"calc(1px + max(2px))", "invalid"},
      {"calc(10px) x", "invalid"},       // parse_calc wants the whole text
      {"calc(10px))", "invalid"},
      {"width(10px)", "invalid"},
      {"10px", "invalid"},
      {"", "invalid"},
  });
}

TEST(CssCalc, UnterminatedFunctionsEndAtTheEndOfTheText) {
  expect_all({
      {"calc(10px + 5%", "sum [10 5 0 0 0 0]"},
      {"calc((1px + 2px", "sum [3 0 0 0 0 0]"},
      {"calc(1px + calc(2px", "sum [3 0 0 0 0 0]"},
      {"min(1px, 2px", "min [1 0 0 0 0 0] [2 0 0 0 0 0]"},
      {"calc(10px +", "invalid"},
      {"calc(", "invalid"},
      {"min(1px", "invalid"},
  });
}

// `levels` functions or parentheses in all, the outermost a calc(.
std::string nested(int levels, const char* opener) {
  std::string text = "calc(";
  for (int i = 1; i < levels; ++i) text += opener;
  text += "1px";
  for (int i = 0; i < levels; ++i) text += ")";
  return text;
}

TEST(CssCalc, NestingDeeperThanEightIsInvalid) {
  for (const char* opener : {"calc(", "(", "CALC( "}) {
    EXPECT_EQ(shown(parse(nested(8, opener))), "sum [1 0 0 0 0 0]") << opener;
    EXPECT_EQ(shown(parse(nested(9, opener))), "invalid") << opener;
  }
  // Inside the arguments of min and clamp the function counts as a level.
  EXPECT_EQ(shown(parse("min(1px, (((((((2px)))))))")), "min [1 0 0 0 0 0] [2 0 0 0 0 0]");
  EXPECT_EQ(shown(parse("min(1px, ((((((((2px))))))))")), "invalid");
}

// Hostile input: a parser that descends before checking the depth would
// overflow the stack here (the CTest timeout catches a hang).
TEST(CssCalcHostile, HundredThousandNestedCalcIsRejected) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "calc(";
  text += "1px";
  EXPECT_FALSE(parse(text).has_value());
  text.append(100000, ')');
  EXPECT_FALSE(parse(text).has_value());
}

TEST(CssCalcHostile, HundredThousandNestedParenthesesAreRejected) {
  std::string text = "calc(";
  text.append(100000, '(');
  text += "1px";
  EXPECT_FALSE(parse(text).has_value());
  std::string in_min = "min(1px, ";
  in_min.append(100000, '(');
  EXPECT_FALSE(parse(in_min).has_value());
}

TEST(CssCalc, ReadStopsAfterTheClosingParenthesis) {
  const std::string text = "calc(1px + 2px) 7px";
  Tokenizer tokens(text.data(), text.size());
  const Token first = tokens.next_significant();
  ASSERT_TRUE(read_calc(tokens, first).has_value());
  const Token after = tokens.next_significant();
  EXPECT_TRUE(after.is(TokenKind::Dimension));
  EXPECT_FLOAT_EQ(after.value, 7.0f);
}

TEST(CssCalc, ResolvesAgainstItsBasis) {
  CalcBasis basis;
  basis.percent_of = 200.0f;
  basis.font_size = 20.0f;
  basis.root_font_size = 10.0f;
  basis.viewport_width = 800.0f;
  basis.viewport_height = 600.0f;
  struct Resolved {
    const char* input;
    float px;
  };
  const std::vector<Resolved> cases = {
      {"calc(10px + 5%)", 20.0f},
      {"calc(1em + 1rem + 10vw + 10vh)", 170.0f},
      {"min(10px, 50%)", 10.0f},
      {"max(10px, 50%)", 100.0f},
      {"clamp(10px, 50%, 60px)", 60.0f},
      {"clamp(10px, 1%, 60px)", 10.0f},
      {"clamp(10px, 20px, 60px)", 20.0f},
      {"clamp(100px, 20px, 60px)", 100.0f},  // the minimum wins
  };
  for (const Resolved& c : cases) {
    const auto value = parse(c.input);
    ASSERT_TRUE(value.has_value()) << c.input;
    EXPECT_FLOAT_EQ(resolve(*value, basis), c.px) << c.input;
  }
}

TEST(CssCalc, ViewportUnitsAreNoted) {
  EXPECT_TRUE(uses_viewport(*parse("calc(1px + 1vw)")));
  EXPECT_TRUE(uses_viewport(*parse("clamp(1px, 2px, 1vh)")));
  EXPECT_FALSE(uses_viewport(*parse("calc(1px + 1em + 1%)")));
  EXPECT_FALSE(uses_viewport(*parse("min(1px, 2rem)")));
}

}  // namespace
}  // namespace dunmere::css
