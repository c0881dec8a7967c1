/*
 * Splits CSS source bytes into tokens on demand, and decodes and compares token names.
 * Tokenizer::next skips comments, looks at the first byte and hands off to read_string,
 * read_number or read_name. It records offsets into the source instead of copying text; position_
 * advances past each token as it is read. Names containing escapes keep their raw span and set
 * TokenEscaped, and decode_name, short_name and name_equals turn that span into bytes later. Each
 * number is converted once to a float, with flags marking integers and values a float cannot hold.
 */
#include "css/tokenizer.hpp"

#include <cfloat>
#include <cmath>

#include "dom/ascii.hpp"

namespace dunmere::css {

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex(unsigned char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Callers pass only bytes for which is_hex holds; any other byte would fall through to the
// uppercase branch.
unsigned hex_value(unsigned char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10u;
  return c - 'A' + 10u;
}
bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// Every byte from 0x80 up counts as a name byte, so UTF-8 sequences pass through names without
// being examined.
bool is_name_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
bool is_name_byte(unsigned char c) { return is_name_start(c) || is_digit(c) || c == '-'; }

// Significant decimal digits kept while reading a number; a double holds
// about 17, so later ones cannot change the float that is stored.
constexpr int kept_digits = 19;
// Exponents are capped far beyond any float so that a long run of exponent
// digits cannot overflow the counter.
constexpr long exponent_cap = 100000;
// This bounds the table below: exponents within ±22 use it, and larger ones fall back to pow.
constexpr long exact_power_max = 22;
constexpr double exact_powers_of_ten[exact_power_max + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// A bounded view of the source with lookahead predicates. at() does no bounds check, so each
// caller tests has() first.
struct Input {
  const char* text;
  std::size_t length;

  unsigned char at(std::size_t i) const { return static_cast<unsigned char>(text[i]); }
  bool has(std::size_t i) const { return i < length; }

  // A backslash that starts an escape at the start of a name: any byte but
  // a line feed may follow.
  bool starts_escape(std::size_t i) const { return has(i + 1) && at(i) == '\\' && at(i + 1) != '\n'; }

  // An identifier starts with a name-start byte, an escape, or a hyphen followed by a name-start
  // byte, another hyphen or an escape: "-x" and "--x" start one, while "-1" and "-" do not.
  bool starts_ident(std::size_t i) const {
    if (!has(i)) return false;
    const unsigned char c = at(i);
    if (is_name_start(c)) return true;
    if (c == '\\') return starts_escape(i);
    if (c != '-' || !has(i + 1)) return false;
    const unsigned char d = at(i + 1);
    return is_name_start(d) || d == '-' || starts_escape(i + 1);
  }

  // "+.5" and "-3" start numbers, while ".x" and a lone "-" do not; next tests this before
  // starts_ident, so "-1" becomes a number.
  bool starts_number(std::size_t i) const {
    if (!has(i)) return false;
    unsigned char c = at(i);
    if (c == '+' || c == '-') {
      ++i;
      if (!has(i)) return false;
      c = at(i);
    }
    if (is_digit(c)) return true;
    return c == '.' && has(i + 1) && is_digit(at(i + 1));
  }
};

// The length counts every byte, even past capacity, so the caller gets the full decoded length and
// can detect truncation by comparing it with capacity.
void append(char* out, std::size_t capacity, std::size_t& length, char byte) {
  if (length < capacity) out[length] = byte;
  ++length;
}

// Writes one to four UTF-8 bytes depending on the code point's range. Example: U+00E9 gives 0xC3
// 0xA9.
void append_utf8(char* out, std::size_t capacity, std::size_t& length, std::uint32_t cp) {
  if (cp < 0x80) {
    append(out, capacity, length, static_cast<char>(cp));
  } else if (cp < 0x800) {
    append(out, capacity, length, static_cast<char>(0xC0 | (cp >> 6)));
    append(out, capacity, length, static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    append(out, capacity, length, static_cast<char>(0xE0 | (cp >> 12)));
    append(out, capacity, length, static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    append(out, capacity, length, static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    append(out, capacity, length, static_cast<char>(0xF0 | (cp >> 18)));
    append(out, capacity, length, static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    append(out, capacity, length, static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    append(out, capacity, length, static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The float a number's digits stand for, flagging values beyond a float.
// Converting such a double to float is undefined, so it is never done.
float to_float(double value, std::uint8_t& flags) {
  // The negated <= also fails for NaN, so NaN is flagged along with out-of-range values; the
  // returned infinity keeps the sign.
  if (!(std::fabs(value) <= static_cast<double>(FLT_MAX))) {
    flags |= TokenNotFinite;
    return std::signbit(value) ? -INFINITY : INFINITY;
  }
  return static_cast<float>(value);
}

}  // namespace

void Tokenizer::skip_comments() {
  // The loop skips consecutive comments one after another; an unclosed comment runs to the end of
  // input.
  while (position_ + 1 < length_ && text_[position_] == '/' && text_[position_ + 1] == '*') {
    std::size_t i = position_ + 2;
    while (i + 1 < length_ && !(text_[i] == '*' && text_[i + 1] == '/')) ++i;
    position_ = (i + 1 < length_) ? i + 2 : length_;
  }
}

// The end of the name starting at `at`. A backslash with any byte after it
// belongs to the name (the decoder tells what it stands for); hex escapes
// take their digits and one whitespace byte.
std::size_t Tokenizer::read_name(std::size_t at, bool& escaped) const {
  const Input in{text_, length_};
  std::size_t i = at;
  while (in.has(i)) {
    const unsigned char c = in.at(i);
    if (is_name_byte(c)) {
      ++i;
      continue;
    }
    // A backslash at the very end of the input, or any byte that is neither a name byte nor a
    // backslash, ends the name.
    if (c != '\\' || !in.has(i + 1)) break;
    escaped = true;
    ++i;
    // For a non-hex escape, the backslash and the one byte after it, even a space, become part of
    // the name.
    if (!is_hex(in.at(i))) {
      ++i;
      continue;
    }
    // An escape takes at most six hex digits: "\41 x" takes 41 and the space, then stops before x.
    const std::size_t digits_end = i + 6;
    while (in.has(i) && i < digits_end && is_hex(in.at(i))) ++i;
    if (in.has(i) && is_space(in.at(i))) ++i;
  }
  return i;
}

void Tokenizer::read_number(Token& token) {
  const Input in{text_, length_};
  // This is called only when starts_number holds at position_, so reading at(i) is valid.
  std::size_t i = position_;
  bool negative = false;
  if (in.at(i) == '+' || in.at(i) == '-') {
    negative = in.at(i) == '-';
    ++i;
  }
  double mantissa = 0.0;
  int digits = 0;
  long exponent = 0;
  bool integer = true;
  while (in.has(i) && is_digit(in.at(i))) {
    // Once kept_digits significant digits are stored, each further integer digit only adds one to
    // the exponent: a 21-digit integer keeps 19 digits and gets exponent 2.
    if (digits < kept_digits) {
      mantissa = mantissa * 10.0 + (in.at(i) - '0');
      // Leading zeros leave the mantissa at 0 and are not counted, so "0000123" still has room for
      // 19 significant digits.
      if (mantissa != 0.0) ++digits;
    } else {
      ++exponent;
    }
    ++i;
  }
  if (in.has(i + 1) && in.at(i) == '.' && is_digit(in.at(i + 1))) {
    integer = false;
    ++i;
    while (in.has(i) && is_digit(in.at(i))) {
      if (digits < kept_digits) {
        mantissa = mantissa * 10.0 + (in.at(i) - '0');
        if (mantissa != 0.0) ++digits;
        // Each kept fraction digit shifts the decimal point by one place: "1.25" builds 125 with
        // exponent -2. Fraction digits past the limit are dropped.
        --exponent;
      }
      ++i;
    }
  }
  // "e" starts an exponent only when digits follow; otherwise it begins a
  // unit ("1em").
  if (in.has(i) && (in.at(i) == 'e' || in.at(i) == 'E')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (in.has(j) && (in.at(j) == '+' || in.at(j) == '-')) {
      exponent_negative = in.at(j) == '-';
      ++j;
    }
    if (in.has(j) && is_digit(in.at(j))) {
      integer = false;
      // The cap keeps the accumulator from overflowing, and a capped exponent still drives the
      // value to overflow or to zero.
      long written = 0;
      while (in.has(j) && is_digit(in.at(j))) {
        if (written < exponent_cap) written = written * 10 + (in.at(j) - '0');
        ++j;
      }
      exponent += exponent_negative ? -written : written;
      // The exponent is consumed only here: after "1e" or "1e+" with no digits, i stays on the e,
      // so the e starts a Dimension unit instead.
      i = j;
    }
  }
  double value = mantissa;
  // A zero mantissa stays 0 whatever the exponent, so "0e99999" gives 0 with no overflow flag.
  if (mantissa != 0.0 && exponent != 0) {
    if (exponent >= -exact_power_max && exponent <= exact_power_max) {
      // Powers of ten up to 1e22 are exact doubles: one rounding, and no
      // call to pow for the numbers stylesheets are made of.
      const double power = exact_powers_of_ten[exponent < 0 ? -exponent : exponent];
      // Example: "1.25" has mantissa 125 and exponent -2, giving 125 / 1e2 = 1.25.
      value = exponent < 0 ? mantissa / power : mantissa * power;
    } else {
      // Two steps keep 10^exponent inside the double range for the products
      // that still give a finite float.
      const long half = exponent / 2;
      // Example: exponent 40 splits into 20 and 20, so each pow result stays well inside the
      // double range.
      value = mantissa * std::pow(10.0, static_cast<double>(half)) *
              std::pow(10.0, static_cast<double>(exponent - half));
    }
  }
  // The sign is applied last, so "-0" produces a negative zero.
  if (negative) value = -value;
  token.value = to_float(value, token.flags);
  // This is set only when neither a fraction nor an exponent was read: "5" is an integer, but
  // "5.0" and "5e0" are not.
  if (integer) token.flags |= TokenInteger;
  position_ = i;

  // The suffix decides the kind: "50%" is a Percentage, "10px" is a Dimension whose name span is
  // px, and "10" is a Number.
  if (in.has(i) && in.at(i) == '%') {
    token.kind = TokenKind::Percentage;
    ++position_;
  } else if (in.starts_ident(i)) {
    token.kind = TokenKind::Dimension;
    bool escaped = false;
    token.name_begin = i;
    token.name_end = read_name(i, escaped);
    if (escaped) token.flags |= TokenEscaped;
    position_ = token.name_end;
  } else {
    token.kind = TokenKind::Number;
  }
}

void Tokenizer::read_string(Token& token) {
  // This is called only when position_ is on a quote. The name span covers the content between the
  // quotes, with escapes still raw.
  const char quote = text_[position_];
  std::size_t i = position_ + 1;
  token.kind = TokenKind::String;
  token.name_begin = i;
  // An unescaped line feed ends the string without being consumed, as does the end of input; both
  // cases mark the string unterminated.
  while (i < length_ && text_[i] != quote && text_[i] != '\n') {
    if (text_[i] == '\\') {
      token.flags |= TokenEscaped;
      // A backslash skips the next byte, even a quote or a line feed.
      if (i + 1 < length_) ++i;
    }
    ++i;
  }
  token.name_end = i;
  if (i < length_ && text_[i] == quote) {
    ++i;
  } else {
    token.flags |= TokenUnterminated;
  }
  position_ = i;
}

Token Tokenizer::next() {
  skip_comments();
  Token token;
  token.begin = position_;
  // At end of input, the token keeps the kind it was constructed with, and all its offsets are set
  // to length_.
  if (position_ >= length_) {
    token.end = token.name_begin = token.name_end = length_;
    return token;
  }
  const Input in{text_, length_};
  const unsigned char c = in.at(position_);
  token.name_begin = token.name_end = position_;
  bool escaped = false;

  if (is_space(c)) {
    token.kind = TokenKind::Whitespace;
    while (position_ < length_ && is_space(in.at(position_))) ++position_;
  } else if (c == '"' || c == '\'') {
    read_string(token);
  } else if (in.starts_number(position_)) {
    read_number(token);
  } else if (in.starts_ident(position_)) {
    token.kind = TokenKind::Ident;
    token.name_begin = position_;
    token.name_end = position_ = read_name(position_, escaped);
    // A name immediately followed by "(" becomes a Function token, and the parenthesis is
    // consumed, so argument readers start after it.
    if (in.has(position_) && in.at(position_) == '(') {
      token.kind = TokenKind::Function;
      ++position_;
    }
  } else if (c == '@' && in.starts_ident(position_ + 1)) {
    token.kind = TokenKind::AtKeyword;
    token.name_begin = position_ + 1;
    token.name_end = position_ = read_name(position_ + 1, escaped);
  } else if (c == '#' && in.has(position_ + 1) &&
             (is_name_byte(in.at(position_ + 1)) || in.starts_escape(position_ + 1))) {
    // Unlike an identifier, a Hash name may start with a digit or a hyphen, so "#123" is a Hash.
    token.kind = TokenKind::Hash;
    token.name_begin = position_ + 1;
    token.name_end = position_ = read_name(position_ + 1, escaped);
  } else {
    // Any other byte becomes a one-byte token, so a lone "-" or "/" is a Delim.
    ++position_;
    switch (c) {
      case ':': token.kind = TokenKind::Colon; break;
      case ';': token.kind = TokenKind::Semicolon; break;
      case ',': token.kind = TokenKind::Comma; break;
      case '(': token.kind = TokenKind::ParenOpen; break;
      case ')': token.kind = TokenKind::ParenClose; break;
      case '{': token.kind = TokenKind::BraceOpen; break;
      case '}': token.kind = TokenKind::BraceClose; break;
      case '[': token.kind = TokenKind::BracketOpen; break;
      case ']': token.kind = TokenKind::BracketClose; break;
      default:
        token.kind = TokenKind::Delim;
        token.delim = static_cast<char>(c);
        break;
    }
  }
  if (escaped) token.flags |= TokenEscaped;
  token.end = position_;
  return token;
}

Token Tokenizer::next_significant() {
  Token token = next();
  while (token.kind == TokenKind::Whitespace) token = next();
  return token;
}

std::string_view raw_name(const char* text, const Token& token) {
  // A token with no name span gives an empty view.
  if (token.name_end <= token.name_begin) return {};
  return std::string_view(text + token.name_begin, token.name_end - token.name_begin);
}

std::size_t decode_name(const char* text, const Token& token, char* out, std::size_t capacity) {
  const std::string_view raw = raw_name(text, token);
  std::size_t length = 0;
  // A name without escapes is copied byte for byte.
  if (!(token.flags & TokenEscaped)) {
    for (char byte : raw) append(out, capacity, length, byte);
    return length;
  }
  std::size_t i = 0;
  const std::size_t n = raw.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c != '\\') {
      append(out, capacity, length, static_cast<char>(c));
      ++i;
      continue;
    }
    ++i;
    if (i >= n) break;  // a lone backslash at the very end stands for nothing
    const unsigned char d = static_cast<unsigned char>(raw[i]);
    // A backslash followed by a line feed drops both bytes.
    if (d == '\n') {
      ++i;
    } else if (is_hex(d)) {
      std::uint32_t cp = 0;
      const std::size_t digits_end = i + 6;
      while (i < n && i < digits_end && is_hex(static_cast<unsigned char>(raw[i]))) {
        cp = cp * 16 + hex_value(static_cast<unsigned char>(raw[i]));
        ++i;
      }
      if (i < n && is_space(static_cast<unsigned char>(raw[i]))) ++i;
      // Zero, surrogates and values above 0x10FFFF become U+FFFD: \110000 decodes to U+FFFD.
      if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
      append_utf8(out, capacity, length, cp);
    } else {
      append(out, capacity, length, static_cast<char>(d));
      ++i;
    }
  }
  return length;
}

ShortName short_name(const char* text, const Token& token) {
  ShortName name;
  // decode_name returns the full length even when the buffer is smaller, so comparing it with
  // capacity reveals truncation.
  const std::size_t full = decode_name(text, token, name.bytes, ShortName::capacity);
  name.truncated = full > ShortName::capacity;
  name.length = name.truncated ? ShortName::capacity : full;
  return name;
}

bool name_equals(const char* text, const Token& token, std::string_view lower) {
  // An unescaped name is compared in place without copying. lower must already be lowercase, since
  // only the source side is folded.
  if (!(token.flags & TokenEscaped)) {
    const std::string_view raw = raw_name(text, token);
    if (raw.size() != lower.size()) return false;
    for (std::size_t i = 0; i < raw.size(); ++i)
      if (dom::ascii_lower(raw[i]) != lower[i]) return false;
    return true;
  }
  const ShortName name = short_name(text, token);
  // A truncated decoded name cannot be compared in full, so it never matches.
  if (name.truncated || name.length != lower.size()) return false;
  for (std::size_t i = 0; i < name.length; ++i)
    if (dom::ascii_lower(name.bytes[i]) != lower[i]) return false;
  return true;
}

}  // namespace dunmere::css
