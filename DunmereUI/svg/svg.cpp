// The SVG reader: one forward scan over the markup. Groups are tracked by a
// depth counter apart from the styles kept for them, so no nesting depth
// and no stray end tag can push or pop past the stored levels; shapes
// become path geometry at once, in three growing lists the document keeps.
#include "svg/svg.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "css/color.hpp"
#include "dom/alloc.hpp"
#include "dom/ascii.hpp"
#include "svg/document.hpp"

namespace dunmere::svg {
namespace {

// Both the transform reader and the arc builder turn degrees into radians with this constant, and
// the arc builder also uses it to split a sweep into quarter turns.
constexpr double kPi = 3.14159265358979323846;
// Control-point distance of a quarter circle of radius 1 drawn as a cubic.
constexpr float kQuarterKappa = 0.5522847498f;
// The root svg element is level 0; groups below it are kept up to here.
constexpr std::size_t kStoredLevels = 32;

// A view into the markup that owns nothing; it points straight into the caller's text, which must
// therefore outlive every Text taken from it.
struct Text {
  const char* data = nullptr;
  std::size_t length = 0;
  // A null data pointer means the attribute was absent, while a non-null pointer with length 0
  // means it was present but empty (for example x=""), and callers treat these two cases
  // differently.
  bool present() const { return data != nullptr; }
};

// Only the five ASCII white-space characters count, so any other byte is part of a name or a
// value.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Works on the copy passed in, moving the start forward and shrinking the length, so the caller's
// text is untouched; an all-space text comes back with length 0.
Text trimmed(Text text) {
  while (text.length > 0 && is_space(text.data[0])) {
    ++text.data;
    --text.length;
  }
  while (text.length > 0 && is_space(text.data[text.length - 1])) --text.length;
  return text;
}

// An exact, case-sensitive comparison, used for element and attribute names.
bool same(Text text, const char* word) {
  const std::size_t length = std::strlen(word);
  return text.length == length && std::memcmp(text.data, word, length) == 0;
}

// The length check comes first, and two empty texts are equal without calling memcmp, so a null
// data pointer is never read.
bool same(Text text, Text other) {
  return text.length == other.length && (text.length == 0 || std::memcmp(text.data, other.data, text.length) == 0);
}

// ASCII letters compared without case (keywords in attributes and styles).
bool same_folded(Text text, const char* word) {
  const std::size_t length = std::strlen(word);
  if (text.length != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (dom::ascii_lower(text.data[i]) != word[i]) return false;
  return true;
}

// Compares only the first strlen(word) characters, so a value such as "URL(#a) red" matches
// "url(".
bool starts_folded(Text text, const char* word) {
  const std::size_t length = std::strlen(word);
  if (text.length < length) return false;
  return same_folded(Text{text.data, length}, word);
}

// ------------------------------------------------------------ numbers

// Doubles beyond a float's range become infinite rather than undefined.
float to_float(double value) {
  if (value > static_cast<double>(FLT_MAX)) return HUGE_VALF;
  if (value < -static_cast<double>(FLT_MAX)) return -HUGE_VALF;
  return static_cast<float>(value);
}

// A cursor over a bounded piece of text.
struct Cursor {
  // Half-open range: `at` is the next unread character and `end` is one past the last.
  const char* at;
  const char* end;
  bool done() const { return at >= end; }
  void skip_spaces() {
    while (at < end && is_space(*at)) ++at;
  }
  // White space, at most one comma, white space.
  void skip_separator() {
    skip_spaces();
    if (at < end && *at == ',') {
      ++at;
      skip_spaces();
    }
  }
  // Only tells whether a number might start here; read_number still decides, so a lone "-" passes
  // this test but does not read as a number.
  bool number_follows() const { return at < end && (is_digit(*at) || *at == '-' || *at == '+' || *at == '.'); }
};

// SVG's number: sign, digits with an optional fraction (or a fraction
// alone), an optional exponent. A second "." starts the next number, so
// "-.5.5" is two. Values too large for a float come back infinite; the
// callers decide what that means.
bool read_number(Cursor& cursor, float& out) {
  // Works on a local pointer and moves the cursor only on success, so a failed read leaves the
  // cursor where it was for the caller to stop at.
  const char* p = cursor.at;
  const char* const end = cursor.end;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  double mantissa = 0.0;
  long exponent = 0;
  // Counts digits only from the first non-zero one onward, so leading zeros as in "0000001" do not
  // use up the 18-digit budget that keeps the double mantissa exact.
  int significant = 0;
  bool digits = false;
  while (p < end && is_digit(*p)) {
    digits = true;
    // Integer digits beyond the budget are not added to the mantissa; instead each one raises the
    // exponent by one, so the magnitude stays right. The exponent cap keeps the long counter
    // bounded on absurdly long input.
    if (significant < 18) {
      mantissa = mantissa * 10.0 + (*p - '0');
      if (mantissa != 0.0) ++significant;
    } else if (exponent < 100000) {
      ++exponent;
    }
    ++p;
  }
  // A "." counts as a fraction only when a digit follows it, so in "-.5.5" the first number stops
  // at the second "." and the next read begins there.
  if (p < end && *p == '.' && p + 1 < end && is_digit(p[1])) {
    ++p;
    while (p < end && is_digit(*p)) {
      digits = true;
      if (significant < 18) {
        mantissa = mantissa * 10.0 + (*p - '0');
        if (mantissa != 0.0) ++significant;
        // Each fraction digit kept lowers the exponent by one. Worked example for "12.5e2": the
        // mantissa becomes 125 with exponent -1, then the "e2" adds 2, giving 125 × 10^1 = 1250.
        if (exponent > -100000) --exponent;
      }
      ++p;
    }
  } else if (p < end && *p == '.' && digits) {
    ++p;  // "5." is a number
  }
  // A sign with no digits, or a lone ".", is not a number, and the cursor stays where it was.
  if (!digits) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool exponent_negative = false;
    if (q < end && (*q == '+' || *q == '-')) {
      exponent_negative = *q == '-';
      ++q;
    }
    // An "e" without a following digit is not an exponent: p is not advanced, so the "e" stays for
    // the caller and the number ends before it.
    if (q < end && is_digit(*q)) {
      long written = 0;
      while (q < end && is_digit(*q)) {
        // Exponent digits past the cap are still consumed but no longer change the value, so a
        // huge exponent such as 1e99999 does not overflow the long; it yields an infinite or zero
        // float.
        if (written < 1000000) written = written * 10 + (*q - '0');
        ++q;
      }
      exponent += exponent_negative ? -written : written;
      p = q;
    }
  }
  double value = mantissa;
  // A zero mantissa skips pow, so "0e999999" stays 0 instead of becoming 0 × inf.
  if (mantissa != 0.0 && exponent != 0) value = mantissa * std::pow(10.0, static_cast<double>(exponent));
  out = to_float(negative ? -value : value);
  cursor.at = p;
  return true;
}

// The whole text as one finite number, with an optional "px".
bool parse_length(Text text, float& out) {
  // The number must use up the whole trimmed text apart from a literal lowercase "px". So "10px"
  // reads as 10, while "10 px", "10%" and "10em" are rejected and the caller keeps its fallback.
  text = trimmed(text);
  Cursor cursor{text.data, text.data + text.length};
  float value = 0.0f;
  if (!read_number(cursor, value) || !std::isfinite(value)) return false;
  const Text rest{cursor.at, static_cast<std::size_t>(cursor.end - cursor.at)};
  if (rest.length != 0 && !same(rest, "px")) return false;
  out = value;
  return true;
}

float length_or(Text text, float fallback) {
  float value = fallback;
  // Gives the fallback both for an absent attribute and for one that does not parse, so callers
  // cannot tell these two apart.
  if (text.present() && parse_length(text, value)) return value;
  return fallback;
}

// An opacity: a number or a percentage, clamped to 0-1.
bool parse_opacity(Text text, float& out) {
  text = trimmed(text);
  Cursor cursor{text.data, text.data + text.length};
  float value = 0.0f;
  // Infinite values are accepted here and clamped below (so 1e99 becomes 1); only NaN is refused.
  if (!read_number(cursor, value) || std::isnan(value)) return false;
  // A percentage is divided by 100, so "50%" gives 0.5 and "150%" clamps to 1.
  if (cursor.at < cursor.end && *cursor.at == '%') {
    ++cursor.at;
    value /= 100.0f;
  }
  if (cursor.at != cursor.end) return false;
  // Any out-of-range value is clamped: -1 gives 0 and 2 gives 1. A value that fails to read leaves
  // `out` as it was.
  out = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
  return true;
}

// ------------------------------------------------------------ transforms

Matrix multiply(const Matrix& m, const Matrix& n) {
  // Returns m·n for affine matrices stored as a b c d e f (x' = a·x + c·y + e, y' = b·x + d·y +
  // f). Applying the result to a point applies n first and then m.
  return Matrix{m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
                m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.e) &&
         std::isfinite(m.f);
}

// A transform list; anything malformed (or overflowing) makes the whole
// list void.
bool parse_transform(Text text, Matrix& out) {
  // Functions are composed left to right into total = total·step, so the rightmost function in the
  // list acts on a point first. With translate(10,0) scale(2), the point (1,0) is scaled to (2,0)
  // and then moved to (12,0).
  Cursor cursor{text.data, text.data + text.length};
  Matrix total;
  cursor.skip_spaces();
  while (!cursor.done()) {
    const char* name = cursor.at;
    // A function name is a run of ASCII letters, matched case-sensitively below; an empty name
    // fails only later, at the "(" check or in the name match.
    while (cursor.at < cursor.end &&
           ((*cursor.at >= 'a' && *cursor.at <= 'z') || (*cursor.at >= 'A' && *cursor.at <= 'Z')))
      ++cursor.at;
    const Text function{name, static_cast<std::size_t>(cursor.at - name)};
    cursor.skip_spaces();
    if (cursor.done() || *cursor.at != '(') return false;
    ++cursor.at;
    float values[6] = {};
    int count = 0;
    cursor.skip_spaces();
    while (!cursor.done() && *cursor.at != ')') {
      // More than six arguments can never be valid, so reading stops before the values array would
      // overflow.
      if (count == 6) return false;
      if (!read_number(cursor, values[count]) || !std::isfinite(values[count])) return false;
      ++count;
      cursor.skip_separator();
    }
    // The text ran out before a ")", so the whole list is void and `out` is left unchanged.
    if (cursor.done()) return false;
    ++cursor.at;  // ")"
    Matrix step;
    // This float radians factor is used only by the skew functions; rotate converts its angle in
    // double.
    const float degrees_to_radians = static_cast<float>(kPi / 180.0);
    // Each name accepts only the listed argument counts; for example translate takes 1 or 2 and
    // rotate takes 1 or 3, and any other count voids the list.
    if (same(function, "matrix") && count == 6) {
      step = Matrix{values[0], values[1], values[2], values[3], values[4], values[5]};
    } else if (same(function, "translate") && (count == 1 || count == 2)) {
      step.e = values[0];
      step.f = count == 2 ? values[1] : 0.0f;
    } else if (same(function, "scale") && (count == 1 || count == 2)) {
      step.a = values[0];
      step.d = count == 2 ? values[1] : values[0];
    } else if (same(function, "rotate") && (count == 1 || count == 3)) {
      const double angle = static_cast<double>(values[0]) * kPi / 180.0;
      const float cosine = static_cast<float>(std::cos(angle));
      const float sine = static_cast<float>(std::sin(angle));
      // For a y-down coordinate system, a positive angle turns the x axis toward the y axis.
      step = Matrix{cosine, sine, -sine, cosine, 0.0f, 0.0f};
      if (count == 3) {
        const Matrix there{1.0f, 0.0f, 0.0f, 1.0f, values[1], values[2]};
        const Matrix back{1.0f, 0.0f, 0.0f, 1.0f, -values[1], -values[2]};
        // rotate(a, cx, cy) moves the point so that (cx, cy) is at the origin, rotates it there,
        // and moves it back; because the rightmost matrix acts first, `back` is applied first.
        step = multiply(multiply(there, step), back);
      }
    } else if (same(function, "skewX") && count == 1) {
      step.c = std::tan(values[0] * degrees_to_radians);
    } else if (same(function, "skewY") && count == 1) {
      step.b = std::tan(values[0] * degrees_to_radians);
    } else {
      return false;
    }
    // Non-finite results are not checked per step; one check at the end catches any overflow from
    // the whole product.
    total = multiply(total, step);
    cursor.skip_separator();
  }
  // `out` is written only on full success, so a bad transform leaves the caller's own_matrix as it
  // was.
  if (!finite(total)) return false;
  out = total;
  return true;
}

// ------------------------------------------------------------ lists

// A list the document keeps; grows by doubling through the engine heap.
template <class T>
struct List {
  T* items = nullptr;
  std::size_t count = 0;
  std::size_t capacity = 0;

  // Returns false when growing fails; count and items are then unchanged, so the entries pushed so
  // far remain valid.
  bool push(const T& item) {
    if (count == capacity && !grow()) return false;
    items[count++] = item;
    return true;
  }
  bool grow() {
    // Refusing to grow past half the addressable count guarantees that capacity × 2 × sizeof(T)
    // cannot wrap around.
    const std::size_t limit = static_cast<std::size_t>(-1) / sizeof(T) / 2;
    if (capacity > limit) return false;
    const std::size_t larger = capacity == 0 ? 16 : capacity * 2;
    void* block = dom::heap_allocate(larger * sizeof(T));
    if (block == nullptr) return false;
    // Moves entries by raw byte copy and frees the old block, so T must be a type that can be
    // copied byte for byte.
    if (count != 0) std::memcpy(block, static_cast<const void*>(items), count * sizeof(T));
    dom::heap_free(items);
    items = static_cast<T*>(block);
    capacity = larger;
    return true;
  }
  // Frees the block and resets the list; fill() empties the lists before the Reader is destroyed,
  // so this then frees nothing that the document holds.
  void release() {
    dom::heap_free(items);
    items = nullptr;
    count = capacity = 0;
  }
};

// ------------------------------------------------------------ styles

struct Style {
  // Defaults for the root's parent: a colour fill, no stroke, width 1, full opacity, butt caps,
  // miter joins and nonzero filling; style_of copies these and then overrides them level by level.
  Paint fill{PaintKind::Color, 0xFF000000u};
  Paint stroke{PaintKind::None, 0};
  float stroke_width = 1.0f;
  float opacity = 1.0f;
  float fill_opacity = 1.0f;
  float stroke_opacity = 1.0f;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  FillRule fill_rule = FillRule::NonZero;
  Matrix matrix;
};

// Used as an index into both Attributes::values and kAttributeNames, so the order of the two must
// match exactly.
enum Attribute : std::uint8_t {
  AttrWidth,
  AttrHeight,
  AttrViewBox,
  AttrD,
  AttrX,
  AttrY,
  AttrRx,
  AttrRy,
  AttrCx,
  AttrCy,
  AttrR,
  AttrX1,
  AttrY1,
  AttrX2,
  AttrY2,
  AttrPoints,
  AttrStyle,
  // The presentation properties, in the order of kPropertyNames.
  AttrFill,
  AttrStroke,
  AttrStrokeWidth,
  AttrOpacity,
  AttrFillOpacity,
  AttrStrokeOpacity,
  AttrStrokeLinecap,
  AttrStrokeLinejoin,
  AttrFillRule,
  AttrTransform,
  AttrCount,
};

// Attribute names are compared case-sensitively (viewBox must keep its capital B). In the style
// attribute, the same property names are compared without case.
constexpr const char* kAttributeNames[AttrCount] = {
    "width", "height", "viewBox", "d", "x", "y", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2", "points",
    "style",
    // presentation properties
    "fill", "stroke", "stroke-width", "opacity", "fill-opacity", "stroke-opacity", "stroke-linecap",
    "stroke-linejoin", "fill-rule", "transform"};

// Everything from here to AttrCount is a presentation property that style_of loops over; the
// attributes before it are geometry, plus the style attribute itself.
constexpr int kFirstProperty = AttrFill;

struct Attributes {
  // One slot per known attribute. Unknown attributes are dropped while the tag is read, and an
  // empty slot means the attribute was absent.
  Text values[AttrCount];
};

// Sets one presentation property of `style` from `value`; values that do
// not read leave the inherited one. Opacity and the transform are the
// element's own and are composed with the parent's by the caller.
void apply_property(int property, Text value, Style& style, float& own_opacity, Matrix& own_matrix) {
  // The value arrives trimmed, so keyword checks such as "none" or "round" tolerate surrounding
  // spaces.
  value = trimmed(value);
  switch (property) {
    case AttrFill:
    case AttrStroke: {
      // Fill and stroke share one parser. A value that is not "none", not a url() reference and
      // not a colour css::parse_color accepts leaves the inherited paint in place.
      Paint& paint = property == AttrFill ? style.fill : style.stroke;
      if (same_folded(value, "none")) {
        paint = Paint{PaintKind::None, 0};
      } else if (starts_folded(value, "url(")) {
        // Paint servers are not drawn: the fallback after the reference,
        // if any, else nothing.
        const char* close = static_cast<const char*>(std::memchr(value.data, ')', value.length));
        // Worked example: "url(#g) red" yields a trimmed fallback of "red" and so a red colour
        // paint, while "url(#g)" alone, or with "none" after it, yields no paint.
        Text fallback{};
        if (close != nullptr)
          fallback = trimmed(Text{close + 1, value.length - static_cast<std::size_t>(close + 1 - value.data)});
        paint = Paint{PaintKind::None, 0};
        // A fallback that css::parse_color rejects still leaves the paint as none, not as the
        // inherited paint.
        if (fallback.length != 0 && !same_folded(fallback, "none")) {
          if (auto color = css::parse_color(fallback.data, fallback.length))
            paint = color->current ? Paint{PaintKind::CurrentColor, 0} : Paint{PaintKind::Color, color->argb};
        }
      } else if (auto color = css::parse_color(value.data, value.length)) {
        paint = color->current ? Paint{PaintKind::CurrentColor, 0} : Paint{PaintKind::Color, color->argb};
      }
      return;
    }
    case AttrStrokeWidth: {
      float width = 0.0f;
      // Negative or non-finite widths are ignored, while a width of 0 is accepted.
      if (parse_length(value, width) && width >= 0.0f) style.stroke_width = width;
      return;
    }
    case AttrOpacity:
      // Opacity goes into the element's own value, which style_of multiplies by the parent's. Fill
      // and stroke opacity replace the inherited values instead of multiplying them.
      parse_opacity(value, own_opacity);
      return;
    case AttrFillOpacity:
      parse_opacity(value, style.fill_opacity);
      return;
    case AttrStrokeOpacity:
      parse_opacity(value, style.stroke_opacity);
      return;
    case AttrStrokeLinecap:
      // Each keyword is tested separately; an unknown keyword matches none of them and the
      // inherited cap stays.
      if (same_folded(value, "butt")) style.cap = LineCap::Butt;
      if (same_folded(value, "round")) style.cap = LineCap::Round;
      if (same_folded(value, "square")) style.cap = LineCap::Square;
      return;
    case AttrStrokeLinejoin:
      if (same_folded(value, "miter")) style.join = LineJoin::Miter;
      if (same_folded(value, "round")) style.join = LineJoin::Round;
      if (same_folded(value, "bevel")) style.join = LineJoin::Bevel;
      return;
    case AttrFillRule:
      if (same_folded(value, "nonzero")) style.fill_rule = FillRule::NonZero;
      if (same_folded(value, "evenodd")) style.fill_rule = FillRule::EvenOdd;
      return;
    case AttrTransform:
      // A malformed transform leaves own_matrix as it was, so the element takes its parent's
      // placement unchanged.
      parse_transform(value, own_matrix);
      return;
    default:
      return;
  }
}

// The element's style: its parent's, then its presentation attributes,
// then the declarations of its `style` attribute, which win.
Style style_of(const Style& parent, const Attributes& attributes) {
  // The copy carries every inherited value; only opacity and the matrix are rebuilt at the end
  // from the parent and the element's own values.
  Style style = parent;
  // Start values for the element's own part; they stay in place when the element sets neither
  // opacity nor transform.
  float own_opacity = 1.0f;
  Matrix own_matrix;
  // Properties are applied in enum order, not in the order they appear in the markup; each
  // attribute slot holds only the first occurrence.
  for (int property = kFirstProperty; property < AttrCount; ++property)
    if (attributes.values[property].present())
      apply_property(property, attributes.values[property], style, own_opacity, own_matrix);
  const Text declarations = attributes.values[AttrStyle];
  if (declarations.present()) {
    const char* p = declarations.data;
    const char* const end = declarations.data + declarations.length;
    while (p < end) {
      // Declarations are split at each ';'; a piece without ':' is skipped, and an empty tail
      // after the last ';' is harmless.
      const char* stop = static_cast<const char*>(std::memchr(p, ';', static_cast<std::size_t>(end - p)));
      if (stop == nullptr) stop = end;
      const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<std::size_t>(stop - p)));
      if (colon != nullptr) {
        const Text name = trimmed(Text{p, static_cast<std::size_t>(colon - p)});
        // A quoted value containing ';' is split there as well, since no quoting is tracked.
        Text value = trimmed(Text{colon + 1, static_cast<std::size_t>(stop - colon - 1)});
        // "!important" changes nothing here: a style declaration already
        // wins over the attribute.
        if (value.length >= 10 && same_folded(Text{value.data + value.length - 10, 10}, "!important"))
          value = trimmed(Text{value.data, value.length - 10});
        // A repeated declaration applies every time in source order, so the last one wins. A name
        // that is not a presentation property, such as "width", matches nothing.
        for (int property = kFirstProperty; property < AttrCount; ++property)
          if (same_folded(name, kAttributeNames[property]))
            apply_property(property, value, style, own_opacity, own_matrix);
      }
      // The step past the ';' can land on end, which ends the loop.
      p = stop + 1;
    }
  }
  // Group opacity composes: a half-transparent shape in a half-transparent
  // group shows at a quarter.
  style.opacity = parent.opacity * own_opacity;
  // A product that overflows keeps the parent's placement.
  const Matrix composed = multiply(parent.matrix, own_matrix);
  // The element's own transform acts first and the parent's after it, so a child's translate
  // happens in its parent's coordinates.
  if (finite(composed)) style.matrix = composed;
  return style;
}

// ------------------------------------------------------------ the reader

enum class Element : std::uint8_t {
  Svg,
  Group,
  Path,
  Rect,
  Circle,
  Ellipse,
  Line,
  Polyline,
  Polygon,
  Skipped,  // drawn never, content included
  Other,
};

// Element names are matched exactly and case-sensitively; anything unlisted is Other, which is
// ignored while its children are still read.
Element element_of(Text name) {
  struct Entry {
    const char* name;
    Element element;
  };
  static constexpr Entry kElements[] = {
      {"svg", Element::Svg},
      {"g", Element::Group},
      {"path", Element::Path},
      {"rect", Element::Rect},
      {"circle", Element::Circle},
      {"ellipse", Element::Ellipse},
      {"line", Element::Line},
      {"polyline", Element::Polyline},
      {"polygon", Element::Polygon},
      {"defs", Element::Skipped},
      {"symbol", Element::Skipped},
      {"clipPath", Element::Skipped},
      {"mask", Element::Skipped},
      {"marker", Element::Skipped},
      {"pattern", Element::Skipped},
      {"linearGradient", Element::Skipped},
      {"radialGradient", Element::Skipped},
      {"title", Element::Skipped},
      {"desc", Element::Skipped},
      {"metadata", Element::Skipped},
      {"style", Element::Skipped},
      {"text", Element::Skipped},
      {"filter", Element::Skipped},
      {"switch", Element::Skipped},
      {"foreignObject", Element::Skipped},
  };
  // A linear scan over a small fixed table, done once per start tag.
  for (const Entry& entry : kElements)
    if (same(name, entry.name)) return entry.element;
  return Element::Other;
}

class Reader {
 public:
  // Only keeps pointers into the caller's text, which must stay alive and unchanged until run()
  // and fill() are done.
  Reader(const char* text, std::size_t length) : text_(text), end_(text + length) {}
  ~Reader() { release(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // False only when memory ran out.
  bool run();
  // Reports whether a root svg start tag was found at all; svg_parse turns a false here into
  // NoSvgElement.
  bool root_seen() const { return root_seen_; }
  void fill(SvgDocument& document);
  // Also called by the destructor, so on any failed parse the three lists are freed automatically.
  void release() {
    shapes_.release();
    verbs_.release();
    points_.release();
  }

 private:
  const char* find(const char* from, const char* pattern, std::size_t length) const;
  void start_tag(Text name, const Attributes& attributes, bool self_closing);
  void end_tag(Text name);
  void read_root(const Attributes& attributes);

  // Geometry of the shape being read.
  bool emit(PathVerb verb, const PathPoint* points, std::size_t count);
  bool move_to(float x, float y);
  bool line_to(float x, float y);
  bool cubic_to(float x1, float y1, float x2, float y2, float x, float y);
  bool quadratic_to(float x1, float y1, float x, float y);
  bool close();
  bool arc_to(float rx, float ry, float rotation, bool large, bool sweep, float x, float y);
  // Before drawing after a close, the figure starts again where it began.
  bool reopen();

  bool read_path(Text data);
  bool read_points(Text data, bool closed);
  bool read_rect(const Attributes& attributes);
  bool read_ellipse(float cx, float cy, float rx, float ry);
  void read_shape(Element element, const Attributes& attributes);

  // Bounds of the whole markup; every scan in run() and find() stays below end_.
  const char* text_;
  const char* end_;
  bool root_seen_ = false;
  // Set when the root svg element closes or is self-closing; run() then stops scanning.
  bool finished_ = false;
  // Sticky: set by the first failed push and checked by every builder and by run(), so one
  // allocation failure fails the whole parse.
  bool out_of_memory_ = false;
  // Open group levels, the root svg included; only the first kStoredLevels
  // keep a style.
  std::size_t depth_ = 0;
  // levels_[k] is the style at depth k+1. Groups nested deeper than the stored levels are still
  // counted in depth_, but their attributes are ignored, and shapes under them use the last stored
  // style.
  Style levels_[kStoredLevels];
  // Inside a skipped element: its name and how many of the same name are open.
  Text skipped_{};
  // Only nested elements with the same name as the skipped one are counted, so inside <defs> a
  // nested <defs> raises the count and other tags are ignored.
  std::size_t skip_depth_ = 0;

  // Filled only by read_root, which runs once for the first svg start tag.
  float width_ = 0.0f;
  float height_ = 0.0f;
  ViewBox view_box_{};

  // Shared by all shapes: each SvgShape records its first index and count in verbs_ and points_.
  List<SvgShape> shapes_;
  List<PathVerb> verbs_;
  List<PathPoint> points_;

  // Current point, figure start, last control point and whether the last
  // command may be reflected from (cubic or quadratic).
  float x_ = 0.0f, y_ = 0.0f, start_x_ = 0.0f, start_y_ = 0.0f;
  // Set by close() and cleared by move_to(); reopen() reads it to start a new figure when drawing
  // continues after a Z.
  bool figure_closed_ = false;
};

// Finds the first full occurrence of the pattern in [from, end_): memchr finds each candidate
// first character, and memcmp checks the rest only when enough text remains.
const char* Reader::find(const char* from, const char* pattern, std::size_t length) const {
  while (from < end_) {
    const char* hit = static_cast<const char*>(std::memchr(from, pattern[0], static_cast<std::size_t>(end_ - from)));
    if (hit == nullptr || static_cast<std::size_t>(end_ - hit) < length) return nullptr;
    if (std::memcmp(hit, pattern, length) == 0) return hit;
    from = hit + 1;
  }
  return nullptr;
}

// Single pass over the text: each '<' starts a comment, a declaration, an end tag or a start tag.
// Nothing between tags is read, so text content is never looked at.
bool Reader::run() {
  const char* p = text_;
  while (p < end_ && !finished_ && !out_of_memory_) {
    const char* open = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end_ - p)));
    if (open == nullptr) break;
    p = open + 1;
    // Comments are skipped up to "-->"; an unclosed comment swallows the rest of the text.
    if (end_ - p >= 3 && std::memcmp(p, "!--", 3) == 0) {
      const char* close = find(p + 3, "-->", 3);
      p = close == nullptr ? end_ : close + 3;
      continue;
    }
    // Declarations and processing instructions ("<!...", "<?...") end at the first '>'.
    if (p < end_ && (*p == '!' || *p == '?')) {
      const char* close = static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end_ - p)));
      p = close == nullptr ? end_ : close + 1;
      continue;
    }
    // An end tag's name runs to white space or '>', and everything else up to the next '>' is
    // skipped.
    if (p < end_ && *p == '/') {
      const char* name = ++p;
      while (p < end_ && !is_space(*p) && *p != '>') ++p;
      const Text tag{name, static_cast<std::size_t>(p - name)};
      const char* close = static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end_ - p)));
      p = close == nullptr ? end_ : close + 1;
      end_tag(tag);
      continue;
    }
    const char* name = p;
    while (p < end_ && !is_space(*p) && *p != '/' && *p != '>' && *p != '<') ++p;
    const Text tag{name, static_cast<std::size_t>(p - name)};
    // p already points just past the '<', so the scan continues from the next character.
    if (tag.length == 0) continue;  // a stray "<"
    Attributes attributes{};
    bool self_closing = false;
    bool closed = false;
    // Reads attributes until '>' or "/>"; a lone '/' that is not followed by '>' is skipped as
    // noise.
    while (p < end_) {
      while (p < end_ && is_space(*p)) ++p;
      if (p >= end_) break;
      if (*p == '>') {
        ++p;
        closed = true;
        break;
      }
      if (*p == '/') {
        ++p;
        if (p < end_ && *p == '>') {
          ++p;
          self_closing = closed = true;
          break;
        }
        continue;
      }
      const char* attribute = p;
      while (p < end_ && !is_space(*p) && *p != '=' && *p != '>' && *p != '/') ++p;
      const Text attribute_name{attribute, static_cast<std::size_t>(p - attribute)};
      // A stray character in name position is stepped over one at a time, so reading always moves
      // forward.
      if (attribute_name.length == 0) {
        ++p;  // a stray "=" or quote
        continue;
      }
      while (p < end_ && is_space(*p)) ++p;
      Text value{p, 0};
      if (p < end_ && *p == '=') {
        ++p;
        while (p < end_ && is_space(*p)) ++p;
        // A quoted value runs to the matching quote with no escapes, so it may contain '>' or the
        // other kind of quote. An unclosed quote runs to the end of the text.
        if (p < end_ && (*p == '"' || *p == '\'')) {
          const char quote = *p++;
          const char* close = static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(end_ - p)));
          if (close == nullptr) close = end_;
          value = Text{p, static_cast<std::size_t>(close - p)};
          p = close == end_ ? end_ : close + 1;
        } else {
          const char* start = p;
          while (p < end_ && !is_space(*p) && *p != '>') ++p;
          // "d=M0,0/>": the slash closes the tag.
          if (p < end_ && *p == '>' && p > start && p[-1] == '/') {
            value = Text{start, static_cast<std::size_t>(p - 1 - start)};
            ++p;
            self_closing = closed = true;
          } else {
            value = Text{start, static_cast<std::size_t>(p - start)};
          }
        }
      }
      // Inside a skipped element only the tag names matter, so attributes are not recorded.
      if (skip_depth_ == 0) {
        // The first of repeated attributes counts.
        for (int index = 0; index < AttrCount; ++index) {
          if (same(attribute_name, kAttributeNames[index])) {
            if (!attributes.values[index].present()) attributes.values[index] = value;
            break;
          }
        }
      }
      // Set either by '>' or by the unquoted-value case where "/>" ends the tag.
      if (closed) break;
    }
    // A tag cut off by the end of the text still counts, as if closed.
    start_tag(tag, attributes, self_closing);
  }
  // A document that ends before its root closes still counts; only running out of memory fails
  // here.
  return !out_of_memory_;
}

void Reader::read_root(const Attributes& attributes) {
  float width = 0.0f;
  float height = 0.0f;
  // A width or height that fails to read counts as absent.
  const bool has_width = attributes.values[AttrWidth].present() && parse_length(attributes.values[AttrWidth], width);
  const bool has_height =
      attributes.values[AttrHeight].present() && parse_length(attributes.values[AttrHeight], height);
  bool box_valid = false;
  ViewBox box;
  if (attributes.values[AttrViewBox].present()) {
    const Text text = attributes.values[AttrViewBox];
    Cursor cursor{text.data, text.data + text.length};
    float values[4] = {};
    int count = 0;
    cursor.skip_spaces();
    // Reads up to four finite numbers; anything extra, or any leftover text, fails the done()
    // check and the whole box is void.
    while (count < 4 && read_number(cursor, values[count]) && std::isfinite(values[count])) {
      ++count;
      cursor.skip_separator();
    }
    cursor.skip_spaces();
    // Both box sizes must be positive, so "0 0 0 24" is rejected like a malformed box.
    if (count == 4 && cursor.done() && values[2] > 0.0f && values[3] > 0.0f) {
      box = ViewBox{values[0], values[1], values[2], values[3]};
      box_valid = true;
    }
  }
  // A positive width and height win. Without a valid viewBox the box becomes 0 0 width height, so
  // user units equal pixels.
  if (has_width && has_height && width > 0.0f && height > 0.0f) {
    width_ = width;
    height_ = height;
    view_box_ = box_valid ? box : ViewBox{0.0f, 0.0f, width, height};
  } else if (box_valid) {
    width_ = box.width;
    height_ = box.height;
    view_box_ = box;
  } else {
    // With no usable size or box at all, the document becomes a 24 by 24 square.
    width_ = height_ = 24.0f;
    view_box_ = ViewBox{0.0f, 0.0f, 24.0f, 24.0f};
  }
  // The root's presentation attributes, including its transform, form level 0, and every shape and
  // group inherits from them.
  levels_[0] = style_of(Style{}, attributes);
}

void Reader::start_tag(Text name, const Attributes& attributes, bool self_closing) {
  // While skipping, only a start tag of the same name (not self-closing) nests deeper, and the
  // matching end tags in end_tag bring the count back to 0.
  if (skip_depth_ != 0) {
    if (!self_closing && same(name, skipped_)) ++skip_depth_;
    return;
  }
  const Element element = element_of(name);
  // Everything before the first svg start tag is ignored, including shapes.
  if (!root_seen_) {
    if (element != Element::Svg) return;
    root_seen_ = true;
    read_root(attributes);
    // From here on, depth_ counts open levels with the root as 1, so levels_[depth_ - 1] is the
    // innermost style.
    depth_ = 1;
    if (self_closing) finished_ = true;
    return;
  }
  switch (element) {
    // A nested svg is handled as a plain group; its size and viewBox are not read.
    case Element::Svg:
    case Element::Group: {
      // A self-closing group adds no level and, having no children, affects nothing.
      if (self_closing) return;
      const std::size_t level = depth_;
      ++depth_;
      // The level is counted even when it is too deep to store, so its end tag still balances.
      if (level < kStoredLevels) levels_[level] = style_of(levels_[level - 1], attributes);
      return;
    }
    case Element::Skipped:
      // A self-closing skipped element has no content, so skipping does not start.
      if (!self_closing) {
        skipped_ = name;
        skip_depth_ = 1;
      }
      return;
    case Element::Other:
      return;
    default:
      // Shapes are never containers: their end tags are ignored in end_tag, and children inside
      // them are read as if they were siblings.
      read_shape(element, attributes);
      return;
  }
}

void Reader::end_tag(Text name) {
  // An end tag whose name differs from the skipped element is ignored while skipping.
  if (skip_depth_ != 0) {
    if (same(name, skipped_)) --skip_depth_;
    return;
  }
  // An end tag before the root, or a name other than "g" or "svg", changes nothing.
  if (!root_seen_) return;
  const bool group = same(name, "g");
  const bool svg = same(name, "svg");
  if (!group && !svg) return;
  // Either end tag closes the innermost level, so a "</svg>" can close a g, and the reverse.
  if (depth_ > 1) {
    --depth_;
  } else if (svg) {
    finished_ = true;  // the root closed: nothing after it is drawn
  }
  // A "</g>" with only the root open closes nothing.
}

// Returns false both for a non-finite point and for a failed push. Callers tell the two apart
// through out_of_memory_, which only the push failure sets.
bool Reader::emit(PathVerb verb, const PathPoint* points, std::size_t count) {
  // Sums of huge coordinates can overflow; painting gets finite points
  // only, so such a segment ends the shape's geometry like bad data.
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
  // The comma expression sets the flag and then returns false. A push that fails after the verb
  // was stored leaves extra entries, but the parse fails anyway.
  if (!verbs_.push(verb)) return out_of_memory_ = true, false;
  for (std::size_t i = 0; i < count; ++i)
    if (!points_.push(points[i])) return out_of_memory_ = true, false;
  return true;
}

// Sets both the current point and the figure start, which Z and reopen() return to.
bool Reader::move_to(float x, float y) {
  const PathPoint point{x, y};
  x_ = start_x_ = x;
  y_ = start_y_ = y;
  figure_closed_ = false;
  return emit(PathVerb::Move, &point, 1);
}

// After a Z, the next segment first emits a Move back to the figure start, so each figure in the
// verb list begins with a Move.
bool Reader::reopen() {
  if (!figure_closed_) return true;
  return move_to(start_x_, start_y_);
}

bool Reader::line_to(float x, float y) {
  if (!reopen()) return false;
  const PathPoint point{x, y};
  x_ = x;
  y_ = y;
  return emit(PathVerb::Line, &point, 1);
}

bool Reader::cubic_to(float x1, float y1, float x2, float y2, float x, float y) {
  if (!reopen()) return false;
  const PathPoint points[3] = {{x1, y1}, {x2, y2}, {x, y}};
  x_ = x;
  y_ = y;
  return emit(PathVerb::Cubic, points, 3);
}

bool Reader::quadratic_to(float x1, float y1, float x, float y) {
  if (!reopen()) return false;
  const PathPoint points[2] = {{x1, y1}, {x, y}};
  x_ = x;
  y_ = y;
  return emit(PathVerb::Quadratic, points, 2);
}

// A second Z in a row emits nothing, so "ZZ" yields one Close.
bool Reader::close() {
  if (figure_closed_) return true;
  x_ = start_x_;
  y_ = start_y_;
  figure_closed_ = true;
  return emit(PathVerb::Close, nullptr, 0);
}

// The endpoint arc as up to four cubics of at most a quarter turn each,
// after the centre form of SVG's implementation notes.
bool Reader::arc_to(float rx_in, float ry_in, float rotation, bool large, bool sweep, float x, float y) {
  // The endpoints are kept in double for the centre computation; only the cubic control points are
  // narrowed back to float.
  const double x1 = x_, y1 = y_, x2 = x, y2 = y;
  if (x1 == x2 && y1 == y2) return true;  // an arc to its own start draws nothing
  // Negative radii are used by their size, and a zero radius makes the arc a straight line.
  double rx = std::fabs(static_cast<double>(rx_in));
  double ry = std::fabs(static_cast<double>(ry_in));
  if (rx == 0.0 || ry == 0.0) return line_to(x, y);
  // The rotation in degrees becomes the ellipse's x-axis angle; fmod keeps huge angles from losing
  // precision in cos and sin.
  const double phi = std::fmod(static_cast<double>(rotation), 360.0) * kPi / 180.0;
  const double cosine = std::cos(phi), sine = std::sin(phi);
  const double half_dx = (x1 - x2) / 2.0, half_dy = (y1 - y2) / 2.0;
  const double x1p = cosine * half_dx + sine * half_dy;
  const double y1p = -sine * half_dx + cosine * half_dy;
  // Radii too small to reach the end point grow until they just do.
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // Example: from (0,0) to (10,0) with rx = ry = 2 gives lambda = 25/4, so both radii grow by 2.5
  // to 5, which is exactly half the distance.
  if (lambda > 1.0) {
    const double scale = std::sqrt(lambda);
    rx *= scale;
    ry *= scale;
  }
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double denominator = rx2 * y1p * y1p + ry2 * x1p * x1p;
  // Rounding can make the ratio slightly negative, or NaN, when the radii were just grown; it is
  // set to 0 so the centre falls on the chord's midpoint.
  double ratio = denominator > 0.0 ? (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / denominator : 0.0;
  if (!(ratio > 0.0)) ratio = 0.0;
  double coefficient = std::sqrt(ratio);
  // Of the two possible centres, the flags pick the one that makes the arc go the requested way
  // around.
  if (large == sweep) coefficient = -coefficient;
  // Worked example: from (0,0) to (10,0) with r = 5 and sweep = 1 gives x1p = -5, y1p = 0, a ratio
  // of 0, and a centre at (5,0).
  const double cxp = coefficient * rx * y1p / ry;
  const double cyp = -coefficient * ry * x1p / rx;
  const double cx = cosine * cxp - sine * cyp + (x1 + x2) / 2.0;
  const double cy = sine * cxp + cosine * cyp + (y1 + y2) / 2.0;
  // The turn from the start vector to the end vector, signed: for very
  // large radii both point almost the same way, and a difference of two
  // angles could round to the wrong side of zero (a full turn).
  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  // The start angle is measured on the unit circle of the unrotated, unscaled ellipse, the same
  // space in which point_at and tangent_at take their angles.
  const double start = std::atan2(uy, ux);
  // atan2 of the cross and dot products gives the turn directly in (-π, π]. The flag then forces
  // the direction: in the example, u = (-1,0) and v = (1,0) give π, which stays π for sweep = 1.
  double sweep_angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  if (sweep && sweep_angle < 0.0) sweep_angle += 2.0 * kPi;
  if (!sweep && sweep_angle > 0.0) sweep_angle -= 2.0 * kPi;
  // Degenerate input that still produces non-finite values falls back to a straight line to the
  // end point.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(sweep_angle)) return line_to(x, y);
  // The 1e-9 keeps an exact quarter turn from rounding up to two segments; the half turn in the
  // example gives 2 segments of π/2 each.
  int segments = static_cast<int>(std::ceil(std::fabs(sweep_angle) / (kPi / 2.0) - 1e-9));
  if (segments < 1) segments = 1;
  if (segments > 4) segments = 4;
  const double step = sweep_angle / segments;
  // The standard cubic handle length for a unit arc of `step`; for a quarter turn, 4/3·tan(π/8) ≈
  // 0.5523, which matches kQuarterKappa.
  const double handle = 4.0 / 3.0 * std::tan(step / 4.0);
  auto point_at = [&](double angle, double& px, double& py) {
    const double ex = rx * std::cos(angle), ey = ry * std::sin(angle);
    px = cx + cosine * ex - sine * ey;
    py = cy + sine * ex + cosine * ey;
  };
  auto tangent_at = [&](double angle, double& tx, double& ty) {
    const double ex = -rx * std::sin(angle), ey = ry * std::cos(angle);
    tx = cosine * ex - sine * ey;
    ty = sine * ex + cosine * ey;
  };
  // Each cubic starts where the last one ended, and its handles run along the ellipse's tangents
  // scaled by `handle`.
  double from_x = x1, from_y = y1;
  for (int i = 0; i < segments; ++i) {
    const double a1 = start + step * i;
    const double a2 = start + step * (i + 1);
    double t1x, t1y, t2x, t2y, to_x, to_y;
    tangent_at(a1, t1x, t1y);
    tangent_at(a2, t2x, t2y);
    // The last segment ends exactly on the requested point, so rounding in point_at cannot leave a
    // gap before the next command.
    if (i == segments - 1) {
      to_x = x2;
      to_y = y2;
    } else {
      point_at(a2, to_x, to_y);
    }
    if (!cubic_to(to_float(from_x + handle * t1x), to_float(from_y + handle * t1y), to_float(to_x - handle * t2x),
                  to_float(to_y - handle * t2y), to_float(to_x), to_float(to_y)))
      return false;
    from_x = to_x;
    from_y = to_y;
  }
  return true;
}

// Path data. A command whose arguments do not read (a missing number, or
// one that is not finite such as 1e99999) ends the path before it: what
// came before is kept.
bool Reader::read_path(Text data) {
  // A parse error ends the path but keeps what was drawn, so this returns false only when memory
  // ran out.
  Cursor cursor{data.data, data.data + data.length};
  char command = 0;
  float control_x = 0.0f, control_y = 0.0f;  // last control point, for S and T
  char previous = 0;                         // the last command drawn, upper case
  cursor.skip_spaces();
  while (!cursor.done()) {
    const char c = *cursor.at;
    // A letter selects the command; numbers without a letter repeat the last command with new
    // arguments.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      command = c;
      ++cursor.at;
      // Clearing bit 0x20 turns an ASCII lower-case letter into upper case; the original letter is
      // kept in `command` to tell relative from absolute.
      const char upper = static_cast<char>(c & ~0x20);
      // Anything drawn before a first move would have no start point, so data that does not begin
      // with M or m yields no geometry.
      if (previous == 0 && upper != 'M') return true;  // data must start with a move
      if (upper == 'Z') {
        if (!close()) return !out_of_memory_;
        previous = 'Z';
        cursor.skip_separator();
        continue;
      }
      // An unknown letter ends the path, which keeps the kArguments lookup below within the
      // letters it covers.
      if (std::strchr("MLHVCSQTA", upper) == nullptr) return true;
      cursor.skip_spaces();
    } else if (command == 0 || (command & ~0x20) == 'Z' || !cursor.number_follows()) {
      return true;
    }
    // Relative coordinates are offsets from the current point as it was when this command started,
    // not as it is partway through.
    const bool relative = command >= 'a';
    const char upper = static_cast<char>(command & ~0x20);
    // After a Z, x_ and y_ hold the figure start, so an "m" that follows is measured from there.
    const float base_x = relative ? x_ : 0.0f;
    const float base_y = relative ? y_ : 0.0f;
    float v[7] = {};
    // Argument counts indexed by letter minus 'A', from A through V; letters that are not commands
    // hold 0 and are never looked up.
    static constexpr int kArguments[] = {/*A*/ 7, 0, /*C*/ 6, 0,       0,       0,      0, /*H*/ 1,
                                         0,       0, 0,       /*L*/ 2, /*M*/ 2, 0,      0, 0,
                                         /*Q*/ 4, 0, /*S*/ 4, /*T*/ 2, 0,       /*V*/ 1};
    // The strchr check above, and the Z and non-letter checks, ensure upper is one of M L H V C S
    // Q T A here.
    const int count = kArguments[upper - 'A'];
    for (int i = 0; i < count; ++i) {
      if (i > 0) cursor.skip_separator();
      // Example: "a5 5 0 1110 0" reads flags 1 and 1, then x = 10 and y = 0, because each flag is
      // a single character.
      if (upper == 'A' && (i == 3 || i == 4)) {
        // Flags are one character each, even with nothing after them.
        if (cursor.done() || (*cursor.at != '0' && *cursor.at != '1')) return true;
        v[i] = *cursor.at == '1' ? 1.0f : 0.0f;
        ++cursor.at;
        continue;
      }
      // One argument that fails to read drops the whole command, but the segments before it are
      // kept.
      if (!read_number(cursor, v[i]) || !std::isfinite(v[i])) return true;
    }
    bool drawn = true;
    switch (upper) {
      case 'M':
        // A failed move leaves `command` as M; since `drawn` is false, the path ends anyway.
        drawn = move_to(base_x + v[0], base_y + v[1]);
        // Further pairs after a move are lines.
        command = relative ? 'l' : 'L';
        break;
      case 'L':
        drawn = line_to(base_x + v[0], base_y + v[1]);
        break;
      case 'H':
        drawn = line_to(base_x + v[0], y_);
        break;
      case 'V':
        drawn = line_to(x_, base_y + v[0]);
        break;
      case 'C':
        control_x = base_x + v[2];
        control_y = base_y + v[3];
        drawn = cubic_to(base_x + v[0], base_y + v[1], control_x, control_y, base_x + v[4], base_y + v[5]);
        break;
      case 'S': {
        // Reflection needs the previous command to be a cubic. After any other command, the first
        // control point is the current point.
        const bool reflect = previous == 'C' || previous == 'S';
        const float x1 = reflect ? 2.0f * x_ - control_x : x_;
        const float y1 = reflect ? 2.0f * y_ - control_y : y_;
        control_x = base_x + v[0];
        control_y = base_y + v[1];
        drawn = cubic_to(x1, y1, control_x, control_y, base_x + v[2], base_y + v[3]);
        break;
      }
      case 'Q':
        control_x = base_x + v[0];
        control_y = base_y + v[1];
        drawn = quadratic_to(control_x, control_y, base_x + v[2], base_y + v[3]);
        break;
      case 'T': {
        const bool reflect = previous == 'Q' || previous == 'T';
        // The reflected control point is stored, so chained T commands keep reflecting the implied
        // control of each segment in turn.
        control_x = reflect ? 2.0f * x_ - control_x : x_;
        control_y = reflect ? 2.0f * y_ - control_y : y_;
        drawn = quadratic_to(control_x, control_y, base_x + v[0], base_y + v[1]);
        break;
      }
      case 'A':
        // A flag is set when its value is 1; v[3] and v[4] can only be 0 or 1 here.
        drawn = arc_to(v[0], v[1], v[2], v[3] != 0.0f, v[4] != 0.0f, base_x + v[5], base_y + v[6]);
        break;
      default:
        break;
    }
    // A non-finite point ends the path quietly; only running out of memory is passed up.
    if (!drawn) return !out_of_memory_;
    // An M records 'M', so an S or T straight after a move uses the current point as its first
    // control.
    previous = upper;
    cursor.skip_separator();
  }
  return true;
}

// Example: "0,0 10,0 10,10" gives Move, Line, Line, plus a Close when `closed` is set.
bool Reader::read_points(Text data, bool closed) {
  Cursor cursor{data.data, data.data + data.length};
  cursor.skip_spaces();
  bool first = true;
  while (!cursor.done()) {
    float x = 0.0f, y = 0.0f;
    if (!read_number(cursor, x) || !std::isfinite(x)) break;
    cursor.skip_separator();
    if (!read_number(cursor, y) || !std::isfinite(y)) break;  // an odd number drops the last
    cursor.skip_separator();
    // A non-finite result ends the list, but the points before it are kept.
    if (!(first ? move_to(x, y) : line_to(x, y))) return !out_of_memory_;
    first = false;
  }
  // A polygon with no points emits nothing at all, not even a Close.
  if (closed && !first) close();
  return !out_of_memory_;
}

// Relies on the current point and figure set up by read_shape, and returns false only through a
// failed builder call.
bool Reader::read_rect(const Attributes& attributes) {
  const float x = length_or(attributes.values[AttrX], 0.0f);
  const float y = length_or(attributes.values[AttrY], 0.0f);
  const float width = length_or(attributes.values[AttrWidth], 0.0f);
  const float height = length_or(attributes.values[AttrHeight], 0.0f);
  // The negated tests also reject NaN, so a rectangle with a zero, negative or unreadable size
  // draws nothing.
  if (!(width > 0.0f) || !(height > 0.0f)) return true;  // not drawn
  // -1 marks a radius as missing; parse_length can accept a negative value, which is then handled
  // the same way below.
  float rx = -1.0f, ry = -1.0f;
  if (attributes.values[AttrRx].present() && !parse_length(attributes.values[AttrRx], rx)) rx = -1.0f;
  if (attributes.values[AttrRy].present() && !parse_length(attributes.values[AttrRy], ry)) ry = -1.0f;
  // A missing or negative radius takes the other's.
  if (rx < 0.0f) rx = ry;
  if (ry < 0.0f) ry = rx;
  // Both radii missing or negative gives square corners.
  if (rx < 0.0f) rx = ry = 0.0f;
  // Example: rx = "5" with no ry on an 8 by 20 rectangle makes ry 5 and then clamps rx to 4.
  if (rx > width / 2.0f) rx = width / 2.0f;
  if (ry > height / 2.0f) ry = height / 2.0f;
  const float right = x + width, bottom = y + height;
  // One zero radius after clamping also gives square corners, since no curve could be drawn.
  if (rx == 0.0f || ry == 0.0f) {
    return move_to(x, y) && line_to(right, y) && line_to(right, bottom) && line_to(x, bottom) && close();
  }
  // Each corner is a quarter ellipse drawn as one cubic; the edges run between the corners,
  // starting right after the top-left corner.
  const float kx = rx * kQuarterKappa, ky = ry * kQuarterKappa;
  return move_to(x + rx, y) && line_to(right - rx, y) &&
         cubic_to(right - rx + kx, y, right, y + ry - ky, right, y + ry) && line_to(right, bottom - ry) &&
         cubic_to(right, bottom - ry + ky, right - rx + kx, bottom, right - rx, bottom) && line_to(x + rx, bottom) &&
         cubic_to(x + rx - kx, bottom, x, bottom - ry + ky, x, bottom - ry) && line_to(x, y + ry) &&
         cubic_to(x, y + ry - ky, x + rx - kx, y, x + rx, y) && close();
}

bool Reader::read_ellipse(float cx, float cy, float rx, float ry) {
  // NaN radii fail the positive test as well, so they draw nothing.
  if (!(rx > 0.0f) || !(ry > 0.0f)) return true;  // not drawn
  const float kx = rx * kQuarterKappa, ky = ry * kQuarterKappa;
  // Starts at the rightmost point and draws one quarter per cubic toward cy + ry first; with a
  // y-down axis, that is clockwise on screen.
  return move_to(cx + rx, cy) && cubic_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry) &&
         cubic_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy) &&
         cubic_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry) &&
         cubic_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy) && close();
}

// Geometry is added to the shared lists first; a shape entry that points at it is pushed only when
// at least one verb came out.
void Reader::read_shape(Element element, const Attributes& attributes) {
  const std::size_t first_verb = verbs_.count;
  const std::size_t first_point = points_.count;
  // The current point and figure are reset for each shape, so a relative first "m" is measured
  // from (0,0).
  x_ = y_ = start_x_ = start_y_ = 0.0f;
  figure_closed_ = false;
  const Attributes& a = attributes;
  ShapeElement kind = ShapeElement::Path;
  switch (element) {
    case Element::Path:
      if (a.values[AttrD].present()) read_path(a.values[AttrD]);
      break;
    case Element::Rect:
      kind = ShapeElement::Rect;
      read_rect(a);
      break;
    case Element::Circle: {
      kind = ShapeElement::Circle;
      const float r = length_or(a.values[AttrR], 0.0f);
      read_ellipse(length_or(a.values[AttrCx], 0.0f), length_or(a.values[AttrCy], 0.0f), r, r);
      break;
    }
    case Element::Ellipse: {
      kind = ShapeElement::Ellipse;
      // A radius present but unreadable stays at -1 and is not copied from the other, so the
      // ellipse is not drawn.
      float rx = length_or(a.values[AttrRx], -1.0f);
      float ry = length_or(a.values[AttrRy], -1.0f);
      // One radius given: the other is the same.
      if (!a.values[AttrRx].present()) rx = ry;
      if (!a.values[AttrRy].present()) ry = rx;
      read_ellipse(length_or(a.values[AttrCx], 0.0f), length_or(a.values[AttrCy], 0.0f), rx, ry);
      break;
    }
    case Element::Line:
      kind = ShapeElement::Line;
      // A line of zero length still emits a Move and a Line, and becomes a shape.
      if (move_to(length_or(a.values[AttrX1], 0.0f), length_or(a.values[AttrY1], 0.0f)))
        line_to(length_or(a.values[AttrX2], 0.0f), length_or(a.values[AttrY2], 0.0f));
      break;
    case Element::Polyline:
    case Element::Polygon:
      kind = element == Element::Polygon ? ShapeElement::Polygon : ShapeElement::Polyline;
      // Polyline and polygon share one reader; only a polygon gets a closing Z.
      if (a.values[AttrPoints].present()) read_points(a.values[AttrPoints], element == Element::Polygon);
      break;
    default:
      return;
  }
  // The builders stop at a segment that is not finite, keeping what came
  // before; running out of memory fails the whole parse.
  if (out_of_memory_) return;
  if (verbs_.count == first_verb) return;  // nothing to draw
  // The style is computed only for shapes that draw. Under groups nested deeper than the stored
  // levels, the last stored level is the parent.
  const Style style = style_of(levels_[depth_ - 1 < kStoredLevels ? depth_ - 1 : kStoredLevels - 1], attributes);
  SvgShape shape;
  shape.element = kind;
  shape.fill = style.fill;
  shape.stroke = style.stroke;
  shape.stroke_width = style.stroke_width;
  shape.opacity = style.opacity;
  shape.fill_opacity = style.fill_opacity;
  shape.stroke_opacity = style.stroke_opacity;
  shape.cap = style.cap;
  shape.join = style.join;
  shape.fill_rule = style.fill_rule;
  shape.matrix = style.matrix;
  // The ranges are offsets, not pointers, so they stay valid when the lists grow and move.
  shape.first_verb = first_verb;
  shape.verb_count = verbs_.count - first_verb;
  shape.first_point = first_point;
  shape.point_count = points_.count - first_point;
  // A failed push leaves this shape's verbs and points in the lists without a shape entry; the
  // parse then fails as a whole.
  if (!shapes_.push(shape)) out_of_memory_ = true;
}

// Hands the three blocks over to the document, then empties the lists so that release() in the
// destructor does not free them.
void Reader::fill(SvgDocument& document) {
  document.width = width_;
  document.height = height_;
  document.view_box = view_box_;
  document.shapes = shapes_.items;
  document.shape_count = shapes_.count;
  document.verbs = verbs_.items;
  document.verb_count = verbs_.count;
  document.points = points_.items;
  document.point_count = points_.count;
  shapes_ = {};
  verbs_ = {};
  points_ = {};
}

}  // namespace

// `out` is written only on success; on any failure it keeps whatever the caller put there.
SvgStatus svg_parse(const char* text, std::size_t length, SvgDocument*& out) {
  // A null text is read as empty, which finds no root and so gives NoSvgElement.
  if (text == nullptr) length = 0;
  // The document block is taken before parsing and freed again on failure; the Reader's destructor
  // frees the list blocks on every path.
  void* block = dom::heap_allocate(sizeof(SvgDocument));
  if (block == nullptr) return SvgStatus::OutOfMemory;
  Reader reader(text, length);
  const bool read = reader.run();
  SvgStatus status = SvgStatus::Ok;
  if (!read) {
    status = SvgStatus::OutOfMemory;
  } else if (!reader.root_seen()) {
    status = SvgStatus::NoSvgElement;
  }
  SvgDocument* document = nullptr;
  if (status == SvgStatus::Ok) {
    // The object is built with placement new in engine-heap memory, so it must be destroyed with
    // svg_destroy, not delete.
    document = new (block) SvgDocument();
    reader.fill(*document);
  } else {
    dom::heap_free(block);
  }
  if (document != nullptr) out = document;
  return status;
}

// Frees the three blocks handed over by fill(), runs the destructor explicitly because of the
// placement new, then frees the block itself; null does nothing.
void svg_destroy(SvgDocument* document) {
  if (document == nullptr) return;
  dom::heap_free(document->shapes);
  dom::heap_free(document->verbs);
  dom::heap_free(document->points);
  document->~SvgDocument();
  dom::heap_free(document);
}

// The size chosen by read_root: width and height when both are positive, else the viewBox size,
// else 24.
float svg_width(const SvgDocument& document) { return document.width; }
float svg_height(const SvgDocument& document) { return document.height; }

}  // namespace dunmere::svg
