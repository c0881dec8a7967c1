/*
 * Tests the CSS colour parser against hex, named, rgb/rgba, hsl/hsla and color-mix syntax, plus
 * the `currentcolor` keyword. Each case parses a string through `parse_color` and compares the
 * result through `shown`, which turns both outcomes into one printable form. A parse failure shows
 * as "invalid" and the `current` marker as "currentcolor". The tests also check the named-colour
 * table against an independent list, the nesting limit for `color-mix`, and reading one colour at
 * a time from a `Tokenizer` stream.
 */
#include "css/color.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace dunmere::css {
namespace {

// Inputs live in a block of exactly their length, so the address sanitizer
// catches a read past it.
std::optional<Color> parse(const std::string& text) {
  const std::vector<char> bytes(text.begin(), text.end());
  return parse_color(bytes.data(), bytes.size());
}

// Prints the ARGB value as eight uppercase hex digits so a failed expectation shows both colours
// readably; "invalid" and "currentcolor" are checked first so they never collide with a numeric
// rendering.
std::string shown(const std::optional<Color>& color) {
  if (!color) return "invalid";
  if (color->current) return "currentcolor";
  // "0x" plus eight digits plus the terminator needs 11 bytes, so 16 leaves room.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(color->argb));
  return text;
}

// `argb` holds the expected colour with alpha in the top byte, e.g. "#0f08" expands each digit to
// 00, ff, 00, 88 and becomes 0x8800FF00.
struct Case {
  const char* input;
  std::uint32_t argb;
};

void expect_colors(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto color = parse(c.input);
    // Both sides go through `shown`, so a parsed `currentcolor` or a failure can never match an
    // expected ARGB value.
    EXPECT_EQ(shown(color), shown(Color::from_argb(c.argb))) << c.input;
  }
}

void expect_invalid(const std::vector<const char*>& inputs) {
  for (const char* input : inputs) EXPECT_EQ(shown(parse(input)), "invalid") << input;
}

// CSS Color Level 4's named colours, written out independently of the
// engine's table.
struct Named {
  // `hex` is always '#' followed by six digits; the alpha is added when the test reads it.
  const char* name;
  const char* hex;
};
const Named css_named_colors[] = {
    {"aliceblue", "#f0f8ff"}, {"antiquewhite", "#faebd7"}, {"aqua", "#00ffff"}, {"aquamarine", "#7fffd4"},
    {"azure", "#f0ffff"}, {"beige", "#f5f5dc"}, {"bisque", "#ffe4c4"}, {"black", "#000000"},
    {"blanchedalmond", "#ffebcd"}, {"blue", "#0000ff"}, {"blueviolet", "#8a2be2"}, {"brown", "#a52a2a"},
    {"burlywood", "#deb887"}, {"cadetblue", "#5f9ea0"}, {"chartreuse", "#7fff00"}, {"chocolate", "#d2691e"},
    {"coral", "#ff7f50"}, {"cornflowerblue", "#6495ed"}, {"cornsilk", "#fff8dc"}, {"crimson", "#dc143c"},
    {"cyan", "#00ffff"}, {"darkblue", "#00008b"}, {"darkcyan", "#008b8b"}, {"darkgoldenrod", "#b8860b"},
    {"darkgray", "#a9a9a9"}, {"darkgreen", "#006400"}, {"darkgrey", "#a9a9a9"}, {"darkkhaki", "#bdb76b"},
    {"darkmagenta", "#8b008b"}, {"darkolivegreen", "#556b2f"}, {"darkorange", "#ff8c00"},
    {"darkorchid", "#9932cc"}, {"darkred", "#8b0000"}, {"darksalmon", "#e9967a"},
    {"darkseagreen", "#8fbc8f"}, {"darkslateblue", "#483d8b"}, {"darkslategray", "#2f4f4f"},
    {"darkslategrey", "#2f4f4f"}, {"darkturquoise", "#00ced1"}, {"darkviolet", "#9400d3"},
    {"deeppink", "#ff1493"}, {"deepskyblue", "#00bfff"}, {"dimgray", "#696969"}, {"dimgrey", "#696969"},
    {"dodgerblue", "#1e90ff"}, {"firebrick", "#b22222"}, {"floralwhite", "#fffaf0"},
    {"forestgreen", "#228b22"}, {"fuchsia", "#ff00ff"}, {"gainsboro", "#dcdcdc"}, {"ghostwhite", "#f8f8ff"},
    {"gold", "#ffd700"}, {"goldenrod", "#daa520"}, {"gray", "#808080"}, {"green", "#008000"},
    {"greenyellow", "#adff2f"}, {"grey", "#808080"}, {"honeydew", "#f0fff0"}, {"hotpink", "#ff69b4"},
    {"indianred", "#cd5c5c"}, {"indigo", "#4b0082"}, {"ivory", "#fffff0"}, {"khaki", "#f0e68c"},
    {"lavender", "#e6e6fa"}, {"lavenderblush", "#fff0f5"}, {"lawngreen", "#7cfc00"},
    {"lemonchiffon", "#fffacd"}, {"lightblue", "#add8e6"}, {"lightcoral", "#f08080"},
    {"lightcyan", "#e0ffff"}, {"lightgoldenrodyellow", "#fafad2"}, {"lightgray", "#d3d3d3"},
    {"lightgreen", "#90ee90"}, {"lightgrey", "#d3d3d3"}, {"lightpink", "#ffb6c1"},
    {"lightsalmon", "#ffa07a"}, {"lightseagreen", "#20b2aa"}, {"lightskyblue", "#87cefa"},
    {"lightslategray", "#778899"}, {"lightslategrey", "#778899"}, {"lightsteelblue", "#b0c4de"},
    {"lightyellow", "#ffffe0"}, {"lime", "#00ff00"}, {"limegreen", "#32cd32"}, {"linen", "#faf0e6"},
    {"magenta", "#ff00ff"}, {"maroon", "#800000"}, {"mediumaquamarine", "#66cdaa"},
    {"mediumblue", "#0000cd"}, {"mediumorchid", "#ba55d3"}, {"mediumpurple", "#9370db"},
    {"mediumseagreen", "#3cb371"}, {"mediumslateblue", "#7b68ee"}, {"mediumspringgreen", "#00fa9a"},
    {"mediumturquoise", "#48d1cc"}, {"mediumvioletred", "#c71585"}, {"midnightblue", "#191970"},
    {"mintcream", "#f5fffa"}, {"mistyrose", "#ffe4e1"}, {"moccasin", "#ffe4b5"}, {"navajowhite", "#ffdead"},
    {"navy", "#000080"}, {"oldlace", "#fdf5e6"}, {"olive", "#808000"}, {"olivedrab", "#6b8e23"},
    {"orange", "#ffa500"}, {"orangered", "#ff4500"}, {"orchid", "#da70d6"}, {"palegoldenrod", "#eee8aa"},
    {"palegreen", "#98fb98"}, {"paleturquoise", "#afeeee"}, {"palevioletred", "#db7093"},
    {"papayawhip", "#ffefd5"}, {"peachpuff", "#ffdab9"}, {"peru", "#cd853f"}, {"pink", "#ffc0cb"},
    {"plum", "#dda0dd"}, {"powderblue", "#b0e0e6"}, {"purple", "#800080"}, {"rebeccapurple", "#663399"},
    {"red", "#ff0000"}, {"rosybrown", "#bc8f8f"}, {"royalblue", "#4169e1"}, {"saddlebrown", "#8b4513"},
    {"salmon", "#fa8072"}, {"sandybrown", "#f4a460"}, {"seagreen", "#2e8b57"}, {"seashell", "#fff5ee"},
    {"sienna", "#a0522d"}, {"silver", "#c0c0c0"}, {"skyblue", "#87ceeb"}, {"slateblue", "#6a5acd"},
    {"slategray", "#708090"}, {"slategrey", "#708090"}, {"snow", "#fffafa"}, {"springgreen", "#00ff7f"},
    {"steelblue", "#4682b4"}, {"tan", "#d2b48c"}, {"teal", "#008080"}, {"thistle", "#d8bfd8"},
    {"tomato", "#ff6347"}, {"turquoise", "#40e0d0"}, {"violet", "#ee82ee"}, {"wheat", "#f5deb3"},
    {"white", "#ffffff"}, {"whitesmoke", "#f5f5f5"}, {"yellow", "#ffff00"}, {"yellowgreen", "#9acd32"},
};

// Checks every name in lower and upper case, the direct lookup, and that the engine's table holds
// the same set of names.
TEST(CssColor, AllNamedColoursWithTheirValues) {
  std::set<std::string> names;
  for (const Named& n : css_named_colors) {
    names.insert(n.name);
    // Skipping the '#' and parsing base 16 gives the RGB part; OR-ing 0xFF000000 makes it opaque,
    // e.g. "#f0f8ff" becomes 0xFFF0F8FF.
    const auto expected = 0xFF000000u | static_cast<std::uint32_t>(std::strtoul(n.hex + 1, nullptr, 16));
    EXPECT_EQ(shown(parse(n.name)), shown(Color::from_argb(expected))) << n.name;
    std::string upper = n.name;
    // Subtracting 'a' and adding 'A' is only right because every name here is lowercase ASCII
    // letters.
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(shown(parse(upper)), shown(Color::from_argb(expected))) << upper;
    EXPECT_EQ(named_color(n.name), expected) << n.name;
  }
  // The set removes nothing, since every name is distinct; aliases such as gray and grey are
  // separate entries.
  EXPECT_EQ(names.size(), 148u);
  EXPECT_EQ(named_color_count, 148u);
  // Equal counts plus every engine entry appearing in this list means the two tables hold exactly
  // the same names.
  for (const NamedColor& entry : named_colors) EXPECT_EQ(names.count(std::string(entry.name)), 1u) << entry.name;
}

TEST(CssColor, KnownValuesAndKeywords) {
  expect_colors({
      {"rebeccapurple", 0xFF663399},
      {"ReBeccaPurple", 0xFF663399},
      {"  red  ", 0xFFFF0000},
      {"r\\65 d", 0xFFFF0000},  // escapes decoded before the lookup
      {"transparent", 0x00000000},
      {"TRANSPARENT", 0x00000000},
      {"gray", 0xFF808080},
      {"grey", 0xFF808080},
  });
  for (const char* input : {"currentcolor", "currentColor", "CURRENTCOLOR"}) {
    const auto color = parse(input);
    ASSERT_TRUE(color.has_value()) << input;
    EXPECT_TRUE(color->current) << input;
    // The marker equals no ARGB value, not even the one its field holds.
    EXPECT_NE(*color, Color::from_argb(color->argb));
    EXPECT_NE(*color, Color::from_argb(0));
  }
}

// Only exact ASCII names match, case-insensitively; near misses, extra letters, empty and blank
// input all fail.
TEST(CssColor, NamesOutsideAsciiOrTooLongAreRejected) {
  expect_invalid({
      "\xE2\x84\xAAhaki",          // "khaki" with a Kelvin sign for the k
      "blac\xE2\x84\xAA",
      "\xE2\x84\xAA",
      "r\xC3\xA9" "d",
      "redd",
      "lightgoldenrodyellowxxxx",  // 24 bytes, starting with the longest name
      "currentcolour",
      "",
      "   ",
  });
  // The lookup refuses long names before folding them into its buffer.
  EXPECT_EQ(named_color(std::string(24, 'a')), std::nullopt);
  // A 23-byte string is under the length cut-off but still matches no name.
  EXPECT_EQ(named_color(std::string(23, 'a')), std::nullopt);
  // A very long input must be refused without being copied into a fixed buffer.
  EXPECT_EQ(named_color(std::string(100000, 'r')), std::nullopt);
  EXPECT_EQ(named_color("lightgoldenrodyellow"), 0xFFFAFAD2u);
  EXPECT_EQ(named_color("LightGoldenrodYellow"), 0xFFFAFAD2u);
}

// Only 3, 4, 6 and 8 digits are accepted; short forms double each digit, and a fourth or eighth
// digit pair is alpha.
TEST(CssColor, HexForms) {
  expect_colors({
      {"#0f08", 0x8800FF00},
      {"#abc", 0xFFAABBCC},
      {"#ABCD", 0xDDAABBCC},
      {"#a1b2c3", 0xFFA1B2C3},
      {"#A1B2C3D4", 0xD4A1B2C3},
      {"#000", 0xFF000000},
      {"#fff0", 0x00FFFFFF},
      {"#\\61 bc", 0xFFAABBCC},
  });
  // The digits must follow the '#' directly as one token, so spaces and non-hex characters fail.
  expect_invalid({"#", "#ab", "#abcde", "#abcdefg", "#abcdef012", "#ggg", "#12345z", "#abc d", "# abc", "#-ab"});
}

// Components clamp to 0–255 and round half up, percentages scale by 255, and alpha is a number or
// percentage clamped to 0–1.
TEST(CssColor, RgbFunctions) {
  expect_colors({
      {"rgb(255, 0, 0)", 0xFFFF0000},
      {"rgb(255 0 0)", 0xFFFF0000},
      {"RGB( 1 ,2 , 3 )", 0xFF010203},
      {"rgba(0, 0, 255, 0.5)", 0x800000FF},   // 127.5 rounds up
      {"rgb(0 0 255 / 50%)", 0x800000FF},
      {"rgb(0 0 255/0.25)", 0x400000FF},       // 63.75
      {"rgba(0 0 255)", 0xFF0000FF},
      {"rgb(100%, 0%, 0%)", 0xFFFF0000},
      {"rgb(50% 50% 50%)", 0xFF808080},        // 127.5
      {"rgb(20% 255 0)", 0xFF33FF00},          // 51
      {"rgb(300, -20, 127.5)", 0xFFFF0080},    // clamped, rounded half up
      {"rgb(127.49 0 0)", 0xFF7F0000},
      {"rgb(200% 0 0)", 0xFFFF0000},
      {"rgb(0 0 0 / 2)", 0xFF000000},          // alpha clamped to 1
      {"rgb(0 0 0 / -1)", 0x00000000},         // and to 0
      {"rgb(0 0 0 / 150%)", 0xFF000000},
      {"rgb(0, 0, 0, 0)", 0x00000000},
      {"rgb(1 2 3 0.5)", 0x80010203},          // four components, no "/"
      {"rgb(1e3 0 0)", 0xFFFF0000},
      {"rgb(255 0 0", 0xFFFF0000},             // the end closes the function
      {"rgb(/**/1/**/ 2 3)", 0xFF010203},
  });
  // Comma and space syntax cannot be mixed, component counts must be three or four, units are
  // refused, and 1e39 fails while 1e3 only clamps.
  expect_invalid({
      "rgb(1, 2 3)", "rgb(1 2, 3)", "rgb(1, 2)", "rgb(1)", "rgb()", "rgb(1,2,3,4,5)", "rgb(1 2 3 4 5)",
      "rgb(1 2 3 / )", "rgb(1 / 2 3)", "rgb(1, 2, 3 / 0.5)", "rgb(1 2 3 / 0.5 / 1)", "rgb(1,,2,3)",
      "rgb(1e39 0 0)", "rgb(0 0 0 / 1e39)", "rgb(a 0 0)", "rgb(1px 2 3)", "rgb(0 0 0 / 1px)",
      "rgb(0 0 0) x", "rgb(0 0 0))", "foo(1 2 3)", "rgb (1 2 3)", "rgb(1 2 3,)",
  });
}

// Hue accepts deg, grad, rad and turn, e.g. 200grad, 0.5turn and pi rad all mean 180 degrees and
// give cyan; hue wraps modulo 360.
TEST(CssColor, HslFunctions) {
  expect_colors({
      {"hsl(0, 100%, 50%)", 0xFFFF0000},
      {"hsl(120 100% 50%)", 0xFF00FF00},
      {"hsl(240deg 100% 50%)", 0xFF0000FF},
      {"hsl(0.5turn 100% 50%)", 0xFF00FFFF},
      {"hsl(200grad 100% 50%)", 0xFF00FFFF},
      {"hsl(3.14159265rad 100% 50%)", 0xFF00FFFF},
      {"hsl(180DEG 100% 50%)", 0xFF00FFFF},
      {"hsl(480 100% 50%)", 0xFF00FF00},       // hue wraps
      {"hsla(-120, 100%, 50%, 0.5)", 0x800000FF},
      {"hsl(0 0% 50%)", 0xFF808080},
      {"hsl(0 100% 25%)", 0xFF800000},
      {"hsl(0 150% 50%)", 0xFFFF0000},         // saturation clamped
      {"hsl(0 100% 150%)", 0xFFFFFFFF},        // lightness clamped
      {"hsl(0 100 50)", 0xFFFF0000},           // numbers read as percentages
      {"hsl(0 100% 50% / 25%)", 0x40FF0000},
      {"hsl(30 100% 50% / 3)", 0xFFFF8000},
      {"hsla(0 100% 50%)", 0xFFFF0000},
  });
  // Hue must be a number or angle, saturation and lightness must not carry other units, and alpha
  // must not be an angle.
  expect_invalid({
      "hsl(10px 100% 50%)", "hsl(10% 100% 50%)", "hsl(0 100%)", "hsl(1e39 100% 50%)", "hsl(0 10px 50%)",
      "hsl(0, 100% 50%)", "hsl(0 100% 50% / 1deg)",
  });
}

// A missing weight takes the rest of 100% and two missing weights split 50/50, e.g. red 25% with
// blue gives R 63.75→0x40 and B 191.25→0xBF.
TEST(CssColor, ColorMix) {
  expect_colors({
      {"color-mix(in srgb, red, blue)", 0xFF800080},             // 50 each
      {"color-mix(in srgb, red 25%, blue)", 0xFF4000BF},         // 25 and 75
      {"color-mix(in srgb, red, blue 75%)", 0xFF4000BF},
      {"color-mix(in srgb, 25% red, blue)", 0xFF4000BF},
      {"color-mix(in srgb, red 20%, blue 60%)", 0xFF4000BF},     // normalised by the sum
      {"color-mix(in srgb, red 100%, blue)", 0xFFFF0000},
      {"color-mix(in srgb, red 0%, blue)", 0xFF0000FF},
      {"COLOR-MIX(IN SRGB, red, blue)", 0xFF800080},
      // Premultiplied: a transparent side dilutes the alpha, not the hue.
      {"color-mix(in srgb, red, transparent)", 0x80FF0000},
      {"color-mix(in srgb, rgb(255 0 0 / 50%), blue)", 0xC05500AA},
      {"color-mix(in srgb, rgb(0 0 255 / 0.2) 30%, rgb(0 255 0 / 0.6))", 0x7A00DF20},
      {"color-mix(in srgb, transparent, transparent)", 0x00000000},
      {"color-mix(in srgb, color-mix(in srgb, red, blue), blue)", 0xFF4000C0},
      {"color-mix(in srgb, #f00, hsl(240 100% 50%)", 0xFF800080},  // the end closes it
  });
  // Weights summing to zero, weights outside 0–100%, spaces other than srgb, `currentcolor`, and
  // wrong argument counts are all rejected.
  expect_invalid({
      "color-mix(in srgb, red 0%, blue 0%)",  // weights sum to 0
      "color-mix(in hsl, red, blue)", "color-mix(srgb, red, blue)", "color-mix(in srgb red, blue)",
      "color-mix(in srgb, red)", "color-mix(in srgb, red blue)", "color-mix(in srgb, red, blue, green)",
      "color-mix(in srgb, red 150%, blue)", "color-mix(in srgb, red -10%, blue)",
      "color-mix(in srgb, red 10% 20%, blue)", "color-mix(in srgb, red 1e39%, blue)",
      "color-mix(in srgb, currentcolor, blue)", "color-mix(in srgb, red, nonsense)",
      "color-mix(in srgb, , blue)", "color-mix()",
  });
}

// color-mix(in srgb, color-mix(in srgb, ... innermost ..., blue), blue):
// `levels` functions in all.
std::string nested_mix(int levels, const std::string& innermost) {
  // Builds `levels - 1` color-mix wrappers around `innermost`, so a function innermost gives
  // `levels` functions in all, and a bare name gives one fewer.
  std::string text;
  for (int i = 1; i < levels; ++i) text += "color-mix(in srgb, ";
  text += innermost;
  for (int i = 1; i < levels; ++i) text += ", blue)";
  return text;
}

// Eight nested functions parse and nine fail, whether the innermost function is rgb or color-mix.
TEST(CssColor, NestingIsLimitedToEightLevels) {
  EXPECT_TRUE(parse(nested_mix(8, "rgb(255 0 0)")).has_value());
  EXPECT_FALSE(parse(nested_mix(9, "rgb(255 0 0)")).has_value());
  EXPECT_TRUE(parse(nested_mix(8, "color-mix(in srgb, red, blue)")).has_value());
  EXPECT_FALSE(parse(nested_mix(9, "color-mix(in srgb, red, blue)")).has_value());
  // Nine levels around a bare name is eight functions, so it is still within the limit.
  EXPECT_TRUE(parse(nested_mix(9, "red")).has_value());  // eight functions around a name
  EXPECT_FALSE(parse(nested_mix(10, "red")).has_value());
  // Hostile depth stops at the limit instead of exhausting the stack.
  EXPECT_FALSE(parse(nested_mix(100000, "red")).has_value());
  // Only opening functions with no closing text; the depth limit must stop this before the input
  // runs out.
  std::string open;
  for (int i = 0; i < 100000; ++i) open += "color-mix(in srgb, ";
  EXPECT_FALSE(parse(open).has_value());
}

// `read_color` consumes one colour's tokens and leaves the stream positioned after them, so the
// following tokens can still be read.
TEST(CssColor, ReadsOneColourFromATokenStream) {
  const std::string text = "rgb(1 2 3) 5px red solid #abc";
  const std::vector<char> bytes(text.begin(), text.end());
  Tokenizer tokens(bytes.data(), bytes.size());
  auto color = read_color(tokens, tokens.next_significant());
  EXPECT_EQ(shown(color), "0xFF010203");
  Token after = tokens.next_significant();
  EXPECT_EQ(after.kind, TokenKind::Dimension);
  // The failed read on the dimension token must not consume "red", which the next call still
  // finds.
  EXPECT_FALSE(read_color(tokens, after).has_value());
  color = read_color(tokens, tokens.next_significant());
  EXPECT_EQ(shown(color), "0xFFFF0000");
  // An identifier that names no colour yields no value and takes nothing past it.
  EXPECT_FALSE(read_color(tokens, tokens.next_significant()).has_value());  // "solid"
  EXPECT_EQ(shown(read_color(tokens, tokens.next_significant())), "0xFFAABBCC");
  EXPECT_EQ(tokens.next_significant().kind, TokenKind::End);
}

}  // namespace
}  // namespace dunmere::css
