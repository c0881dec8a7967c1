// @supports conditions: parenthesised declarations combined with not, and,
// or. The reader descends one call per parenthesis, so the nesting cap is
// what bounds the stack: a condition deeper than the cap is false as a
// whole, found at the first parenthesis beyond it.
#include "css/sheet.hpp"
#include "css/tokenizer.hpp"

namespace dunmere::css {
namespace {

class SupportsReader {
 public:
  SupportsReader(const char* text, std::size_t length) : tokens_(text, length) {}

  // The whole text as one condition.
  bool read() {
    bool value = false;
    if (!condition(0, value)) return false;
    return tokens_.next_significant().is(TokenKind::End) && value;
  }

 private:
  // condition := "not" in-parens | in-parens (("and" in-parens)* | ("or" in-parens)*)
  // `depth` counts the parentheses around it. False when malformed or too
  // deep (the whole condition is then false).
  bool condition(std::uint32_t depth, bool& value) {
    Token token = tokens_.next_significant();
    if (token.is(TokenKind::Ident) && name_equals(tokens_.text(), token, "not")) {
      if (!tokens_.next_significant().is(TokenKind::ParenOpen)) return false;
      bool inner = false;
      if (!in_parens(depth + 1, inner)) return false;
      value = !inner;
      return true;
    }
    if (!token.is(TokenKind::ParenOpen)) return false;
    if (!in_parens(depth + 1, value)) return false;
    // Mixing "and" and "or" without parentheses is not allowed.
    enum class Joiner { None, And, Or } joiner = Joiner::None;
    for (;;) {
      Tokenizer peek = tokens_;
      const Token next = peek.next_significant();
      if (!next.is(TokenKind::Ident)) return true;
      Joiner this_joiner = Joiner::None;
      if (name_equals(tokens_.text(), next, "and")) this_joiner = Joiner::And;
      if (name_equals(tokens_.text(), next, "or")) this_joiner = Joiner::Or;
      if (this_joiner == Joiner::None) return false;
      if (joiner != Joiner::None && joiner != this_joiner) return false;
      joiner = this_joiner;
      tokens_ = peek;
      if (!tokens_.next_significant().is(TokenKind::ParenOpen)) return false;
      bool operand = false;
      if (!in_parens(depth + 1, operand)) return false;
      value = joiner == Joiner::And ? (value && operand) : (value || operand);
    }
  }

  // After "(": a nested condition or a declaration, then ")".
  bool in_parens(std::uint32_t depth, bool& value) {
    if (depth > kMaxSupportsNesting) return false;
    Tokenizer peek = tokens_;
    const Token first = peek.next_significant();
    if (first.is(TokenKind::ParenOpen) ||
        (first.is(TokenKind::Ident) && name_equals(tokens_.text(), first, "not"))) {
      if (!condition(depth, value)) return false;
      return tokens_.next_significant().is(TokenKind::ParenClose);
    }
    return declaration(value);
  }

  // "name: value" up to the matching ")" (functions in the value open
  // their own parentheses).
  bool declaration(bool& value) {
    const std::size_t begin = tokens_.position();
    std::size_t open = 0;
    for (;;) {
      const Token token = tokens_.next();
      if (token.is(TokenKind::End)) return false;
      if (token.is(TokenKind::ParenOpen) || token.is(TokenKind::Function)) {
        ++open;
      } else if (token.is(TokenKind::ParenClose)) {
        if (open == 0) {
          value = supports_declaration(tokens_.text() + begin, token.begin - begin);
          return true;
        }
        --open;
      }
    }
  }

  Tokenizer tokens_;
};

}  // namespace

bool supports_condition(const char* text, std::size_t length) {
  if (text == nullptr) return false;
  return SupportsReader(text, length).read();
}

}  // namespace dunmere::css
