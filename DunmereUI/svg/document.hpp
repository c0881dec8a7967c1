#pragma once
// What the SVG reader makes of a picture: its size, its view box and its
// shapes in document order, each with path geometry, paint and the one
// transform that places it. Painting maps the view box onto the target
// rectangle and draws each shape filled, then stroked.
#include <cstddef>
#include <cstdint>
#include <span>

namespace dunmere::svg {

// Path commands after reading: arcs have become cubic Béziers and every
// relative or shorthand form an absolute one.
enum class PathVerb : std::uint8_t {
  Move,       // 1 point
  Line,       // 1 point
  Cubic,      // 3 points: two controls, then the end
  Quadratic,  // 2 points: the control, then the end
  Close,      // no point
};

// Points each verb takes from the shape's point list.
constexpr std::size_t verb_points(PathVerb verb) {
  switch (verb) {
    case PathVerb::Move:
    case PathVerb::Line:
      return 1;
    case PathVerb::Cubic:
      return 3;
    case PathVerb::Quadratic:
      return 2;
    case PathVerb::Close:
      return 0;
  }
  return 0;
}

struct PathPoint {
  float x = 0.0f;
  float y = 0.0f;
};

enum class PaintKind : std::uint8_t {
  None,
  // The colour of the element showing the picture, known only when drawn.
  CurrentColor,
  Color,
};

struct Paint {
  PaintKind kind = PaintKind::None;
  std::uint32_t argb = 0;  // Color only: alpha in the top byte
  friend constexpr bool operator==(const Paint&, const Paint&) = default;
};

enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };
enum class FillRule : std::uint8_t { NonZero, EvenOdd };

// x' = a x + c y + e, y' = b x + d y + f (SVG's matrix(a b c d e f)).
struct Matrix {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;
  friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

// The element a shape was read from (its geometry is always a path).
enum class ShapeElement : std::uint8_t { Path, Rect, Circle, Ellipse, Line, Polyline, Polygon };

struct SvgShape {
  ShapeElement element = ShapeElement::Path;
  Paint fill;
  Paint stroke;
  float stroke_width = 1.0f;
  float opacity = 1.0f;
  float fill_opacity = 1.0f;
  float stroke_opacity = 1.0f;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  FillRule fill_rule = FillRule::NonZero;
  // The product of the enclosing groups' transforms and the shape's own.
  Matrix matrix;
  // Ranges in the document's verb and point lists.
  std::size_t first_verb = 0;
  std::size_t verb_count = 0;
  std::size_t first_point = 0;
  std::size_t point_count = 0;
};

struct ViewBox {
  float x = 0.0f;
  float y = 0.0f;
  float width = 24.0f;
  float height = 24.0f;
};

// Made by svg_parse, freed by svg_destroy; the lists are engine heap blocks
// the document owns.
struct SvgDocument {
  float width = 24.0f;
  float height = 24.0f;
  ViewBox view_box;
  SvgShape* shapes = nullptr;
  std::size_t shape_count = 0;
  PathVerb* verbs = nullptr;
  std::size_t verb_count = 0;
  PathPoint* points = nullptr;
  std::size_t point_count = 0;

  std::span<const SvgShape> shape_list() const { return {shapes, shape_count}; }
  std::span<const PathVerb> verbs_of(const SvgShape& shape) const {
    return {verbs + shape.first_verb, shape.verb_count};
  }
  std::span<const PathPoint> points_of(const SvgShape& shape) const {
    return {points + shape.first_point, shape.point_count};
  }
};

}  // namespace dunmere::svg
