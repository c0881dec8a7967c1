/*
 * Reads calc(), min(), max() and clamp() text into a CalcValue and turns a CalcValue into pixels.
 * read_calc picks the operator from the function name, then drives a Parser through each
 * comma-separated argument. The Parser folds every +, -, * and / as it reads, so each argument
 * arrives either as one CalcSum of per-unit coefficients or as a bare number, and read_calc
 * rejects the bare number. parse_calc wraps read_calc and fails if anything but whitespace follows
 * the closing parenthesis. resolve weighs the coefficients by a CalcBasis and applies the
 * operator, and uses_viewport tells whether any term that is used carries a vw or vh coefficient.
 */
#include "css/calc.hpp"

#include <algorithm>
#include <cmath>

namespace dunmere::css {

namespace {

// A value met while reading: a length-valued sum, or a plain number kept in
// `number` until a product or quotient applies it to a length.
struct Operand {
  // Stays all zero while is_number is set; a number only turns into coefficients through scaled().
  CalcSum sum;
  float number = 0.0f;
  bool is_number = false;
};

// Any unit without a slot of its own lands in Px, so the value stored there is the token's value
// already multiplied by the factor unit_scale returned.
CalcSlot slot_of(Unit unit) {
  switch (unit) {
    case Unit::Percent: return CalcSlot::Percent;
    case Unit::Em: return CalcSlot::Em;
    case Unit::Rem: return CalcSlot::Rem;
    case Unit::Vw: return CalcSlot::Vw;
    case Unit::Vh: return CalcSlot::Vh;
    default: return CalcSlot::Px;
  }
}

// A number is checked on its own; a length passes only if all six coefficients are finite as
// floats.
bool finite(const Operand& value) {
  if (value.is_number) return finite_as_float(value.number);
  for (float c : value.sum.coefficient)
    if (!finite_as_float(c)) return false;
  return true;
}

// Each coefficient is multiplied in double and narrowed back to float, so a huge factor can
// produce infinity here; term() checks finite() right after every call.
Operand scaled(const Operand& length, double factor) {
  Operand out = length;
  for (float& c : out.sum.coefficient) c = static_cast<float>(static_cast<double>(c) * factor);
  return out;
}

// Recursive descent whose only recursion is through a parenthesis or a
// nested calc(), and only after the depth check.
class Parser {
 public:
  // text_ is kept so that function names and units can be compared against the source text.
  explicit Parser(Tokenizer& tokens) : tokens_(tokens), text_(tokens.text()) {}

  // Takes the next significant token into `look_`, noting whether
  // whitespace came before it.
  void advance() {
    // Reset first so that only whitespace read since the previous significant token counts.
    space_before_ = false;
    look_ = tokens_.next();
    while (look_.is(TokenKind::Whitespace)) {
      space_before_ = true;
      look_ = tokens_.next();
    }
  }

  // An expression ending at ")" or the end of the input (not consumed);
  // `depth` is the number of open functions and parentheses around it.
  std::optional<Operand> expression(int depth) {
    auto sum = term(depth);
    if (!sum) return std::nullopt;
    // Numbers add only to numbers and lengths only to lengths: calc(1 + 2) stays a number, and
    // calc(1px + 2) fails at the is_number check below.
    while (look_.is_delim('+') || look_.is_delim('-')) {
      const bool subtract = look_.delim == '-';
      // The first check is for the gap before the sign; the second, made after advance(), is for
      // the gap after it.
      if (!space_before_) return std::nullopt;
      advance();
      if (!space_before_) return std::nullopt;
      const auto right = term(depth);
      if (!right || right->is_number != sum->is_number) return std::nullopt;
      if (sum->is_number) {
        const double value = static_cast<double>(sum->number) +
                             (subtract ? -1.0 : 1.0) * static_cast<double>(right->number);
        sum->number = static_cast<float>(value);
        if (!finite_as_float(value)) return std::nullopt;
      } else {
        // Coefficients are added slot by slot: calc(10px + 50% - 2em) ends as Px 10, Percent 50,
        // Em -2.
        for (std::size_t i = 0; i < calc_slot_count; ++i) {
          const double value = static_cast<double>(sum->sum.coefficient[i]) +
                               (subtract ? -1.0 : 1.0) * static_cast<double>(right->sum.coefficient[i]);
          if (!finite_as_float(value)) return std::nullopt;
          sum->sum.coefficient[i] = static_cast<float>(value);
        }
      }
    }
    return sum;
  }

  const Token& look() const { return look_; }

 private:
  // Higher-precedence level of the grammar: folds a run of factors joined by * and /, left to
  // right.
  std::optional<Operand> term(int depth) {
    auto product = factor(depth);
    if (!product) return std::nullopt;
    while (look_.is_delim('*') || look_.is_delim('/')) {
      const bool divide = look_.delim == '/';
      advance();
      const auto right = factor(depth);
      if (!right) return std::nullopt;
      if (divide) {
        // Only a division by a non-zero number keeps the expression linear.
        if (!right->is_number || right->number == 0.0f) return std::nullopt;
        // Dividing a length scales every coefficient by the reciprocal: calc((10px + 4%) / 2)
        // gives Px 5, Percent 2.
        product = product->is_number
                      ? Operand{{}, static_cast<float>(static_cast<double>(product->number) / right->number), true}
                      : scaled(*product, 1.0 / static_cast<double>(right->number));
      } else if (product->is_number && right->is_number) {
        product->number = static_cast<float>(static_cast<double>(product->number) * right->number);
      } else if (product->is_number) {
        // A number times a length scales the length: 2 * 3em gives Em 6, whichever side the number
        // is on.
        product = scaled(*right, product->number);
      } else if (right->is_number) {
        product = scaled(*product, right->number);
      } else {
        return std::nullopt;  // a length times a length is an area
      }
      // Checked after every step, so an overflow stops the expression at once and is not carried
      // forward.
      if (!finite(*product)) return std::nullopt;
    }
    return product;
  }

  std::optional<Operand> factor(int depth) {
    const Token token = look_;
    // Only these three kinds carry a value; a non-finite one is refused before anything reads it.
    if ((token.kind == TokenKind::Number || token.kind == TokenKind::Percentage ||
         token.kind == TokenKind::Dimension) &&
        (token.has(TokenNotFinite) || !std::isfinite(token.value)))
      return std::nullopt;
    Operand value;
    switch (token.kind) {
      case TokenKind::Number:
        value.is_number = true;
        value.number = token.value;
        break;
      case TokenKind::Percentage:
        value.sum[CalcSlot::Percent] = token.value;
        break;
      case TokenKind::Dimension: {
        // A unit that unit_scale does not know makes the whole expression invalid.
        const auto scale = unit_scale(text_, token);
        if (!scale) return std::nullopt;
        const double converted = static_cast<double>(token.value) * scale->factor;
        if (!finite_as_float(converted)) return std::nullopt;
        value.sum[slot_of(scale->unit)] = static_cast<float>(converted);
        break;
      }
      case TokenKind::ParenOpen:
      case TokenKind::Function: {
        // Inside the outer function, only calc() and bare parentheses may open a level, so a
        // nested min() fails here.
        if (token.is(TokenKind::Function) && !name_equals(text_, token, "calc")) return std::nullopt;
        // The limit is checked before advance() and the recursive call, so the depth of C++ frames
        // is bounded by calc_nesting_max.
        if (depth >= calc_nesting_max) return std::nullopt;
        advance();
        auto inner = expression(depth + 1);
        if (!inner) return std::nullopt;
        // End is returned without advancing, so the callers up the chain also see End and accept
        // it.
        if (look_.is(TokenKind::End)) return inner;  // closed by the end of the input
        if (!look_.is(TokenKind::ParenClose)) return std::nullopt;
        advance();
        return inner;
      }
      default:
        return std::nullopt;
    }
    // Only the primitive cases reach this point; the parenthesis case has already advanced past
    // its own ")".
    advance();
    return value;
  }

  // Held by reference: the Tokenizer must outlive the Parser, and advance() moves the caller's
  // tokenizer too.
  Tokenizer& tokens_;
  const char* text_;
  // The current significant token, which every grammar level inspects before deciding whether to
  // consume it.
  Token look_;
  bool space_before_ = false;
};

}  // namespace

bool is_calc_function(const char* text, const Token& token) {
  return token.is(TokenKind::Function) &&
         (name_equals(text, token, "calc") || name_equals(text, token, "min") || name_equals(text, token, "max") ||
          name_equals(text, token, "clamp"));
}

std::optional<CalcValue> read_calc(Tokenizer& tokens, const Token& first) {
  const char* text = tokens.text();
  // Anything but the four accepted functions is turned away before the Tokenizer is touched.
  if (!is_calc_function(text, first)) return std::nullopt;
  CalcValue result;
  if (name_equals(text, first, "min")) result.op = CalcOp::Min;
  else if (name_equals(text, first, "max")) result.op = CalcOp::Max;
  else if (name_equals(text, first, "clamp")) result.op = CalcOp::Clamp;

  Parser parser(tokens);
  parser.advance();
  // One argument for Sum, two for Min and Max, three for Clamp.
  const std::size_t count = result.term_count();
  for (std::size_t i = 0; i < count; ++i) {
    // The function itself is the first level of nesting.
    const auto argument = parser.expression(1);
    // A bare number cannot become a length, so calc(2 * 3) and calc(0) both fail here.
    if (!argument || argument->is_number) return std::nullopt;
    result.terms[i] = argument->sum;
    const Token& after = parser.look();
    const bool last = i + 1 == count;
    // The end of the input may close the function only after its last argument; min(1px followed
    // by the end fails.
    if (after.is(TokenKind::End)) {
      if (!last) return std::nullopt;
    } else if (last) {
      // The closing ")" is left as read: nothing after it is taken.
      if (!after.is(TokenKind::ParenClose)) return std::nullopt;
    } else {
      if (!after.is(TokenKind::Comma)) return std::nullopt;
      // Skips the comma so that the next expression() starts on the following argument.
      parser.advance();
    }
  }
  return result;
}

std::optional<CalcValue> parse_calc(const char* text, std::size_t length) {
  Tokenizer tokens(text, length);
  const Token first = tokens.next_significant();
  auto value = read_calc(tokens, first);
  // read_calc leaves the ")" as the current token, so this reads whatever comes after it:
  // parse_calc("calc(1px) 2px") fails.
  if (!value || tokens.next_significant().kind != TokenKind::End) return std::nullopt;
  return value;
}

float resolve(const CalcSum& sum, const CalcBasis& basis) {
  // Each coefficient is weighed in double: Px 10 and Percent 50 with percent_of 200 give 10 + 50 *
  // 200 / 100 = 110.
  const double px = static_cast<double>(sum[CalcSlot::Px]) +
                    static_cast<double>(sum[CalcSlot::Percent]) * basis.percent_of / 100.0 +
                    static_cast<double>(sum[CalcSlot::Em]) * basis.font_size +
                    static_cast<double>(sum[CalcSlot::Rem]) * basis.root_font_size +
                    static_cast<double>(sum[CalcSlot::Vw]) * basis.viewport_width / 100.0 +
                    static_cast<double>(sum[CalcSlot::Vh]) * basis.viewport_height / 100.0;
  return static_cast<float>(px);
}

float resolve(const CalcValue& value, const CalcBasis& basis) {
  const float a = resolve(value.terms[0], basis);
  switch (value.op) {
    case CalcOp::Sum: return a;
    case CalcOp::Min: return std::min(a, resolve(value.terms[1], basis));
    case CalcOp::Max: return std::max(a, resolve(value.terms[1], basis));
    case CalcOp::Clamp:
      // With a = 100, b = 50 and c = 80 this gives max(100, min(50, 80)) = 100.
      return std::max(a, std::min(resolve(value.terms[1], basis), resolve(value.terms[2], basis)));
  }
  // Reached only if op holds a value outside the four enumerators.
  return a;
}

// Only the terms the operator uses are inspected, so stale data in unused terms never counts.
bool uses_viewport(const CalcValue& value) {
  for (std::size_t i = 0; i < value.term_count(); ++i)
    if (value.terms[i][CalcSlot::Vw] != 0.0f || value.terms[i][CalcSlot::Vh] != 0.0f) return true;
  return false;
}

}  // namespace dunmere::css
