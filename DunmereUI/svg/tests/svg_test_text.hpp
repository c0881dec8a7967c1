#pragma once
// Test helpers: a parse held by a smart pointer, and shapes written as
// short text so tables can compare whole geometries at once.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "svg/document.hpp"
#include "svg/svg.hpp"

namespace dunmere::svg::testing {

struct Destroy {
  void operator()(SvgDocument* document) const { svg_destroy(document); }
};
using DocumentPtr = std::unique_ptr<SvgDocument, Destroy>;

inline DocumentPtr parse(std::string_view text, SvgStatus* status = nullptr) {
  SvgDocument* document = nullptr;
  const SvgStatus result = svg_parse(text.data(), text.size(), document);
  if (status != nullptr) *status = result;
  return DocumentPtr(result == SvgStatus::Ok ? document : nullptr);
}

// "%g" with rounding noise below 1e-4 taken off, so "-0" and "2.9999999"
// do not make tables brittle.
inline std::string number(double value) {
  double rounded = value;
  if (value > -1e12 && value < 1e12)
    rounded = static_cast<double>(static_cast<long long>(value * 10000.0 + (value < 0 ? -0.5 : 0.5))) / 10000.0;
  if (rounded == 0.0) rounded = 0.0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", rounded);
  return buffer;
}

// "M 1 2 L 3 4 C ... Z", the shape's geometry in document order.
inline std::string path_text(const SvgDocument& document, const SvgShape& shape) {
  std::string text;
  const auto points = document.points_of(shape);
  std::size_t next = 0;
  for (PathVerb verb : document.verbs_of(shape)) {
    if (!text.empty()) text += ' ';
    static constexpr const char* kLetters[] = {"M", "L", "C", "Q", "Z"};
    text += kLetters[static_cast<int>(verb)];
    for (std::size_t i = 0; i < verb_points(verb); ++i, ++next) {
      text += ' ' + number(points[next].x) + ' ' + number(points[next].y);
    }
  }
  return text;
}

inline std::string paint_text(const Paint& paint) {
  if (paint.kind == PaintKind::None) return "none";
  if (paint.kind == PaintKind::CurrentColor) return "currentcolor";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%08x", static_cast<unsigned>(paint.argb));
  return buffer;
}

inline std::string matrix_text(const Matrix& m) {
  return number(m.a) + ' ' + number(m.b) + ' ' + number(m.c) + ' ' + number(m.d) + ' ' + number(m.e) + ' ' +
         number(m.f);
}

}  // namespace dunmere::svg::testing
