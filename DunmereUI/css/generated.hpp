#pragma once
// The generated children of an element (::marker, ::before, ::after) and
// the restyle's helpers they share. Internal to css/.
#include <cstddef>
#include <cstdint>

#include "css/cascade.hpp"
#include "css/keywords.hpp"

namespace dunmere::css {

// List-item numbering within one restyle: the last list item numbered
// under a few parents, so the items of one long list are counted once in
// all rather than once each.
struct OrdinalCache {
  struct Entry {
    const Node* parent = nullptr;
    const Node* item = nullptr;
    // `li` siblings up to and including `item`.
    std::int64_t items = 0;
  };
  static constexpr std::size_t kEntries = 64;
  Entry entries[kEntries];
};

// The marker text of list-style-type `type` for item number `ordinal`:
// "•", "◦", "▪", or the number, letters or roman numeral followed by ".".
// Letters below 1 and roman numerals outside 1-3999 fall back to digits.
// 0 for `none` (no marker). `out` holds at least kMarkerTextCapacity bytes.
inline constexpr std::size_t kMarkerTextCapacity = 32;
std::size_t marker_text(KeywordId type, std::int64_t ordinal, char* out);

// The number of list item `element`: 1 plus the `li` elements before it
// among its siblings, moved by the parent's numeric `start` attribute.
std::int64_t list_item_ordinal(const Node* element, OrdinalCache& cache);

// Styles equal in every part: one record can serve both.
bool same_style(const ComputedStyle& a, const ComputedStyle& b);

// Marks what a style change means for `node`: layout and paint (layout
// part, or a list layout reads: grid, fonts, content), paint (the rest),
// or nothing.
void mark_style_change(Node* node, const ComputedStyle* old_style, const ComputedStyle* new_style);

// Brings the ::marker, ::before and ::after children of `element` in line
// with its computed style, their styles computed into `arena`. False when
// memory ran out: the generated nodes that could not be brought up to date
// were removed (the caller restyles the element again later).
bool update_generated(Document* document, Node* element, dom::Arena& arena, OrdinalCache& ordinals);

// Children appended to an element that is not itself restyled land after
// its ::after: moves the ::after back to the end. Looks only at the
// children not yet restyled at the end of the list.
void keep_after_last(Node* element);

}  // namespace dunmere::css
