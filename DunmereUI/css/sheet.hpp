#pragma once
// Stylesheets: the rules of a text, with the @media, @supports,
// @font-face and @keyframes they carry, and the index that finds the rules
// whose rightmost compound can match an element. A sheet owns an arena for
// everything it parsed; clearing the sheet rewinds it.
//
// Nothing in a sheet's text is an error: invalid selectors, declarations
// and at-rules drop only themselves, and unbalanced braces, unterminated
// strings and comments run to the end of the text. Only memory exhaustion
// fails a parse, and what was read before it stays in the sheet.
#include <cstddef>
#include <cstdint>
#include <span>

#include "css/declarations.hpp"
#include "css/selector.hpp"
#include "dom/arena.hpp"
#include "dom/atoms.hpp"

namespace dunmere::css {

// ---------------------------------------------------------------- @media

enum class MediaHover : std::uint8_t { Any = 0, Hover };
enum class MediaPointer : std::uint8_t { Any = 0, Fine, Coarse };
enum class MediaScheme : std::uint8_t { Any = 0, Dark, Light };
enum class MediaOrientation : std::uint8_t { Any = 0, Landscape, Portrait };

struct MediaCondition {
  // Device-independent pixels; negative = absent. Bounds are inclusive.
  float min_width = -1.0f;
  float max_width = -1.0f;
  float min_height = -1.0f;
  float max_height = -1.0f;
  bool never = false;  // an unknown media type, feature or token
  MediaHover hover = MediaHover::Any;
  MediaPointer pointer = MediaPointer::Any;
  MediaScheme scheme = MediaScheme::Any;
  MediaOrientation orientation = MediaOrientation::Any;
};

// Reads the prelude after "@media" (whatever follows the at-keyword).
// Never fails: what it does not understand makes the condition `never`.
MediaCondition parse_media_condition(const char* text, std::size_t length);

// Against a viewport and the fixed environment: the device cannot hover,
// has a fine pointer and prefers the dark scheme; landscape is
// width >= height.
bool media_matches(const MediaCondition& condition, float viewport_width, float viewport_height);

// --------------------------------------------------------------- @supports

// Conditions nested deeper than this are false.
inline constexpr std::uint32_t kMaxSupportsNesting = 32;
// "(name: value)" combined with and, or, not and parentheses; a
// declaration is supported when supports_declaration accepts it.
bool supports_condition(const char* text, std::size_t length);

// ------------------------------------------------------------------ sheets

struct Rule {
  SelectorList selectors;
  DeclarationBlock declarations;
  std::uint32_t source_index = 0;       // position in the sheet
  const MediaCondition* media = nullptr;  // in the sheet's arena; null = always
};

inline constexpr std::uint32_t kMaxFontFaces = 16;
struct FontFace {
  dom::Atom family = dom::kNoAtom;  // quotes removed
  dom::Atom source = dom::kNoAtom;  // the first url() of src, quotes removed
};

struct KeyframesRule {
  TextRef name;  // in the sheet's arena
  KeyframeList keyframes;
};

// Sheet flags beyond the selector features (SelectorFeature bits share the
// same word).
enum SheetFlag : std::uint32_t {
  SheetHasMedia = 1u << 16,  // some rule carries an @media condition
};

struct RuleIndex;  // built lazily (rule_index.cpp)

// `user_agent`, `author` and `scratch` of a document each are one of these.
struct Stylesheet {
  dom::Arena arena;
  dom::AtomTable* atoms = nullptr;  // the document's
  // Source order; capacity 32, doubled (each growth copies into the arena).
  Rule* rules = nullptr;
  std::uint32_t rule_count = 0;
  std::uint32_t rule_capacity = 0;
  FontFace font_faces[kMaxFontFaces];
  std::uint32_t font_face_count = 0;
  KeyframesRule* keyframes = nullptr;
  std::uint32_t keyframes_count = 0;
  std::uint32_t keyframes_capacity = 0;
  std::uint32_t flags = 0;  // SelectorFeature | SheetFlag
  AttributeNames attributes;
  // Built on first use after a parse; dropped by sheet_clear. Heap blocks
  // via dom::heap_allocate (freed by sheet_clear and sheet_release).
  RuleIndex* index = nullptr;

  std::span<const Rule> view() const { return {rules, rule_count}; }
  bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
};

// Empties the sheet (rules, entries, flags, index) and rewinds its arena.
void sheet_clear(Stylesheet& sheet);
// Frees the index; the arena frees itself with the sheet.
void sheet_release(Stylesheet& sheet);

// Clears the sheet, then reads `text` into it. OutOfMemory leaves the
// rules read so far (the caller reports "css: out of memory").
ParseStatus parse_stylesheet(Stylesheet& sheet, const char* text, std::size_t length);

// The @keyframes rule called `name` (the last one of that name), or null.
const KeyframesRule* find_keyframes(const Stylesheet& sheet, std::string_view name);

// ------------------------------------------------------------- rule index

// A rule reached through the index: which rule and which of its selectors.
struct IndexedSelector {
  std::uint32_t rule = 0;
  std::uint16_t selector = 0;
};

// Calls `visit` once per selector whose rightmost compound could match
// `element` (the universal list plus the buckets of its tag, id and
// classes; duplicates through several buckets removed), in no particular
// order. Builds the index on first use. OutOfMemory when the index cannot
// be built (nothing is visited then).
using CandidateVisitor = void (*)(void* context, const Stylesheet& sheet, IndexedSelector candidate);
ParseStatus for_each_candidate(Stylesheet& sheet, const Node* element, CandidateVisitor visit, void* context);

// -------------------------------------------------------- user-agent sheet

// The built-in sheet, one compact text.
std::span<const char> user_agent_sheet_text();

}  // namespace dunmere::css
