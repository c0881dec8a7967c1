#pragma once
// A document's styling: its three sheets, the cascade that computes one
// element's style from them, the restyle that brings every computed style
// up to date after changes, the generated ::before, ::after and ::marker
// nodes, and the selector queries. The document holds one StyleState,
// made with the view and freed with it; a document without one (the DOM
// layer's own tests) behaves as if no sheet used anything.
#include <cstddef>
#include <cstdint>

#include "css/selector.hpp"
#include "css/sheet.hpp"
#include "css/style.hpp"
#include "dom/arena.hpp"
#include "dom/status.hpp"

namespace dunmere {
struct Document;
struct Node;
}  // namespace dunmere

namespace dunmere::css {

// Told each time an element gets a new computed style (`old_style` null
// the first time). Transitions and animations start here.
using StyleInstalledHook = void (*)(void* context, Node* element, const ComputedStyle* old_style,
                                    const ComputedStyle* new_style);

// What var() substitution may produce for one declaration; beyond it the
// declaration is invalid.
inline constexpr std::size_t kMaxSubstitutedText = 64 * 1024;
inline constexpr std::uint32_t kMaxVarDepth = 8;
inline constexpr std::uint32_t kMaxMatchedRules = 256;

struct StyleState {
  Stylesheet user_agent;
  Stylesheet author;
  Stylesheet scratch;  // query selectors and style attributes; cleared before each use
  // Computed styles, generated nodes' included, live in arenas[current];
  // a full restyle computes into the other one and then swaps.
  dom::Arena arenas[2];
  std::uint8_t current = 0;
  // arenas[current].total() right after the last full pass.
  std::size_t full_pass_bytes = 0;
  // A swap happened since painting last looked (it repaints everything).
  bool arenas_swapped = false;
  // Some style used a media rule or vw/vh: a viewport change restyles all.
  bool viewport_dependent = false;
  MatchContext match;
  StyleInstalledHook installed_hook = nullptr;
  void* installed_context = nullptr;
};

// Makes the document's StyleState and parses the user-agent sheet into
// it; installs the dirty-marking view of the sheets (Document::sheets).
EngineStatus styles_create(Document* document);
// Frees the StyleState (null or absent is ignored). Computed-style
// pointers of the nodes become dangling: only for document teardown.
void styles_destroy(Document* document);

// Replaces the author sheet with `text`, refreshes Document::sheets,
// hands @font-face entries on (once a text system takes them) and marks
// the root style-dirty. OutOfMemory: "css: out of memory", the part read
// stays in effect.
EngineStatus load_author_sheet(Document* document, const char* text, std::size_t length);

// Brings every computed style up to date (and the generated nodes with
// them). Runs before every layout.
void restyle(Document* document);

// Records the viewport; when some style depends on it, the whole document
// is marked style-dirty (the next restyle recomputes everything).
void set_viewport(Document* document, float width, float height);

// The computed style of an element, text or generated node, as of the
// last restyle (null before the first, or for a node not rendered).
const ComputedStyle* computed_style(const Node* node);

// A computed style the caller may write into: shared records (siblings
// with equal styles point at one) are copied first. Null when memory runs
// out or the node has no style.
ComputedStyle* writable_style(Node* node);

// ----------------------------------------------------------------- cascade

// Computes the style of `element` (or, with `pseudo` other than None, of
// its generated pseudo-element) against `parent` (null for the root) into
// `arena`. OutOfMemory leaves `out` untouched.
ParseStatus cascade_style(Document* document, Node* element, PseudoElement pseudo, const ComputedStyle* parent,
                          dom::Arena& arena, ComputedStyle*& out);

// Substitutes var() references in `text` against `style`'s custom
// properties, into `arena`. Invalid for a missing name without fallback,
// nesting beyond kMaxVarDepth, or more than kMaxSubstitutedText bytes.
ParseStatus substitute_variables(const char* text, std::size_t length, const ComputedStyle& style,
                                 dom::Arena& arena, TextRef& out);

// ------------------------------------------------------------------ queries

// Parses `text` into the scratch sheet (cleared first): Invalid or
// OutOfMemory, or Ok with `out` valid until the scratch sheet's next use.
ParseStatus parse_query(Document* document, const char* text, std::size_t length, SelectorList& out);

// The elements matching `list`, in document order, none generated. Calls
// `visit` for each; stops when it returns false. Iterative walk.
using QueryVisitor = bool (*)(void* context, Node* element);
void for_each_match(Document* document, const SelectorList& list, QueryVisitor visit, void* context);

}  // namespace dunmere::css
