#pragma once
// The reader's document as text, one line for the picture and two per
// shape, so tools and tests can show exactly what was read:
//   svg W H viewbox X Y W H shapes N
//   ELEMENT fill PAINT stroke PAINT width W cap CAP join JOIN rule RULE
//     opacity O fill-opacity O stroke-opacity O matrix A B C D E F
//     M x y L x y C x1 y1 x2 y2 x y Q x1 y1 x y Z
// (the second and third shape lines above are one line, the path on its
// own indented line). PAINT is none, currentcolor or #rrggbbaa; numbers
// are printed with %g.
#include <cstddef>

namespace dunmere::svg {

struct SvgDocument;

// Writes at most `capacity` bytes (the last one a NUL when capacity > 0)
// and returns the length of the whole text, as snprintf does.
std::size_t svg_dump(const SvgDocument& document, char* buffer, std::size_t capacity);

}  // namespace dunmere::svg
