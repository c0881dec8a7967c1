#pragma once
// Timing functions of transitions and animations: the keyword curves,
// steps() and cubic-bezier(), kept as a small fixed record and evaluated
// without any allocation.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "css/tokenizer.hpp"

namespace dunmere::css {

// The spelling is kept (ease is not turned into its cubic-bezier) so the
// value can be written back as it was given.
enum class TimingKind : std::uint8_t {
  Linear,
  Ease,
  EaseIn,
  EaseOut,
  EaseInOut,
  CubicBezier,
  StepStart,
  StepEnd,
  Steps,
};

// `start` and `end` are read as jump-start and jump-end, which they mean.
enum class StepPosition : std::uint8_t {
  JumpStart,
  JumpEnd,
  JumpNone,
  JumpBoth,
};

struct TimingFunction {
  TimingKind kind = TimingKind::Ease;
  // Steps, StepStart, StepEnd: where the jumps are.
  StepPosition position = StepPosition::JumpEnd;
  // Steps, StepStart, StepEnd: the number of steps; at least 1, at least 2
  // with jump-none, so evaluation never divides by zero.
  std::int32_t steps = 1;
  // The keyword curves and CubicBezier: the two inner control points (the
  // keyword curves carry theirs filled in). x1 and x2 lie within 0-1,
  // which keeps x(u) increasing.
  float x1 = 0.25f;
  float y1 = 0.1f;
  float x2 = 0.25f;
  float y2 = 1.0f;

  friend constexpr bool operator==(const TimingFunction&, const TimingFunction&) = default;
};

static_assert(sizeof(TimingFunction) <= 24, "a timing function stays a small fixed record");

// The record each keyword stands for (CubicBezier and Steps, which are no
// keywords, give ease and steps(1, end)).
TimingFunction timing_keyword(TimingKind kind);
TimingFunction cubic_bezier(float x1, float y1, float x2, float y2);
TimingFunction steps(std::int32_t count, StepPosition position);

// Reads the timing function that starts with `first`, a token already
// taken from `tokens`: a keyword, or steps( / cubic-bezier( whose
// arguments are read up to and including their ")" (the end of the input
// closes them too). Names are compared without ASCII case. Nothing after
// the function is read.
std::optional<TimingFunction> read_timing_function(Tokenizer& tokens, const Token& first);

// The whole text (whitespace around it allowed) as one timing function.
std::optional<TimingFunction> parse_timing_function(const char* text, std::size_t length);
inline std::optional<TimingFunction> parse_timing_function(std::string_view text) {
  return parse_timing_function(text.data(), text.size());
}

// The eased progress at input progress t. t is clamped to 0-1 first (a NaN
// counts as 0). The curves find the bezier parameter by bisection (at most
// 24 halvings, stopping within 0.0001 of t); steps jump at multiples of
// 1/n and never go above 1.
float evaluate(const TimingFunction& function, float t);

}  // namespace dunmere::css
