// Generated children: the ::marker of a list item and the ::before and
// ::after boxes an author rule gives content. They are ordinary element
// records with a non-zero `generated` kind and one text child, kept in
// place as the element's children change: the marker first, ::before next,
// ::after last.
#include <cstring>

#include "css/generated.hpp"
#include "dom/alloc.hpp"
#include "dom/document.hpp"

namespace dunmere::css {
namespace {

using dom::GeneratedKind;

// True only for a real element: null, text nodes and this file's own ::marker, ::before and
// ::after boxes all give false, so generated boxes are never counted as list items or taken as the
// previous element.
bool is_element(const Node* node) {
  return node != nullptr && node->type == dom::NodeType::Element && node->generated == dom::GeneratedNone;
}

// Walks back past text and generated siblings to the nearest real element, or null when there is
// none; pseudo_style uses it to find a sibling whose pseudo-element style it can share.
const Node* previous_element(const Node* node) {
  for (node = node->previous_sibling; node != nullptr; node = node->previous_sibling)
    if (is_element(node)) return node;
  return nullptr;
}

// Items are counted by the li tag, not by display, so an element made a list item only through CSS
// gets a number but does not raise its later siblings' numbers.
bool is_list_item_tag(const Node* node) { return is_element(node) && node->tag_id == dom::TagId::Li; }

// Writes the digits least significant first into a scratch buffer, then copies them out reversed
// after any '-'; there is no terminating NUL. For example, -42 gives magnitude 42, scratch "24",
// output "-42" and returns 3. The 24 bytes hold the 20 characters the smallest int64 needs.
std::size_t put_decimal(std::int64_t value, char* out) {
  char digits[24];
  std::size_t count = 0;
  // Negative numbers come from a negative start; the magnitude is taken
  // unsigned so the smallest value formats too.
  std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // A do-while, so zero still writes one digit, "0".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

// Only called with value >= 1 (marker_text falls back to digits otherwise); writes the letters in
// reverse into scratch, then copies them out in order. For example, 28: n=27 gives 'b' and n=1,
// then n=0 gives 'a', so the output is "ab".
std::size_t put_letters(std::int64_t value, char first, char* out) {
  // Bijective base 26: a..z, aa, ab, ...
  char letters[16];
  std::size_t count = 0;
  std::uint64_t n = static_cast<std::uint64_t>(value);
  while (n > 0) {
    // Taking one off before the remainder leaves no zero digit: 26 is "z" and 27 is "aa" (26%26
    // picks 'a', then n=1 becomes 0 and picks 'a' again), not "ba".
    --n;
    letters[count++] = static_cast<char>(first + n % 26);
    n /= 26;
  }
  std::size_t length = 0;
  while (count > 0) out[length++] = letters[--count];
  return length;
}

// Greedy subtraction through the table from largest to smallest, so 1994 becomes m, cm, xc, iv,
// giving "mcmxciv". The caller keeps values in 1-3999, where the longest result, 3888, is 15
// letters.
std::size_t put_roman(std::int64_t value, bool upper, char* out) {
  struct Numeral {
    int value;
    const char* text;
  };
  static constexpr Numeral kNumerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                    {90, "xc"},  {50, "l"},   {40, "xl"},  {10, "x"},   {9, "ix"},
                                    {5, "v"},    {4, "iv"},   {1, "i"}};
  std::size_t length = 0;
  std::int64_t rest = value;
  for (const Numeral& numeral : kNumerals) {
    while (rest >= numeral.value) {
      // The table holds only lower-case letters, so shifting each by 'A' - 'a' gives the
      // upper-case numeral.
      for (const char* c = numeral.text; *c != '\0'; ++c) out[length++] = upper ? static_cast<char>(*c - 'a' + 'A') : *c;
      rest -= numeral.value;
    }
  }
  return length;
}

// The parent's `start` attribute moves the numbering when it reads as an
// integer (leading spaces and a sign allowed, anything after the digits
// ignored).
std::int64_t start_offset(const Node* parent) {
  // The result is the start value minus one, because list_item_ordinal adds it to before + 1. With
  // start="5" this returns 4 and the first item gets 0 + 1 + 4 = 5; with no usable attribute it
  // returns 0 and the first item gets 1.
  if (!is_element(parent) || parent->attributes == nullptr) return 0;
  // Attributes are found by atom, so when the atom table has no "start" entry no element can carry
  // one, and the attribute list is not searched.
  const dom::Atom name = parent->document->atoms.lookup("start", 5);
  if (name == dom::kNoAtom) return 0;
  const dom::AttributeRecord* attribute = dom::find_attribute(parent, name);
  if (attribute == nullptr || attribute->value == nullptr) return 0;
  const char* at = attribute->value;
  const char* end = at + attribute->length;
  while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\f')) ++at;
  bool negative = false;
  if (at < end && (*at == '-' || *at == '+')) negative = *at++ == '-';
  // Text with no digit after the optional sign, such as "abc" or "-", leaves the numbering
  // unmoved.
  if (at == end || *at < '0' || *at > '9') return 0;
  std::int64_t number = 0;
  // Beyond a billion the numbers mean nothing to anyone: clamp.
  constexpr std::int64_t kLimit = 1000000000;
  // Digits past the limit are still consumed but no longer added, so the number stays below ten
  // billion and cannot overflow. It is then clamped: "99999999999" ends as 1000000000.
  while (at < end && *at >= '0' && *at <= '9') {
    if (number < kLimit) number = number * 10 + (*at - '0');
    ++at;
  }
  if (number > kLimit) number = kLimit;
  // A sign counts: start="-3" returns -4, so the items run -3, -2, -1, 0 and so on.
  return (negative ? -number : number) - 1;
}

// --------------------------------------------------------------- children

struct GeneratedChildren {
  // Each field is null when the element has no child of that kind; keep and drop update these
  // fields through references, so they always describe the current children.
  Node* marker = nullptr;
  Node* before = nullptr;
  Node* after = nullptr;
};

// Scans every child rather than just the three expected positions, so a generated box out of its
// place is still found; when two children share a kind, the later one is recorded.
GeneratedChildren find_generated(Node* element) {
  GeneratedChildren found;
  for (Node* child = element->first_child; child != nullptr; child = child->next_sibling) {
    switch (child->generated) {
      case dom::GeneratedMarker: found.marker = child; break;
      case dom::GeneratedBefore: found.before = child; break;
      case dom::GeneratedAfter: found.after = child; break;
      default: break;
    }
  }
  return found;
}

// The generated child of kind `kind` of an earlier sibling, looked for
// where it is kept (first, second, last child), for sharing its style.
const Node* sibling_generated(const Node* sibling, std::uint8_t kind) {
  if (sibling == nullptr) return nullptr;
  const Node* first = sibling->first_child;
  if (first == nullptr) return nullptr;
  if (first->generated == kind) return first;
  if (first->next_sibling != nullptr && first->next_sibling->generated == kind) return first->next_sibling;
  // last_child is not null here because first_child is not; only these three positions are
  // checked, the ones keep maintains.
  if (sibling->last_child->generated == kind) return sibling->last_child;
  return nullptr;
}

// A null reference is a no-op and marks nothing. Otherwise the child is unlinked, handed to
// destroy_or_defer, the caller's reference is cleared so later placement logic does not see it,
// and the element's layout and paint are marked dirty.
void drop(Node* element, Node*& generated) {
  if (generated == nullptr) return;
  dom::node_unlink(generated);
  dom::destroy_or_defer(generated);
  generated = nullptr;
  dom::mark(element, dom::DirtyLayout | dom::DirtyPaint);
}

// Where a generated child of `kind` belongs: before the returned child
// (null: last).
Node* place_for(Node* element, std::uint8_t kind, const GeneratedChildren& children) {
  switch (kind) {
    case dom::GeneratedMarker: return element->first_child;
    // With a marker present, ::before goes right after it; without one it goes to the front.
    case dom::GeneratedBefore: return children.marker != nullptr ? children.marker->next_sibling : element->first_child;
    default: return nullptr;
  }
}

// Mirrors place_for: ::after is in place only as the very last child, so a child appended after it
// makes keep move it back to the end.
bool in_place(const Node* element, const Node* node, std::uint8_t kind, const GeneratedChildren& children) {
  switch (kind) {
    case dom::GeneratedMarker: return element->first_child == node;
    case dom::GeneratedBefore:
      return children.marker != nullptr ? node->previous_sibling == children.marker : element->first_child == node;
    default: return element->last_child == node;
  }
}

// Any kind other than the marker or ::before names ::after; the name becomes the generated
// element's tag atom.
std::string_view kind_name(std::uint8_t kind) {
  switch (kind) {
    case dom::GeneratedMarker: return "::marker";
    case dom::GeneratedBefore: return "::before";
    default: return "::after";
  }
}

// Returns a detached element holding one text child, or null when memory ran out; if the text node
// cannot be made, the fresh element is unlinked and destroyed first. No dirty marks are set here;
// the caller marks after inserting.
Node* create_generated(Document* document, std::uint8_t kind) {
  const std::string_view name = kind_name(kind);
  Result<dom::Atom> tag = document->atoms.intern(name.data(), name.size());
  if (!tag.ok()) return nullptr;
  Result<Node*> node = dom::node_allocate(document, dom::NodeType::Element);
  if (!node.ok()) return nullptr;
  Result<Node*> text = dom::node_allocate(document, dom::NodeType::Text);
  if (!text.ok()) {
    dom::node_unlink(node.value());
    dom::destroy_subtree(node.value());
    return nullptr;
  }
  node.value()->generated = kind;
  node.value()->tag = tag.value();
  dom::append_unmarked(node.value(), text.value());
  return node.value();
}

// Computes the style of `element`'s pseudo-element into `arena`, sharing
// the record of the same generated child of the previous sibling when
// equal. Null when memory ran out.
ComputedStyle* pseudo_style(Document* document, Node* element, PseudoElement pseudo, std::uint8_t kind,
                            dom::Arena& arena, const Node*& twin) {
  // Cleared first, so a failed call never leaves a stale twin behind.
  twin = nullptr;
  // The arena is rewound to this mark both on failure and when the sibling's record is shared, so
  // a shared style uses no new arena space.
  const dom::ArenaMark mark = arena.mark();
  ComputedStyle* style = nullptr;
  // The element's own computed style is passed as the parent style the pseudo-element inherits
  // from.
  if (cascade_style(document, element, pseudo, static_cast<const ComputedStyle*>(element->computed_style), arena,
                    style) != ParseStatus::Ok ||
      style == nullptr) {
    arena.rewind(mark);
    return nullptr;
  }
  // Only the previous real sibling's child of the same kind is a candidate, so a long run of
  // identical list items ends up sharing one marker style record.
  const Node* candidate = sibling_generated(previous_element(element), kind);
  if (candidate != nullptr && candidate->computed_style != nullptr &&
      same_style(*static_cast<const ComputedStyle*>(candidate->computed_style), *style)) {
    arena.rewind(mark);
    twin = candidate;
    // Both generated boxes now point at the same record; keep flags them NodeStyleShared.
    return static_cast<ComputedStyle*>(candidate->computed_style);
  }
  return style;
}

// Keeps (creating or moving it when needed) the generated child `node` of
// `kind` with `style` and text `text`. False when memory ran out (the
// child is then gone).
bool keep(Node* element, Node*& node, std::uint8_t kind, GeneratedChildren& children, ComputedStyle* style,
          const Node* twin, const char* text, std::size_t length) {
  Document* document = element->document;
  const ComputedStyle* old_style = nullptr;
  // A new node is marked dirty when it is inserted; only an existing one is diffed with
  // mark_style_change below.
  const bool created = node == nullptr;
  if (created) {
    node = create_generated(document, kind);
    if (node == nullptr) return false;
    dom::insert_unmarked(element, node, place_for(element, kind, children));
    dom::mark(element, dom::DirtyLayout | dom::DirtyPaint);
  } else {
    old_style = static_cast<const ComputedStyle*>(node->computed_style);
    // An existing box can be out of order, for example when a marker is created after ::before
    // already existed at the front; it is moved to where place_for says.
    if (!in_place(element, node, kind, children)) {
      dom::node_unlink(node);
      dom::insert_unmarked(element, node, place_for(element, kind, children));
      dom::mark(element, dom::DirtyLayout | dom::DirtyPaint);
    }
  }
  node->computed_style = style;
  // The NodeStyleShared flag on both nodes records that they point at one record; a box with a
  // style of its own has the flag cleared.
  if (twin != nullptr) {
    node->flags |= dom::NodeStyleShared;
    const_cast<Node*>(twin)->flags |= dom::NodeStyleShared;
  } else {
    node->flags &= static_cast<std::uint8_t>(~dom::NodeStyleShared);
  }
  if (!created) mark_style_change(node, old_style, style);

  // The box may have lost its text child or gained another first child, so a new text node is made
  // and put first whenever the first child is not text.
  Node* text_node = node->first_child;
  if (text_node == nullptr || text_node->type != dom::NodeType::Text) {
    Result<Node*> made = dom::node_allocate(document, dom::NodeType::Text);
    if (!made.ok()) {
      drop(element, node);
      return false;
    }
    text_node = made.value();
    dom::insert_unmarked(node, text_node, node->first_child);
  }
  // Identical bytes leave the text node and the dirty bits untouched, so restyling an unchanged
  // list does not relayout every marker.
  const bool same_text = text_node->text_length == length &&
                         (length == 0 || std::memcmp(text_node->text, text, length) == 0);
  if (!same_text) {
    // Any failure removes the whole box, so the caller is never left with a box whose text is out
    // of date.
    if (dom::node_set_text(text_node, text, length) != EngineStatus::Ok) {
      drop(element, node);
      return false;
    }
    dom::mark(node, dom::DirtyLayout | dom::DirtyPaint);
  }
  // The text child points at its box's style record.
  text_node->computed_style = style;
  return true;
}

// ::before or ::after: present while its `content` gives text.
bool update_content_box(Document* document, Node* element, Node*& node, std::uint8_t kind, PseudoElement pseudo,
                        GeneratedChildren& children, dom::Arena& arena) {
  // The style computed below is rewound to this mark when there is no content to show.
  const dom::ArenaMark mark = arena.mark();
  const Node* twin = nullptr;
  ComputedStyle* style = pseudo_style(document, element, pseudo, kind, arena, twin);
  if (style == nullptr) {
    drop(element, node);
    return false;
  }
  // The parts are joined with no separator: content "a" "bc" gives the text "abc" of length 3.
  const std::span<const TextRef> content = style->lists.content.view();
  std::size_t length = 0;
  for (const TextRef& part : content) length += part.length;
  // With no content list the box is removed, and true is returned because this is not a memory
  // failure. A content made only of empty strings is not empty and keeps a box with empty text.
  if (content.empty()) {
    arena.rewind(mark);
    drop(element, node);
    return true;
  }
  // Text up to 256 bytes is built on the stack; longer text goes on the heap and is freed right
  // after keep, which makes its own copy.
  char small[256];
  char* text = small;
  if (length > sizeof small) {
    text = static_cast<char*>(dom::heap_allocate(length));
    if (text == nullptr) {
      arena.rewind(mark);
      drop(element, node);
      return false;
    }
  }
  std::size_t at = 0;
  for (const TextRef& part : content) {
    // Zero-length parts are skipped so memcpy is never called for them.
    if (part.length != 0) std::memcpy(text + at, part.data, part.length);
    at += part.length;
  }
  const bool kept = keep(element, node, kind, children, style, twin, text, length);
  if (text != small) dom::heap_free(text);
  return kept;
}

}  // namespace

// ------------------------------------------------------------------ markers

std::size_t marker_text(KeywordId type, std::int64_t ordinal, char* out) {
  std::size_t length = 0;
  switch (type) {
    // No marker: the 0 length makes update_generated remove the marker box.
    case KeywordId::None: return 0;
    // Bullet kinds return their 3 bytes directly, with no trailing '.'.
    case KeywordId::Circle: std::memcpy(out, "\xE2\x97\xA6", 3); return 3;
    case KeywordId::Square: std::memcpy(out, "\xE2\x96\xAA", 3); return 3;
    case KeywordId::Decimal: length = put_decimal(ordinal, out); break;
    case KeywordId::LowerAlpha:
    case KeywordId::UpperAlpha:
      // Letters only for ordinals 1 and up; 0 gives "0." and -2 gives "-2.".
      length = ordinal >= 1 ? put_letters(ordinal, type == KeywordId::LowerAlpha ? 'a' : 'A', out)
                            : put_decimal(ordinal, out);
      break;
    case KeywordId::LowerRoman:
    case KeywordId::UpperRoman:
      // Outside 1-3999 the number is written in digits, so 4000 gives "4000.".
      length = ordinal >= 1 && ordinal <= 3999 ? put_roman(ordinal, type == KeywordId::UpperRoman, out)
                                               : put_decimal(ordinal, out);
      break;
    // Any type not listed above gets the same bullet as disc.
    default: std::memcpy(out, "\xE2\x80\xA2", 3); return 3;  // disc, and anything else
  }
  // Every numbered kind ends in '.'; the longest, the smallest int64 in digits, is 21 bytes with
  // the dot, within kMarkerTextCapacity.
  out[length++] = '.';
  return length;
}

std::int64_t list_item_ordinal(const Node* element, OrdinalCache& cache) {
  const Node* parent = element->parent;
  const auto key = reinterpret_cast<std::uintptr_t>(parent);
  // The parent's pointer picks one of kEntries slots. Different parents can land in one slot; the
  // entry.parent check tells them apart, and a later parent simply overwrites the entry.
  OrdinalCache::Entry& entry = cache.entries[(key * 0x9E3779B97F4A7C15ull >> 40) % OrdinalCache::kEntries];
  // Count back to the item numbered last under this parent, or to the
  // first child.
  std::int64_t before = 0;
  // Walks back from the element. It stops early only at the cached item of this same parent and
  // adds that item's count; otherwise it counts li siblings all the way back. In document order,
  // item 4 finds item 3 cached with items=3 one step back, so the whole list costs one step per
  // item.
  for (const Node* sibling = element->previous_sibling; sibling != nullptr; sibling = sibling->previous_sibling) {
    if (entry.parent == parent && sibling == entry.item) {
      before += entry.items;
      break;
    }
    if (is_list_item_tag(sibling)) ++before;
  }
  entry.parent = parent;
  entry.item = element;
  // The element itself counts only when it is an li, so the next sibling's count stays right
  // whatever this element's tag is.
  entry.items = before + (is_list_item_tag(element) ? 1 : 0);
  return before + 1 + start_offset(parent);
}

// ------------------------------------------------------------------ changes

bool same_style(const ComputedStyle& a, const ComputedStyle& b) {
  // All three parts must be equal, so either node can use the other's record.
  return layout_equal(a, b) && paint_equal(a, b) && lists_equal(a, b);
}

void mark_style_change(Node* node, const ComputedStyle* old_style, const ComputedStyle* new_style) {
  // Equal pointers, for example a shared record, mean nothing changed.
  if (old_style == new_style) return;
  // A missing style on either side, or any difference in the layout part, needs layout and paint.
  if (old_style == nullptr || new_style == nullptr || !layout_equal(*old_style, *new_style)) {
    dom::mark(node, dom::DirtyLayout | dom::DirtyPaint);
    return;
  }
  const bool paint_same = paint_equal(*old_style, *new_style);
  // With equal lists only the paint part can differ, which needs paint alone.
  if (lists_equal(*old_style, *new_style)) {
    if (!paint_same) dom::mark(node, dom::DirtyPaint);
    return;
  }
  // Some list differs. Grid templates, font families and content move
  // boxes; the others (shadows, images, transforms, filters, transitions,
  // animations, custom properties) only change pixels. Carry the latter
  // over and compare again to tell which.
  ComputedStyle probe = *new_style;
  const StyleLists& from = old_style->lists;
  StyleLists& to = probe.lists;
  to.box_shadows = from.box_shadows;
  to.text_shadows = from.text_shadows;
  to.background_images = from.background_images;
  to.transforms = from.transforms;
  to.filters = from.filters;
  to.backdrop_filters = from.backdrop_filters;
  to.transitions = from.transitions;
  to.animations = from.animations;
  to.custom_properties = from.custom_properties;
  to.pseudo_colors = from.pseudo_colors;
  dom::mark(node, lists_equal(*old_style, probe) ? dom::DirtyPaint : dom::DirtyLayout | dom::DirtyPaint);
}

// ---------------------------------------------------------------- children

bool update_generated(Document* document, Node* element, dom::Arena& arena, OrdinalCache& ordinals) {
  // Gathered once; keep and drop update these fields in place, so the ::before placement below
  // sees the marker as just updated.
  GeneratedChildren children = find_generated(element);
  const auto* style = static_cast<const ComputedStyle*>(element->computed_style);
  bool ok = true;

  char marker[kMarkerTextCapacity];
  std::size_t marker_length = 0;
  // The ordinal is computed only for list-item boxes, which also moves the cache forward for the
  // next sibling.
  if (style != nullptr && keyword_of(style->layout.display) == KeywordId::ListItem) {
    marker_length = marker_text(keyword_of(style->layout.list_style_type),
                                list_item_ordinal(element, ordinals), marker);
  }
  // A zero length, for `none` or an element that is not a list item, removes any marker.
  if (marker_length != 0) {
    const Node* twin = nullptr;
    ComputedStyle* marker_style =
        pseudo_style(document, element, PseudoElement::Marker, dom::GeneratedMarker, arena, twin);
    // On a style failure the marker is removed and false is returned, so the caller restyles
    // later.
    if (marker_style == nullptr) {
      drop(element, children.marker);
      ok = false;
    } else if (!keep(element, children.marker, dom::GeneratedMarker, children, marker_style, twin, marker,
                     marker_length)) {
      ok = false;
    }
  } else {
    drop(element, children.marker);
  }

  // ::before and ::after exist only when the author sheets use pseudo-elements at all; otherwise
  // any left over are removed.
  const bool boxes = style != nullptr && document->styles->author.has(FeaturePseudoElement);
  if (boxes) {
    // ::after is updated even when ::before failed; ok gathers both results.
    if (!update_content_box(document, element, children.before, dom::GeneratedBefore, PseudoElement::Before,
                            children, arena))
      ok = false;
    if (!update_content_box(document, element, children.after, dom::GeneratedAfter, PseudoElement::After, children,
                            arena))
      ok = false;
  } else {
    drop(element, children.before);
    drop(element, children.after);
  }
  return ok;
}

void keep_after_last(Node* element) {
  // Walks back from the last child over real children that still need a style, which are the ones
  // just appended.
  Node* last = element->last_child;
  Node* node = last;
  while (node != nullptr && node->generated == dom::GeneratedNone && (node->dirty & dom::DirtyStyle) != 0)
    node = node->previous_sibling;
  // Nothing moves when no such children were found (node is still last), when they fill the whole
  // list, or when the child before them is not ::after. With [marker, p, ::after, x, y] and x, y
  // new, the walk stops at ::after and moves it after y.
  if (node == nullptr || node == last || node->generated != dom::GeneratedAfter) return;
  dom::node_unlink(node);
  dom::insert_unmarked(element, node, nullptr);
  dom::mark(element, dom::DirtyLayout | dom::DirtyPaint);
}

}  // namespace dunmere::css
