#pragma once
// The HTML parser: one forgiving pass over UTF-8 text that builds the
// document's tree (implied html/head/body, raw-text elements, six named
// character references). Malformed markup is never an error.
#include <cstddef>

#include "dom/document.hpp"

namespace dunmere::html {

// Builds the tree of `text` into `document`, whose root has just been
// emptied (load_html does that and the dirty marking around the call).
// Nodes are linked without marking. Ends with html and body present.
// Out of memory: "html: out of memory", status 5, and whatever was built so
// far stays, consistent, in the tree (body may then be missing).
EngineStatus parse_html(Document* document, const char* text, std::size_t length);

}  // namespace dunmere::html
