#pragma once
// Parsed declaration values. A value is a small plain record; whatever does
// not fit in it (lists, calc() records, texts) lives in the arena the
// caller passed to the parser and is referenced by pointer and count, so a
// parsed block is freed all at once with its arena and nothing needs a
// destructor.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "css/calc.hpp"
#include "css/color.hpp"
#include "css/keywords.hpp"
#include "css/length.hpp"
#include "css/properties.hpp"
#include "css/timing.hpp"

namespace dunmere::css {

// Bytes in an arena (not NUL-terminated).
struct TextRef {
  const char* data = nullptr;
  std::uint32_t length = 0;
  std::string_view view() const { return data ? std::string_view(data, length) : std::string_view(); }
};

enum class ValueKind : std::uint8_t {
  None = 0,  // no value
  // `keyword`. Also inherit, initial and unset on any property.
  Keyword,
  // `number` with `unit`. Length properties store their `auto` as unit
  // Auto and their `none` as unit None (value 0).
  Length,
  // `number`: plain numbers (flex-grow, opacity, line-height factors,
  // font-weight, ...).
  Number,
  // `integer`: z-index, order, line-clamp, grid lines.
  Integer,
  // `argb`, or currentcolor when `current_color` is set.
  Color,
  // The value as written (trimmed) because it holds var(): `text()`.
  Unparsed,
  // `calc()` of a CalcValue in the arena.
  Calc,
  // Two numbers: `number` with `unit` and `number2` with `unit2`. Used by
  // two-value radii, positions (keywords turned into percentages: left and
  // top 0 %, center 50 %, right and bottom 100 %; x first), background
  // sizes (either may be Auto), translate, scale (unit None), aspect-ratio
  // (unit None, the two sides of the ratio) and border spacing.
  Pair,
  // A grid line `span n`: `integer` is n (>= 1).
  Span,
  // An identifier kept as text (`text()`): grid area and line names.
  Name,
  // Custom property text, trimmed, as written: `text()`.
  Text,
  // `count` items of the type `list` says, in source order: `items<T>()`.
  List,
};

enum class ListKind : std::uint8_t {
  None = 0,
  BoxShadows,    // Shadow
  TextShadows,   // Shadow (never inset, spread 0)
  Images,        // ImageLayer: background-image layers
  Transforms,    // TransformFunction
  Filters,       // FilterFunction
  Tracks,        // TrackSize (repeat() kept as pattern and count)
  AreaRows,      // TextRef: the strings of grid-template-areas, one per row
  Transitions,   // Transition
  Animations,    // Animation
  FontFamilies,  // TextRef: names without quotes
  Content,       // TextRef: decoded strings, concatenated when shown
};

struct Value {
  ValueKind kind = ValueKind::None;
  Unit unit = Unit::Px;
  Unit unit2 = Unit::Px;
  ListKind list = ListKind::None;
  KeywordId keyword = KeywordId::Unknown;
  bool current_color = false;
  float number = 0.0f;
  float number2 = 0.0f;
  std::int32_t integer = 0;
  std::uint32_t argb = 0;
  // List items, or text bytes for Unparsed, Name and Text.
  std::uint32_t count = 0;
  // List items, text bytes, or the CalcValue.
  const void* data = nullptr;

  template <class T>
  std::span<const T> items() const {
    return data ? std::span<const T>(static_cast<const T*>(data), count) : std::span<const T>();
  }
  std::string_view text() const {
    return data ? std::string_view(static_cast<const char*>(data), count) : std::string_view();
  }
  const CalcValue& calc() const { return *static_cast<const CalcValue*>(data); }
  Color color() const { return current_color ? Color::current_color() : Color::from_argb(argb); }
  Length length() const { return Length{number, unit}; }
  Length length2() const { return Length{number2, unit2}; }

  static Value make_keyword(KeywordId id) {
    Value v;
    v.kind = ValueKind::Keyword;
    v.keyword = id;
    return v;
  }
  static Value make_length(Length length) {
    Value v;
    v.kind = ValueKind::Length;
    v.number = length.value;
    v.unit = length.unit;
    return v;
  }
  static Value make_number(float number) {
    Value v;
    v.kind = ValueKind::Number;
    v.number = number;
    return v;
  }
  static Value make_integer(std::int32_t integer) {
    Value v;
    v.kind = ValueKind::Integer;
    v.integer = integer;
    return v;
  }
  static Value make_color(Color color) {
    Value v;
    v.kind = ValueKind::Color;
    v.argb = color.argb;
    v.current_color = color.current;
    return v;
  }
  static Value make_list(ListKind kind, const void* items, std::size_t count) {
    Value v;
    v.kind = ValueKind::List;
    v.list = kind;
    v.count = static_cast<std::uint32_t>(count);
    v.data = items;
    return v;
  }
  static Value make_pair(Length first, Length second) {
    Value v;
    v.kind = ValueKind::Pair;
    v.number = first.value;
    v.unit = first.unit;
    v.number2 = second.value;
    v.unit2 = second.unit;
    return v;
  }
};

// ------------------------------------------------------------- list items

struct Shadow {
  Length x;
  Length y;
  Length blur;    // 0 px when not given; never negative
  Length spread;  // 0 px when not given
  Color color = Color::current_color();  // currentcolor when not given
  bool inset = false;
};

struct ColorStop {
  Color color;
  bool has_position = false;
  Length position;  // px or %
};

enum class GradientKind : std::uint8_t { Linear, Radial, Conic };
enum class RadialShape : std::uint8_t { Ellipse, Circle };
enum class RadialExtent : std::uint8_t { FarthestCorner, ClosestSide, ClosestCorner, FarthestSide, Explicit };
// Sides named after "to" in a linear gradient; none means `angle` holds
// the direction.
enum GradientSide : std::uint8_t { SideTop = 1, SideRight = 2, SideBottom = 4, SideLeft = 8 };

struct Gradient {
  GradientKind kind = GradientKind::Linear;
  // Linear: the "to" sides (0 = use `angle`). Default direction: to bottom,
  // that is angle 180 with no sides.
  std::uint8_t to_sides = 0;
  RadialShape shape = RadialShape::Ellipse;
  RadialExtent extent = RadialExtent::FarthestCorner;
  // Linear: direction in degrees; conic: the "from" angle.
  float angle = 180.0f;
  // Radial with an Explicit extent: the radii (a circle uses size[0]).
  Length size[2];
  // Radial and conic "at": the centre (defaults 50 % 50 %).
  bool has_position = false;
  Length position[2] = {{50.0f, Unit::Percent}, {50.0f, Unit::Percent}};
  const ColorStop* stops = nullptr;
  std::uint32_t stop_count = 0;  // at least 2
};

enum class ImageKind : std::uint8_t { None, Url, Gradient };

struct ImageLayer {
  ImageKind kind = ImageKind::None;
  TextRef name;  // Url: the name given to url(), quotes removed
  const Gradient* gradient = nullptr;
};

// As written, so the value can be shown again the way it was given.
enum class TransformKind : std::uint8_t {
  Translate, TranslateX, TranslateY, TranslateZ, Translate3d,
  Scale, ScaleX, ScaleY, Scale3d,
  Rotate, RotateZ,
  Skew, SkewX, SkewY,
  Matrix, Perspective,
};

struct TransformFunction {
  TransformKind kind = TransformKind::Translate;
  std::uint8_t count = 0;  // arguments given
  // Lengths carry their unit; angles are degrees and numbers plain, both
  // with unit None.
  Length args[6];
};

enum class FilterKind : std::uint8_t {
  Blur, Brightness, Contrast, Grayscale, Saturate, Invert, Sepia, HueRotate, DropShadow,
};

struct FilterFunction {
  FilterKind kind = FilterKind::Blur;
  // The amount as a number (a percentage divided by 100); hue-rotate in
  // degrees.
  float amount = 0.0f;
  Length blur;    // Blur
  Shadow shadow;  // DropShadow (no inset, no spread)
};

enum class TrackBreadthKind : std::uint8_t { Length, Fr, Auto, MinContent, MaxContent };

struct TrackBreadth {
  TrackBreadthKind kind = TrackBreadthKind::Auto;
  Length length;  // Length: px or % (em resolved later); Fr: value, unit None
};

enum class TrackKind : std::uint8_t {
  Single,      // min == max: one breadth
  MinMax,      // minmax(min, max)
  FitContent,  // fit-content(length): the length in max
  Repeat,      // repeat(): the next `pattern_length` items are its pattern
};

enum class RepeatMode : std::uint8_t { Count, AutoFill, AutoFit };

struct TrackSize {
  TrackKind kind = TrackKind::Single;
  RepeatMode mode = RepeatMode::Count;
  TrackBreadth min;
  TrackBreadth max;
  // Repeat: how often (>= 1, as written, never expanded while parsing) and
  // how many following items form the pattern (>= 1; no nested repeat()).
  std::int32_t repeat_count = 0;
  std::uint32_t pattern_length = 0;
};

// Expanding a track list (layout does it) never yields more tracks than
// this, whatever repeat() asks for.
inline constexpr std::size_t track_count_max = 10000;

struct Transition {
  // Unknown (with `name` kept) for a property the engine does not know.
  PropertyId property = PropertyId::Unknown;
  bool all = false;  // `all` (also when no property is given)
  TextRef name;
  float duration_ms = 0.0f;
  float delay_ms = 0.0f;
  TimingFunction timing;  // ease when not given
};

enum class AnimationFill : std::uint8_t { None, Forwards, Backwards, Both };

struct Animation {
  TextRef name;  // empty for `none`
  float duration_ms = 0.0f;
  float delay_ms = 0.0f;
  TimingFunction timing;
  float iterations = 1.0f;  // -1 for infinite
  bool alternate = false;
  AnimationFill fill = AnimationFill::None;
};

// ------------------------------------------------------------ parsing

enum class ParseStatus : std::uint8_t {
  Ok = 0,
  Invalid,      // the declaration is dropped; nothing else changes
  OutOfMemory,  // the arena refused; the caller reports it
};

}  // namespace dunmere::css
