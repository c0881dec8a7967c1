#pragma once
// The engine's SVG reader: icons and other vector pictures given to
// image_set become a document of shapes (path geometry, paint, transform)
// that painting draws at any size.
#include <cstddef>
#include <cstdint>

namespace dunmere::svg {

struct SvgDocument;  // svg/document.hpp

enum class SvgStatus : std::uint8_t {
  Ok = 0,
  NoSvgElement,  // nothing to draw: the text holds no svg element
  OutOfMemory,
};

// Reads `text` (UTF-8, `length` bytes, never past them). On Ok `out` owns
// a new document, freed with svg_destroy; otherwise `out` is untouched.
SvgStatus svg_parse(const char* text, std::size_t length, SvgDocument*& out);
void svg_destroy(SvgDocument* document);

// The intrinsic size in CSS pixels (24 x 24 when the text gives none).
float svg_width(const SvgDocument& document);
float svg_height(const SvgDocument& document);

}  // namespace dunmere::svg
