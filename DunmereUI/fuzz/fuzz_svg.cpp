// SVG text as image_set meets it, written by the fuzzer: the bytes are read
// by the engine's SVG reader and the document is written out as the dump
// tool shows it; then the same bytes are registered with image_set on a
// windowless view, twice under one name (the second replaces the first).
//
// Facts checked on the spot (a broken one ends the process with a message
// on stderr): a parse either gives a document or says why not, and only
// memory (which a fuzzer input never exhausts) or a missing svg element
// refuse it; the size and the view box are finite and positive; each
// shape's verbs and points lie inside the document's lists, start with a
// move, and take exactly the points their verbs need; every point, stroke
// width, opacity and matrix is finite; the dump is the same whether its
// buffer was large enough or cut short, and shows no "inf" or "nan";
// image_set either registers the bytes or refuses them with status 1 and a
// message of its own.
//
// Built by the fuzz preset as a libFuzzer executable; the native builds link
// the same entry into a test that replays corpus/fuzz_svg.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "dunmere/dunmere.hpp"
#include "svg/document.hpp"
#include "svg/dump.hpp"
#include "svg/svg.hpp"

namespace {

namespace svg = dunmere::svg;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz_svg: %s\n", what);
  std::abort();
}

void check(bool fact, const char* what) {
  if (!fact) fault(what);
}

bool finite(float value) { return std::isfinite(value); }

void check_document(const svg::SvgDocument& document) {
  check(finite(document.width) && document.width > 0 && finite(document.height) && document.height > 0,
        "size not finite and positive");
  const svg::ViewBox& box = document.view_box;
  check(finite(box.x) && finite(box.y) && finite(box.width) && box.width > 0 && finite(box.height) && box.height > 0,
        "view box not finite and positive");
  for (const svg::SvgShape& shape : document.shape_list()) {
    check(shape.first_verb <= document.verb_count && shape.verb_count <= document.verb_count - shape.first_verb,
          "verbs outside the list");
    check(shape.first_point <= document.point_count && shape.point_count <= document.point_count - shape.first_point,
          "points outside the list");
    check(shape.verb_count > 0, "a shape without geometry");
    const auto verbs = document.verbs_of(shape);
    check(verbs[0] == svg::PathVerb::Move, "geometry that does not start with a move");
    std::size_t needed = 0;
    for (svg::PathVerb verb : verbs) needed += svg::verb_points(verb);
    check(needed == shape.point_count, "verbs and points disagree");
    for (const svg::PathPoint& point : document.points_of(shape))
      check(finite(point.x) && finite(point.y), "a point that is not finite");
    check(finite(shape.stroke_width) && shape.stroke_width >= 0, "bad stroke width");
    for (float opacity : {shape.opacity, shape.fill_opacity, shape.stroke_opacity})
      check(opacity >= 0 && opacity <= 1, "opacity outside 0-1");
    const svg::Matrix& m = shape.matrix;
    check(finite(m.a) && finite(m.b) && finite(m.c) && finite(m.d) && finite(m.e) && finite(m.f),
          "a matrix that is not finite");
  }
}

void check_dump(const svg::SvgDocument& document) {
  const std::size_t length = svg::svg_dump(document, nullptr, 0);
  std::unique_ptr<char[]> full(new char[length + 1]);
  check(svg::svg_dump(document, full.get(), length + 1) == length, "dump length changes");
  check(std::strlen(full.get()) == length, "dump not written in full");
  const std::string_view text(full.get(), length);
  check(text.find("inf") == std::string_view::npos && text.find("nan") == std::string_view::npos,
        "dump shows a number that is not finite");
  const std::size_t cut = length / 2 + 1;
  std::unique_ptr<char[]> part(new char[cut]);
  check(svg::svg_dump(document, part.get(), cut) == length, "cut dump length changes");
  check(std::strlen(part.get()) == cut - 1 && std::memcmp(part.get(), full.get(), cut - 1) == 0,
        "cut dump differs from the full one");
}

// One view for the whole run, as an application keeps one per window.
dunmere::Document* shared_document() {
  static dunmere::View* view = dunmere::view_create();
  if (view == nullptr) fault("view_create failed");
  return dunmere::view_document(view);
}

void check_registration(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;  // a zero length is a bad argument by contract
  for (int round = 0; round < 2; ++round) {
    const dunmere::EngineStatus status = dunmere::image_set(shared_document(), "fuzz", 4, data, size);
    if (status == dunmere::EngineStatus::Ok) continue;
    check(status == dunmere::EngineStatus::BadArgument, "image_set refused with an unexpected status");
    check(std::strncmp(dunmere::last_error(), "image_set: ", 11) == 0, "image_set refused without its message");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  svg::SvgDocument* document = nullptr;
  const svg::SvgStatus status = svg::svg_parse(reinterpret_cast<const char*>(data), size, document);
  if (status != svg::SvgStatus::Ok) {
    check(status == svg::SvgStatus::NoSvgElement, "refused for memory");
    check(document == nullptr, "output written on failure");
  } else {
    check(document != nullptr, "no document on success");
    check_document(*document);
    check_dump(*document);
    svg::svg_destroy(document);
  }
  check_registration(data, size);
  return 0;
}
