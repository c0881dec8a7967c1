// A document's StyleState: made with the view (the user-agent sheet parsed
// once), the author sheet replaced by load_css, the viewport, and what the
// sheets tell dirty marking.
#include <new>

#include "css/cascade.hpp"
#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"

namespace dunmere::css {
namespace {

// Installed into the document's sheet-use record as a function pointer, so the question is
// answered from the live sheets each time it is asked. It returns false once the styles are gone,
// and otherwise true when either the user-agent sheet or the author sheet mentions the attribute.
bool sheets_mention_attribute(const Document* document, dom::Atom name) {
  const StyleState* styles = document->styles;
  if (styles == nullptr) return false;
  return styles->user_agent.attributes.mentions(name) || styles->author.attributes.mentions(name);
}

// Dirty marking reads these flags; they follow the sheets after each load.
void refresh_sheet_use(Document* document) {
  // The :has and structural flags are read from the author sheet alone. The sibling-combinator and
  // focus-within flags combine the feature bits of both sheets.
  const StyleState& styles = *document->styles;
  const std::uint32_t both = styles.user_agent.flags | styles.author.flags;
  document->sheets.uses_has = styles.author.has(FeatureHas);
  document->sheets.uses_structural = styles.author.has(FeatureStructural);
  document->sheets.uses_sibling_combinators = (both & FeatureSiblingCombinator) != 0;
  document->sheets.uses_focus_within = (both & FeatureFocusWithin) != 0;
  document->sheets.mentions_attribute = sheets_mention_attribute;
}

}  // namespace

EngineStatus styles_create(Document* document) {
  if (document == nullptr) return EngineStatus::BadArgument;
  void* block = dom::heap_allocate(sizeof(StyleState));
  if (block == nullptr) return dom::fail_out_of_memory();
  StyleState* styles = new (block) StyleState();
  styles->user_agent.atoms = &document->atoms;
  styles->author.atoms = &document->atoms;
  styles->scratch.atoms = &document->atoms;
  styles->match.document = document;
  // The record is stored on the document before the user-agent sheet is parsed, so the failure
  // path can release everything through styles_destroy.
  document->styles = styles;
  const std::span<const char> text = user_agent_sheet_text();
  // Any parse status other than Ok, whatever it is, is reported to the caller as out of memory.
  if (parse_stylesheet(styles->user_agent, text.data(), text.size()) != ParseStatus::Ok) {
    styles_destroy(document);
    return dom::fail_out_of_memory();
  }
  refresh_sheet_use(document);
  return EngineStatus::Ok;
}

// The sheets and the match context are released first. Then the document's pointer and its
// sheet-use flags are cleared, and only after that is the record destroyed and its block freed.
void styles_destroy(Document* document) {
  if (document == nullptr || document->styles == nullptr) return;
  StyleState* styles = document->styles;
  sheet_release(styles->user_agent);
  sheet_release(styles->author);
  sheet_release(styles->scratch);
  match_context_release(styles->match);
  document->styles = nullptr;
  document->sheets = dom::SheetUse{};
  styles->~StyleState();
  dom::heap_free(styles);
}

// Only styles is checked for null, not document. The flags are refreshed and the root is marked
// dirty even when parsing fails. Only OutOfMemory reaches the caller; every other parse status
// returns Ok.
EngineStatus load_author_sheet(Document* document, const char* text, std::size_t length) {
  StyleState* styles = document->styles;
  if (styles == nullptr) return dom::fail(EngineStatus::BadArgument, "load_css: bad argument");
  const ParseStatus status = parse_stylesheet(styles->author, text, length);
  refresh_sheet_use(document);
  // The @font-face entries stay with the sheet until a text system is
  // there to take them.
  dom::mark(document->root, dom::DirtyStyle);
  if (status == ParseStatus::OutOfMemory) return dom::fail(EngineStatus::OutOfMemory, "css: out of memory");
  return EngineStatus::Ok;
}

// The new size is always stored. A restyle is marked only when the size actually changed and the
// cascade has recorded that some style depends on the viewport.
void set_viewport(Document* document, float width, float height) {
  if (document == nullptr) return;
  const bool changed = document->viewport_width != width || document->viewport_height != height;
  document->viewport_width = width;
  document->viewport_height = height;
  if (changed && document->styles != nullptr && document->styles->viewport_dependent)
    dom::mark(document->root, dom::DirtyStyle);
}

const ComputedStyle* computed_style(const Node* node) {
  return node != nullptr ? static_cast<const ComputedStyle*>(node->computed_style) : nullptr;
}

}  // namespace dunmere::css
