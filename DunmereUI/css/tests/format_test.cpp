// Canonical value text: each writer over values built by hand, then the
// whole path from value text through the grammar to text and back, which
// must come out the same the second time.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "css/format.hpp"
#include "css/grammar.hpp"
#include "dom/arena.hpp"

namespace dunmere::css {
namespace {

// Sizes the text first by calling format_value with no buffer and zero capacity, which returns the
// full length. It then allocates exactly that many bytes and writes again. The writer's return
// value is the text length with no terminator counted, so the string needs no extra byte. The
// check fails if the two passes report different lengths.
std::string format(PropertyId property, const Value& value) {
  const std::size_t needed = format_value(property, value, nullptr, 0);
  std::string text(needed, '\0');
  const std::size_t written = format_value(property, value, text.data(), text.size());
  EXPECT_EQ(written, needed);
  return text;
}

// Runs one of the low-level writers (write_length, write_color, and so on) against a fixed
// 512-byte buffer. Every expected text here is far shorter than that. If a case outgrew the
// buffer, the truncation check would fail rather than the test comparing a cut-off string.
template <class Write>
std::string written(Write write) {
  char buffer[512];
  // The writer keeps its own length and truncation flag, and length() is read back once the write
  // is done.
  TextWriter out(buffer, sizeof buffer);
  write(out);
  EXPECT_FALSE(out.truncated());
  return std::string(buffer, out.length());
}

// Builds a List value that borrows the vector's storage: data is the vector's element pointer and
// count is its size. Nothing ties the element type T to the ListKind, so each caller must pass the
// element type that kind stands for. The vector must stay alive until the value has been
// formatted.
template <class T>
Value list_of(ListKind kind, const std::vector<T>& items) {
  Value value;
  value.kind = ValueKind::List;
  value.list = kind;
  // The size is narrowed to 32 bits; every list in this file has only a handful of items.
  value.count = static_cast<std::uint32_t>(items.size());
  value.data = items.data();
  return value;
}

// Makes a Name, Text or Unparsed value over the caller's bytes. The value points into the
// string_view rather than holding a copy, so the text must outlive it.
Value text_value(ValueKind kind, std::string_view text) {
  Value value;
  value.kind = kind;
  value.data = text.data();
  value.count = static_cast<std::uint32_t>(text.size());
  return value;
}

// Borrowed pointer and length, used wherever a record field holds text (URLs, family names,
// transition and animation names, area rows).
TextRef ref(std::string_view text) { return TextRef{text.data(), static_cast<std::uint32_t>(text.size())}; }

// Converts a packed 0xAARRGGBB number into a Color, so the cases below can be read against the
// written #rrggbbaa text.
Color argb(std::uint32_t value) { return Color::from_argb(value); }

// ------------------------------------------------------------ scalars

TEST(FormatLength, EachUnitWithItsSuffix) {
  // Pairs a length with the exact text write_length must produce.
  struct Case {
    Length length;
    const char* text;
  };
  // The expected texts show six significant digits, as for %g: 1/3 becomes 0.333333 and 1e6
  // becomes 1e+06. Zero keeps its unit (0px), and the Auto and None units write only their
  // keyword.
  const Case cases[] = {
      {{12.0f, Unit::Px}, "12px"},     {{50.0f, Unit::Percent}, "50%"}, {{1.5f, Unit::Em}, "1.5em"},
      {{2.0f, Unit::Rem}, "2rem"},     {{10.0f, Unit::Vw}, "10vw"},     {{5.0f, Unit::Vh}, "5vh"},
      {{0.0f, Unit::Auto}, "auto"},    {{0.0f, Unit::None}, "none"},    {{-3.25f, Unit::Px}, "-3.25px"},
      {{0.0f, Unit::Px}, "0px"},       {{1e6f, Unit::Px}, "1e+06px"},   {{1.0f / 3.0f, Unit::Em}, "0.333333em"},
      {{7.0f, Unit::Auto}, "auto"},  // a stray number beside Auto is not shown
  };
  // Streaming c.text after the expectation tags a failing comparison with its case.
  for (const Case& c : cases) {
    EXPECT_EQ(written([&](TextWriter& out) { write_length(out, c.length); }), c.text) << c.text;
  }
}

// Colors are stored as ARGB but written in CSS order, always as eight lower-case hex digits, even
// when opaque. For example, 0x8800FF00 has alpha 88, red 00, green ff and blue 00, so it is
// written #00ff0088. currentcolor is a distinct value and is written as its keyword.
TEST(FormatColor, CssOrderOfTheStoredArgbLowerCase) {
  struct Case {
    Color color;
    const char* text;
  };
  const Case cases[] = {
      {argb(0x8800FF00u), "#00ff0088"},  {argb(0xFF663399u), "#663399ff"},
      {argb(0x00000000u), "#00000000"},  {argb(0xFFABCDEFu), "#abcdefff"},
      {argb(0x01020304u), "#02030401"},  {Color::current_color(), "currentcolor"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written([&](TextWriter& out) { write_color(out, c.color); }), c.text) << c.text;
  }
}

// Coefficients go in px, %, em, rem, vw, vh order, the order write_calc emits its terms in;
// unnamed units default to zero. For example, sum(0, 0, 1, 0, 2) means 1em + 2vw.
CalcSum sum(float px, float percent, float em = 0, float rem = 0, float vw = 0, float vh = 0) {
  CalcSum s;
  s.coefficient = {px, percent, em, rem, vw, vh};
  return s;
}

// Zero coefficients are skipped. The first nonzero term carries its own sign, and each later term
// is written as " + " or " - " followed by its magnitude: sum(1, -2, ...) gives "1px - 2% + ...".
// A sum that is all zeros still writes 0px. min, max and clamp write each sum bare inside their
// own parentheses, separated by ", ".
TEST(FormatCalc, CoefficientsInUnitOrderWithSignsBetween) {
  struct Case {
    CalcValue value;
    const char* text;
  };
  const Case cases[] = {
      {{CalcOp::Sum, {sum(-16, 100)}}, "calc(-16px + 100%)"},
      {{CalcOp::Sum, {sum(0, 0)}}, "calc(0px)"},
      {{CalcOp::Sum, {sum(0, 50)}}, "calc(50%)"},
      {{CalcOp::Sum, {sum(1, -2, 3, -4, 5, -6)}}, "calc(1px - 2% + 3em - 4rem + 5vw - 6vh)"},
      {{CalcOp::Sum, {sum(0, -50, 0, 0, 0, 2.5f)}}, "calc(-50% + 2.5vh)"},
      {{CalcOp::Min, {sum(10, 0), sum(0, 0, 0, 0, 5)}}, "min(10px, 5vw)"},
      {{CalcOp::Max, {sum(10, 50), sum(0, 0)}}, "max(10px + 50%, 0px)"},
      {{CalcOp::Clamp, {sum(0, 0, 0, 1), sum(0, 0, 1, 0, 2), sum(0, 0, 0, 3)}}, "clamp(1rem, 1em + 2vw, 3rem)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written([&](TextWriter& out) { write_calc(out, c.value); }), c.text) << c.text;
  }
}

// What the calc reader makes of the text must be what was written: the
// sums are written the way read_calc reads them back.
TEST(FormatCalc, ReadsBackAsTheSameRecord) {
  // Covers each operation and the all-zero sum, so "calc(0px)" has to read back as a record whose
  // coefficients are all zero.
  const CalcValue values[] = {
      {CalcOp::Sum, {sum(-16, 100)}},
      {CalcOp::Sum, {sum(1, -2, 3, -4, 5, -6)}},
      {CalcOp::Sum, {sum(0, 0)}},
      {CalcOp::Min, {sum(10, 0), sum(0, 0, 0, 0, 5)}},
      {CalcOp::Max, {sum(10, 50), sum(0, 0)}},
      {CalcOp::Clamp, {sum(0, 0, 0, 1), sum(0, 0, 1, 0, 2), sum(0, 0, 0, 3)}},
  };
  for (const CalcValue& value : values) {
    const std::string text = written([&](TextWriter& out) { write_calc(out, value); });
    // parse_calc returns an empty optional when it cannot read the text. The ASSERT stops the loop
    // there, before the optional is dereferenced.
    const std::optional<CalcValue> read = parse_calc(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(*read, value) << text;
  }
}

// Steps are always written with their position, even when it is jump-end. Keywords are written by
// name, and a bezier curve as its four numbers.
TEST(FormatTiming, KeywordsStepsAndCurves) {
  struct Case {
    TimingFunction timing;
    const char* text;
  };
  const Case cases[] = {
      {timing_keyword(TimingKind::Linear), "linear"},
      {timing_keyword(TimingKind::Ease), "ease"},
      {timing_keyword(TimingKind::EaseIn), "ease-in"},
      {timing_keyword(TimingKind::EaseOut), "ease-out"},
      {timing_keyword(TimingKind::EaseInOut), "ease-in-out"},
      {timing_keyword(TimingKind::StepStart), "step-start"},
      {timing_keyword(TimingKind::StepEnd), "step-end"},
      {steps(4, StepPosition::JumpStart), "steps(4, jump-start)"},
      {steps(1, StepPosition::JumpEnd), "steps(1, jump-end)"},
      {steps(2, StepPosition::JumpNone), "steps(2, jump-none)"},
      {steps(3, StepPosition::JumpBoth), "steps(3, jump-both)"},
      {cubic_bezier(0.1f, -0.5f, 0.3f, 1.5f), "cubic-bezier(0.1, -0.5, 0.3, 1.5)"},
  };
  for (const Case& c : cases) {
    // The same text is used for both the comparison and the read-back below, so a case passes only
    // if it is exact and reversible.
    const std::string text = written([&](TextWriter& out) { write_timing_function(out, c.timing); });
    EXPECT_EQ(text, c.text);
    // Each form is one the timing reader takes back to the same record.
    const std::optional<TimingFunction> read = parse_timing_function(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(*read, c.timing) << text;
  }
}

// The property decides how a value is written. Rotate's number 45, and its unitless length -90,
// both gain "deg". AspectRatio's pair is written with " / ", while the other pairs are
// space-separated, and unitless pairs such as Scale's are written bare. The last case shows that a
// default Value writes nothing.
TEST(FormatValue, ScalarKindsByProperty) {
  // Built outside the table so that the number and length forms of rotate sit side by side among
  // the cases.
  Value rotate = Value::make_number(45.0f);
  Value rotate_length = Value::make_length({-90.0f, Unit::None});
  struct Case {
    PropertyId property;
    Value value;
    const char* text;
  };
  const Case cases[] = {
      {PropertyId::Display, Value::make_keyword(KeywordId::InlineBlock), "inline-block"},
      {PropertyId::Display, Value::make_keyword(KeywordId::WebkitBox), "-webkit-box"},
      {PropertyId::Color, Value::make_keyword(KeywordId::Inherit), "inherit"},
      {PropertyId::Width, Value::make_length({0.0f, Unit::Auto}), "auto"},
      {PropertyId::MaxWidth, Value::make_length({0.0f, Unit::None}), "none"},
      {PropertyId::Width, Value::make_length({12.5f, Unit::Percent}), "12.5%"},
      {PropertyId::Opacity, Value::make_number(0.25f), "0.25"},
      {PropertyId::FontWeight, Value::make_number(650.0f), "650"},
      {PropertyId::ZIndex, Value::make_integer(-2147483647 - 1), "-2147483648"},
      {PropertyId::Order, Value::make_integer(7), "7"},
      {PropertyId::Color, Value::make_color(argb(0xFF102030u)), "#102030ff"},
      {PropertyId::CaretColor, Value::make_color(Color::current_color()), "currentcolor"},
      {PropertyId::BackgroundPosition, Value::make_pair({50.0f, Unit::Percent}, {0.0f, Unit::Percent}), "50% 0%"},
      {PropertyId::BackgroundSize, Value::make_pair({0.0f, Unit::Auto}, {3.0f, Unit::Em}), "auto 3em"},
      {PropertyId::BorderTopLeftRadius, Value::make_pair({4.0f, Unit::Px}, {10.0f, Unit::Percent}), "4px 10%"},
      {PropertyId::Translate, Value::make_pair({10.0f, Unit::Px}, {-2.0f, Unit::Vh}), "10px -2vh"},
      {PropertyId::Scale, Value::make_pair({2.0f, Unit::None}, {0.5f, Unit::None}), "2 0.5"},
      {PropertyId::AspectRatio, Value::make_pair({16.0f, Unit::None}, {9.0f, Unit::None}), "16 / 9"},
      {PropertyId::Rotate, rotate, "45deg"},
      {PropertyId::Rotate, rotate_length, "-90deg"},
      {PropertyId::Width, Value{}, ""},
  };
  // Each case goes through the two-pass format helper, so it also checks that the sizing pass
  // agrees with the writing pass.
  for (const Case& c : cases) {
    EXPECT_EQ(format(c.property, c.value), c.text) << c.text;
  }
}

// A Span value keeps its count in the integer field and is written "span N". Names are written as
// CSS identifiers with escapes. A leading digit, or a digit after a leading hyphen, becomes a hex
// escape closed by a space ("9lives" becomes "\39 lives"). A lone hyphen and punctuation get a
// backslash, and control bytes and line breaks become hex escapes. Bytes above ASCII pass through
// unchanged.
TEST(FormatValue, SpanNamesAndTextsAsStored) {
  Value span;
  span.kind = ValueKind::Span;
  span.integer = 3;
  EXPECT_EQ(format(PropertyId::GridRowStart, span), "span 3");
  // Names are identifiers (a string is no grid line): what an identifier
  // cannot hold as it is gets escaped.
  const std::pair<const char*, const char*> names[] = {
      {"header", "header"},       {"-x_1", "-x_1"},        {"--a", "--a"},
      {"a b", "a\\ b"},           {"9lives", "\\39 lives"}, {"-9", "-\\39 "},
      {"-", "\\-"},               {"\nuto", "\\a uto"},    {"a\x02" "b", "a\\2 b"},
      {"x.y%", "x\\.y\\%"},       {"\xEB\xA7\x91", "\xEB\xA7\x91"},
  };
  // The same name is checked three ways: as a grid line name, as a transition's name, and by
  // tokenizing the grid output. All three must agree.
  for (const auto& [name, text] : names) {
    EXPECT_EQ(format(PropertyId::GridRowStart, text_value(ValueKind::Name, name)), text) << text;
    // A Transition left at its defaults writes 0ms, ease, 0ms after its name, so only the name
    // part of that text varies from case to case.
    std::vector<Transition> transitions(1);
    transitions[0].name = ref(name);
    EXPECT_EQ(format(PropertyId::Transition, list_of(ListKind::Transitions, transitions)),
              std::string(text) + " 0ms ease 0ms");
    // Read back by the tokenizer as one identifier holding the name.
    const std::string out = format(PropertyId::GridRowStart, text_value(ValueKind::Name, name));
    // The escaped text must tokenize as exactly one Ident followed by End. A bare space or an
    // unescaped digit would split it into several tokens or make it something other than an
    // identifier.
    Tokenizer tokens(out.data(), out.size());
    const Token token = tokens.next();
    EXPECT_TRUE(token.is(TokenKind::Ident)) << out;
    EXPECT_TRUE(tokens.next().is(TokenKind::End)) << out;
    // decode_name writes the unescaped bytes and returns their count, and resize trims the 64-byte
    // scratch string to that count. Every name here is far shorter than 64 bytes.
    std::string decoded(64, '\0');
    decoded.resize(decode_name(out.data(), token, decoded.data(), decoded.size()));
    EXPECT_EQ(decoded, name) << out;
  }
  // Text and Unparsed values are written byte for byte, doubled spaces included, with no escaping
  // or normalizing.
  EXPECT_EQ(format(PropertyId::Custom, text_value(ValueKind::Text, "{ a: b }  1px")), "{ a: b }  1px");
  EXPECT_EQ(format(PropertyId::Width, text_value(ValueKind::Unparsed, "calc(var(--w) + 1px)")),
            "calc(var(--w) + 1px)");

  // A Calc value points at a CalcValue held elsewhere. Here that is a local that outlives the
  // format call, and the output is the same as write_calc gives for that record.
  CalcValue calc{CalcOp::Sum, {sum(-16, 100)}};
  Value value;
  value.kind = ValueKind::Calc;
  value.data = &calc;
  EXPECT_EQ(format(PropertyId::Width, value), "calc(-16px + 100%)");
}

// ------------------------------------------------------------ lists

TEST(FormatList, ShadowsWithEveryPart) {
  // Fields run offset x, offset y, blur, spread, color, inset. Box shadows write all four lengths
  // even when they are zero, and put inset first. Multiple shadows are joined with ", ", and
  // currentcolor is written by name.
  Shadow inset{{1, Unit::Px}, {2, Unit::Px}, {0, Unit::Px}, {0, Unit::Px}, argb(0xFFFF0000u), true};
  Shadow plain{{-1, Unit::Px}, {0.5f, Unit::Em}, {3, Unit::Px}, {-4, Unit::Px}, Color::current_color(), false};
  const std::vector<Shadow> box{inset, plain};
  EXPECT_EQ(format(PropertyId::BoxShadow, list_of(ListKind::BoxShadows, box)),
            "inset 1px 2px 0px 0px #ff0000ff, -1px 0.5em 3px -4px currentcolor");
  // Text shadows take no spread; writing one would not read back.
  Shadow text{{1, Unit::Px}, {1, Unit::Px}, {2, Unit::Px}, {0, Unit::Px}, argb(0xFF000000u), false};
  // The text shadow's spread is 0 and is dropped from the output, leaving three lengths and the
  // color.
  const std::vector<Shadow> texts{text};
  EXPECT_EQ(format(PropertyId::TextShadow, list_of(ListKind::TextShadows, texts)), "1px 1px 2px #000000ff");
}

TEST(FormatList, ImageLayersUrlsAndGradients) {
  // Each stop holds a color, a flag for whether it has a position, and the position itself. A stop
  // without the flag writes its color alone. 0x800000FF is written #0000ff80.
  const ColorStop stops[] = {{argb(0xFFFF0000u), false, {}}, {argb(0x800000FFu), true, {50, Unit::Percent}}};
  const ColorStop px_stops[] = {{argb(0xFF000000u), true, {0, Unit::Px}}, {argb(0xFFFFFFFFu), true, {10, Unit::Px}}};

  Gradient to_corner;
  // Sides are bit flags, and top combined with right is written "to top right".
  to_corner.to_sides = SideTop | SideRight;
  to_corner.stops = stops;
  to_corner.stop_count = 2;

  Gradient angled;
  // With no to_sides, the angle is written in degrees, and the stops keep their px positions, 0px
  // included.
  angled.angle = 45;
  angled.stops = px_stops;
  angled.stop_count = 2;

  Gradient circle;
  circle.kind = GradientKind::Radial;
  circle.shape = RadialShape::Circle;
  // An explicit circle writes one size; the ellipse below sets two sizes and writes both.
  // has_position adds "at x y" from the two position lengths.
  circle.extent = RadialExtent::Explicit;
  circle.size[0] = {10, Unit::Px};
  circle.has_position = true;
  circle.position[0] = {0, Unit::Percent};
  circle.position[1] = {20, Unit::Px};
  circle.stops = stops;
  circle.stop_count = 2;

  Gradient ellipse;
  ellipse.kind = GradientKind::Radial;
  ellipse.extent = RadialExtent::Explicit;
  ellipse.size[0] = {10, Unit::Px};
  ellipse.size[1] = {20, Unit::Percent};
  ellipse.stops = stops;
  ellipse.stop_count = 2;

  // Extent keywords write the shape too, so the default shape appears as "ellipse closest-side".
  Gradient closest;
  closest.kind = GradientKind::Radial;
  closest.extent = RadialExtent::ClosestSide;
  closest.stops = stops;
  closest.stop_count = 2;

  Gradient conic;
  conic.kind = GradientKind::Conic;
  // Conic writes its angle as "from 90deg". Its position is left at the default, and the expected
  // text shows it as "at 50% 50%".
  conic.angle = 90;
  conic.has_position = true;
  conic.stops = stops;
  conic.stop_count = 2;

  struct Case {
    ImageLayer layer;
    const char* text;
  };
  // URLs are always double-quoted, with inner quotes and backslashes escaped by a backslash.
  const Case cases[] = {
      {{ImageKind::Url, ref("logo"), nullptr}, "url(\"logo\")"},
      {{ImageKind::Url, ref("a \"b\"\\c"), nullptr}, "url(\"a \\\"b\\\"\\\\c\")"},
      {{ImageKind::Gradient, {}, &to_corner}, "linear-gradient(to top right, #ff0000ff, #0000ff80 50%)"},
      {{ImageKind::Gradient, {}, &angled}, "linear-gradient(45deg, #000000ff 0px, #ffffffff 10px)"},
      {{ImageKind::Gradient, {}, &circle}, "radial-gradient(circle 10px at 0% 20px, #ff0000ff, #0000ff80 50%)"},
      {{ImageKind::Gradient, {}, &ellipse}, "radial-gradient(ellipse 10px 20%, #ff0000ff, #0000ff80 50%)"},
      {{ImageKind::Gradient, {}, &closest}, "radial-gradient(ellipse closest-side, #ff0000ff, #0000ff80 50%)"},
      {{ImageKind::Gradient, {}, &conic}, "conic-gradient(from 90deg at 50% 50%, #ff0000ff, #0000ff80 50%)"},
      {{ImageKind::None, {}, nullptr}, "none"},
  };
  for (const Case& c : cases) {
    // Each layer is formatted as a one-item list; the two-layer case after the loop checks the ",
    // " separator.
    const std::vector<ImageLayer> layers{c.layer};
    EXPECT_EQ(format(PropertyId::BackgroundImage, list_of(ListKind::Images, layers)), c.text) << c.text;
  }
  const std::vector<ImageLayer> two{{ImageKind::Url, ref("x"), nullptr}, {ImageKind::Gradient, {}, &to_corner}};
  EXPECT_EQ(format(PropertyId::BackgroundImage, list_of(ListKind::Images, two)),
            "url(\"x\"), linear-gradient(to top right, #ff0000ff, #0000ff80 50%)");
}

// Copies the given lengths into args in order, so count ends equal to the number of arguments
// passed in.
TransformFunction transform(TransformKind kind, std::initializer_list<Length> args) {
  TransformFunction function;
  function.kind = kind;
  for (const Length& arg : args) function.args[function.count++] = arg;
  return function;
}

// Transform arguments are plain Lengths. Rotate and skew take unitless numbers and write them with
// "deg", and scale and matrix write bare numbers. Functions are separated by one space, and the
// arguments inside a function by ", ".
TEST(FormatList, TransformsSpaceSeparatedWithAnglesInDegrees) {
  const Length none1{1, Unit::None};
  const Length none0{0, Unit::None};
  const std::vector<TransformFunction> functions{
      transform(TransformKind::Translate, {{10, Unit::Px}, {50, Unit::Percent}}),
      transform(TransformKind::TranslateX, {{1, Unit::Em}}),
      transform(TransformKind::Translate3d, {{1, Unit::Px}, {2, Unit::Px}, {3, Unit::Px}}),
      transform(TransformKind::Rotate, {{180, Unit::None}}),
      transform(TransformKind::SkewX, {{-10, Unit::None}}),
      transform(TransformKind::Skew, {{10, Unit::None}, {20, Unit::None}}),
      transform(TransformKind::Scale, {{2, Unit::None}}),
      transform(TransformKind::Scale3d, {{1, Unit::None}, {2, Unit::None}, {3, Unit::None}}),
      transform(TransformKind::Matrix, {none1, none0, none0, none1, {5, Unit::None}, {6, Unit::None}}),
      transform(TransformKind::Perspective, {{100, Unit::Px}}),
  };
  // The expected text shows exactly one space between functions and none trailing at the end.
  EXPECT_EQ(format(PropertyId::Transform, list_of(ListKind::Transforms, functions)),
            "translate(10px, 50%) translateX(1em) translate3d(1px, 2px, 3px) rotate(180deg) skewX(-10deg) "
            "skew(10deg, 20deg) scale(2) scale3d(1, 2, 3) matrix(1, 0, 0, 1, 5, 6) perspective(100px)");
}

// Blur takes a length, the amount filters a bare number, and hue-rotate adds "deg". drop-shadow
// writes its shadow without a spread, because the spread of 0 is dropped.
TEST(FormatList, FiltersSpaceSeparated) {
  std::vector<FilterFunction> filters(4);
  filters[0].kind = FilterKind::Blur;
  filters[0].blur = {2, Unit::Px};
  filters[1].kind = FilterKind::Brightness;
  filters[1].amount = 1.5f;
  filters[2].kind = FilterKind::HueRotate;
  filters[2].amount = 90;
  filters[3].kind = FilterKind::DropShadow;
  filters[3].shadow = Shadow{{1, Unit::Px}, {2, Unit::Px}, {3, Unit::Px}, {0, Unit::Px}, argb(0xFFFF0000u), false};
  EXPECT_EQ(format(PropertyId::Filter, list_of(ListKind::Filters, filters)),
            "blur(2px) brightness(1.5) hue-rotate(90deg) drop-shadow(1px 2px 3px #ff0000ff)");

  // Every amount filter shares the same form, and BackdropFilter uses the same list writer as
  // Filter.
  const std::pair<FilterKind, const char*> amounts[] = {
      {FilterKind::Contrast, "contrast(0.5)"}, {FilterKind::Grayscale, "grayscale(0.5)"},
      {FilterKind::Saturate, "saturate(0.5)"}, {FilterKind::Invert, "invert(0.5)"},
      {FilterKind::Sepia, "sepia(0.5)"},
  };
  for (const auto& [kind, text] : amounts) {
    std::vector<FilterFunction> one(1);
    one[0].kind = kind;
    one[0].amount = 0.5f;
    EXPECT_EQ(format(PropertyId::BackdropFilter, list_of(ListKind::Filters, one)), text);
  }
}

// A single-breadth track sets min and max to the same breadth, which is written once: the keyword,
// the length, or an "fr" number.
TrackSize single(TrackBreadthKind kind, Length length = {}) {
  TrackSize track;
  track.min = track.max = TrackBreadth{kind, length};
  return track;
}

// A Repeat track is a header. The pattern_length entries after it in the same list are its
// pattern, so they are written inside repeat() rather than as separate tracks.
TrackSize repeat(RepeatMode mode, std::int32_t count, std::uint32_t pattern) {
  TrackSize track;
  track.kind = TrackKind::Repeat;
  track.mode = mode;
  track.repeat_count = count;
  track.pattern_length = pattern;
  return track;
}

// In "auto repeat(auto-fill, ...) auto", the repeat's pattern length of 1 takes the minmax track
// that follows it. The last auto is therefore written outside the parentheses. Auto-fill and
// auto-fit write their keyword in place of the count, so the zero count stored for them is never
// shown.
TEST(FormatList, TracksWithRepeatMinmaxAndFitContent) {
  TrackSize minmax;
  minmax.kind = TrackKind::MinMax;
  minmax.min = {TrackBreadthKind::Length, {100, Unit::Px}};
  minmax.max = {TrackBreadthKind::Fr, {1, Unit::None}};
  TrackSize fit;
  fit.kind = TrackKind::FitContent;
  fit.max = {TrackBreadthKind::Length, {20, Unit::Percent}};

  struct Case {
    std::vector<TrackSize> tracks;
    const char* text;
  };
  const Case cases[] = {
      {{repeat(RepeatMode::Count, 3, 2), single(TrackBreadthKind::Length, {10, Unit::Px}),
        single(TrackBreadthKind::Fr, {1, Unit::None})},
       "repeat(3, 10px 1fr)"},
      {{minmax, single(TrackBreadthKind::Auto), fit, single(TrackBreadthKind::MinContent),
        single(TrackBreadthKind::MaxContent), single(TrackBreadthKind::Fr, {0.5f, Unit::None})},
       "minmax(100px, 1fr) auto fit-content(20%) min-content max-content 0.5fr"},
      {{single(TrackBreadthKind::Auto), repeat(RepeatMode::AutoFill, 0, 1), minmax, single(TrackBreadthKind::Auto)},
       "auto repeat(auto-fill, minmax(100px, 1fr)) auto"},
      {{repeat(RepeatMode::AutoFit, 0, 1), fit}, "repeat(auto-fit, fit-content(20%))"},
      // repeat() is written as its count, never expanded.
      {{repeat(RepeatMode::Count, 1000000000, 1), single(TrackBreadthKind::Length, {10, Unit::Px})},
       "repeat(1000000000, 10px)"},
      // A pattern claiming more items than there are stops at the end.
      {{repeat(RepeatMode::Count, 2, 5), single(TrackBreadthKind::Auto)}, "repeat(2, auto)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(PropertyId::GridTemplateColumns, list_of(ListKind::Tracks, c.tracks)), c.text) << c.text;
  }
}

// Area rows and content strings are double-quoted and separated by spaces. Quotes and backslashes
// get a backslash, a line feed becomes "\a " (a hex escape closed by a space), and an empty string
// is written as "".
TEST(FormatList, StringListsQuotedAndEscaped) {
  const std::vector<TextRef> rows{ref("a b"), ref(". c")};
  EXPECT_EQ(format(PropertyId::GridTemplateAreas, list_of(ListKind::AreaRows, rows)), "\"a b\" \". c\"");

  const std::vector<TextRef> parts{ref("x"), ref("say \"hi\"\\"), ref("line\nbreak"), ref("")};
  EXPECT_EQ(format(PropertyId::Content, list_of(ListKind::Content, parts)),
            "\"x\" \"say \\\"hi\\\"\\\\\" \"line\\a break\" \"\"");
}

// A family is written bare only if it reads as a single identifier and is not one of the reserved
// words. Any case of those words counts ("Initial"). Otherwise it is quoted rather than escaped,
// unlike grid names.
TEST(FormatList, FontFamiliesBareOnlyWhenOneIdentifier) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"Arial", "Arial"},
      {"sans-serif", "sans-serif"},
      {"-apple-system", "-apple-system"},
      {"_x9", "_x9"},
      {"\xEB\xA7\x91\xEC\x9D\x80", "\xEB\xA7\x91\xEC\x9D\x80"},  // non-ASCII letters are name bytes
      {"Segoe UI", "\"Segoe UI\""},
      {"9lives", "\"9lives\""},
      {"-9", "\"-9\""},
      {"-", "\"-\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"a.b", "\"a.b\""},
      // Words every property reads as something else are quoted.
      {"inherit", "\"inherit\""},
      {"Initial", "\"Initial\""},
      {"unset", "\"unset\""},
      {"default", "\"default\""},
  };
  // Each name is formatted as a one-item list; the three-name case after the loop checks the ", "
  // separator between families.
  for (const Case& c : cases) {
    const std::vector<TextRef> names{ref(c.name)};
    EXPECT_EQ(format(PropertyId::FontFamily, list_of(ListKind::FontFamilies, names)), c.text) << c.name;
  }
  const std::vector<TextRef> names{ref("Segoe UI"), ref("Arial"), ref("sans-serif")};
  EXPECT_EQ(format(PropertyId::FontFamily, list_of(ListKind::FontFamilies, names)),
            "\"Segoe UI\", Arial, sans-serif");
}

// A transition writes every part: its target, duration, timing and delay. The target is "all" when
// the all flag is set, otherwise the property name, or else the stored name. Durations are in
// milliseconds, so a stored 0.5 becomes "0.5ms".
TEST(FormatList, TransitionsAndAnimationsInFull) {
  std::vector<Transition> transitions(3);
  transitions[0].all = true;
  transitions[0].duration_ms = 1000;
  transitions[0].timing = steps(4, StepPosition::JumpStart);
  transitions[1].property = PropertyId::Opacity;
  transitions[1].delay_ms = 500;
  transitions[2].name = ref("zoom");
  transitions[2].duration_ms = 0.5f;
  transitions[2].timing = cubic_bezier(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(format(PropertyId::Transition, list_of(ListKind::Transitions, transitions)),
            "all 1000ms steps(4, jump-start) 0ms, opacity 0ms ease 500ms, "
            "zoom 0.5ms cubic-bezier(0.1, 0.2, 0.3, 0.4) 0ms");

  // Animations write every part: name, duration, timing, delay, iteration count, direction and
  // fill. An iteration count of -1 is written "infinite", the alternate flag selects "alternate"
  // rather than "normal", and an empty name writes nothing, so that entry starts at its duration.
  std::vector<Animation> animations(3);
  animations[0].name = ref("spin");
  animations[0].duration_ms = 1000;
  animations[0].timing = timing_keyword(TimingKind::Linear);
  animations[0].iterations = -1;
  animations[1].name = ref("fade");
  animations[1].duration_ms = 2000;
  animations[1].delay_ms = 100;
  animations[1].timing = timing_keyword(TimingKind::EaseIn);
  animations[1].iterations = 2.5f;
  animations[1].alternate = true;
  animations[1].fill = AnimationFill::Forwards;
  animations[2].fill = AnimationFill::Both;
  EXPECT_EQ(format(PropertyId::Animation, list_of(ListKind::Animations, animations)),
            "spin 1000ms linear 0ms infinite normal none, fade 2000ms ease-in 100ms 2.5 alternate forwards, "
            "0ms ease 0ms 1 normal both");
  // A name containing a space is quoted in animations, whereas the transition test above escapes
  // the same name as an identifier.
  std::vector<Animation> backwards(1);
  backwards[0].name = ref("a b");
  backwards[0].fill = AnimationFill::Backwards;
  EXPECT_EQ(format(PropertyId::Animation, list_of(ListKind::Animations, backwards)),
            "\"a b\" 0ms ease 0ms 1 normal backwards");
}

// An empty list writes nothing. So does a List value with every field except its kind left at the
// default.
TEST(FormatList, EmptyListAndStrayKindWriteNothing) {
  const std::vector<Shadow> none;
  EXPECT_EQ(format(PropertyId::BoxShadow, list_of(ListKind::BoxShadows, none)), "");
  Value stray;
  stray.kind = ValueKind::List;
  EXPECT_EQ(format(PropertyId::BoxShadow, stray), "");
}

// Strings and names are written so the tokenizer reads each back as one
// token holding exactly the original bytes: escapes for quotes and
// backslashes, hex escapes (ended by a space) for line breaks, which would
// otherwise end the string.
TEST(FormatList, StringsAndNamesReadBackAsOneToken) {
  // Covers quotes, backslashes at either end, CR LF, form feed, tab, non-ASCII bytes, the empty
  // string, and names that start with a hyphen or a digit.
  const char* texts[] = {
      "plain", "say \"hi\"", "back\\slash\\", "line\nFeed", "cr\r\nlf", "form\ffeed", "tab\there",
      "\xEB\xA7\x91", "", "Segoe UI", "-apple-system", "9lives", "a\\", "\\a", "'single'",
  };
  for (const char* text : texts) {
    const std::vector<TextRef> items{ref(text)};
    // Both list kinds are formatted under the Content property; the list kind alone picks quoted
    // strings or the bare-or-quoted family form.
    for (ListKind kind : {ListKind::Content, ListKind::FontFamilies}) {
      const std::string out = format(PropertyId::Content, list_of(kind, items));
      Tokenizer tokens(out.data(), out.size());
      const Token token = tokens.next();
      // Family names may come out bare, so either token kind is accepted. decode_name then
      // recovers the bytes in both cases.
      EXPECT_TRUE(token.is(TokenKind::String) || token.is(TokenKind::Ident)) << out;
      EXPECT_FALSE(token.has(TokenUnterminated)) << out;
      EXPECT_TRUE(tokens.next().is(TokenKind::End)) << out;
      std::string decoded(64, '\0');
      decoded.resize(decode_name(out.data(), token, decoded.data(), decoded.size()));
      EXPECT_EQ(decoded, text) << out;
    }
  }
}

// ------------------------------------------------------------ the writer

TEST(FormatValue, ShortBufferGetsAPrefixAndTheFullLength) {
  const std::vector<TextRef> names{ref("Segoe UI"), ref("Arial")};
  const Value value = list_of(ListKind::FontFamilies, names);
  const std::string full = format(PropertyId::FontFamily, value);
  ASSERT_EQ(full, "\"Segoe UI\", Arial");
  for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{5}, full.size() - 1, full.size()}) {
    std::array<char, 64> buffer;
    // The '~' fill marks which bytes were untouched; the 64-byte array has room beyond the largest
    // capacity tested, which is 17.
    buffer.fill('~');
    EXPECT_EQ(format_value(PropertyId::FontFamily, value, buffer.data(), capacity), full.size());
    EXPECT_EQ(std::string(buffer.data(), capacity), full.substr(0, capacity)) << capacity;
    EXPECT_EQ(buffer[capacity], '~') << "wrote past the capacity " << capacity;
  }
}

// ------------------------------------------------------------ through the grammar

struct RoundTrip {
  // One grammar case: a property, the text fed to the parser, and the exact text formatting must
  // produce, which must also read back to itself.
  PropertyId property;
  const char* input;
  const char* canonical;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a parameter in failure
// messages, showing the property name and the input text.
void PrintTo(const RoundTrip& row, std::ostream* out) { *out << property_name(row.property) << ": " << row.input; }

// Every grammar row and list kind: what the text reads as, written out.
const RoundTrip round_trips[] = {
    // Keywords, any case, and the words every property takes.
    {PropertyId::Display, "Inline-Block", "inline-block"},
    {PropertyId::Position, "sticky", "sticky"},
    {PropertyId::Cursor, "nwse-resize", "nwse-resize"},
    {PropertyId::Color, "INHERIT", "inherit"},
    {PropertyId::Width, "unset", "unset"},
    // Lengths, percentages, converted units and calc().
    {PropertyId::Width, "10PX", "10px"},
    {PropertyId::Width, "2in", "192px"},
    {PropertyId::Width, "1ch", "0.5em"},
    {PropertyId::Width, "1.23456789px", "1.23457px"},
    {PropertyId::Width, "1e20px", "1e+20px"},
    {PropertyId::Width, "auto", "auto"},
    {PropertyId::MaxHeight, "none", "none"},
    {PropertyId::MarginTop, "0", "0px"},
    {PropertyId::MarginLeft, "-2.5rem", "-2.5rem"},
    {PropertyId::PaddingTop, "50%", "50%"},
    {PropertyId::Top, "10vh", "10vh"},
    {PropertyId::Width, "calc(100% - 2 * 8px)", "calc(-16px + 100%)"},
    {PropertyId::Width, "calc(0px)", "calc(0px)"},
    {PropertyId::Height, "min(10px, 5vw)", "min(10px, 5vw)"},
    {PropertyId::FlexBasis, "max(10px + 50%, 2em)", "max(10px + 50%, 2em)"},
    {PropertyId::RowGap, "clamp(1rem, 2vw + 1em, 3rem)", "clamp(1rem, 1em + 2vw, 3rem)"},
    {PropertyId::TextIndent, "1em", "1em"},
    {PropertyId::LetterSpacing, "normal", "normal"},
    {PropertyId::OutlineOffset, "-1px", "-1px"},
    // Radii: one or two.
    {PropertyId::BorderTopLeftRadius, "4px", "4px"},
    {PropertyId::BorderBottomRightRadius, "10px 20%", "10px 20%"},
    // Lengths only.
    {PropertyId::BorderTopWidth, "1pt", "1.33333px"},
    {PropertyId::OutlineWidth, "3px", "3px"},
    // Integers.
    {PropertyId::ZIndex, "99999999999", "2147483647"},
    {PropertyId::ZIndex, "-5", "-5"},
    {PropertyId::ZIndex, "auto", "auto"},
    {PropertyId::Order, "3", "3"},
    {PropertyId::LineClamp, "2", "2"},
    // Numbers.
    {PropertyId::FlexGrow, "2.5", "2.5"},
    {PropertyId::FlexShrink, "0", "0"},
    {PropertyId::Opacity, "1.5", "1"},
    {PropertyId::Opacity, "0.25", "0.25"},
    {PropertyId::FontSize, "12pt", "16px"},
    {PropertyId::FontSize, "120%", "120%"},
    {PropertyId::LineHeight, "1.5", "1.5"},
    {PropertyId::LineHeight, "20px", "20px"},
    {PropertyId::LineHeight, "normal", "normal"},
    {PropertyId::FontWeight, "650", "650"},
    {PropertyId::FontWeight, "bold", "bold"},
    {PropertyId::VerticalAlign, "middle", "middle"},
    {PropertyId::VerticalAlign, "-2px", "-2px"},
    // Families.
    {PropertyId::FontFamily, "\"Segoe UI\", Arial, sans-serif", "\"Segoe UI\", Arial, sans-serif"},
    {PropertyId::FontFamily, "'a\"b'", "\"a\\\"b\""},
    // Colours.
    {PropertyId::Color, "ReBeccaPurple", "#663399ff"},
    {PropertyId::Color, "#0f08", "#00ff0088"},
    {PropertyId::BackgroundColor, "rgb(255 0 0 / 50%)", "#ff000080"},
    {PropertyId::BorderTopColor, "currentColor", "currentcolor"},
    {PropertyId::AccentColor, "auto", "auto"},
    // Background images.
    {PropertyId::BackgroundImage, "url(logo)", "url(\"logo\")"},
    {PropertyId::BackgroundImage, "none", "none"},
    {PropertyId::BackgroundImage, "linear-gradient(to top right, red, blue 50%)",
     "linear-gradient(to top right, #ff0000ff, #0000ffff 50%)"},
    {PropertyId::BackgroundImage, "linear-gradient(red, blue)", "linear-gradient(180deg, #ff0000ff, #0000ffff)"},
    {PropertyId::BackgroundImage, "linear-gradient(0.25turn, red 0, blue 10px)",
     "linear-gradient(90deg, #ff0000ff 0px, #0000ffff 10px)"},
    {PropertyId::BackgroundImage, "radial-gradient(circle 10px at left top, red, blue)",
     "radial-gradient(circle 10px at 0% 0%, #ff0000ff, #0000ffff)"},
    {PropertyId::BackgroundImage, "radial-gradient(closest-side, red, blue)",
     "radial-gradient(ellipse closest-side, #ff0000ff, #0000ffff)"},
    {PropertyId::BackgroundImage, "conic-gradient(from 0.5turn, red, blue)",
     "conic-gradient(from 180deg, #ff0000ff, #0000ffff)"},
    {PropertyId::BackgroundImage, "url(a), linear-gradient(45deg, red, blue)",
     "url(\"a\"), linear-gradient(45deg, #ff0000ff, #0000ffff)"},
    // Sizes and positions.
    {PropertyId::BackgroundSize, "cover", "cover"},
    {PropertyId::BackgroundSize, "auto 50%", "auto 50%"},
    {PropertyId::BackgroundPosition, "center", "50% 50%"},
    {PropertyId::BackgroundPosition, "right 10px", "100% 10px"},
    {PropertyId::ObjectPosition, "left bottom", "0% 100%"},
    {PropertyId::TransformOrigin, "10px 20px", "10px 20px"},
    // Shadows.
    {PropertyId::BoxShadow, "inset 1px 2px red", "inset 1px 2px 0px 0px #ff0000ff"},
    {PropertyId::BoxShadow, "1px 2px 3px 4px, 0 0 2px #000",
     "1px 2px 3px 4px currentcolor, 0px 0px 2px 0px #000000ff"},
    {PropertyId::BoxShadow, "none", "none"},
    {PropertyId::TextShadow, "1px 1px 2px black", "1px 1px 2px #000000ff"},
    // Transforms and the individual transform properties.
    {PropertyId::Transform, "translate(10px, 50%) rotate(0.5turn) scale(2) matrix(1,0,0,1,5,6)",
     "translate(10px, 50%) rotate(180deg) scale(2) matrix(1, 0, 0, 1, 5, 6)"},
    {PropertyId::Transform, "translateY(-1em) skew(10deg, 20deg) perspective(100px)",
     "translateY(-1em) skew(10deg, 20deg) perspective(100px)"},
    {PropertyId::Transform, "none", "none"},
    {PropertyId::Translate, "10px 20px", "10px 20px"},
    {PropertyId::Rotate, "0.25turn", "90deg"},
    {PropertyId::Scale, "2 3", "2 3"},
    // Filters.
    {PropertyId::Filter, "blur(2px) brightness(150%) hue-rotate(90deg) drop-shadow(1px 2px 3px red)",
     "blur(2px) brightness(1.5) hue-rotate(90deg) drop-shadow(1px 2px 3px #ff0000ff)"},
    {PropertyId::BackdropFilter, "grayscale(1) sepia(0.5)", "grayscale(1) sepia(0.5)"},
    // Grid.
    {PropertyId::GridTemplateColumns, "repeat(3, 10px 1fr)", "repeat(3, 10px 1fr)"},
    {PropertyId::GridTemplateColumns, "repeat(1000000000, 10px)", "repeat(1000000000, 10px)"},
    {PropertyId::GridTemplateRows, "minmax(100px, 1fr) auto fit-content(200px)",
     "minmax(100px, 1fr) auto fit-content(200px)"},
    {PropertyId::GridTemplateColumns, "repeat(auto-fill, minmax(10px, 1fr))",
     "repeat(auto-fill, minmax(10px, 1fr))"},
    {PropertyId::GridTemplateRows, "min-content max-content", "min-content max-content"},
    {PropertyId::GridAutoRows, "minmax(10px, auto)", "minmax(10px, auto)"},
    {PropertyId::GridAutoColumns, "1fr", "1fr"},
    {PropertyId::GridTemplateAreas, "\"a b\"   \"c .\"", "\"a b\" \"c .\""},
    {PropertyId::GridRowStart, "auto", "auto"},
    {PropertyId::GridRowEnd, "3", "3"},
    {PropertyId::GridColumnStart, "span 2", "span 2"},
    {PropertyId::GridColumnEnd, "header", "header"},
    {PropertyId::GridAreaName, "main", "main"},
    // Ratio and content.
    {PropertyId::AspectRatio, "16/9", "16 / 9"},
    {PropertyId::AspectRatio, "auto", "auto"},
    {PropertyId::Content, "\"a\" 'b\"c'", "\"a\" \"b\\\"c\""},
    {PropertyId::Content, "none", "none"},
    // Transitions and animations with every part written out.
    {PropertyId::Transition, "opacity 200ms", "opacity 200ms ease 0ms"},
    {PropertyId::Transition, "opacity 0s 500ms", "opacity 0ms ease 500ms"},
    {PropertyId::Transition, "all 1s steps(4, start), width 2s cubic-bezier(0.1, 0.2, 0.3, 0.4) 1s",
     "all 1000ms steps(4, jump-start) 0ms, width 2000ms cubic-bezier(0.1, 0.2, 0.3, 0.4) 1000ms"},
    {PropertyId::Transition, "none", "none"},
    {PropertyId::Animation, "spin 1s linear infinite", "spin 1000ms linear 0ms infinite normal none"},
    {PropertyId::Animation, "fade 2s ease-in 100ms 3 alternate forwards",
     "fade 2000ms ease-in 100ms 3 alternate forwards"},
    {PropertyId::Animation, "pulse 1s step-end both", "pulse 1000ms step-end 0ms 1 normal both"},
    // Forms whose canonical text needs care to read back.
    {PropertyId::FontFamily, "Segoe   UI, serif", "\"Segoe UI\", serif"},
    {PropertyId::FontFamily, "\"inherit\", 'x\\\\y'", "\"inherit\", \"x\\\\y\""},
    {PropertyId::Content, "\"line\\A next\"", "\"line\\a next\""},
    {PropertyId::Content, "\"tab\\9 x\" \"\"", "\"tab\tx\" \"\""},
    {PropertyId::GridTemplateAreas, "'head head' 'nav main'", "\"head head\" \"nav main\""},
    {PropertyId::BackgroundImage, "url('a \"b\".png')", "url(\"a \\\"b\\\".png\")"},
    {PropertyId::BackgroundImage, "url(\"icons/x.svg\")", "url(\"icons/x.svg\")"},
    {PropertyId::BackgroundImage, "radial-gradient(ellipse 10px 20% at 30% 40px, red 10%, blue)",
     "radial-gradient(ellipse 10px 20% at 30% 40px, #ff0000ff 10%, #0000ffff)"},
    {PropertyId::BackgroundImage, "radial-gradient(farthest-side at center, red, blue)",
     "radial-gradient(ellipse farthest-side at 50% 50%, #ff0000ff, #0000ffff)"},
    {PropertyId::BackgroundImage, "conic-gradient(at 10px 20%, red, blue)",
     "conic-gradient(from 0deg at 10px 20%, #ff0000ff, #0000ffff)"},
    {PropertyId::BackgroundImage, "linear-gradient(to left, #fff0, #000)",
     "linear-gradient(to left, #ffffff00, #000000ff)"},
    {PropertyId::BackgroundImage, "linear-gradient(to bottom left, red, blue)",
     "linear-gradient(to bottom left, #ff0000ff, #0000ffff)"},
    {PropertyId::BackgroundSize, "10px", "10px auto"},
    {PropertyId::BackgroundSize, "contain", "contain"},
    {PropertyId::BackgroundPosition, "top", "50% 0%"},
    {PropertyId::Translate, "10px", "10px 0px"},
    {PropertyId::Scale, "2", "2 2"},
    {PropertyId::Scale, "50%", "0.5 0.5"},
    {PropertyId::Rotate, "-45deg", "-45deg"},
    {PropertyId::Rotate, "none", "none"},
    {PropertyId::AspectRatio, "1.5", "1.5 / 1"},
    {PropertyId::Transform, "translate3d(1px, 2px, 3px) scale3d(1, 2, 3) rotateZ(1rad) skewY(100grad)",
     "translate3d(1px, 2px, 3px) scale3d(1, 2, 3) rotateZ(57.2958deg) skewY(90deg)"},
    {PropertyId::Transform, "translateX(1e20px)", "translateX(1e+20px)"},
    {PropertyId::Filter, "contrast(0) invert(100%) saturate(2) drop-shadow(1px 2px)",
     "contrast(0) invert(1) saturate(2) drop-shadow(1px 2px 0px currentcolor)"},
    {PropertyId::Filter, "none", "none"},
    {PropertyId::TextShadow, "0 0 red, 1px 2px", "0px 0px 0px #ff0000ff, 1px 2px 0px currentcolor"},
    {PropertyId::BoxShadow, "1px 2px 3px -4px inset rgba(0, 0, 0, 0.5)", "inset 1px 2px 3px -4px #00000080"},
    {PropertyId::GridTemplateColumns, "repeat(auto-fit, 100px 20%) 1fr", "repeat(auto-fit, 100px 20%) 1fr"},
    {PropertyId::GridTemplateColumns, "repeat(2, minmax(0, 1fr) fit-content(10%))",
     "repeat(2, minmax(0px, 1fr) fit-content(10%))"},
    {PropertyId::GridTemplateRows, "none", "none"},
    {PropertyId::GridRowStart, "-1", "-1"},
    {PropertyId::GridRowEnd, "span 1", "span 1"},
    {PropertyId::Transition, "transform 1.5s ease-in-out 0.25s", "transform 1500ms ease-in-out 250ms"},
    {PropertyId::Transition, "2s", "all 2000ms ease 0ms"},
    {PropertyId::Transition, "color 1s steps(2, jump-none), margin-top 1s step-start",
     "color 1000ms steps(2, jump-none) 0ms, margin-top 1000ms step-start 0ms"},
    {PropertyId::Transition, "bogus-property 1s", "bogus-property 1000ms ease 0ms"},
    {PropertyId::Transition, "opacity 1s steps(3)", "opacity 1000ms steps(3, jump-end) 0ms"},
    {PropertyId::Animation, "slide 1s both infinite alternate 2s cubic-bezier(0, 0, 1, 1)",
     "slide 1000ms cubic-bezier(0, 0, 1, 1) 2000ms infinite alternate both"},
    {PropertyId::Animation, "a 1s, b 2s backwards", "a 1000ms ease 0ms 1 normal none, b 2000ms ease 0ms 1 normal backwards"},
    {PropertyId::Animation, "none", "none"},
    {PropertyId::Animation, "a 1s,  2s backwards", "a 1000ms ease 0ms 1 normal none, 2000ms ease 0ms 1 normal backwards"},
    {PropertyId::Animation, "none, 1s ease-in both", "0ms ease 0ms 1 normal none, 1000ms ease-in 0ms 1 normal both"},
    // Escaped identifiers keep their escapes where the name needs them.
    {PropertyId::GridRowStart, "\\auto", "\\a uto"},
    {PropertyId::GridColumnStart, "spa\\ 2", "spa\\ 2"},
    {PropertyId::GridRowEnd, "\\3", "\\3 "},
    {PropertyId::GridAreaName, "m\\ain", "m\\a in"},
    {PropertyId::Transition, "opacity\\ 0s 500s", "opacity\\ 0s 500000ms ease 0ms"},
    {PropertyId::Transition, "\\31 x 1s", "\\31 x 1000ms ease 0ms"},
    // A name that is also a word of the animation grammar stays quoted.
    {PropertyId::Animation, "\"linear\" 1s", "\"linear\" 1000ms ease 0ms 1 normal none"},
    {PropertyId::Animation, "\"Infinite\" 2s", "\"Infinite\" 2000ms ease 0ms 1 normal none"},
    {PropertyId::Animation, "\"alternate\" 1s", "\"alternate\" 1000ms ease 0ms 1 normal none"},
    {PropertyId::Animation, "\"forwards\" 1s", "\"forwards\" 1000ms ease 0ms 1 normal none"},
    {PropertyId::Animation, "\"ease-in\" 1s linear", "\"ease-in\" 1000ms linear 0ms 1 normal none"},
    {PropertyId::Animation, "\"a b\" 1s -1s", "\"a b\" 1000ms ease -1000ms 1 normal none"},
    {PropertyId::ZIndex, "-99999999999", "-2147483648"},
    {PropertyId::Width, "calc(1px + 2px * 3 - (4em / 2))", "calc(7px - 2em)"},
    {PropertyId::Width, "calc(50% - 50%)", "calc(0px)"},
    {PropertyId::Width, "min(calc(10px + 1vh), 100%)", "min(10px + 1vh, 100%)"},
    {PropertyId::Width, "0.000001px", "1e-06px"},
    {PropertyId::Width, "-0px", "0px"},
    {PropertyId::LineHeight, "0", "0"},
    {PropertyId::FontWeight, "1000", "1000"},
    {PropertyId::FontWeight, "lighter", "lighter"},
    {PropertyId::Color, "hsl(120 100% 50% / 0.5)", "#00ff0080"},
    {PropertyId::Color, "color-mix(in srgb, red, blue)", "#800080ff"},
    {PropertyId::Color, "transparent", "#00000000"},
    {PropertyId::CaretColor, "currentcolor", "currentcolor"},
};

// Parses the input as a longhand of the given property into a fresh Value, using the arena the
// caller passes in, and reports the status through the out parameter. If the text does not parse,
// it returns a marker string instead of formatting a value that was never filled in. For example,
// FontSize with "12pt" gives "16px".
std::string parsed_text(PropertyId property, std::string_view input, dom::Arena& arena, ParseStatus& status) {
  Value value;
  status = parse_longhand(property, input, arena, value);
  return status == ParseStatus::Ok ? format(property, value) : std::string("<not read>");
}

// Every keyword every longhand takes, written in capitals: it comes out as
// its own lower-case name (auto and none of length properties included)
// and reads back the same.
TEST(FormatKeywords, EveryPropertyKeywordByName) {
  // Walks every property id numerically below Custom, and for each one every keyword the property
  // accepts.
  for (std::size_t p = 0; p < static_cast<std::size_t>(PropertyId::Custom); ++p) {
    const auto property = static_cast<PropertyId>(p);
    for (std::size_t k = 0; k < keyword_count; ++k) {
      const auto keyword = static_cast<KeywordId>(k);
      if (!property_accepts_keyword(property, keyword)) continue;
      std::string name(keyword_name(keyword));
      std::string upper = name;
      // Upper-cases ASCII letters only, so hyphens and digits in keyword names are left as they
      // are and no locale can change the result.
      for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      SCOPED_TRACE(std::to_string(p) + " " + std::string(property_name(property)) + ": " + upper);
      // A fresh arena for each keyword; both parses of that keyword share it.
      dom::Arena arena;
      ParseStatus status = ParseStatus::Invalid;
      const std::string first = parsed_text(property, upper, arena, status);
      // An accepted keyword that fails to parse ends the test here, with the trace above naming
      // the property and the text.
      ASSERT_EQ(status, ParseStatus::Ok);
      EXPECT_EQ(first, name);
      // The lower-case output must parse again and format to the same text, just as the mixed-case
      // input did.
      EXPECT_EQ(parsed_text(property, first, arena, status), first);
    }
  }
}

class FormatRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The first parse must give exactly the canonical text, and parsing that text again must give it
// unchanged. For example, "calc(100% - 2 * 8px)" reads as -16px plus 100%, is written "calc(-16px
// + 100%)", and that text reads back to the same value.
TEST_P(FormatRoundTrip, CanonicalTextIsStable) {
  const RoundTrip& row = GetParam();
  SCOPED_TRACE(std::string(property_name(row.property)) + ": " + row.input);
  dom::Arena arena;
  ParseStatus status = ParseStatus::Invalid;
  const std::string first = parsed_text(row.property, row.input, arena, status);
  ASSERT_EQ(status, ParseStatus::Ok);
  EXPECT_EQ(first, row.canonical);
  // Reuses the same arena for the second parse.
  const std::string second = parsed_text(row.property, first, arena, status);
  ASSERT_EQ(status, ParseStatus::Ok) << first;
  EXPECT_EQ(second, first);
}

// Builds a test name from the property name with its hyphens removed, plus the row index. The
// index keeps names unique when several rows share a property; for example, a property "a-b" at
// index 3 would be named "ab_3".
INSTANTIATE_TEST_SUITE_P(EveryGrammar, FormatRoundTrip, ::testing::ValuesIn(round_trips),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                           std::string name;
                           for (char c : property_name(info.param.property)) {
                             if (c != '-') name += c;
                           }
                           return name + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace dunmere::css
