/*
 * Tests the timing-function reader and evaluator. parse copies text into an exact-length buffer
 * and calls parse_timing_function. shown renders the optional record as its kind's integer
 * followed by either the step count and position or the four bezier points, so records compare as
 * text. The parse tests cover keywords, steps(), cubic-bezier(), unterminated functions, reading
 * from a shared Tokenizer and very large inputs. The evaluate tests check curve values, exact step
 * boundaries, clamping of t, and steady, finite output across every accepted steps() value.
 */
#include "css/timing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace dunmere::css {
namespace {

// Inputs live in a block of exactly their length, so the address sanitizer
// catches a read past it.
std::optional<TimingFunction> parse(const std::string& text) {
  const std::vector<char> bytes(text.begin(), text.end());
  return parse_timing_function(bytes.data(), bytes.size());
}

// These labels appear only in shown's output; "?" covers a value outside the four enumerators.
const char* position_name(StepPosition position) {
  switch (position) {
    case StepPosition::JumpStart:
      return "jump-start";
    case StepPosition::JumpEnd:
      return "jump-end";
    case StepPosition::JumpNone:
      return "jump-none";
    case StepPosition::JumpBoth:
      return "jump-both";
  }
  return "?";
}

// A readable form of the record, so a failing row says what was read.
std::string shown(const std::optional<TimingFunction>& f) {
  if (!f) return "invalid";
  char text[96];
  // The three step kinds print their count and position. Every other kind prints four control
  // points with %g, so ease-in shows as "bezier(0.42, 0, 1, 1)". Because the kind's integer is
  // printed too, two records with the same numbers but different kinds do not compare equal.
  switch (f->kind) {
    case TimingKind::Steps:
    case TimingKind::StepStart:
    case TimingKind::StepEnd:
      std::snprintf(text, sizeof text, "%d:steps(%d, %s)", static_cast<int>(f->kind), static_cast<int>(f->steps),
                    position_name(f->position));
      break;
    default:
      std::snprintf(text, sizeof text, "%d:bezier(%g, %g, %g, %g)", static_cast<int>(f->kind),
                    static_cast<double>(f->x1), static_cast<double>(f->y1), static_cast<double>(f->x2),
                    static_cast<double>(f->y2));
      break;
  }
  return text;
}

struct ParseCase {
  const char* input;
  std::optional<TimingFunction> expected;
};

void expect_parses(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) EXPECT_EQ(shown(parse(c.input)), shown(c.expected)) << c.input;
}

TimingFunction keyword(TimingKind kind) { return timing_keyword(kind); }

TEST(CssTimingParse, KeywordsWithoutCase) {
  // The expected records for step-start, step-end and ease-in are built from steps() or
  // cubic_bezier() and then given the keyword's kind. shown prints the kind, so a record left with
  // the function's kind would not match what the keyword parses to.
  TimingFunction step_start = steps(1, StepPosition::JumpStart);
  step_start.kind = TimingKind::StepStart;
  TimingFunction step_end = steps(1, StepPosition::JumpEnd);
  step_end.kind = TimingKind::StepEnd;
  TimingFunction ease_in = cubic_bezier(0.42f, 0.0f, 1.0f, 1.0f);
  ease_in.kind = TimingKind::EaseIn;
  // "ease-\69n" checks that keywords are matched after escapes are decoded: the hex escape 69
  // decodes to "i", giving "ease-in".
  expect_parses({
      {"linear", keyword(TimingKind::Linear)},
      {"ease", keyword(TimingKind::Ease)},
      {"ease-in", ease_in},
      {"ease-out", keyword(TimingKind::EaseOut)},
      {"ease-in-out", keyword(TimingKind::EaseInOut)},
      {"step-start", step_start},
      {"step-end", step_end},
      {"LINEAR", keyword(TimingKind::Linear)},
      {"Ease-In", ease_in},
      {"  EASE-OUT ", keyword(TimingKind::EaseOut)},
      {"Step-Start", step_start},
      {"ease-\\69n", ease_in},
      {"eases", std::nullopt},
      {"ease in", std::nullopt},
      {"ease-in-out-", std::nullopt},
      {"jump-start", std::nullopt},
      {"\"ease\"", std::nullopt},
      {"", std::nullopt},
      // A Kelvin sign is not a "k", nor is any other non-ASCII letter.
      {"\xE2\x84\xAA" "ase", std::nullopt},
      {"linear()", std::nullopt},
      {"ease()", std::nullopt},
  });
}

TEST(CssTimingParse, StepsCountsAndPositions) {
  // A count must be a token flagged as an integer. "2.0" and "1e1" have whole values but are still
  // refused. A missing count, a missing or extra argument, a stray comma and an unknown position
  // word are refused as well. A missing close paren at the end of the text is allowed.
  expect_parses({
      {"steps(4)", steps(4, StepPosition::JumpEnd)},
      {"steps(4, end)", steps(4, StepPosition::JumpEnd)},
      {"steps(4, start)", steps(4, StepPosition::JumpStart)},
      {"steps(4, jump-end)", steps(4, StepPosition::JumpEnd)},
      {"steps(4, jump-start)", steps(4, StepPosition::JumpStart)},
      {"steps(4, jump-both)", steps(4, StepPosition::JumpBoth)},
      {"steps(2, jump-none)", steps(2, StepPosition::JumpNone)},
      {"steps(1)", steps(1, StepPosition::JumpEnd)},
      {"steps(1, jump-start)", steps(1, StepPosition::JumpStart)},
      {"steps(1, jump-both)", steps(1, StepPosition::JumpBoth)},
      {"STEPS( 3 , JUMP-BOTH )", steps(3, StepPosition::JumpBoth)},
      {"Steps(3,Start)", steps(3, StepPosition::JumpStart)},
      {"steps(+3)", steps(3, StepPosition::JumpEnd)},
      {"steps(/* c */ 3 /* c */)", steps(3, StepPosition::JumpEnd)},
      // Counts beyond 32 bits clamp to the 32-bit range.
      {"steps(99999999999)", steps(std::numeric_limits<std::int32_t>::max(), StepPosition::JumpEnd)},
      // With no jump at either end one step has nowhere to go.
      {"steps(1, jump-none)", std::nullopt},
      {"steps(0)", std::nullopt},
      {"steps(0, jump-start)", std::nullopt},
      {"steps(-1)", std::nullopt},
      {"steps(1.5)", std::nullopt},
      {"steps(2.0)", std::nullopt},
      {"steps(1e1)", std::nullopt},
      {"steps(1e39)", std::nullopt},
      {"steps(4px)", std::nullopt},
      {"steps(50%)", std::nullopt},
      {"steps()", std::nullopt},
      {"steps(4,)", std::nullopt},
      {"steps(4 end)", std::nullopt},
      {"steps(4, middle)", std::nullopt},
      {"steps(4, end, end)", std::nullopt},
      {"steps(4, jump-none", steps(4, StepPosition::JumpNone)},
      {"steps(4, \"end\")", std::nullopt},
      {"steps(end, 4)", std::nullopt},
      {"steps(4) ease", std::nullopt},
      {"steps 4", std::nullopt},
      {"step(4)", std::nullopt},
  });
}

TEST(CssTimingParse, CubicBezierPoints) {
  // The y values may be any finite number, large or negative, while each x must lie in 0 to 1.
  // "cubic-bezier (" is refused because the space splits the name into an ident followed by a
  // separate paren, not a function token.
  expect_parses({
      {"cubic-bezier(0.1, 0.2, 0.3, 0.4)", cubic_bezier(0.1f, 0.2f, 0.3f, 0.4f)},
      {"cubic-bezier(0,0,1,1)", cubic_bezier(0.0f, 0.0f, 1.0f, 1.0f)},
      {"CUBIC-BEZIER(1, -5, 0, 7.5)", cubic_bezier(1.0f, -5.0f, 0.0f, 7.5f)},
      {"cubic-bezier( .5 , 1e3 , .5 , -1e3 )", cubic_bezier(0.5f, 1000.0f, 0.5f, -1000.0f)},
      // x outside 0-1 would let the curve turn back on itself in time.
      {"cubic-bezier(1.5, 0, 0.5, 1)", std::nullopt},
      {"cubic-bezier(0.5, 0, 1.01, 1)", std::nullopt},
      {"cubic-bezier(-0.1, 0, 0.5, 1)", std::nullopt},
      {"cubic-bezier(0.5, 0, -0.0001, 1)", std::nullopt},
      {"cubic-bezier(0.5, 1e39, 0.5, 1)", std::nullopt},
      {"cubic-bezier(0.5, 0, 0.5, -1e999)", std::nullopt},
      {"cubic-bezier(0.5, 0, 0.5)", std::nullopt},
      {"cubic-bezier(0.5, 0, 0.5, 1, 0)", std::nullopt},
      {"cubic-bezier(0.5 0 0.5 1)", std::nullopt},
      {"cubic-bezier(0.5, 0, 0.5, 1px)", std::nullopt},
      {"cubic-bezier(50%, 0, 0.5, 1)", std::nullopt},
      {"cubic-bezier(0.5,, 0, 0.5, 1)", std::nullopt},
      {"cubic-bezier()", std::nullopt},
      {"cubic-bezier (0, 0, 1, 1)", std::nullopt},
  });
}

TEST(CssTimingParse, UnterminatedFunctionsEndAtTheEndOfTheText) {
  // An open function counts as closed at the end of the text, but only when its arguments are
  // complete. A trailing comma, a missing bezier point or steps(1, jump-none) still fail.
  expect_parses({
      {"steps(4, end", steps(4, StepPosition::JumpEnd)},
      {"steps(4", steps(4, StepPosition::JumpEnd)},
      {"steps(4 ", steps(4, StepPosition::JumpEnd)},
      {"cubic-bezier(0.1, 0.2, 0.3, 0.4", cubic_bezier(0.1f, 0.2f, 0.3f, 0.4f)},
      {"steps(4 /* unterminated comment", steps(4, StepPosition::JumpEnd)},
      {"steps(", std::nullopt},
      {"steps(4,", std::nullopt},
      {"steps(1, jump-none", std::nullopt},
      {"cubic-bezier(0.1, 0.2, 0.3,", std::nullopt},
      {"cubic-bezier(", std::nullopt},
  });
}

TEST(CssTimingParse, ReadsOneFunctionAndLeavesTheRest) {
  // After the first read the tokenizer sits just past ")", so the next significant tokens are "1s"
  // and the comma. The second read then gets "ease", and the stream ends.
  const std::string text = "steps(2, start) 1s, ease";
  Tokenizer tokens(text.data(), text.size());
  const auto first = read_timing_function(tokens, tokens.next_significant());
  EXPECT_EQ(shown(first), shown(steps(2, StepPosition::JumpStart)));
  EXPECT_TRUE(tokens.next_significant().is(TokenKind::Dimension));
  EXPECT_TRUE(tokens.next_significant().is(TokenKind::Comma));
  const auto second = read_timing_function(tokens, tokens.next_significant());
  EXPECT_EQ(shown(second), shown(keyword(TimingKind::Ease)));
  EXPECT_TRUE(tokens.next_significant().is(TokenKind::End));
}

// Hostile inputs: the readers never recurse and read each byte once, so
// these end (under the test timeout) with a plain answer.
TEST(CssTimingParse, HostileInputsEndWithAnAnswer) {
  // A hundred thousand nested open parens, inside cubic-bezier or in front of a step count, both
  // give "invalid". Two mebibytes of whitespace around the arguments still parse. A mebibyte-long
  // unknown function name is refused.
  const std::string deep = "cubic-bezier(" + std::string(100000, '(');
  EXPECT_EQ(shown(parse(deep)), "invalid");
  const std::string deep_steps = "steps(" + std::string(100000, '(') + "4)";
  EXPECT_EQ(shown(parse(deep_steps)), "invalid");
  const std::string wide = "steps(" + std::string(1 << 20, ' ') + "4," + std::string(1 << 20, ' ') + "start";
  EXPECT_EQ(shown(parse(wide)), shown(steps(4, StepPosition::JumpStart)));
  const std::string long_name = std::string(1 << 20, 'e') + "(4)";
  EXPECT_EQ(shown(parse(long_name)), "invalid");
}

// One row holds the function's text, the input progress t and the expected output.
struct CurveCase {
  const char* function;
  float t;
  float expected;
};

// Reference values solved to full precision independently; the bisection
// stops within 0.0001 of t in x, which moves y by at most a few 0.0001.
TEST(CssTimingEvaluate, CurvesMatchKnownValues) {
  const std::vector<CurveCase> cases = {
      {"ease", 0.5f, 0.8024f},          {"ease", 0.1f, 0.0948f},          {"ease", 0.25f, 0.40851f},
      {"ease", 0.75f, 0.96046f},        {"ease", 0.9f, 0.99432f},         {"ease-in", 0.5f, 0.31536f},
      {"ease-in", 0.25f, 0.09346f},     {"ease-in", 0.9f, 0.83943f},      {"ease-out", 0.5f, 0.68464f},
      {"ease-out", 0.1f, 0.16057f},     {"ease-in-out", 0.5f, 0.5f},      {"ease-in-out", 0.25f, 0.12916f},
      {"ease-in-out", 0.75f, 0.87084f}, {"linear", 0.3f, 0.3f},           {"linear", 0.77f, 0.77f},
      {"cubic-bezier(0.1, -0.5, 0.9, 1.5)", 0.1f, -0.06602f},
      {"cubic-bezier(0.1, -0.5, 0.9, 1.5)", 0.9f, 1.06602f},
      {"cubic-bezier(0, 1, 0, 1)", 0.25f, 0.94933f},
      {"cubic-bezier(1, 0, 1, 0)", 0.5f, 0.00878f},
      {"cubic-bezier(0, 0, 1, 1)", 0.4f, 0.4f},
      // Endpoints, whatever the inner points.
      {"ease", 0.0f, 0.0f},             {"ease", 1.0f, 1.0f},
      {"cubic-bezier(0.1, -0.5, 0.9, 1.5)", 0.0f, 0.0f},
      {"cubic-bezier(0.1, -0.5, 0.9, 1.5)", 1.0f, 1.0f},
      {"cubic-bezier(1, 7, 0, -3)", 0.0f, 0.0f},
      {"cubic-bezier(1, 7, 0, -3)", 1.0f, 1.0f},
  };
  // ASSERT ends the test at the first text that fails to parse, so the next line never
  // dereferences an empty optional.
  for (const CurveCase& c : cases) {
    const auto f = parse(c.function);
    ASSERT_TRUE(f) << c.function;
    EXPECT_NEAR(evaluate(*f, c.t), c.expected, 5e-4) << c.function << " at " << c.t;
  }
}

TEST(CssTimingEvaluate, StepsChangeExactlyAtTheirBoundaries) {
  // Over one second, steps(4, end) changes at 250, 500 and 750 ms.
  const std::vector<CurveCase> cases = {
      {"steps(4, end)", 0.0f, 0.0f},        {"steps(4, end)", 0.249f, 0.0f},
      {"steps(4, end)", 0.25f, 0.25f},      {"steps(4, end)", 0.499f, 0.25f},
      {"steps(4, end)", 0.5f, 0.5f},        {"steps(4, end)", 0.749f, 0.5f},
      {"steps(4, end)", 0.75f, 0.75f},      {"steps(4, end)", 0.999f, 0.75f},
      {"steps(4, end)", 1.0f, 1.0f},        {"steps(4)", 0.5f, 0.5f},
      {"steps(4, jump-end)", 0.75f, 0.75f}, {"steps(4, start)", 0.0f, 0.25f},
      {"steps(4, jump-start)", 0.249f, 0.25f}, {"steps(4, jump-start)", 0.25f, 0.5f},
      {"steps(4, jump-start)", 0.75f, 1.0f},   {"steps(4, jump-start)", 1.0f, 1.0f},
      {"steps(4, jump-none)", 0.0f, 0.0f},     {"steps(4, jump-none)", 0.25f, 1.0f / 3.0f},
      {"steps(4, jump-none)", 0.5f, 2.0f / 3.0f}, {"steps(4, jump-none)", 0.75f, 1.0f},
      {"steps(4, jump-none)", 1.0f, 1.0f},     {"steps(2, jump-none)", 0.499f, 0.0f},
      {"steps(2, jump-none)", 0.5f, 1.0f},     {"steps(4, jump-both)", 0.0f, 0.2f},
      {"steps(4, jump-both)", 0.25f, 0.4f},    {"steps(4, jump-both)", 0.75f, 0.8f},
      {"steps(4, jump-both)", 1.0f, 1.0f},     {"step-start", 0.0f, 1.0f},
      {"step-start", 0.5f, 1.0f},              {"step-end", 0.0f, 0.0f},
      {"step-end", 0.999f, 0.0f},              {"step-end", 1.0f, 1.0f},
      {"steps(1, jump-both)", 0.5f, 0.5f},     {"steps(3)", 2.0f / 3.0f, 2.0f / 3.0f},
  };
  for (const CurveCase& c : cases) {
    const auto f = parse(c.function);
    ASSERT_TRUE(f) << c.function;
    EXPECT_FLOAT_EQ(evaluate(*f, c.t), c.expected) << c.function << " at " << c.t;
  }
}

TEST(CssTimingEvaluate, InputIsClampedToZeroToOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Inputs are clamped first: NaN is read as 0 and infinities as the nearest end. So steps(4,
  // jump-both) at NaN gives 0.2, its value at 0, and steps(4, start) at -1 gives 0.25.
  const std::vector<CurveCase> cases = {
      {"linear", -0.5f, 0.0f}, {"linear", 1.5f, 1.0f},  {"ease", -3.0f, 0.0f},       {"ease", 2.0f, 1.0f},
      {"linear", nan, 0.0f},   {"ease", nan, 0.0f},     {"linear", -inf, 0.0f},      {"ease", inf, 1.0f},
      {"steps(4)", -1.0f, 0.0f}, {"steps(4)", 7.0f, 1.0f}, {"steps(4, start)", -1.0f, 0.25f},
      {"steps(4, jump-none)", inf, 1.0f}, {"steps(4, jump-both)", nan, 0.2f},
  };
  for (const CurveCase& c : cases) {
    const auto f = parse(c.function);
    ASSERT_TRUE(f) << c.function;
    EXPECT_FLOAT_EQ(evaluate(*f, c.t), c.expected) << c.function << " at " << c.t;
  }
}

// Every readable steps() value stays finite, within 0-1 and never goes
// back, even at the extreme counts: the parse rules are what keeps the
// division away from zero.
TEST(CssTimingEvaluate, EveryAcceptedStepsValueIsFiniteAndIncreasing) {
  // The counts include 0, the largest 32-bit value and one that clamps to it. An empty position
  // string means the default position.
  const char* counts[] = {"0", "1", "2", "3", "7", "2147483647", "99999999999"};
  const char* positions[] = {"", ", start", ", end", ", jump-start", ", jump-end", ", jump-none", ", jump-both"};
  int accepted = 0;
  for (const char* count : counts) {
    for (const char* position : positions) {
      const std::string text = std::string("steps(") + count + position + ")";
      const auto f = parse(text);
      if (!f) continue;
      ++accepted;
      float previous = 0.0f;
      // i runs from -2 to 1002, so t goes a little below 0 and a little above 1 and passes through
      // the clamp. Every value must be finite, never fall below the one before, never pass 1, and
      // the last must be exactly 1.
      for (int i = -2; i <= 1002; ++i) {
        const float value = evaluate(*f, static_cast<float>(i) / 1000.0f);
        ASSERT_TRUE(std::isfinite(value)) << text << " at " << i;
        ASSERT_GE(value, previous) << text << " at " << i;
        ASSERT_LE(value, 1.0f) << text << " at " << i;
        previous = value;
      }
      EXPECT_EQ(previous, 1.0f) << text;
    }
  }
  // Everything but n = 0 (7 positions) and steps(1, jump-none).
  EXPECT_EQ(accepted, 6 * 7 - 1);
}

TEST(CssTimingEvaluate, BisectionFindsTheParameterEvenAtTheEdgesOfX) {
  // With y's control values equal to x's the curve is y = x, so the result
  // is t itself, however flat or steep x(u) is at the edges of 0-1.
  for (const char* text : {"cubic-bezier(0, 0, 1, 1)", "cubic-bezier(1, 1, 0, 0)", "cubic-bezier(0, 0, 0, 0)",
                           "cubic-bezier(1, 1, 1, 1)", "cubic-bezier(0.9, 0.9, 0.1, 0.1)"}) {
    const auto f = parse(text);
    ASSERT_TRUE(f) << text;
    for (int i = 0; i <= 100; ++i) {
      const float t = static_cast<float>(i) / 100.0f;
      EXPECT_NEAR(evaluate(*f, t), t, 1e-3) << text << " at " << t;
    }
  }
}

}  // namespace
}  // namespace dunmere::css
