#pragma once
// A document's named pictures. The application registers bytes under a
// name; `img` elements and background layers refer to the name.
// Each entry keeps its own copy of the bytes, the intrinsic size, the parsed
// SVG when the bytes were SVG text, and a generation number renderers key
// their caches on. Names looked up before they are registered get an entry
// without data, flagged pending, so the request can be delivered later.
#include <cstddef>
#include <cstdint>

#include "dom/atoms.hpp"
#include "dom/document.hpp"
#include "dom/status.hpp"

namespace dunmere::svg {
struct SvgDocument;
}

namespace dunmere::dom {

struct ImageEntry {
  Atom name;  // case-sensitive: interned as given
  std::uint8_t* data;  // heap copy; null while pending
  std::size_t length;
  std::uint32_t width;  // intrinsic pixels; SVG: its size rounded, at least 1
  std::uint32_t height;
  svg::SvgDocument* svg;  // null for raster data
  std::uint64_t generation;  // 0 until registered
  bool requested;  // the pending request was handed to the application
  bool pending;    // looked up without data
};

struct ImageRegistry {
  // Open addressing on the name atom; a power of two, never more than half
  // full. Entries stay until the document goes.
  ImageEntry** slots;
  std::uint32_t slot_count;
  std::uint32_t entry_count;
  std::uint64_t last_generation;
};

}  // namespace dunmere::dom

namespace dunmere::image {

// Registers (or replaces) the picture `name`: SVG text is read by the
// engine's reader, anything else sized by the document's decoder (the
// header probe when the document has none). Marks the elements showing it:
// `img` elements with that src, and elements whose computed background
// layers name it. Any failure keeps the picture registered before.
EngineStatus register_image(Document* document, const char* name, std::size_t name_length, const void* data,
                            std::size_t data_length);

// The entry of `name` when it has data. Otherwise null, and a name not seen
// before gets a pending entry (quietly skipped when memory runs out: the
// lookup is repeated with the next layout).
const dom::ImageEntry* image_lookup(Document* document, dom::Atom name);
// The same for a name given as text (an attribute value).
const dom::ImageEntry* image_lookup(Document* document, const char* name, std::size_t name_length);
// The entry whatever its state, or null; never creates one.
const dom::ImageEntry* find_image(const Document* document, dom::Atom name);

// Whether the bytes read as SVG text: after a byte-order mark, white space,
// `<?...?>`, comments and other `<!...>` in any order comes `<svg` followed
// by white space, `>`, `/` or the end.
bool looks_like_svg(const char* text, std::size_t length);

// Frees the registry and everything in it; the document's pointer is
// cleared. Called once when the document goes.
void destroy_registry(Document* document);

}  // namespace dunmere::image
