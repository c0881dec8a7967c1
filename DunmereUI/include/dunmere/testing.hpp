#pragma once
// Engine entry points for input handling, tools and tests: dispatching a
// built event, checking and printing a tree. Not for application code.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dunmere/types.hpp"

namespace dunmere {

// What a dispatch carries; the engine builds its event record from it.
struct EventInit {
  EventType type = EventType::None;
  Node* target = nullptr;
  KeyCode key = KeyCode::None;
  std::uint32_t modifiers = 0;
  std::uint32_t key_words[2] = {0, 0};  // for input handling
  float x = 0, y = 0;                   // view coordinates, device-independent pixels
  std::int32_t button = 0;
  const char* text = nullptr;  // input and composition events
  std::size_t text_length = 0;
};

// Runs the listeners along the target's path. True when one of them
// prevented the default action. A target that is not an element: false,
// nothing runs.
bool dispatch(const EventInit& init);

// Links agree both ways, no cycle, and the node count equals the nodes
// reachable from the root plus detached and pending ones. On failure the
// last error says what is wrong.
EngineStatus check_tree(Document* document);
std::uint32_t node_count(Document* document);
// The document's root node itself (the parent of html), so a tree can be
// built through the interface without parsing HTML.
Node* document_root(Document* document);

// Styling without a window: the viewport the next restyle uses (a change
// restyles everything that depends on it), and the restyle that layout
// would run first.
void set_viewport(Document* document, float width, float height);
void restyle_document(Document* document);

enum DumpOption : std::uint32_t {
  DumpGenerated = 1,    // <::before>, <::after>, <::marker>
  DumpAnnotations = 2,  // ~state, ~dirty, ~value
};

// One line per node below `start` (or the document root when null); see
// dump.cpp for the format. The text lives in the document until the next
// dump of it.
EngineStatus dump_tree(Document* document, Node* start, std::uint32_t options, std::string_view* out);

// The same dump with lines of the caller's own under each node: after the
// node's lines (attributes, annotations) the dump calls `annotate`, which
// adds lines at depth+1 through `add_line` (the text only: the dump writes
// the "| ", the indentation and the line feed; false when memory ran out).
// Layers above the tree, such as computed styles, speak through it; a null
// `annotate` gives exactly the plain dump.
using DumpAddLine = bool (*)(void* sink, std::string_view line);
using DumpAnnotate = void (*)(void* context, Node* node, DumpAddLine add_line, void* sink);
EngineStatus dump_tree(Document* document, Node* start, std::uint32_t options, DumpAnnotate annotate, void* context,
                       std::string_view* out);

}  // namespace dunmere
