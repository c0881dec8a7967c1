/*
 * Tests the list parsers for shadows, image layers and gradients, transforms, filters, grid
 * tracks, transitions and animations by turning each parsed item back into a short text and
 * comparing it with an expected string. The describe helpers (num, len, col and the ones built on
 * them) render one item each, and join puts them together with " | ". run copies the input into an
 * exact-size buffer, parses it into a Value that starts as a sentinel integer, and returns
 * "invalid" only after checking that a refused parse left both the value and the arena untouched.
 * Further tests check that a repeat() track pattern expands only up to a cap, that long lists are
 * read into one block, that deeply nested functions are refused without recursion, and that every
 * injected allocation failure leaves the value as it was.
 */
#include "css/lists.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dom/alloc.hpp"

namespace dunmere::css {
namespace {

// ------------------------------------------------------------- describing

std::string num(float value) {
  // Large enough for any float printed with %g, which gives at most six significant digits plus
  // sign, point and exponent.
  char text[32];
  // %g keeps six significant digits and drops trailing zeros, so 2.0f prints "2", 4/3 prints
  // "1.33333" and 1 rad in degrees prints "57.2958"; the expected strings in the cases are written
  // to match this format.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Adds the unit's suffix to the number; Auto prints only "auto" and ignores the value, and
// Unit::None prints the bare number, which is how unitless scale factors and matrix entries
// appear.
std::string len(const Length& length) {
  switch (length.unit) {
    case Unit::None: return num(length.value);
    case Unit::Px: return num(length.value) + "px";
    case Unit::Percent: return num(length.value) + "%";
    case Unit::Em: return num(length.value) + "em";
    case Unit::Auto: return "auto";
    case Unit::Rem: return num(length.value) + "rem";
    case Unit::Vw: return num(length.value) + "vw";
    case Unit::Vh: return num(length.value) + "vh";
    // Any other unit drops to the fallback below instead of printing a suffix.
    default: break;
  }
  // The "?" prefix makes a unit that the switch does not name show up as a plain string mismatch
  // in the test output.
  return "?" + num(length.value);
}

// The current flag is checked first, so a currentcolor value prints as that word whatever its argb
// holds.
std::string col(const Color& color) {
  if (color.current) return "currentcolor";
  // "#" plus eight hex digits plus the terminating zero needs ten bytes, so sixteen leaves room.
  char text[16];
  // Prints alpha first, then red, green and blue: opaque red is #ffff0000 and black at 50% alpha
  // is #80000000.
  std::snprintf(text, sizeof text, "#%08x", static_cast<unsigned>(color.argb));
  return text;
}

// Always prints x, y, blur, spread and colour, so parts left out of the input appear as the
// defaults the parser stored, such as 0px spread and currentcolor.
std::string shadow(const Shadow& s) {
  return std::string(s.inset ? "inset " : "") + len(s.x) + " " + len(s.y) + " " + len(s.blur) + " " + len(s.spread) +
         " " + col(s.color);
}

// None and Url layers return early; every other kind is read through the gradient pointer.
std::string image(const ImageLayer& layer) {
  if (layer.kind == ImageKind::None) return "none";
  if (layer.kind == ImageKind::Url) return "url<" + std::string(layer.name.view()) + ">";
  // Reached only for gradient kinds, so the gradient pointer is dereferenced only when the layer
  // is not None or Url.
  const Gradient& g = *layer.gradient;
  // Indexed by the GradientKind value, so the order must match the enumeration: Linear, Radial,
  // Conic.
  static const char* const kinds[] = {"linear", "radial", "conic"};
  // Indexed by the RadialExtent value; Explicit is last and is the extent that carries its own two
  // sizes.
  static const char* const extents[] = {"farthest-corner", "closest-side", "closest-corner", "farthest-side",
                                        "explicit"};
  std::string out = kinds[static_cast<int>(g.kind)];
  if (g.kind == GradientKind::Linear) {
    // Linear gradients print their angle in degrees; the parser stores 180 when none is given and
    // turns 0.25turn into 90.
    out += " " + num(g.angle) + "deg";
    // to_sides is printed only when nonzero; the cases show top as 1, left as 8, top right as 3
    // and bottom left as 12, so each side is one bit. A single side also sets the angle, while a
    // corner leaves it at 180.
    if (g.to_sides) out += " sides=" + std::to_string(g.to_sides);
  }
  // Radial gradients print shape and extent; sizes appear only for the explicit extent, where a
  // single length gives both sizes the same value.
  if (g.kind == GradientKind::Radial) {
    out += g.shape == RadialShape::Circle ? " circle " : " ellipse ";
    out += extents[static_cast<int>(g.extent)];
    if (g.extent == RadialExtent::Explicit) out += " " + len(g.size[0]) + " " + len(g.size[1]);
  }
  // Conic gradients print their starting angle, 0deg when no "from" is given.
  if (g.kind == GradientKind::Conic) out += " from " + num(g.angle) + "deg";
  // Radial and conic gradients always print two position lengths; "at" marks a position written in
  // the input and "centre" the default, which the cases expect to be 50% 50%.
  if (g.kind != GradientKind::Linear) out += (g.has_position ? " at " : " centre ") + len(g.position[0]) + " " + len(g.position[1]);
  // The colon separates the gradient's header from its colour stops.
  out += ":";
  // Each stop prints its colour and, only when has_position is set, its position; a comma follows
  // every stop but the last.
  for (std::uint32_t i = 0; i < g.stop_count; ++i) {
    out += " " + col(g.stops[i].color);
    if (g.stops[i].has_position) out += " " + len(g.stops[i].position);
    if (i + 1 < g.stop_count) out += ",";
  }
  return out;
}

// Renders one transform function with its arguments separated by commas and no spaces, as in
// "translate(10px,50%)".
std::string transform(const TransformFunction& f) {
  // Indexed by the TransformKind value, so this list must follow the enumeration's order exactly.
  static const char* const names[] = {"translate", "translateX", "translateY", "translateZ", "translate3d",
                                      "scale",     "scaleX",     "scaleY",     "scale3d",    "rotate",
                                      "rotateZ",   "skew",       "skewX",      "skewY",      "matrix",
                                      "perspective"};
  // Angles come back as bare numbers in degrees, so rotate(45deg) prints "rotate(45)" and 100grad
  // prints "90".
  std::string out = std::string(names[static_cast<int>(f.kind)]) + "(";
  // Only the first count arguments are printed; unused slots in args are not shown.
  for (int i = 0; i < f.count; ++i) out += (i ? "," : "") + len(f.args[i]);
  return out + ")";
}

// Renders one filter; which field is printed depends on the kind.
std::string filter(const FilterFunction& f) {
  // Indexed by the FilterKind value, in the enumeration's order.
  static const char* const names[] = {"blur",   "brightness", "contrast",   "grayscale",  "saturate",
                                      "invert", "sepia",      "hue-rotate", "drop-shadow"};
  std::string out = std::string(names[static_cast<int>(f.kind)]) + "(";
  // Blur keeps a length, drop-shadow a whole shadow, and every other kind a plain amount, so 150%
  // is expected as 1.5.
  if (f.kind == FilterKind::Blur) out += len(f.blur);
  else if (f.kind == FilterKind::DropShadow) out += shadow(f.shadow);
  else out += num(f.amount);
  return out + ")";
}

// fr tracks store their factor in the length's value, so only the value is printed, with "fr"
// after it.
std::string breadth(const TrackBreadth& b) {
  switch (b.kind) {
    case TrackBreadthKind::Length: return len(b.length);
    case TrackBreadthKind::Fr: return num(b.length.value) + "fr";
    case TrackBreadthKind::Auto: return "auto";
    case TrackBreadthKind::MinContent: return "min-content";
    case TrackBreadthKind::MaxContent: return "max-content";
  }
  // Reached only by a kind the switch does not name.
  return "?";
}

// A repeat() entry prints only its count or auto mode and its pattern length; the pattern's tracks
// follow it as separate items in the same list, as in "repeat[2 x2] | 1fr | minmax(10px,auto)".
std::string track(const TrackSize& t) {
  switch (t.kind) {
    case TrackKind::Single: return breadth(t.min);
    case TrackKind::MinMax: return "minmax(" + breadth(t.min) + "," + breadth(t.max) + ")";
    case TrackKind::FitContent: return "fit-content(" + breadth(t.max) + ")";
    case TrackKind::Repeat: {
      // An empty mode string is left for RepeatMode::Count, where the numeric repeat_count is
      // printed instead.
      const char* mode = t.mode == RepeatMode::AutoFill ? "auto-fill" : t.mode == RepeatMode::AutoFit ? "auto-fit" : "";
      return std::string("repeat[") + (t.mode == RepeatMode::Count ? std::to_string(t.repeat_count) : mode) + " x" +
             std::to_string(t.pattern_length) + "]";
    }
  }
  // Reached only by a kind the switch does not name.
  return "?";
}

// Renders a timing function; steps prints only its step count, not the jump position, so steps(4,
// jump-none) and steps(4) look the same here.
std::string timing(const TimingFunction& f) {
  // Indexed by the TimingKind value, in the enumeration's order.
  static const char* const names[] = {"linear",      "ease",       "ease-in",  "ease-out", "ease-in-out",
                                      "cubic-bezier", "step-start", "step-end", "steps"};
  std::string out = names[static_cast<int>(f.kind)];
  if (f.kind == TimingKind::Steps) out += "(" + std::to_string(f.steps) + ")";
  // cubic-bezier prints its four control values through num.
  if (f.kind == TimingKind::CubicBezier) out += "(" + num(f.x1) + "," + num(f.y1) + "," + num(f.x2) + "," + num(f.y2) + ")";
  return out;
}

// A transition for every property prints "all"; a property name the engine does not know keeps its
// written name after "?"; a known one prints its canonical name, so word-wrap is expected as
// overflow-wrap.
std::string transition(const Transition& t) {
  std::string property = t.all ? "all"
                         : t.property == PropertyId::Unknown ? "?" + std::string(t.name.view())
                                                             : std::string(property_name(t.property));
  // Times are stored in milliseconds, so 1s prints as 1000ms and -0.5s as -500ms.
  return property + " " + num(t.duration_ms) + "ms " + timing(t.timing) + " " + num(t.delay_ms) + "ms";
}

// Prints the name in quotes so an empty name shows as ''; iterations print as a number, and the
// cases expect infinite to be -1.
std::string animation(const Animation& a) {
  // Indexed by the fill mode's value: none, forwards, backwards, both.
  static const char* const fills[] = {"none", "forwards", "backwards", "both"};
  return "'" + std::string(a.name.view()) + "' " + num(a.duration_ms) + "ms " + timing(a.timing) + " " +
         num(a.delay_ms) + "ms x" + num(a.iterations) + (a.alternate ? " alternate " : " normal ") +
         fills[static_cast<int>(a.fill)];
}

// Renders every item of a list value with describe; T is inferred from the describe function, so
// it also picks the item type that items<T>() reads.
template <class T>
std::string join(const Value& value, std::string (*describe)(const T&)) {
  std::string out;
  // The separator is added only once out holds text, so the first item has none and a one-item
  // list has no " | " at all.
  for (const T& item : value.items<T>()) out += (out.empty() ? "" : " | ") + describe(item);
  return out;
}

// ---------------------------------------------------------------- parsing

using Parser = std::function<ParseStatus(const char*, std::size_t, dom::Arena&, Value&)>;

// One parse case: the input text and the expected rendering of the parsed items.
struct Case {
  const char* input;
  const char* expected;  // the items described, or "invalid"
};

// Inputs live in a block of exactly their length, so the address sanitizer
// catches a read past it.
template <class T>
std::string run(const Parser& parse, const std::string& input, ListKind kind, std::string (*describe)(const T&)) {
  // Copied so that the input holds no terminating zero the parser could rely on.
  const std::vector<char> bytes(input.begin(), input.end());
  dom::Arena arena;
  // Starts as the integer 77, so a parse that refuses the input but still writes the value is
  // caught below.
  Value value = Value::make_integer(77);
  const ParseStatus status = parse(bytes.data(), bytes.size(), arena, value);
  // A refused value must leave the sentinel integer in place and nothing allocated in the arena.
  if (status == ParseStatus::Invalid) {
    // Nothing kept from a refused value.
    EXPECT_EQ(value.kind, ValueKind::Integer) << input;
    // total() of zero means that no block was kept for the refused input.
    EXPECT_EQ(arena.total(), 0u) << input;
    return "invalid";
  }
  // Statuses other than Ok and Invalid, such as OutOfMemory, are returned as "status N" so they
  // fail the string comparison with a visible number.
  if (status != ParseStatus::Ok) return "status " + std::to_string(static_cast<int>(status));
  // A successful parse must replace the sentinel with a list of the kind the grammar produces.
  EXPECT_EQ(value.kind, ValueKind::List) << input;
  EXPECT_EQ(value.list, kind) << input;
  return join(value, describe);
}

// Runs every case through the same parser, list kind and describe function, naming the input on
// failure.
template <class T>
void expect_cases(const Parser& parse, ListKind kind, std::string (*describe)(const T&),
                  const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(run(parse, c.input, kind, describe), c.expected) << "input: " << c.input;
}

// The false argument selects the box-shadow grammar, which takes inset and a fourth spread length.
Parser box_shadows() {
  return [](const char* t, std::size_t n, dom::Arena& a, Value& v) { return parse_shadow_list(t, n, false, a, v); };
}
// The true argument selects the text-shadow grammar; the cases below show that it refuses inset
// and a spread length.
Parser text_shadows() {
  return [](const char* t, std::size_t n, dom::Arena& a, Value& v) { return parse_shadow_list(t, n, true, a, v); };
}
// auto_tracks set to true selects the grammar that refuses repeat(), as AutoTracksTakeNoRepeat
// checks.
Parser tracks(bool auto_tracks = false) {
  // Captures the flag by value so each returned parser keeps its own setting.
  return [auto_tracks](const char* t, std::size_t n, dom::Arena& a, Value& v) {
    return parse_track_list(t, n, auto_tracks, a, v);
  };
}

// ------------------------------------------------------------------ shadows

TEST(ShadowList, BoxShadows) {
  // The cases show that inset and the colour may come first or last but never between the lengths,
  // that 1pt converts to 1.33333px, that a 50% alpha gives 0x80, and that blur must not be
  // negative.
  expect_cases<Shadow>(box_shadows(), ListKind::BoxShadows, shadow,
                       {
                           {"1px 2px", "1px 2px 0px 0px currentcolor"},
                           {"  1px 2px 3px 4px red  ", "1px 2px 3px 4px #ffff0000"},
                           {"inset 0 0 5px #000", "inset 0px 0px 5px 0px #ff000000"},
                           {"1px 2px inset", "inset 1px 2px 0px 0px currentcolor"},
                           {"red 1px 2px", "1px 2px 0px 0px #ffff0000"},
                           {"1em 2px 1pt -3px blue inset", "inset 1em 2px 1.33333px -3px #ff0000ff"},
                           {"rgb(0 0 0 / 50%) 1px 1px", "1px 1px 0px 0px #80000000"},
                           {"1px 1px red, inset 2px 2px 2px blue",
                            "1px 1px 0px 0px #ffff0000 | inset 2px 2px 2px 0px #ff0000ff"},
                           {"INSET 1px 1px", "inset 1px 1px 0px 0px currentcolor"},
                           // Errors: too few or too many lengths, a negative blur,
                           // lengths split by the colour, doubled parts, percentages.
                           {"1px", "invalid"},
                           {"1px 2px 3px 4px 5px", "invalid"},
                           {"1px 2px -3px", "invalid"},
                           {"1px red 2px", "invalid"},
                           {"1px inset 2px", "invalid"},
                           {"inset inset 1px 1px", "invalid"},
                           {"red blue 1px 1px", "invalid"},
                           {"1px 10%", "invalid"},
                           {"1px 2", "invalid"},
                           {"1px 1px,", "invalid"},
                           {", 1px 1px", "invalid"},
                           {"1px 1px, , 2px 2px", "invalid"},
                           {"", "invalid"},
                           {"1e39px 1px", "invalid"},
                           {"1px 1px nonsense", "invalid"},
                           {"none", "invalid"},
                       });
}

// The same shadow renderer is used, so spread always prints as 0px in these results.
TEST(ShadowList, TextShadowsTakeNoInsetOrSpread) {
  expect_cases<Shadow>(text_shadows(), ListKind::TextShadows, shadow,
                       {
                           {"1px 2px 3px red", "1px 2px 3px 0px #ffff0000"},
                           {"red 1px 2px, 0 0 2px", "1px 2px 0px 0px #ffff0000 | 0px 0px 2px 0px currentcolor"},
                           {"1px 2px 3px 4px", "invalid"},
                           {"inset 1px 2px", "invalid"},
                       });
}

// ------------------------------------------------------------------ images

TEST(ImageList, UrlsAndLayers) {
  // parse_image_list is passed straight in and converted to a Parser; the cases show that quoted
  // and unquoted url() strip spaces, that \41 followed by a space decodes to A, and that an
  // unclosed url( at the end of the text is still taken.
  expect_cases<ImageLayer>(parse_image_list, ListKind::Images, image,
                           {
                               {"url(logo)", "url<logo>"},
                               {"url(  icons/close.png  )", "url<icons/close.png>"},
                               {"url(\"a b.png\")", "url<a b.png>"},
                               {"url( 'single' )", "url<single>"},
                               {"URL(x)", "url<x>"},
                               {"url(a), none, url(b)", "url<a> | none | url<b>"},
                               {"url(a,b)", "url<a,b>"},
                               {"url(\"\\41 b\")", "url<Ab>"},
                               {"url()", "invalid"},
                               {"url(   )", "invalid"},
                               {"url('')", "invalid"},
                               {"url(a b)", "invalid"},
                               {"url(a'b)", "invalid"},
                               {"url(a(b)", "invalid"},
                               {"url(a) url(b)", "invalid"},
                               {"url(\"a\" x)", "invalid"},
                               {"url(a", "url<a>"},
                               {"image(a)", "invalid"},
                               {"logo", "invalid"},
                           });
}

// The cases show a default angle of 180deg, unitless 0 taken as an angle, two positions on one
// stop making two stops of the same colour, and a unitless 0 stop position printing as 0px.
TEST(ImageList, LinearGradients) {
  expect_cases<ImageLayer>(
      parse_image_list, ListKind::Images, image,
      {
          {"linear-gradient(red, blue)", "linear 180deg: #ffff0000, #ff0000ff"},
          {"linear-gradient(45deg, red 0%, blue 100%)", "linear 45deg: #ffff0000 0%, #ff0000ff 100%"},
          {"linear-gradient(0.25turn, red, blue)", "linear 90deg: #ffff0000, #ff0000ff"},
          {"linear-gradient(0, red, blue)", "linear 0deg: #ffff0000, #ff0000ff"},
          {"linear-gradient(to left, red, blue)", "linear 270deg sides=8: #ffff0000, #ff0000ff"},
          {"linear-gradient(to top right, red, blue)", "linear 180deg sides=3: #ffff0000, #ff0000ff"},
          {"linear-gradient(to bottom left, red, blue)", "linear 180deg sides=12: #ffff0000, #ff0000ff"},
          // Two positions make two stops of the same colour.
          {"linear-gradient(red 10px 20px, blue)", "linear 180deg: #ffff0000 10px, #ffff0000 20px, #ff0000ff"},
          {"linear-gradient(rgb(0, 0, 255) 0 50%, hsl(0 100% 50%) 50%, #0f0)",
           "linear 180deg: #ff0000ff 0px, #ff0000ff 50%, #ffff0000 50%, #ff00ff00"},
          {"linear-gradient(red, blue), url(x)", "linear 180deg: #ffff0000, #ff0000ff | url<x>"},
          {"url(x), linear-gradient(red, blue", "url<x> | linear 180deg: #ffff0000, #ff0000ff"},
          {"Linear-Gradient(TO TOP, red, blue)", "linear 0deg sides=1: #ffff0000, #ff0000ff"},
          // Errors.
          {"linear-gradient(red)", "invalid"},
          {"linear-gradient(45deg, red)", "invalid"},
          {"linear-gradient()", "invalid"},
          {"linear-gradient(to, red, blue)", "invalid"},
          {"linear-gradient(to top bottom, red, blue)", "invalid"},
          {"linear-gradient(to left right, red, blue)", "invalid"},
          {"linear-gradient(to top top, red, blue)", "invalid"},
          {"linear-gradient(to top left right, red, blue)", "invalid"},
          {"linear-gradient(to middle, red, blue)", "invalid"},
          {"linear-gradient(10px, red, blue)", "invalid"},
          {"linear-gradient(45deg red, blue)", "invalid"},
          {"linear-gradient(red 1px 2px 3px, blue)", "invalid"},
          {"linear-gradient(red 1em, blue)", "invalid"},
          {"linear-gradient(red, , blue)", "invalid"},
          {"linear-gradient(red, blue,)", "invalid"},
          {"linear-gradient(red, blue) x", "invalid"},
          {"linear-gradient(1e39deg, red, blue)", "invalid"},
          {"repeating-linear-gradient(red, blue)", "invalid"},
      });
}

// A lone length makes an explicit circle with both sizes equal; an ellipse needs two sizes. Conic
// stop angles become fractions of a turn, so 90deg is 25% and 0.5turn is 50%.
TEST(ImageList, RadialAndConicGradients) {
  expect_cases<ImageLayer>(
      parse_image_list, ListKind::Images, image,
      {
          {"radial-gradient(red, blue)", "radial ellipse farthest-corner centre 50% 50%: #ffff0000, #ff0000ff"},
          {"radial-gradient(circle, red, blue)", "radial circle farthest-corner centre 50% 50%: #ffff0000, #ff0000ff"},
          {"radial-gradient(closest-side circle at left top, red, blue)",
           "radial circle closest-side at 0% 0%: #ffff0000, #ff0000ff"},
          {"radial-gradient(10px, red, blue)", "radial circle explicit 10px 10px centre 50% 50%: #ffff0000, #ff0000ff"},
          {"radial-gradient(ellipse 10px 20%, red, blue)",
           "radial ellipse explicit 10px 20% centre 50% 50%: #ffff0000, #ff0000ff"},
          {"radial-gradient(10px 20px at 30% bottom, red, blue)",
           "radial ellipse explicit 10px 20px at 30% 100%: #ffff0000, #ff0000ff"},
          {"radial-gradient(at top, red, blue)", "radial ellipse farthest-corner at 50% 0%: #ffff0000, #ff0000ff"},
          {"radial-gradient(at bottom right, red, blue)",
           "radial ellipse farthest-corner at 100% 100%: #ffff0000, #ff0000ff"},
          {"radial-gradient(at center 10px, red, blue)",
           "radial ellipse farthest-corner at 50% 10px: #ffff0000, #ff0000ff"},
          {"radial-gradient(at 5px, red, blue)", "radial ellipse farthest-corner at 5px 50%: #ffff0000, #ff0000ff"},
          {"conic-gradient(red, blue)", "conic from 0deg centre 50% 50%: #ffff0000, #ff0000ff"},
          {"conic-gradient(from 90deg at 25% 75%, red, blue 50%)",
           "conic from 90deg at 25% 75%: #ffff0000, #ff0000ff 50%"},
          {"conic-gradient(red 90deg, blue 0.5turn)", "conic from 0deg centre 50% 50%: #ffff0000 25%, #ff0000ff 50%"},
          // Errors.
          {"radial-gradient(circle 10px 20px, red, blue)", "invalid"},
          {"radial-gradient(circle 10%, red, blue)", "invalid"},
          {"radial-gradient(ellipse 10px, red, blue)", "invalid"},
          {"radial-gradient(closest-side 10px, red, blue)", "invalid"},
          {"radial-gradient(circle circle, red, blue)", "invalid"},
          {"radial-gradient(-10px, red, blue)", "invalid"},
          {"radial-gradient(at, red, blue)", "invalid"},
          {"radial-gradient(at left right, red, blue)", "invalid"},
          {"radial-gradient(at top 10px, red, blue)", "invalid"},
          {"radial-gradient(at 10px left, red, blue)", "invalid"},
          {"radial-gradient(at 1px 2px 3px, red, blue)", "invalid"},
          {"conic-gradient(from, red, blue)", "invalid"},
          {"conic-gradient(from 10px, red, blue)", "invalid"},
          {"conic-gradient(red 10px, blue)", "invalid"},
          {"conic-gradient(45deg, red, blue)", "invalid"},
      });
}

// --------------------------------------------------------------- transforms

TEST(TransformList, Functions) {
  // Angles convert to degrees (0.5turn to 180, 100grad to 90, 1rad to 57.2958), scale percentages
  // become factors (50% to 0.5), and a bare 0 in perspective() becomes 0px.
  expect_cases<TransformFunction>(
      parse_transform_list, ListKind::Transforms, transform,
      {
          {"translate(10px)", "translate(10px)"},
          {"translate(10px, 50%) rotate(45deg)", "translate(10px,50%) | rotate(45)"},
          {"translateX(1em) translateY(-5%) translateZ(2px)", "translateX(1em) | translateY(-5%) | translateZ(2px)"},
          {"translate3d(1px, 2%, 3px)", "translate3d(1px,2%,3px)"},
          {"scale(2) scale(1.5, 50%)", "scale(2) | scale(1.5,0.5)"},
          {"scaleX(2) scaleY(0) scale3d(1, 2, 3)", "scaleX(2) | scaleY(0) | scale3d(1,2,3)"},
          {"rotate(0.5turn) rotateZ(0) rotate(-90deg)", "rotate(180) | rotateZ(0) | rotate(-90)"},
          {"skew(10deg) skew(10deg, 100grad) skewX(1rad) skewY(0)", "skew(10) | skew(10,90) | skewX(57.2958) | skewY(0)"},
          {"matrix(1, 0, 0, 1, 10, 20)", "matrix(1,0,0,1,10,20)"},
          {"perspective(100px) perspective(0)", "perspective(100px) | perspective(0px)"},
          {"  TRANSLATEX( 3px )  ", "translateX(3px)"},
          {"translate(1px)rotate(2deg)", "translate(1px) | rotate(2)"},
          // The end of the text closes an open function.
          {"translate(1px) rotate(2deg", "translate(1px) | rotate(2)"},
          // Errors: argument counts, kinds and separators, unknown functions.
          {"translate()", "invalid"},
          {"translate(1px, 2px, 3px)", "invalid"},
          {"translate(1px 2px)", "invalid"},
          {"translate(1px,)", "invalid"},
          {"translate(, 1px)", "invalid"},
          {"translate(5)", "invalid"},
          {"translateZ(10%)", "invalid"},
          {"translate3d(1px, 2px, 3%)", "invalid"},
          {"translate3d(1px, 2px)", "invalid"},
          {"scale(1px)", "invalid"},
          {"rotate(45)", "invalid"},
          {"rotate(10%)", "invalid"},
          {"skew(1deg, 2deg, 3deg)", "invalid"},
          {"matrix(1, 0, 0, 1, 10)", "invalid"},
          {"matrix(1, 0, 0, 1, 10px, 20)", "invalid"},
          {"perspective(-1px)", "invalid"},
          {"rotate3d(1, 1, 1, 45deg)", "invalid"},
          {"translate(calc(1px + 2px))", "invalid"},
          {"translate(1px), rotate(1deg)", "invalid"},
          {"translate(1px) 5px", "invalid"},
          {"foo", "invalid"},
          {"", "invalid"},
          {"scale(1e39)", "invalid"},
      });
}

// ------------------------------------------------------------------ filters

TEST(FilterList, Functions) {
  // Empty arguments take defaults: blur 0px, brightness, saturate and sepia 1, hue-rotate 0.
  // grayscale, invert and sepia are clamped to 1, so 150% and 2 both print as 1.
  expect_cases<FilterFunction>(
      parse_filter_list, ListKind::Filters, filter,
      {
          {"blur(4px)", "blur(4px)"},
          {"blur()", "blur(0px)"},
          {"blur(0)", "blur(0px)"},
          {"brightness(150%) contrast(0.5)", "brightness(1.5) | contrast(0.5)"},
          {"brightness() saturate()", "brightness(1) | saturate(1)"},
          {"saturate(3)", "saturate(3)"},
          // Full strength is as far as these go.
          {"grayscale(2) invert(150%) sepia(1.5)", "grayscale(1) | invert(1) | sepia(1)"},
          {"grayscale(0.25) invert(0) sepia()", "grayscale(0.25) | invert(0) | sepia(1)"},
          {"hue-rotate(90deg) hue-rotate(0) hue-rotate()", "hue-rotate(90) | hue-rotate(0) | hue-rotate(0)"},
          {"drop-shadow(1px 2px)", "drop-shadow(1px 2px 0px 0px currentcolor)"},
          {"drop-shadow(red 1px 2px 3px)", "drop-shadow(1px 2px 3px 0px #ffff0000)"},
          {"drop-shadow(1px 2px 3px rgba(0, 0, 0, 0.5)) blur(1px)",
           "drop-shadow(1px 2px 3px 0px #80000000) | blur(1px)"},
          {"BLUR(2PX)", "blur(2px)"},
          {"blur(1px) drop-shadow(1px 1px", "blur(1px) | drop-shadow(1px 1px 0px 0px currentcolor)"},
          // Errors.
          {"blur(10%)", "invalid"},
          {"blur(-1px)", "invalid"},
          {"blur(1px, 2px)", "invalid"},
          {"brightness(-1)", "invalid"},
          {"contrast(-10%)", "invalid"},
          {"opacity(1px)", "invalid"},
          {"hue-rotate(90)", "invalid"},
          {"drop-shadow(1px)", "invalid"},
          {"drop-shadow(1px 2px 3px 4px)", "invalid"},
          {"drop-shadow(1px 2px -3px)", "invalid"},
          {"drop-shadow(inset 1px 2px)", "invalid"},
          {"drop-shadow(1px, 2px)", "invalid"},
          {"drop-shadow()", "invalid"},
          {"url(x)", "invalid"},
          {"blur(1px) x", "invalid"},
      });
}

// ------------------------------------------------------------------- tracks

TEST(TrackList, Sizes) {
  // Each repeat() entry is followed by its pattern's tracks; a count too large for 32 bits is
  // clamped to 2147483647, while zero, negative or fractional counts and a nested repeat() are
  // refused.
  expect_cases<TrackSize>(
      tracks(), ListKind::Tracks, track,
      {
          {"100px 1fr auto", "100px | 1fr | auto"},
          {"50% 2.5fr 0fr min-content max-content", "50% | 2.5fr | 0fr | min-content | max-content"},
          {"1em 0 2FR", "1em | 0px | 2fr"},
          {"minmax(100px, 1fr) fit-content(40%)", "minmax(100px,1fr) | fit-content(40%)"},
          {"minmax(auto, max-content) minmax(min-content, 20px)", "minmax(auto,max-content) | minmax(min-content,20px)"},
          {"repeat(3, 1fr)", "repeat[3 x1] | 1fr"},
          {"10px repeat(2, 1fr minmax(10px, auto)) 20px", "10px | repeat[2 x2] | 1fr | minmax(10px,auto) | 20px"},
          {"repeat(auto-fill, minmax(100px, 1fr))", "repeat[auto-fill x1] | minmax(100px,1fr)"},
          {"repeat(auto-fit, 10px 20px) repeat(2, 1fr)", "repeat[auto-fit x2] | 10px | 20px | repeat[2 x1] | 1fr"},
          {"repeat(99999999999, 1px)", "repeat[2147483647 x1] | 1px"},
          {"1px repeat(2, 10px minmax(1px, 2px", "1px | repeat[2 x2] | 10px | minmax(1px,2px)"},
          // Errors.
          {"-10px", "invalid"},
          {"-1fr", "invalid"},
          {"5", "invalid"},
          {"10px, 20px", "invalid"},
          {"minmax(1fr, 10px)", "invalid"},
          {"minmax(10px)", "invalid"},
          {"minmax(10px, 20px, 30px)", "invalid"},
          {"fit-content(1fr)", "invalid"},
          {"fit-content(auto)", "invalid"},
          {"fit-content()", "invalid"},
          {"repeat(0, 10px)", "invalid"},
          {"repeat(-2, 10px)", "invalid"},
          {"repeat(2.5, 10px)", "invalid"},
          {"repeat(2, )", "invalid"},
          {"repeat(2)", "invalid"},
          {"repeat(2 10px)", "invalid"},
          {"repeat(2, repeat(2, 10px))", "invalid"},
          {"repeat(auto-fill, 10px) repeat(auto-fit, 10px)", "invalid"},
          {"repeat(auto-fill, 1fr)", "invalid"},
          {"repeat(auto-fill, auto)", "invalid"},
          {"repeat(auto-fit, fit-content(10px))", "invalid"},
          {"repeat(2, 10px, 20px)", "invalid"},
          {"[a] 10px", "invalid"},
          {"10px)", "invalid"},
          {"banana", "invalid"},
          {"", "invalid"},
      });
}

// With auto_tracks set, minmax() is still taken but any repeat() makes the whole list invalid.
TEST(TrackList, AutoTracksTakeNoRepeat) {
  expect_cases<TrackSize>(tracks(true), ListKind::Tracks, track,
                          {
                              {"100px minmax(10px, 1fr)", "100px | minmax(10px,1fr)"},
                              {"repeat(2, 10px)", "invalid"},
                          });
}

// A huge repeat() stays two items; only expanding sees the count, and that
// is capped without ever walking a billion repetitions.
TEST(TrackList, HugeRepeatIsKeptAsPatternAndCapped) {
  // One billion repetitions of a one-track pattern.
  const std::string input = "repeat(1000000000, 10px)";
  const std::vector<char> bytes(input.begin(), input.end());
  dom::Arena arena;
  Value value;
  ASSERT_EQ(parse_track_list(bytes.data(), bytes.size(), false, arena, value), ParseStatus::Ok);
  // Two items: the repeat header and its one pattern track, however large the count.
  ASSERT_EQ(value.count, 2u);
  const auto items = value.items<TrackSize>();
  EXPECT_EQ(items[0].kind, TrackKind::Repeat);
  EXPECT_EQ(items[0].repeat_count, 1000000000);
  // A small arena total shows the repetitions were not written out during parsing.
  EXPECT_LT(arena.total(), 256u);

  // The expanded count stops at track_count_max instead of multiplying out one billion.
  EXPECT_EQ(expanded_track_count(items), track_count_max);
  // Five spare default-constructed entries past the cap show whether expansion writes beyond it.
  std::vector<TrackSize> out(track_count_max + 5);
  EXPECT_EQ(expand_tracks(items, out.data(), out.size()), track_count_max);
  // The last slot below the cap holds a copy of the 10px pattern track as a single track.
  EXPECT_EQ(out[track_count_max - 1].kind, TrackKind::Single);
  EXPECT_EQ(out[track_count_max - 1].min.length, (Length{10.0f, Unit::Px}));
  // The copy past the cap is untouched.
  EXPECT_EQ(out[track_count_max].min.kind, TrackBreadthKind::Auto);
  // A buffer smaller than the expanded count limits the writes to its size: three here.
  EXPECT_EQ(expand_tracks(items, out.data(), 3), 3u);
}

// Checks the expanded count, the number of tracks written and, for short rows, their order.
TEST(TrackList, ExpandedCountsAndOrder) {
  struct Row {
    const char* input;
    std::size_t count;
    // nullptr for rows too long to write out, which are checked through their last track instead.
    const char* expanded;  // described, when short enough to write down
  };
  // auto-fill and auto-fit patterns are counted once, so "repeat(auto-fill, 10px 20px) 1fr" gives
  // 3. The three long rows would give 10001, 4999 × 2 + 2 × 2 = 10002, and 2147483647 × 3, and all
  // stop at 10000.
  const std::vector<Row> rows = {
      {"10px 20px", 2, "10px | 20px"},
      {"repeat(3, 1fr)", 3, "1fr | 1fr | 1fr"},
      {"5px repeat(2, 1fr 2fr) 6px", 6, "5px | 1fr | 2fr | 1fr | 2fr | 6px"},
      {"repeat(auto-fill, 10px 20px) 1fr", 3, "10px | 20px | 1fr"},
      {"repeat(5000, 1px) repeat(5000, 2px) 3px", 10000, nullptr},
      {"repeat(4999, 1px 2px) repeat(2, 3px 4px)", 10000, nullptr},
      {"repeat(2147483647, 1px 2px 3px)", 10000, nullptr},
  };
  for (const Row& row : rows) {
    const std::string input = row.input;
    dom::Arena arena;
    Value value;
    ASSERT_EQ(parse_track_list(input.data(), input.size(), false, arena, value), ParseStatus::Ok) << row.input;
    const auto items = value.items<TrackSize>();
    EXPECT_EQ(expanded_track_count(items), row.count) << row.input;
    // One slot more than expected, so a count that ran past row.count would show in written.
    std::vector<TrackSize> out(row.count + 1);
    const std::size_t written = expand_tracks(items, out.data(), out.size());
    EXPECT_EQ(written, row.count) << row.input;
    if (row.expanded) {
      // Builds a bare Value over the expanded buffer so join can render it; no arena or list kind
      // is set because join only reads the items.
      Value expanded;
      expanded.data = out.data();
      expanded.count = static_cast<std::uint32_t>(written);
      EXPECT_EQ(join(expanded, track), row.expanded) << row.input;
    }
    // Only the capped rows have count 10000, and for them the last written track shows that order
    // is kept up to the cap.
    if (row.count == 10000) {
      // The last track written is the one at the cap, in order.
      const std::string last = row.input == std::string("repeat(4999, 1px 2px) repeat(2, 3px 4px)") ? "4px"
                               : row.input == std::string("repeat(5000, 1px) repeat(5000, 2px) 3px") ? "2px"
                                                                                                    : "1px";
      EXPECT_EQ(track(out[written - 1]), last) << row.input;
    }
  }
}

// ------------------------------------------------------------- transitions

TEST(TransitionList, Entries) {
  // The first time is the duration and the second the delay; a list with only a time applies to
  // all; the timing function may come before the property; unknown names are kept with "?". A
  // negative duration, a third time, two properties or two timing functions make the list invalid.
  expect_cases<Transition>(
      parse_transition_list, ListKind::Transitions, transition,
      {
          {"opacity 200ms", "opacity 200ms ease 0ms"},
          // A zero duration stays apart from the delay.
          {"opacity 0s 500ms", "opacity 0ms ease 500ms"},
          {"1s", "all 1000ms ease 0ms"},
          {"all 1s linear -0.5s", "all 1000ms linear -500ms"},
          {"ease-in 2s width 1s", "width 2000ms ease-in 1000ms"},
          {"transform 1s steps(4, jump-none)", "transform 1000ms steps(4) 0ms"},
          {"color 1s cubic-bezier(0.1, 0.2, 0.3, 0.4)", "color 1000ms cubic-bezier(0.1,0.2,0.3,0.4) 0ms"},
          {"OPACITY 1S", "opacity 1000ms ease 0ms"},
          {"margin 1s", "?margin 1000ms ease 0ms"},
          {"my-thing 1s", "?my-thing 1000ms ease 0ms"},
          {"--glow 1s", "?--glow 1000ms ease 0ms"},
          {"word-wrap 1s", "overflow-wrap 1000ms ease 0ms"},
          {"opacity 1s, transform 2s ease-out 100ms", "opacity 1000ms ease 0ms | transform 2000ms ease-out 100ms"},
          {"none 1s", "?none 1000ms ease 0ms"},
          // Errors.
          {"opacity -1s", "invalid"},
          {"opacity 1s 2s 3s", "invalid"},
          {"opacity width 1s", "invalid"},
          {"opacity 1s ease linear", "invalid"},
          {"opacity 1s steps(0)", "invalid"},
          {"opacity 1s steps(1, jump-none)", "invalid"},
          {"opacity 1", "invalid"},
          {"opacity 1px", "invalid"},
          {"opacity 10%", "invalid"},
          {"opacity 1e39s", "invalid"},
          {"none, opacity 1s", "invalid"},
          {"opacity 1s, none", "invalid"},
          {"inherit 1s", "invalid"},
          {"opacity 1s,", "invalid"},
          {"opacity 1s,,width 1s", "invalid"},
          {"opacity 1s foo(1)", "invalid"},
          {"\"opacity\" 1s", "invalid"},
      });
}

// A long list is read in linear time into one block: the count and a few
// entries are checked; the CTest timeout catches a quadratic reader.
TEST(TransitionList, HundredThousandEntries) {
  // Builds 100000 entries that alternate between two forms, so the first, second and last entries
  // can each be checked.
  std::string input;
  const std::size_t count = 100000;
  for (std::size_t i = 0; i < count; ++i) {
    // Even indexes get the short form and odd ones the full form; 100000 is even, so the last
    // entry (index 99999) is the full form.
    input += i % 2 ? "transform 2s linear 1s" : "opacity 1s";
    if (i + 1 < count) input += ", ";
  }
  const std::vector<char> bytes(input.begin(), input.end());
  dom::Arena arena;
  Value value;
  // Reading must finish within the CTest timeout named above, so a reader that rescans earlier
  // entries fails here.
  ASSERT_EQ(parse_transition_list(bytes.data(), bytes.size(), arena, value), ParseStatus::Ok);
  // All 100000 entries are kept, none dropped or merged.
  ASSERT_EQ(value.count, count);
  const auto items = value.items<Transition>();
  EXPECT_EQ(transition(items[0]), "opacity 1000ms ease 0ms");
  EXPECT_EQ(transition(items[1]), "transform 2000ms linear 1000ms");
  EXPECT_EQ(transition(items[count - 1]), "transform 2000ms linear 1000ms");
  // One block for the list, the first chunk's slack at most beside it.
  EXPECT_LE(arena.total(), count * sizeof(Transition) + 64);
}

// -------------------------------------------------------------- animations

TEST(AnimationList, Entries) {
  // Each keyword fills the first free slot it can take; once that slot is taken the same keyword
  // is read as the name, so "linear ease 1s" uses linear for timing and names the animation ease.
  // none gives an empty name, and infinite prints as -1 iterations.
  expect_cases<Animation>(
      parse_animation_list, ListKind::Animations, animation,
      {
          {"spin 1s", "'spin' 1000ms ease 0ms x1 normal none"},
          {"spin 1s linear 200ms infinite alternate forwards",
           "'spin' 1000ms linear 200ms x-1 alternate forwards"},
          {"both 2 reverse-ish 3s", "'reverse-ish' 3000ms ease 0ms x2 normal both"},
          {"infinite 1s backwards ease-in-out fade", "'fade' 1000ms ease-in-out 0ms x-1 normal backwards"},
          {"none 1s", "'' 1000ms ease 0ms x1 normal none"},
          {"none", "'' 0ms ease 0ms x1 normal none"},
          // A keyword whose slot is taken is the name.
          {"none none", "'' 0ms ease 0ms x1 normal none"},
          {"linear ease 1s", "'ease' 1000ms linear 0ms x1 normal none"},
          {"forwards both", "'both' 0ms ease 0ms x1 normal forwards"},
          {"alternate normal", "'normal' 0ms ease 0ms x1 alternate none"},
          {"\"my anim\" 1s", "'my anim' 1000ms ease 0ms x1 normal none"},
          {"pulse 0.5s steps(2, start) 0.5 -1s", "'pulse' 500ms steps(2) -1000ms x0.5 normal none"},
          {"a 1s, b 2s 0s 3", "'a' 1000ms ease 0ms x1 normal none | 'b' 2000ms ease 0ms x3 normal none"},
          {"0 spin", "'spin' 0ms ease 0ms x0 normal none"},
          // Errors.
          {"spin slide 1s", "invalid"},
          {"spin -1s", "invalid"},
          {"spin 1s 2s 3s", "invalid"},
          {"spin -2", "invalid"},
          {"spin 1 2", "invalid"},
          {"spin 1px", "invalid"},
          {"spin 1s steps(0)", "invalid"},
          {"spin 1s linear cubic-bezier(0, 0, 1, 1)", "invalid"},
          {"initial 1s", "invalid"},
          {"spin 1s,", "invalid"},
          {"spin 50%", "invalid"},
          {"spin 1e39", "invalid"},
          {"spin #fff", "invalid"},
      });
}

// ------------------------------------------------------------------ hostile

// Functions opened 100 000 deep are refused without descending: each
// grammar's readers stop at the first argument they cannot take, and the
// counting passes keep depth as a number. A recursive reader would
// overflow the stack here.
TEST(ListHostile, DeepNestingIsRefused) {
  // Each row names a grammar, a prefix that brings the reader to a place where a function may
  // open, and the text repeated after it.
  struct Row {
    const char* name;
    Parser parse;
    std::string prefix;
    std::string repeated;
  };
  // Parser(...) wraps the plain parsing functions in the same std::function type that
  // box_shadows() and tracks() return.
  const std::vector<Row> rows = {
      {"shadow colour", box_shadows(), "1px 1px ", "rgb("},
      {"gradient", Parser(parse_image_list), "", "linear-gradient("},
      {"gradient stop", Parser(parse_image_list), "radial-gradient(red, ", "color-mix("},
      {"url", Parser(parse_image_list), "url(", "("},
      {"transform", Parser(parse_transform_list), "translate(", "("},
      {"transform calc", Parser(parse_transform_list), "translate(", "calc("},
      {"filter", Parser(parse_filter_list), "drop-shadow(1px 1px ", "hsl("},
      {"track", tracks(), "repeat(2, ", "minmax("},
      {"track parentheses", tracks(), "", "("},
      {"transition", Parser(parse_transition_list), "opacity 1s ", "steps("},
      {"animation", Parser(parse_animation_list), "spin ", "cubic-bezier("},
  };
  for (const Row& row : rows) {
    std::string input = row.prefix;
    // 100000 copies of the opener give nesting that depth, with no closing parentheses.
    for (int i = 0; i < 100000; ++i) input += row.repeated;
    const std::vector<char> bytes(input.begin(), input.end());
    dom::Arena arena;
    // A sentinel integer that must remain after the refusal.
    Value value = Value::make_integer(1);
    // Each deep input must be refused as Invalid, not reported as out of memory or accepted.
    EXPECT_EQ(row.parse(bytes.data(), bytes.size(), arena, value), ParseStatus::Invalid) << row.name;
    EXPECT_EQ(value.kind, ValueKind::Integer) << row.name;
  }
}

// ------------------------------------------------------------ out of memory

// A refused allocation leaves the value and the arena as they were, for
// each list kind and whichever of its allocations is refused.
TEST(ListOutOfMemory, LeavesValueUnchanged) {
  // One input per list kind, each needing several allocations, with the parser that reads it.
  struct Row {
    const char* input;
    Parser parse;
  };
  // The images row mixes a url, a linear and a radial gradient so that gradient and stop storage
  // are allocated as well as the list.
  const std::vector<Row> rows = {
      {"1px 1px red, 2px 2px", box_shadows()},
      {"url(a), linear-gradient(red, blue), radial-gradient(circle at top, red 1px 2px, blue)",
       Parser(parse_image_list)},
      {"translate(1px) rotate(2deg)", Parser(parse_transform_list)},
      {"blur(1px) drop-shadow(1px 1px red)", Parser(parse_filter_list)},
      {"10px repeat(2, 1fr)", tracks()},
      {"opacity 1s, unknown-thing 2s", Parser(parse_transition_list)},
      {"spin 1s, fade 2s", Parser(parse_animation_list)},
  };
  for (const Row& row : rows) {
    const std::string input = row.input;
    // Try each allocation in turn until one run needs no more than that.
    bool completed = false;
    // Fails allocation n on each pass; at most 19 allocations are tried, and the check after the
    // loop requires one run to finish before then.
    for (std::uint64_t n = 1; n < 20 && !completed; ++n) {
      dom::Arena arena(256);  // small chunks: each list item set asks the heap
      // A sentinel integer that a failed parse must leave as it is.
      Value value = Value::make_integer(5);
      ParseStatus status;
      {
        // The failure lasts only for this scope, so the checks below allocate normally.
        dom::ScopedAllocationFailure failure(n);
        status = row.parse(input.data(), input.size(), arena, value);
        // A failure still pending at the end means the parse needed fewer than n allocations; the
        // test treats such a run as complete.
        completed = dom::allocation_failure_pending();
      }
      // A run that never met the failure must succeed, and trying larger n would not reach any
      // other allocation.
      if (completed) {
        EXPECT_EQ(status, ParseStatus::Ok) << row.input;
        break;
      }
      // Otherwise the parse must report OutOfMemory, not Invalid or Ok.
      EXPECT_EQ(status, ParseStatus::OutOfMemory) << row.input << " failing allocation " << n;
      EXPECT_EQ(value.kind, ValueKind::Integer) << row.input;
      EXPECT_EQ(value.integer, 5) << row.input;
      // Blocks taken before the failure must not stay in the arena.
      EXPECT_EQ(arena.total(), 0u) << row.input;
    }
    // Fails if no n below 20 let the parse finish, which would mean some allocations were never
    // tested.
    EXPECT_TRUE(completed) << row.input;
  }
}

}  // namespace
}  // namespace dunmere::css
