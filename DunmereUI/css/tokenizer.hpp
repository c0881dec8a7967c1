#pragma once
// The CSS tokenizer: a pull reader over a byte range. Tokens refer to the
// input by byte offsets and never own memory, so reading a stylesheet costs
// no heap at all; the rare name written with escapes is decoded on demand
// into a buffer the caller provides.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dunmere::css {

enum class TokenKind : std::uint8_t {
  End = 0,     // no more input
  Whitespace,  // a run of space, tab, line feed, carriage return, form feed
  Ident,
  Function,    // an identifier immediately followed by "("
  AtKeyword,   // "@" + identifier
  Hash,        // "#" + name characters
  String,      // quoted; ends at its quote, a line feed or the end
  Number,
  Percentage,  // number + "%"
  Dimension,   // number + identifier (the unit)
  Colon,
  Semicolon,
  Comma,
  ParenOpen,
  ParenClose,
  BraceOpen,
  BraceClose,
  BracketOpen,
  BracketClose,
  Delim,       // any other single byte
};

enum TokenFlag : std::uint8_t {
  // The name part holds backslash escapes: read it with decode_name.
  TokenEscaped = 1,
  // The number is beyond the range of a float (the value is then an
  // infinity): a declaration holding it is invalid.
  TokenNotFinite = 2,
  // Written without a fraction or an exponent.
  TokenInteger = 4,
  // A string cut short by a line feed or the end of the input.
  TokenUnterminated = 8,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::uint8_t flags = 0;
  // The byte of a Delim token.
  char delim = 0;
  // Number, Percentage (the number before "%") and Dimension.
  float value = 0.0f;
  // The whole token in the input: [begin, end).
  std::size_t begin = 0;
  std::size_t end = 0;
  // The name part, escapes still encoded: identifier, function name
  // (without "("), at-keyword and hash (without "@" and "#"), a
  // dimension's unit, a string's contents (without its quotes).
  std::size_t name_begin = 0;
  std::size_t name_end = 0;

  bool is(TokenKind k) const { return kind == k; }
  bool is_delim(char c) const { return kind == TokenKind::Delim && delim == c; }
  bool has(TokenFlag flag) const { return (flags & flag) != 0; }
};

class Tokenizer {
 public:
  // A null text is allowed only with length 0.
  Tokenizer(const char* text, std::size_t length) : text_(text), length_(text ? length : 0) {}

  // The next token; End (repeatedly) once the input is used up. Comments
  // before a token are skipped (an unterminated one runs to the end).
  Token next();
  // As next(), skipping whitespace tokens.
  Token next_significant();

  const char* text() const { return text_; }
  std::size_t length() const { return length_; }
  std::size_t position() const { return position_; }

 private:
  void skip_comments();
  void read_number(Token& token);
  void read_string(Token& token);
  std::size_t read_name(std::size_t at, bool& escaped) const;

  const char* text_;
  std::size_t length_;
  std::size_t position_ = 0;
};

// The token's name part exactly as written (escapes not decoded).
std::string_view raw_name(const char* text, const Token& token);

// Decodes the token's name part into `out` (at most `capacity` bytes) and
// returns its full decoded length, which is more than `capacity` when it
// did not fit. Escapes: a backslash and 1-6 hex digits (plus one following
// whitespace byte) give that code point in UTF-8, with zero, surrogates and
// values above U+10FFFF becoming U+FFFD; a backslash before a line feed
// drops both; a backslash before any other byte stands for that byte.
std::size_t decode_name(const char* text, const Token& token, char* out, std::size_t capacity);

// A decoded name in a small fixed buffer: enough for every keyword, unit,
// function and colour name the engine knows. `truncated` marks a longer
// name, which can never be one of those.
struct ShortName {
  static constexpr std::size_t capacity = 48;
  char bytes[capacity];
  std::size_t length = 0;
  bool truncated = false;
  std::string_view view() const { return std::string_view(bytes, length); }
};

ShortName short_name(const char* text, const Token& token);

// True when the token's decoded name equals `lower` (lower case ASCII),
// comparing ASCII letters without case.
bool name_equals(const char* text, const Token& token, std::string_view lower);

}  // namespace dunmere::css
