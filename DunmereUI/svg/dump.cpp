/*
 * Renders an SvgDocument as line-oriented text: a header with size, view box and shape count, then
 * for each shape one line of element, paints, stroke style, opacities and matrix, followed by an
 * indented line of its path verbs and their points. Writer appends into the caller's buffer,
 * truncating but keeping it NUL-terminated, while still counting the full length. svg_dump
 * therefore returns the size the complete dump needs whatever the capacity, so a caller can
 * measure with capacity zero and call again with that length plus one.
 */
#include "svg/dump.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "svg/document.hpp"

namespace dunmere::svg {
namespace {

// Appends into a bounded buffer while counting the whole length.
class Writer {
 public:
  // With zero capacity the buffer is never touched, neither here nor in append; only the length is
  // counted.
  Writer(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (capacity_ > 0) buffer_[0] = '\0';
  }

  void text(const char* value) { append(value, std::strlen(value)); }

  void number(float value) {
    char digits[32];
    // %g keeps six significant digits: 0.1f prints as 0.1 and 1234567 as 1.23457e+06.
    const int written = std::snprintf(digits, sizeof digits, "%g", static_cast<double>(value));
    // snprintf reports the untruncated length, so the clamp keeps append inside digits.
    if (written > 0)
      append(digits,
             static_cast<std::size_t>(written) < sizeof digits ? static_cast<std::size_t>(written) : sizeof digits - 1);
  }

  void paint(const Paint& paint) {
    if (paint.kind == PaintKind::None) {
      text("none");
    } else if (paint.kind == PaintKind::CurrentColor) {
      text("currentcolor");
    } else {
      // #rrggbbaa is nine characters plus the terminator; for example argb 0x80FF0000 prints
      // #ff000080.
      char digits[16];
      // ARGB stored, #rrggbbaa shown, as CSS writes it.
      std::snprintf(digits, sizeof digits, "#%02x%02x%02x%02x", static_cast<unsigned>((paint.argb >> 16) & 0xFF),
                    static_cast<unsigned>((paint.argb >> 8) & 0xFF), static_cast<unsigned>(paint.argb & 0xFF),
                    static_cast<unsigned>(paint.argb >> 24));
      text(digits);
    }
  }

  std::size_t length() const { return length_; }

 private:
  void append(const char* value, std::size_t count) {
    // Copies only while room is left for the terminator: with capacity 8 and length 5, room is 2,
    // so appending "abc" copies "ab", puts NUL at index 7, and length becomes 8.
    if (length_ + 1 < capacity_) {
      const std::size_t room = capacity_ - 1 - length_;
      const std::size_t taken = count < room ? count : room;
      std::memcpy(buffer_ + length_, value, taken);
      buffer_[length_ + taken] = '\0';
    }
    // Counted even when nothing fits, which makes the returned length the size of the whole dump.
    length_ += count;
  }

  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

const char* element_name(ShapeElement element) {
  switch (element) {
    case ShapeElement::Path:
      return "path";
    case ShapeElement::Rect:
      return "rect";
    case ShapeElement::Circle:
      return "circle";
    case ShapeElement::Ellipse:
      return "ellipse";
    case ShapeElement::Line:
      return "line";
    case ShapeElement::Polyline:
      return "polyline";
    case ShapeElement::Polygon:
      return "polygon";
  }
  // Reached only for a value outside the seven enumerators.
  return "?";
}

}  // namespace

std::size_t svg_dump(const SvgDocument& document, char* buffer, std::size_t capacity) {
  Writer out(buffer, capacity);
  out.text("svg ");
  out.number(document.width);
  out.text(" ");
  out.number(document.height);
  out.text(" viewbox ");
  out.number(document.view_box.x);
  out.text(" ");
  out.number(document.view_box.y);
  out.text(" ");
  out.number(document.view_box.width);
  out.text(" ");
  out.number(document.view_box.height);
  char count[32];
  // The fixed text, at most 20 digits of a size_t, the newline and the terminator fit in 32.
  std::snprintf(count, sizeof count, " shapes %zu\n", document.shape_count);
  out.text(count);
  // These tables are indexed by the enums' underlying values, so their order must follow the enum
  // declarations, as kVerbs follows Move, Line, Cubic, Quadratic, Close.
  static constexpr const char* kCaps[] = {"butt", "round", "square"};
  static constexpr const char* kJoins[] = {"miter", "round", "bevel"};
  static constexpr const char* kRules[] = {"nonzero", "evenodd"};
  static constexpr const char* kVerbs[] = {"M", "L", "C", "Q", "Z"};
  for (const SvgShape& shape : document.shape_list()) {
    out.text(element_name(shape.element));
    out.text(" fill ");
    out.paint(shape.fill);
    out.text(" stroke ");
    out.paint(shape.stroke);
    out.text(" width ");
    out.number(shape.stroke_width);
    out.text(" cap ");
    out.text(kCaps[static_cast<int>(shape.cap)]);
    out.text(" join ");
    out.text(kJoins[static_cast<int>(shape.join)]);
    out.text(" rule ");
    out.text(kRules[static_cast<int>(shape.fill_rule)]);
    out.text(" opacity ");
    out.number(shape.opacity);
    out.text(" fill-opacity ");
    out.number(shape.fill_opacity);
    out.text(" stroke-opacity ");
    out.number(shape.stroke_opacity);
    out.text(" matrix ");
    const float matrix[6] = {shape.matrix.a, shape.matrix.b, shape.matrix.c,
                             shape.matrix.d, shape.matrix.e, shape.matrix.f};
    for (int i = 0; i < 6; ++i) {
      if (i > 0) out.text(" ");
      out.number(matrix[i]);
    }
    // The leading space here plus the one before each verb indents the path line by two: a Move to
    // (0,0) then a Line to (4,4) prints "  M 0 0 L 4 4".
    out.text("\n ");
    const auto points = document.points_of(shape);
    // One index walks the shape's points across all its verbs, each verb taking verb_points of
    // them in order.
    std::size_t next = 0;
    for (PathVerb verb : document.verbs_of(shape)) {
      out.text(" ");
      out.text(kVerbs[static_cast<int>(verb)]);
      // Stops when the shape's points run out, so a verb that claims more points than remain
      // prints only those there are.
      for (std::size_t i = 0; i < verb_points(verb) && next < points.size(); ++i, ++next) {
        out.text(" ");
        out.number(points[next].x);
        out.text(" ");
        out.number(points[next].y);
      }
    }
    out.text("\n");
  }
  // Excludes the terminator; a value of capacity or more means the buffer holds a cut-short dump.
  return out.length();
}

}  // namespace dunmere::svg
