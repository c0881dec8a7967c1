/*
 * Tests the CSS Tokenizer. tokenize copies the input into an exact-length buffer, calls next()
 * until End, checks that each token's byte range stays inside the input, and joins describe's
 * one-word summaries with spaces, so a whole token stream compares as one string. describe takes
 * the decoded name from short_name and the number from value, choosing fields by kind. Other tests
 * drive the tokenizer directly to check flags, raw and decoded names, decoding into caller
 * buffers, null input, sticky End and single-pass handling of megabyte inputs.
 */
#include "css/tokenizer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace dunmere::css {
namespace {

// Inputs are copied into a block of exactly their length (no terminator),
// so the address sanitizer catches any read past it.
std::vector<char> exact(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

// Bracket kinds are labelled with their own character so expected streams such as "( )" read like
// the input.
const char* kind_name(TokenKind kind) {
  switch (kind) {
    case TokenKind::End: return "end";
    case TokenKind::Whitespace: return "ws";
    case TokenKind::Ident: return "ident";
    case TokenKind::Function: return "function";
    case TokenKind::AtKeyword: return "at";
    case TokenKind::Hash: return "hash";
    case TokenKind::String: return "string";
    case TokenKind::Number: return "number";
    case TokenKind::Percentage: return "percentage";
    case TokenKind::Dimension: return "dimension";
    case TokenKind::Colon: return "colon";
    case TokenKind::Semicolon: return "semicolon";
    case TokenKind::Comma: return "comma";
    case TokenKind::ParenOpen: return "(";
    case TokenKind::ParenClose: return ")";
    case TokenKind::BraceOpen: return "{";
    case TokenKind::BraceClose: return "}";
    case TokenKind::BracketOpen: return "[";
    case TokenKind::BracketClose: return "]";
    case TokenKind::Delim: return "delim";
  }
  return "?";
}

// One word per token: kind, then the decoded name and/or the number.
std::string describe(const char* text, const Token& token) {
  // The number is formatted for every kind but printed only for numeric kinds. A percentage prints
  // just its value without "%", and a dimension prints its value and then its unit name.
  std::string out = kind_name(token.kind);
  char number[32];
  std::snprintf(number, sizeof number, "%g", static_cast<double>(token.value));
  const ShortName name = short_name(text, token);
  switch (token.kind) {
    case TokenKind::Ident:
    case TokenKind::Function:
    case TokenKind::AtKeyword:
    case TokenKind::Hash:
    case TokenKind::String:
      out += ":" + std::string(name.view());
      break;
    case TokenKind::Number:
    case TokenKind::Percentage:
      out += ":" + std::string(number);
      break;
    case TokenKind::Dimension:
      out += ":" + std::string(number) + ":" + std::string(name.view());
      break;
    case TokenKind::Delim:
      out += ":" + std::string(1, token.delim);
      break;
    default:
      break;
  }
  return out;
}

std::string tokenize(const std::string& input) {
  const auto bytes = exact(input);
  Tokenizer tokens(bytes.data(), bytes.size());
  std::string out;
  // Each token is checked for begin ≤ end ≤ input size, so a range that runs past the buffer fails
  // the test even when the summary string matches.
  for (Token token = tokens.next(); token.kind != TokenKind::End; token = tokens.next()) {
    EXPECT_LE(token.begin, token.end);
    EXPECT_LE(token.end, bytes.size());
    if (!out.empty()) out += ' ';
    out += describe(bytes.data(), token);
  }
  return out;
}

struct Case {
  const char* input;
  const char* tokens;
};

TEST(CssTokenizer, EveryTokenKind) {
  // "url(x.png)" gives an ordinary function token followed by separate tokens, with no special URL
  // token. In "fn (" the space splits the name from the paren, leaving an ident, whitespace and
  // "(".
  const Case cases[] = {
      {"a", "ident:a"},
      {" \t\r\n\f", "ws"},
      {"rgb(", "function:rgb"},
      {"@media", "at:media"},
      {"#fff", "hash:fff"},
      {"#0f08", "hash:0f08"},
      {"'one'", "string:one"},
      {"\"two\"", "string:two"},
      {"12", "number:12"},
      {"50%", "percentage:50"},
      {"1.5em", "dimension:1.5:em"},
      {":;,(){}[]", "colon semicolon comma ( ) { } [ ]"},
      {"!", "delim:!"},
      {"a > b", "ident:a ws delim:> ws ident:b"},
      {"color: red !important;", "ident:color colon ws ident:red ws delim:! ident:important semicolon"},
      {"margin:0 auto", "ident:margin colon number:0 ws ident:auto"},
      {"url(x.png)", "function:url ident:x delim:. ident:png )"},
      {"fn (", "ident:fn ws ("},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenize(c.input), c.tokens) << c.input;
}

TEST(CssTokenizer, IdentifierAndNumberStartRules) {
  // A lone "-" or "." is a delim. "--" starts an ident. In "1-2" the "-" begins a new number, -2.
  // In "1-x" it begins the unit "-x". "1e" with no digit after it is a dimension with unit "e".
  // After "@" or "#" a name is needed to form an at-keyword, although a hash may start with a
  // digit.
  const Case cases[] = {
      {"_x", "ident:_x"},
      {"\xC3\xA9t\xC3\xA9", "ident:\xC3\xA9t\xC3\xA9"},
      {"-a", "ident:-a"},
      {"--", "ident:--"},
      {"--main-color", "ident:--main-color"},
      {"-_", "ident:-_"},
      {"-\xC3\xA9", "ident:-\xC3\xA9"},
      {"-", "delim:-"},
      {"- a", "delim:- ws ident:a"},
      {"a1-b_2", "ident:a1-b_2"},
      {"1a", "dimension:1:a"},
      {"-1", "number:-1"},
      {"+1", "number:1"},
      {".5", "number:0.5"},
      {"-.5", "number:-0.5"},
      {"+.5", "number:0.5"},
      {".", "delim:."},
      {".a", "delim:. ident:a"},
      {"+a", "delim:+ ident:a"},
      {"+-1", "delim:+ number:-1"},
      {"1.", "number:1 delim:."},
      {"1.x", "number:1 delim:. ident:x"},
      {"1-x", "dimension:1:-x"},
      {"1-2", "number:1 number:-2"},
      {"1e3", "number:1000"},
      {"1e", "dimension:1:e"},
      {"1em", "dimension:1:em"},
      {"1e+", "dimension:1:e delim:+"},
      {"1e-x", "dimension:1:e-x"},
      {"2%x", "percentage:2 ident:x"},
      {"#", "delim:#"},
      {"# a", "delim:# ws ident:a"},
      {"#-", "hash:-"},
      {"#1", "hash:1"},
      {"@", "delim:@"},
      {"@1", "delim:@ number:1"},
      {"@-x", "at:-x"},
      {"\\", "delim:\\"},
      {"\\\na", "delim:\\ ws ident:a"},
      {"\\61", "ident:a"},
      {"-\\61", "ident:-a"},
      {"a(b", "function:a ident:b"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenize(c.input), c.tokens) << c.input;
}

TEST(CssTokenizer, EscapesInNames) {
  // A decoded code point of 0, a surrogate (D800 to DFFF) or anything above 10FFFF becomes the
  // replacement character, encoded in UTF-8 as EF BF BD.
  const Case cases[] = {
      {"\\41 b", "ident:Ab"},              // one whitespace byte ends the digits and is dropped
      {"\\41\tb", "ident:Ab"},
      {"\\41  b", "ident:A ws ident:b"},   // only one
      {"\\000041", "ident:A"},             // six digits
      {"\\0000411", "ident:A1"},           // at most six
      {"\\e9", "ident:\xC3\xA9"},
      {"\\10FFFF", "ident:\xF4\x8F\xBF\xBF"},
      {"\\0", "ident:\xEF\xBF\xBD"},
      {"\\D800", "ident:\xEF\xBF\xBD"},
      {"\\dfff", "ident:\xEF\xBF\xBD"},
      {"\\110000", "ident:\xEF\xBF\xBD"},
      {"\\FFFFFF", "ident:\xEF\xBF\xBD"},
      {"a\\\nb", "ident:ab"},              // backslash + line feed dropped
      {"a\\ b", "ident:a b"},              // any other byte stands for itself
      {"\\.x", "ident:.x"},
      {"\\g", "ident:g"},
      {"a\\\\b", "ident:a\\b"},
      {"a\\", "ident:a delim:\\"},         // nothing after the backslash
      {"#\\31 23", "hash:123"},
      {"@\\6d edia", "at:media"},
      {"1\\70x", "dimension:1:px"},
      {"\\72 gb(", "function:rgb"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenize(c.input), c.tokens) << c.input;
}

TEST(CssTokenizer, Strings) {
  const Case cases[] = {
      {"'a\\'b'", "string:a'b"},
      {"\"a'b\"", "string:a'b"},
      {"'a\"b'", "string:a\"b"},
      {"'a\\\nb'", "string:ab"},
      {"'\\41 x'", "string:Ax"},
      {"''", "string:"},
      {"'ab\ncd'", "string:ab ws ident:cd string:"},
      {"'abc", "string:abc"},
      {"'abc\\", "string:abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenize(c.input), c.tokens) << c.input;

  struct Ending {
    const char* input;
    bool unterminated;
  };
  // In "'x\'" the escaped quote cannot close the string, so the end of input leaves it
  // unterminated. In the double-quoted case the escaped quote is followed by a real closing quote.
  const Ending endings[] = {{"'x'", false}, {"'x", true}, {"'x\n'", true}, {"'x\\'", true}, {"\"x\\\"\"", false}};
  for (const Ending& e : endings) {
    const auto bytes = exact(e.input);
    Tokenizer tokens(bytes.data(), bytes.size());
    EXPECT_EQ(tokens.next().has(TokenUnterminated), e.unterminated) << e.input;
  }
}

TEST(CssTokenizer, CommentsAreSkippedAndRunToTheEndWhenOpen) {
  const Case cases[] = {
      {"/**/a", "ident:a"},
      {"a/* x */b", "ident:a ident:b"},
      {"a /* x */ b", "ident:a ws ws ident:b"},
      {"/* a */ /* b */c", "ws ident:c"},
      {"a/* open", "ident:a"},
      {"/*/a", ""},
      {"/* * / */x", "ident:x"},
      {"/", "delim:/"},
      {"a/ *b", "ident:a delim:/ ws delim:* ident:b"},
      {"'/*'", "string:/*"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenize(c.input), c.tokens) << c.input;
}

TEST(CssTokenizer, UnterminatedFunctionEndsAtTheEnd) {
  // End is sticky: after the function token, every further next() returns End with begin 2, the
  // input's length.
  EXPECT_EQ(tokenize("rgb(1 2"), "function:rgb number:1 ws number:2");
  const auto bytes = exact("f(");
  Tokenizer tokens(bytes.data(), bytes.size());
  EXPECT_EQ(tokens.next().kind, TokenKind::Function);
  for (int i = 0; i < 3; ++i) {
    const Token end = tokens.next();
    EXPECT_EQ(end.kind, TokenKind::End);
    EXPECT_EQ(end.begin, 2u);
  }
}

TEST(CssTokenizer, Numbers) {
  struct Number {
    const char* input;
    double value;
    bool integer;
    bool finite;
  };
  // 400 ones overflow float to infinity yet keep the integer flag. 400 zeros before a digit, and a
  // 300-digit negative exponent, underflow to a finite 0. A fraction 500 digits long rounds to
  // exactly 1.
  const std::string many_ones(400, '1');
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::string long_fraction = "1." + std::string(500, '0') + "1";
  const std::string long_exponent = "1e-" + std::string(300, '9');
  const Number cases[] = {
      {"0", 0, true, true},
      {"12", 12, true, true},
      {"-7", -7, true, true},
      {"+3", 3, true, true},
      {".5", 0.5, false, true},
      {"-0.25", -0.25, false, true},
      {"1.25", 1.25, false, true},
      {"1e3", 1000, false, true},
      {"1E-2", 0.01, false, true},
      {"2.5e+2", 250, false, true},
      {"0.0000001", 1e-7, false, true},
      {"3.4e38", 3.4e38, false, true},
      {"123456789012345678901234567890", 1.2345678901234568e29, true, true},
      {"0.1234567890123456789012345", 0.12345678901234568, false, true},
      {"1e-999", 0, false, true},
      {tiny.c_str(), 0, false, true},
      {long_fraction.c_str(), 1, false, true},
      {long_exponent.c_str(), 0, false, true},
      {"1e39", INFINITY, false, false},
      {"-1e39", -INFINITY, false, false},
      {"1e999", INFINITY, false, false},
      {many_ones.c_str(), INFINITY, true, false},
  };
  for (const Number& c : cases) {
    const auto bytes = exact(c.input);
    Tokenizer tokens(bytes.data(), bytes.size());
    const Token token = tokens.next();
    // The failure message holds at most the first 40 characters of the input, since some inputs
    // are hundreds of bytes long.
    const std::string shown = std::string(c.input).substr(0, 40);
    ASSERT_EQ(token.kind, TokenKind::Number) << shown;
    EXPECT_EQ(token.end, bytes.size()) << shown;
    // The reference is a double rounded to float, so the token's value must equal that correctly
    // rounded float, not merely be close to it.
    EXPECT_EQ(token.value, static_cast<float>(c.value)) << shown;
    EXPECT_EQ(token.has(TokenInteger), c.integer) << shown;
    EXPECT_EQ(token.has(TokenNotFinite), !c.finite) << shown;
  }

  // The flags travel with percentages and dimensions too.
  const auto bytes = exact("1e39% 5px 1e999px");
  Tokenizer tokens(bytes.data(), bytes.size());
  Token token = tokens.next_significant();
  EXPECT_EQ(token.kind, TokenKind::Percentage);
  EXPECT_TRUE(token.has(TokenNotFinite));
  token = tokens.next_significant();
  EXPECT_TRUE(token.has(TokenInteger));
  EXPECT_FALSE(token.has(TokenNotFinite));
  token = tokens.next_significant();
  EXPECT_EQ(token.kind, TokenKind::Dimension);
  EXPECT_TRUE(token.has(TokenNotFinite));
}

TEST(CssTokenizer, RangesPointIntoTheInput) {
  const std::string text = "a:rgb(#ab 'q') 10px";
  const auto bytes = exact(text);
  Tokenizer tokens(bytes.data(), bytes.size());
  struct Range {
    TokenKind kind;
    const char* whole;
    const char* name;
  };
  const Range expected[] = {
      {TokenKind::Ident, "a", "a"},           {TokenKind::Colon, ":", ""},
      {TokenKind::Function, "rgb(", "rgb"},   {TokenKind::Hash, "#ab", "ab"},
      {TokenKind::Whitespace, " ", ""},       {TokenKind::String, "'q'", "q"},
      {TokenKind::ParenClose, ")", ""},       {TokenKind::Whitespace, " ", ""},
      {TokenKind::Dimension, "10px", "px"},
  };
  for (const Range& r : expected) {
    const Token token = tokens.next();
    EXPECT_EQ(token.kind, r.kind) << r.whole;
    EXPECT_EQ(text.substr(token.begin, token.end - token.begin), r.whole);
    EXPECT_EQ(raw_name(bytes.data(), token), r.name);
  }
  EXPECT_EQ(tokens.next().kind, TokenKind::End);
  EXPECT_EQ(tokens.position(), text.size());
}

TEST(CssTokenizer, DecodedNamesIntoCallerBuffers) {
  // 100 plain bytes plus an escape that decodes to one byte give a decoded length of 101.
  // decode_name returns that full length even when the buffer is smaller and fills only what fits.
  // short_name stops at its capacity and sets truncated.
  const std::string long_name = std::string(100, 'x') + "\\41 ";
  const auto bytes = exact(long_name);
  Tokenizer tokens(bytes.data(), bytes.size());
  const Token token = tokens.next();
  ASSERT_EQ(token.kind, TokenKind::Ident);
  EXPECT_TRUE(token.has(TokenEscaped));

  char small[8];
  EXPECT_EQ(decode_name(bytes.data(), token, small, sizeof small), 101u);  // the full length, though cut
  EXPECT_EQ(std::string(small, sizeof small), std::string(8, 'x'));

  std::vector<char> big(101);
  EXPECT_EQ(decode_name(bytes.data(), token, big.data(), big.size()), 101u);
  EXPECT_EQ(std::string(big.data(), big.size()), std::string(100, 'x') + "A");

  const ShortName name = short_name(bytes.data(), token);
  EXPECT_TRUE(name.truncated);
  EXPECT_EQ(name.length, ShortName::capacity);

  struct Equal {
    const char* input;
    const char* lower;
    bool equal;
  };
  // name_equals compares the decoded name against a lowercase word without regard to case, so
  // escaped and upper-case spellings of "rgb" match. A name that is longer or shorter does not.
  const Equal equals[] = {
      {"RGB(", "rgb", true},   {"\\72 Gb(", "rgb", true}, {"rgba(", "rgb", false},
      {"rg(", "rgb", false},  {"r\\67 b", "rgb", true},  {"\\52\\47\\42", "rgb", true},
  };
  for (const Equal& e : equals) {
    const auto text = exact(e.input);
    Tokenizer t(text.data(), text.size());
    EXPECT_EQ(name_equals(text.data(), t.next(), e.lower), e.equal) << e.input;
  }
}

TEST(CssTokenizer, EmptyAndNullInput) {
  Tokenizer none(nullptr, 0);
  EXPECT_EQ(none.next().kind, TokenKind::End);
  Tokenizer ignored(nullptr, 5);  // a null text never has bytes
  EXPECT_EQ(ignored.next().kind, TokenKind::End);
}

// A megabyte of each shape tokenizes in one pass: a quadratic rescan
// would run past the test timeout.
TEST(CssTokenizer, MegabyteInputs) {
  constexpr std::size_t megabyte = 1 << 20;
  // tokens_per_unit gives the exact token count each repeated unit adds. 0 marks shapes whose
  // count cannot be fixed that way, which are only bounded by the text size.
  struct Shape {
    const char* unit;
    std::size_t tokens_per_unit;
  };
  const Shape shapes[] = {
      {"a:1px;", 4},     // ident colon dimension semicolon
      {"(", 1},
      {"\\", 0},         // one escaped-backslash name
      {"1", 0},          // one huge number
      {"/*", 0},         // one open comment
      {"'", 0},          // strings: empty ones
      {"#a ", 2},
  };
  for (const Shape& shape : shapes) {
    std::string text;
    text.reserve(megabyte + 8);
    while (text.size() < megabyte) text += shape.unit;
    const auto bytes = exact(text);
    Tokenizer tokens(bytes.data(), bytes.size());
    std::size_t count = 0;
    std::size_t last_end = 0;
    for (Token token = tokens.next(); token.kind != TokenKind::End; token = tokens.next()) {
      ++count;
      // Each token must end strictly after the one before it. This shows the tokenizer always
      // moves forward and never returns an empty token at one position.
      ASSERT_GT(token.end, last_end);
      last_end = token.end;
    }
    if (shape.tokens_per_unit > 0) {
      EXPECT_EQ(count, text.size() / std::string(shape.unit).size() * shape.tokens_per_unit) << shape.unit;
    } else {
      EXPECT_LE(count, text.size()) << shape.unit;
    }
    // Even when the input ends inside a comment, string or name, the tokenizer finishes at the end
    // of the text.
    EXPECT_EQ(tokens.position(), text.size()) << shape.unit;
  }
}

}  // namespace
}  // namespace dunmere::css
