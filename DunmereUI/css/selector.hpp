#pragma once
// Selectors: the parsed form of a selector list, its specificity, and
// matching against a document's elements. Parsed selectors live in the
// arena of the sheet that read them and refer to names by the document's
// atoms, so matching compares integers, never text.
//
// Hostile selectors are bounded where they are read: functional
// pseudo-classes nest at most kMaxSelectorNesting deep, :has() never
// inside :has(), :nth-* coefficients fit 16 bits; and matching never
// works out the same compound at the same element twice within one match
// (or one pass), so descendant and sibling combinators cannot backtrack
// exponentially.
#include <cstddef>
#include <cstdint>
#include <span>

#include "css/value.hpp"
#include "dom/arena.hpp"
#include "dom/atoms.hpp"

namespace dunmere {
struct Document;
struct Node;
}  // namespace dunmere

namespace dunmere::css {

inline constexpr std::uint32_t kMaxComplexSelectors = 32;
inline constexpr std::uint32_t kMaxCompounds = 16;
inline constexpr std::uint32_t kMaxAttributeTests = 8;
inline constexpr std::uint32_t kMaxNotArguments = 4;
inline constexpr std::uint32_t kMaxIsArguments = 8;
inline constexpr std::uint32_t kMaxHasArguments = 4;
// :not(:is(:not(...))) deeper than this is an invalid selector.
inline constexpr std::uint32_t kMaxSelectorNesting = 8;
// The :nth-* argument, whitespace removed, is at most this long.
inline constexpr std::uint32_t kMaxNthArgument = 31;

enum class Combinator : std::uint8_t {
  None = 0,           // the leftmost compound
  Descendant,         // whitespace
  Child,              // >
  NextSibling,        // +
  SubsequentSibling,  // ~
};

// The numbering is the one style records and dumps use.
enum class PseudoElement : std::uint8_t {
  None = 0,
  Before = 1,
  After = 2,
  Placeholder = 3,
  Marker = 4,
  Selection = 5,
};

enum PseudoClassBit : std::uint16_t {
  PseudoHover = 1,
  PseudoActive = 2,
  PseudoFocus = 4,  // :focus and :focus-visible
  PseudoDisabled = 8,
  PseudoRoot = 16,
  PseudoChecked = 32,
  PseudoFirstChild = 64,
  PseudoLastChild = 128,
  PseudoEmpty = 256,
  PseudoFirstOfType = 512,
  PseudoLastOfType = 1024,
  PseudoFocusWithin = 2048,
  PseudoEnabled = 4096,
};
// The bits whose answer depends on an element's siblings or children.
inline constexpr std::uint16_t kStructuralPseudoClasses =
    PseudoFirstChild | PseudoLastChild | PseudoEmpty | PseudoFirstOfType | PseudoLastOfType;

enum class AttributeOperator : std::uint8_t {
  Exists = 0,
  Equals,     // =
  Includes,   // ~=
  DashMatch,  // |=
  Prefix,     // ^=
  Suffix,     // $=
  Substring,  // *=
};

struct AttributeTest {
  dom::Atom name = dom::kNoAtom;  // lower-cased
  // The operand as written (decoded); not an atom, since attribute values
  // are compared as bytes.
  TextRef value;
  AttributeOperator op = AttributeOperator::Exists;
  bool ignore_case = false;  // the `i` modifier
};

enum class NthKind : std::uint8_t { Child = 0, LastChild = 1, OfType = 2, LastOfType = 3 };

struct NthTest {
  bool present = false;
  NthKind kind = NthKind::Child;
  std::int16_t a = 0;  // step
  std::int16_t b = 0;  // offset
};

struct CompoundSelector;

// A :has() argument: a compound and where it is looked for, relative to
// the element being tested.
struct RelativeSelector {
  Combinator relation = Combinator::Descendant;
  const CompoundSelector* compound = nullptr;
};

struct CompoundSelector {
  dom::Atom tag = dom::kNoAtom;  // lower-cased; none = any
  dom::Atom id = dom::kNoAtom;   // none = any
  const dom::Atom* classes = nullptr;
  std::uint16_t class_count = 0;
  std::uint16_t pseudo_classes = 0;  // PseudoClassBit
  const AttributeTest* attributes = nullptr;
  std::uint8_t attribute_count = 0;  // at most kMaxAttributeTests
  std::uint8_t not_count = 0;        // at most kMaxNotArguments
  std::uint8_t is_count = 0;         // at most kMaxIsArguments
  std::uint8_t has_count = 0;        // at most kMaxHasArguments
  bool is_where = false;             // the :is() arguments came from :where()
  NthTest nth;
  const CompoundSelector* not_arguments = nullptr;  // not_count compounds
  const CompoundSelector* is_arguments = nullptr;   // is_count compounds
  const RelativeSelector* has_arguments = nullptr;  // has_count entries
  // How this compound links to the compound on its left (None for the
  // leftmost).
  Combinator combinator = Combinator::None;
};

// ids in bits 16-23, classes, attribute tests, pseudo-class bits and nth
// tests in bits 8-15, types and pseudo-elements in bits 0-7 (each byte
// saturates at 255 rather than carrying into the next).
using Specificity = std::uint32_t;

struct ComplexSelector {
  const CompoundSelector* compounds = nullptr;  // left to right
  std::uint8_t compound_count = 0;              // 1 to kMaxCompounds
  PseudoElement pseudo_element = PseudoElement::None;
  Specificity specificity = 0;
};

struct SelectorList {
  const ComplexSelector* items = nullptr;
  std::uint32_t count = 0;  // 1 to kMaxComplexSelectors
  std::span<const ComplexSelector> view() const { return {items, count}; }
};

// What a selector list uses; a sheet gathers these over its rules, and
// dirty marking and the cascade read them.
enum SelectorFeature : std::uint32_t {
  FeatureHas = 1,                 // :has()
  FeatureStructural = 2,          // first/last child or of-type, :empty, :only-*, :nth-*
  FeaturePseudoElement = 4,       // any pseudo-element
  FeatureSelection = 8,           // ::selection
  FeatureSiblingCombinator = 16,  // + or ~ (also inside :has())
  FeatureFocusWithin = 32,        // :focus-within
  FeaturePlaceholder = 64,        // ::placeholder
};

// The names attribute tests mention, as dirty marking needs them: at most
// kMaxNamedAttributes "data-" names, a further distinct one turning the
// set into "all". Other names always restyle, so they are not kept.
inline constexpr std::uint32_t kMaxNamedAttributes = 8;
struct AttributeNames {
  dom::Atom names[kMaxNamedAttributes] = {};
  std::uint8_t count = 0;
  bool all = false;
  // Records a name (only "data-" names are kept; ASCII case-insensitive).
  void add(const dom::AtomTable& atoms, dom::Atom name);
  bool mentions(dom::Atom name) const;
};

struct SelectorUse {
  std::uint32_t features = 0;  // SelectorFeature bits
  AttributeNames attributes;
};

// Parses `text` (trimmed by the parser) as a selector list into `arena`,
// interning names into `atoms`. Invalid for anything the grammar does not
// accept (the whole list then); OutOfMemory when the arena or the atom
// table refuses. `use`, when given, gains the list's features (only when
// the result is Ok).
ParseStatus parse_selector_list(const char* text, std::size_t length, dom::Arena& arena, dom::AtomTable& atoms,
                                SelectorList& out, SelectorUse* use = nullptr);

// ------------------------------------------------------------- matching

// Scratch space for matching, reused across calls (one per document). It
// remembers what matching learnt about the document: whether a selector's
// compounds up to one match at an element, whether some ancestor or
// preceding sibling has that prefix, sibling positions and :has() answers,
// so each is worked out once. Outside a pass that lasts one call; within
// a pass (match_pass_begin .. match_pass_end) it lasts the whole pass,
// which makes a restyle or a query walk linear in the document.
struct MatchContext {
  Document* document = nullptr;
  // The memo: open addressing over (key, node) pairs, the key a record's
  // address with a kind in its low bits, stamped with the current serial
  // (an older stamp is a free slot); heap via dom::heap_allocate, grown by
  // doubling, freed by match_context_release.
  struct MemoSlot {
    std::uintptr_t key;
    const void* node;
    std::uint32_t serial;
    std::uint32_t value;
  };
  MemoSlot* memo = nullptr;
  std::uint32_t memo_capacity = 0;
  std::uint32_t memo_used = 0;
  std::uint32_t serial = 0;
  // Steps whenever remembered entries are dropped together.
  std::uint32_t generation = 0;
  bool in_pass = false;
};
void match_context_release(MatchContext& context);

// Opens a pass: until match_pass_end, what matching learns is kept across
// calls. The document must not change while a pass is open (generated
// nodes may come and go: matching never looks at them), and the selectors
// matched must stay where they are (the memo is keyed by their
// addresses). Beginning again forgets everything and keeps the pass open.
void match_pass_begin(MatchContext& context);
// Closes the pass, forgets what it learnt and gives a large table back to
// the heap. Also the call to make when selectors are parsed again into
// memory an open pass may have keyed on.
void match_pass_end(MatchContext& context);

// Whether `element` (an element node, never generated) matches one
// compound on its own.
bool match_compound(const CompoundSelector& compound, const Node* element, MatchContext& context);

// Whether `element` matches `selector` as the element itself
// (`pseudo` None: a selector with a pseudo-element never matches), or as
// the originating element of pseudo-element `pseudo` (the selector must
// carry that pseudo-element; its last compound is tested on `element`).
bool match_selector(const ComplexSelector& selector, const Node* element, PseudoElement pseudo,
                    MatchContext& context);

// The highest specificity among the list's selectors that match, or -1.
std::int64_t match_list(const SelectorList& list, const Node* element, PseudoElement pseudo, MatchContext& context);

}  // namespace dunmere::css
