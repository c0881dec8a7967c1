/*
 * Parses CSS timing functions into the fixed TimingFunction record and evaluates them.
 * read_timing_function dispatches on the first token. An ident is looked up in keyword_names and
 * expanded by timing_keyword, while steps( and cubic-bezier( hand the tokenizer to read_steps or
 * read_cubic_bezier. Those readers consume the arguments up to the closing parenthesis and enforce
 * the range rules. evaluate clamps the input and then applies a step formula or, for the curve
 * kinds, bisects x(u) to find u and returns y(u).
 */
#include "css/timing.hpp"

#include <cmath>
#include <limits>

namespace dunmere::css {

namespace {

struct KeywordName {
  std::string_view name;
  TimingKind kind;
};

// Entries are matched with name_equals against lowercase spellings, and each kind appears once, so
// the first match is the only one.
constexpr KeywordName keyword_names[] = {
    {"linear", TimingKind::Linear},       {"ease", TimingKind::Ease},
    {"ease-in", TimingKind::EaseIn},      {"ease-out", TimingKind::EaseOut},
    {"ease-in-out", TimingKind::EaseInOut}, {"step-start", TimingKind::StepStart},
    {"step-end", TimingKind::StepEnd},
};

struct PositionName {
  std::string_view name;
  StepPosition position;
};

// start and end are aliases that map onto the same positions as jump-start and jump-end.
constexpr PositionName position_names[] = {
    {"jump-start", StepPosition::JumpStart}, {"jump-end", StepPosition::JumpEnd},
    {"jump-none", StepPosition::JumpNone},   {"jump-both", StepPosition::JumpBoth},
    {"start", StepPosition::JumpStart},      {"end", StepPosition::JumpEnd},
};

// End also counts as a close, so an unterminated "steps(3" is still accepted.
bool closes(const Token& token) { return token.kind == TokenKind::ParenClose || token.kind == TokenKind::End; }

bool finite_number(const Token& token) {
  return token.kind == TokenKind::Number && !token.has(TokenNotFinite) && std::isfinite(token.value);
}

// steps(n[, position]) after its "(".
std::optional<TimingFunction> read_steps(Tokenizer& tokens) {
  const Token count = tokens.next_significant();
  // TokenInteger is set only for numbers written without a fraction or exponent, so "2.0" and
  // "2e0" are rejected; zero and negative counts fail the < 1 test.
  if (!finite_number(count) || !count.has(TokenInteger) || count.value < 1.0f) return std::nullopt;
  // Integers beyond 32 bits clamp to the 32-bit range, as everywhere.
  const std::int32_t n = count.value >= 2147483647.0f ? std::numeric_limits<std::int32_t>::max()
                                                     : static_cast<std::int32_t>(count.value);
  // This is the default when no position is given, so steps(4) equals steps(4, jump-end).
  StepPosition position = StepPosition::JumpEnd;
  Token token = tokens.next_significant();
  if (token.kind == TokenKind::Comma) {
    const Token name = tokens.next_significant();
    if (name.kind != TokenKind::Ident) return std::nullopt;
    bool known = false;
    for (const PositionName& entry : position_names) {
      if (name_equals(tokens.text(), name, entry.name)) {
        position = entry.position;
        known = true;
        break;
      }
    }
    if (!known) return std::nullopt;
    token = tokens.next_significant();
  }
  if (!closes(token)) return std::nullopt;
  // With no jump at either end the n values are k / (n - 1): one step
  // would have nowhere to go.
  if (position == StepPosition::JumpNone && n < 2) return std::nullopt;
  return steps(n, position);
}

// cubic-bezier(x1, y1, x2, y2) after its "(".
std::optional<TimingFunction> read_cubic_bezier(Tokenizer& tokens) {
  float point[4];
  for (int i = 0; i < 4; ++i) {
    // Before every number but the first, a comma must come; a missing comma fails the whole
    // function.
    if (i > 0 && tokens.next_significant().kind != TokenKind::Comma) return std::nullopt;
    const Token number = tokens.next_significant();
    if (!finite_number(number)) return std::nullopt;
    point[i] = number.value;
  }
  if (!closes(tokens.next_significant())) return std::nullopt;
  // x outside 0-1 would make x(u) turn back, so t no longer picks one u.
  if (point[0] < 0.0f || point[0] > 1.0f || point[2] < 0.0f || point[2] > 1.0f) return std::nullopt;
  return cubic_bezier(point[0], point[1], point[2], point[3]);
}

// One coordinate of the bezier from (0, 0) to (1, 1) with inner control
// values a and b, at parameter u.
double bezier(double a, double b, double u) {
  // This is the cubic Bernstein form with endpoints 0 and 1, so the start-point term vanishes.
  // Example: a = b = 0.5 and u = 0.5 give 0.1875 + 0.1875 + 0.125 = 0.5.
  const double v = 1.0 - u;
  return 3.0 * v * v * u * a + 3.0 * v * u * u * b + u * u * u;
}

double evaluate_bezier(const TimingFunction& f, double t) {
  double low = 0.0;
  double high = 1.0;
  // The search starts at u = t, which is already exact when x is linear. [0, 1] brackets the root
  // because x(0) = 0, x(1) = 1 and x increases while x1 and x2 lie in 0-1.
  double u = t;
  for (int halvings = 0; halvings < 24; ++halvings) {
    const double x = bezier(f.x1, f.x2, u);
    // The loop stops once x is within 0.0001 of t; otherwise 24 halvings narrow the bracket to
    // 2^-24.
    if (std::fabs(x - t) < 0.0001) break;
    // If x is below the target, the root lies at a larger u, so the lower bound moves up.
    if (x < t)
      low = u;
    else
      high = u;
    u = (low + high) / 2.0;
  }
  // The same u is applied to the y control values to give the eased progress; the result can leave
  // 0-1 when y1 or y2 do.
  return bezier(f.y1, f.y2, u);
}

double evaluate_steps(const TimingFunction& f, double t) {
  const double n = static_cast<double>(f.steps);
  // k counts the step boundaries already passed: n = 4 and t = 0.6 give k = 2.
  const double k = std::floor(n * t);
  double value = 0.0;
  switch (f.position) {
    case StepPosition::JumpEnd:
      // With n = 4 and t = 0.6: jump-end gives 2/4 = 0.5, jump-start 3/4 = 0.75, jump-none 2/3,
      // and jump-both 3/5 = 0.6.
      value = k / n;
      break;
    case StepPosition::JumpStart:
      value = (k + 1.0) / n;
      break;
    case StepPosition::JumpNone:
      value = k / (n - 1.0);
      break;
    case StepPosition::JumpBoth:
      value = (k + 1.0) / (n + 1.0);
      break;
  }
  // At t = 1 the step index passes the last step: the end state is 1.
  return value > 1.0 ? 1.0 : value;
}

}  // namespace

// Builds the record with cubic_bezier or steps, then puts the keyword's own kind back so the value
// can be written as given. Steps keeps the kind that steps() set.
TimingFunction timing_keyword(TimingKind kind) {
  TimingFunction f;
  switch (kind) {
    case TimingKind::Linear:
      f = cubic_bezier(0.0f, 0.0f, 1.0f, 1.0f);
      break;
    case TimingKind::Ease:
    case TimingKind::CubicBezier:
      // CubicBezier has no keyword of its own, so it takes ease's control points.
      f = cubic_bezier(0.25f, 0.1f, 0.25f, 1.0f);
      break;
    case TimingKind::EaseIn:
      f = cubic_bezier(0.42f, 0.0f, 1.0f, 1.0f);
      break;
    case TimingKind::EaseOut:
      f = cubic_bezier(0.0f, 0.0f, 0.58f, 1.0f);
      break;
    case TimingKind::EaseInOut:
      f = cubic_bezier(0.42f, 0.0f, 0.58f, 1.0f);
      break;
    case TimingKind::StepStart:
      f = steps(1, StepPosition::JumpStart);
      break;
    case TimingKind::StepEnd:
    case TimingKind::Steps:
      f = steps(1, StepPosition::JumpEnd);
      break;
  }
  // The constructors set CubicBezier or Steps; this overwrites that kind with the keyword, except
  // for Steps, which already has it.
  if (kind != TimingKind::Steps) f.kind = kind;
  return f;
}

TimingFunction cubic_bezier(float x1, float y1, float x2, float y2) {
  TimingFunction f;
  f.kind = TimingKind::CubicBezier;
  f.x1 = x1;
  f.y1 = y1;
  f.x2 = x2;
  f.y2 = y2;
  return f;
}

TimingFunction steps(std::int32_t count, StepPosition position) {
  TimingFunction f;
  f.kind = TimingKind::Steps;
  f.position = position;
  f.steps = count;
  f.x1 = f.y1 = f.x2 = f.y2 = 0.0f;
  return f;
}

std::optional<TimingFunction> read_timing_function(Tokenizer& tokens, const Token& first) {
  if (first.kind == TokenKind::Ident) {
    for (const KeywordName& entry : keyword_names)
      if (name_equals(tokens.text(), first, entry.name)) return timing_keyword(entry.kind);
    // An unknown ident is invalid; it is not tried as any other form.
    return std::nullopt;
  }
  if (first.kind != TokenKind::Function) return std::nullopt;
  // first is a Function token, so its "(" is already consumed and the argument readers start at
  // the first argument.
  if (name_equals(tokens.text(), first, "steps")) return read_steps(tokens);
  if (name_equals(tokens.text(), first, "cubic-bezier")) return read_cubic_bezier(tokens);
  return std::nullopt;
}

std::optional<TimingFunction> parse_timing_function(const char* text, std::size_t length) {
  Tokenizer tokens(text, length);
  const Token first = tokens.next_significant();
  auto function = read_timing_function(tokens, first);
  // Anything left after the function, even a second keyword, makes the text invalid;
  // next_significant skips trailing whitespace.
  if (!function || tokens.next_significant().kind != TokenKind::End) return std::nullopt;
  return function;
}

float evaluate(const TimingFunction& f, float t) {
  // Written so that a NaN fails the first test and counts as 0.
  double input = 0.0;
  // A NaN compares false here and keeps input at 0; any value at or above 1 becomes exactly 1.
  if (t > 0.0f) input = t >= 1.0f ? 1.0 : static_cast<double>(t);
  switch (f.kind) {
    case TimingKind::Linear:
      // Linear is the identity once the input is clamped, so it skips the bisection.
      return static_cast<float>(input);
    case TimingKind::StepStart:
    case TimingKind::StepEnd:
    case TimingKind::Steps:
      return static_cast<float>(evaluate_steps(f, input));
    case TimingKind::Ease:
    case TimingKind::EaseIn:
    case TimingKind::EaseOut:
    case TimingKind::EaseInOut:
    case TimingKind::CubicBezier:
      break;
  }
  // The ease-family keywords arrive here with control points filled in by timing_keyword, and a
  // default-constructed record evaluates as ease.
  return static_cast<float>(evaluate_bezier(f, input));
}

}  // namespace dunmere::css
