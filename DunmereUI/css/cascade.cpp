// The cascade: one element's (or pseudo-element's) style from the
// user-agent and author sheets and its style attribute.
//
// The record is the first thing taken from the style arena, so whoever
// rewinds to before it (style sharing between siblings) drops everything
// the record owns with it. Temporary text (the style attribute's
// declarations, var() substitutions, the custom-property index) goes to
// the scratch sheet's arena and is rewound before returning.
#include <cstring>

#include "css/cascade.hpp"
#include "css/declaration_text.hpp"
#include "css/grammar.hpp"
#include "dom/document.hpp"
#include "dom/node.hpp"

namespace dunmere::css {
namespace {

using declaration_text::equals_lower;

using P = PropertyId;
using K = KeywordId;

// The origin is the first sort key, so user-agent rules come before author rules and are
// overridden by them at equal importance.
constexpr std::uint8_t kUserAgentOrigin = 0;
constexpr std::uint8_t kAuthorOrigin = 1;

// ------------------------------------------------------------ matched rules

struct MatchedRule {
  const Rule* rule;
  Specificity specificity;
  // Position in the sheet; it breaks ties between equal origin and specificity, so the later rule
  // wins.
  std::uint32_t source_index;
  std::uint8_t origin;
};

// More than twice kMaxMatchedRules, a power of two.
constexpr std::size_t kSeenSlots = 1024;
// A power of two lets a mask wrap the probe, and a table at most half full always has a free slot
// to end a probe.
static_assert(kSeenSlots >= 2 * kMaxMatchedRules && (kSeenSlots & (kSeenSlots - 1)) == 0);

// The rules matched for one element, each once with its best specificity.
struct Collection {
  // Filled in the order the candidates match; sort_matched puts them into cascade order
  // afterwards.
  MatchedRule items[kMaxMatchedRules];
  std::uint32_t count = 0;
  std::uint16_t seen[kSeenSlots];  // item index + 1 by rule; 0 = free

  // Must run before each collection, because stale entries in seen would point at items from a
  // previous element.
  void clear() {
    count = 0;
    std::memset(seen, 0, sizeof seen);
  }
  std::span<const MatchedRule> view() const { return {items, count}; }
};

// Drops the three low bits, which alignment leaves at zero, mixes by multiplication and shifts
// right by 54 to keep the top 10 bits, one index for each of the 1024 slots.
std::size_t rule_slot(const Rule* rule) {
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(rule));
  return static_cast<std::size_t>(((bits >> 3) * 0x9E3779B97F4A7C15ull) >> 54) & (kSeenSlots - 1);
}

// Passed through the void* context of for_each_candidate to collect_candidate.
struct Collector {
  Collection* collection;
  StyleState* styles;
  const Node* element;
  PseudoElement pseudo;
  float viewport_width;
  float viewport_height;
  std::uint8_t origin;
};

void collect_candidate(void* context, const Stylesheet& sheet, IndexedSelector candidate) {
  Collector& collector = *static_cast<Collector*>(context);
  // Candidate indices out of range for the sheet are ignored rather than read.
  if (candidate.rule >= sheet.rule_count) return;
  const Rule& rule = sheet.rules[candidate.rule];
  if (candidate.selector >= rule.selectors.count) return;
  const ComplexSelector& selector = rule.selectors.items[candidate.selector];
  // A selector for another pseudo-element (or for none when one is wanted) is never matched.
  if (selector.pseudo_element != collector.pseudo) return;

  Collection& collection = *collector.collection;
  std::size_t slot = rule_slot(&rule);
  // Linear probing stops at a free slot or at this rule's own entry; the static_assert guarantees
  // a free slot exists.
  for (; collection.seen[slot] != 0; slot = (slot + 1) & (kSeenSlots - 1)) {
    if (collection.items[collection.seen[slot] - 1].rule == &rule) break;
  }
  MatchedRule* known = collection.seen[slot] != 0 ? &collection.items[collection.seen[slot] - 1] : nullptr;
  // Another selector of the rule already matched at least as specifically.
  if (known != nullptr && known->specificity >= selector.specificity) return;
  // Once the collection is full, new rules are dropped, but a rule already held can still raise
  // its specificity below.
  if (known == nullptr && collection.count >= kMaxMatchedRules) return;
  // Any rule under a media query marks the styles as depending on the viewport, even when the
  // query fails, so a resize can change the result.
  if (rule.media != nullptr) {
    collector.styles->viewport_dependent = true;
    if (!media_matches(*rule.media, collector.viewport_width, collector.viewport_height)) return;
  }
  if (!match_selector(selector, collector.element, collector.pseudo, collector.styles->match)) return;
  if (known != nullptr) {
    known->specificity = selector.specificity;
    return;
  }
  collection.items[collection.count] = MatchedRule{&rule, selector.specificity, rule.source_index, collector.origin};
  // count is incremented first, so seen holds the item index plus one and 0 stays free.
  collection.seen[slot] = static_cast<std::uint16_t>(++collection.count);
}

// Orders by origin, then specificity, then source position; a rule that comes before loses to one
// that comes after.
bool comes_before(const MatchedRule& a, const MatchedRule& b) {
  if (a.origin != b.origin) return a.origin < b.origin;
  if (a.specificity != b.specificity) return a.specificity < b.specificity;
  return a.source_index < b.source_index;
}

// Stable: equal keys keep the order they were found in.
void sort_matched(Collection& collection) {
  // Insertion sort over at most kMaxMatchedRules items; moving an item only past strictly greater
  // ones keeps it stable.
  for (std::uint32_t i = 1; i < collection.count; ++i) {
    const MatchedRule item = collection.items[i];
    std::uint32_t j = i;
    while (j > 0 && comes_before(item, collection.items[j - 1])) {
      collection.items[j] = collection.items[j - 1];
      --j;
    }
    collection.items[j] = item;
  }
}

// ------------------------------------------------------------------- dir

enum class Strong : std::uint8_t { None, Ltr, Rtl };

bool in(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

Strong classify(char32_t c) {
  // Setting bit 0x20 folds ASCII upper case onto lower case, so 'A' (0x41) becomes 'a' (0x61);
  // everything else below 0x80 is neutral.
  if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? Strong::Ltr : Strong::None;
  // Right-to-left scripts, less their digits and combining marks.
  if (in(c, 0x0590, 0x08FF) || in(c, 0xFB1D, 0xFDFF) || in(c, 0xFE70, 0xFEFF) || in(c, 0x10800, 0x10FFF) ||
      in(c, 0x1E800, 0x1EFFF)) {
    // Inside the right-to-left blocks, these ranges are treated as neutral rather than
    // right-to-left.
    if (in(c, 0x0591, 0x05C7) || in(c, 0x0610, 0x061A) || in(c, 0x064B, 0x066C) || c == 0x0670 ||
        in(c, 0x06D6, 0x06ED) || in(c, 0x06F0, 0x06F9) || in(c, 0x0730, 0x074A) || in(c, 0x08D3, 0x08FF) ||
        in(c, 0xFE00, 0xFE0F) || c == 0xFEFF) {
      return Strong::None;
    }
    return Strong::Rtl;
  }
  // Letters of the left-to-right scripts (Latin, Greek, Cyrillic, the
  // Indic and South-East Asian scripts, CJK, Hangul, fullwidth Latin).
  if (c == 0xAA || c == 0xB5 || c == 0xBA || in(c, 0xC0, 0xD6) || in(c, 0xD8, 0xF6) || in(c, 0xF8, 0x02B8) ||
      in(c, 0x0370, 0x03FF) || in(c, 0x0400, 0x052F) || in(c, 0x0900, 0x0DFF) || in(c, 0x0E00, 0x0FFF) ||
      in(c, 0x1000, 0x1FFF) || in(c, 0x2C00, 0x2DFF) || in(c, 0x3040, 0x9FFF) || in(c, 0xAC00, 0xD7AF) ||
      in(c, 0xF900, 0xFAFF) || in(c, 0xFF21, 0xFF3A) || in(c, 0xFF41, 0xFF5A)) {
    if (in(c, 0x2000, 0x2BFF) || in(c, 0x3000, 0x303F)) return Strong::None;  // punctuation and symbols
    return Strong::Ltr;
  }
  return Strong::None;
}

// The first strong character of UTF-8 text; malformed bytes are skipped.
Strong first_strong(const char* text, std::size_t length) {
  // Decodes UTF-8 by hand and classifies each code point until the first one with a strong
  // direction.
  std::size_t i = 0;
  while (i < length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t c = lead;
    std::size_t size = 1;
    // Lead bytes F0–F4 start four-byte sequences, E0–EF three, C2–DF two; 80–C1 are never leads
    // and are skipped one byte at a time.
    if (lead >= 0xF0 && lead <= 0xF4) {
      size = 4;
      c = lead & 0x07;
    } else if (lead >= 0xE0) {
      size = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      size = 2;
      c = lead & 0x1F;
    } else if (lead >= 0x80) {
      ++i;
      continue;
    }
    // Bytes F5–FF fall into the three-byte branch above; they are rejected here instead.
    if (lead >= 0xF5) {
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text is invalid.
    bool valid = i + size <= length;
    for (std::size_t k = 1; valid && k < size; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    // Only the lead byte is skipped; any continuation bytes after it are then skipped one by one
    // by the 80–C1 branch.
    if (!valid) {
      ++i;
      continue;
    }
    i += size;
    const Strong strong = classify(c);
    if (strong != Strong::None) return strong;
  }
  return Strong::None;
}

// Walks the element's text in document order; descendants with a dir of
// their own, script and style, and generated nodes do not count.
Strong first_strong_in(const Node* element) {
  // Iterative preorder walk, so deep trees cost no stack.
  const Node* node = element->first_child;
  while (node != nullptr) {
    bool descend = false;
    // A generated node is skipped along with its whole subtree, because descend stays false.
    if (node->generated == 0) {
      if (node->type == dom::NodeType::Text) {
        // A null text pointer is read as empty text.
        const Strong strong = first_strong(node->text, node->text ? node->text_length : 0);
        if (strong != Strong::None) return strong;
      } else if (node->type == dom::NodeType::Element) {
        // Script and style contents and any subtree carrying its own dir attribute are stepped
        // over, not entered.
        descend = node->tag_id != dom::TagId::Script && node->tag_id != dom::TagId::Style &&
                  dom::find_attribute(node, dom::kAtomDir) == nullptr;
      }
    }
    if (descend && node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    while (node != element && node->next_sibling == nullptr) node = node->parent;
    if (node == element) break;
    node = node->next_sibling;
  }
  return Strong::None;
}

std::string_view attribute_text(const dom::AttributeRecord* record) {
  // A null value reads as an empty string, which matches none of the keywords below.
  return record->value != nullptr ? std::string_view(record->value, record->length) : std::string_view();
}

// The direction the element's dir attribute asks for, or Unknown.
K dir_direction(const Node* element) {
  const dom::AttributeRecord* dir = dom::find_attribute(element, dom::kAtomDir);
  if (dir == nullptr) return K::Unknown;
  if (equals_lower(attribute_text(dir), "ltr")) return K::Ltr;
  if (equals_lower(attribute_text(dir), "rtl")) return K::Rtl;
  // auto gives Rtl only when the first strong character is right-to-left; text with no strong
  // character gives Ltr.
  if (equals_lower(attribute_text(dir), "auto")) {
    return first_strong_in(element) == Strong::Rtl ? K::Rtl : K::Ltr;
  }
  return K::Unknown;
}

// ------------------------------------------------------------ arena lists

template <class T>
Result<T*> new_block(dom::Arena& arena, std::size_t count, StyleListHeader*& header) {
  // The items follow the 8-byte header, so the block takes their alignment.
  constexpr std::size_t alignment = alignof(T) > dom::kRecordAlignment ? alignof(T) : dom::kRecordAlignment;
  // One allocation holds the header followed by count items.
  Result<void*> block = arena.allocate(sizeof(StyleListHeader) + count * sizeof(T), alignment);
  if (!block.ok()) return block.status();
  header = static_cast<StyleListHeader*>(block.value());
  header->count = static_cast<std::uint32_t>(count);
  // The items start just past the header, aligned by the alignment chosen above.
  return reinterpret_cast<T*>(header + 1);
}

// Moves a text into `arena`.
ParseStatus own_text(dom::Arena& arena, TextRef& text) {
  // An empty text becomes a default TextRef, so nothing is allocated for it.
  if (text.length == 0) {
    text = TextRef{};
    return ParseStatus::Ok;
  }
  Result<void*> block = arena.allocate(text.length, 1);
  if (!block.ok()) return ParseStatus::OutOfMemory;
  std::memcpy(block.value(), text.data, text.length);
  text.data = static_cast<const char*>(block.value());
  return ParseStatus::Ok;
}

// A copy of an inherited list in `arena` (texts included).
template <class T>
ParseStatus own_list(dom::Arena& arena, StyleList<T>& list) {
  // A list with no block has nothing to copy and keeps its null block.
  if (list.block == nullptr) return ParseStatus::Ok;
  const std::span<const T> old = list.view();
  StyleListHeader* header = nullptr;
  Result<T*> items = new_block<T>(arena, old.size(), header);
  if (!items.ok()) return ParseStatus::OutOfMemory;
  for (std::size_t i = 0; i < old.size(); ++i) {
    // Each item is copied by value; TextRef items and the name and text of each CustomProperty are
    // then copied into the arena so they no longer point into the parent's arena.
    T item = old[i];
    if constexpr (std::is_same_v<T, TextRef>) {
      if (own_text(arena, item) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
    } else if constexpr (std::is_same_v<T, CustomProperty>) {
      if (own_text(arena, item.name) != ParseStatus::Ok || own_text(arena, item.text) != ParseStatus::Ok)
        return ParseStatus::OutOfMemory;
    }
    items.value()[i] = item;
  }
  // The style now points at the copy; the old block still belongs to the parent.
  list.block = header;
  return ParseStatus::Ok;
}

// Inherited lists are shared with the parent while the parent lives in the
// same arena; a parent in the other arena (a restyle that swaps arenas) is
// freed before this record, so the record takes copies.
ParseStatus own_inherited_lists(ComputedStyle& style, const ComputedStyle* parent, dom::Arena& arena) {
  // Nothing is copied without a parent or when the parent lives in this same arena.
  if (parent == nullptr || arena.holds(parent)) return ParseStatus::Ok;
  const StyleLists& initial = initial_style().lists;
  StyleLists& lists = style.lists;
  ParseStatus status = ParseStatus::Ok;
  // A list still pointing at the initial style's block is left shared; only a list that differs is
  // copied.
  if (lists.font_families.block != initial.font_families.block) status = own_list(arena, lists.font_families);
  if (status == ParseStatus::Ok && lists.text_shadows.block != initial.text_shadows.block)
    status = own_list(arena, lists.text_shadows);
  // Custom properties are always passed to own_list, which returns at once when the list has no
  // block.
  if (status == ParseStatus::Ok) status = own_list(arena, lists.custom_properties);
  return status;
}

// ------------------------------------------------------------ adjustments

// Floated and absolutely positioned boxes are blocks of their kind.
void adjust_display(LayoutStyle& layout) {
  const K display = keyword_of(layout.display);
  const K position = keyword_of(layout.position);
  K adjusted = display;
  // Position wins over float: the float check runs only when the box is not absolutely or fixed
  // positioned, so an absolute inline-table becomes a table whatever float says.
  if (position == K::Absolute || position == K::Fixed) {
    switch (display) {
      case K::Inline:
      case K::InlineBlock:
      case K::TableRowGroup:
      case K::TableHeaderGroup:
      case K::TableFooterGroup:
      case K::TableRow:
      case K::TableCell:
      case K::TableColumn:
      case K::TableColumnGroup:
      case K::TableCaption:
        adjusted = K::Block;
        break;
      case K::InlineTable:
        adjusted = K::Table;
        break;
      default:
        break;
    }
  } else if (keyword_of(layout.float_) != K::None) {
    switch (display) {
      case K::Inline:
      case K::InlineBlock:
        adjusted = K::Block;
        break;
      case K::InlineFlex:
        adjusted = K::Flex;
        break;
      case K::InlineGrid:
        adjusted = K::Grid;
        break;
      default:
        break;
    }
  }
  layout.display = keyword_byte(adjusted);
}

// These properties are applied in a pass of their own before all others, whatever their place in
// cascade order.
bool early_property(P id) { return id == P::FontSize || id == P::Direction; }

// ------------------------------------------------------------ the cascade

class Cascade {
 public:
  // scratch_ is the document's scratch arena, which cascade_style rewinds once run() returns.
  Cascade(Document* document, Node* element, PseudoElement pseudo, const ComputedStyle* parent, dom::Arena& arena,
          Collection& matched)
      : document_(document),
        styles_(*document->styles),
        element_(element),
        pseudo_(pseudo),
        parent_(parent),
        arena_(arena),
        scratch_(document->styles->scratch.arena),
        matched_(matched) {}

  ParseStatus run(ComputedStyle*& out);

 private:
  ParseStatus collect(Stylesheet& sheet, std::uint8_t origin, PseudoElement pseudo);
  template <class Visit>
  ParseStatus each_declaration(bool with_inline, Visit&& visit);
  ParseStatus build_custom_properties();
  ParseStatus apply(const Declaration& declaration, bool early_pass);
  ParseStatus apply_resolved(const Declaration& declaration);
  ParseStatus apply_unparsed(const Declaration& declaration);
  ParseStatus apply_pending(const Declaration& declaration, bool early_pass);
  ParseStatus apply_dir();
  ParseStatus pseudo_colors();
  ParseStatus pseudo_color(const Declaration& declaration, std::uint32_t& argb, bool& given);
  void set_environment();

  Document* document_;
  StyleState& styles_;
  Node* element_;
  PseudoElement pseudo_;
  const ComputedStyle* parent_;
  dom::Arena& arena_;
  dom::Arena& scratch_;
  Collection& matched_;
  // Filled by set_environment and passed to every apply_declaration; its viewport_dependent flag
  // is carried to the StyleState at the end of run().
  StyleEnvironment environment_;
  ComputedStyle* style_ = nullptr;
  // The style attribute's declarations, stored in the scratch arena, so they are valid only until
  // cascade_style rewinds it.
  DeclarationBlock inline_;
};

void Cascade::set_environment() {
  environment_.viewport_width = document_->viewport_width;
  environment_.viewport_height = document_->viewport_height;
  // The default when there is no html element, and also for html itself, whose own rem refers to
  // this value.
  environment_.root_font_size = 16.0f;
  const Node* html = document_->html;
  if (html == nullptr) return;
  if (html == element_) {
    // rem inside html's own pseudo-elements is html's font size.
    if (pseudo_ != PseudoElement::None && parent_ != nullptr) environment_.root_font_size = parent_->layout.font_size;
    return;
  }
  // Any other element uses html's computed style when it has one, and keeps 16 otherwise.
  if (const ComputedStyle* root = computed_style(html)) environment_.root_font_size = root->layout.font_size;
}

ParseStatus Cascade::collect(Stylesheet& sheet, std::uint8_t origin, PseudoElement pseudo) {
  // An empty sheet is skipped without visiting any candidates.
  if (sheet.rule_count == 0) return ParseStatus::Ok;
  Collector collector{&matched_, &styles_, element_, pseudo, document_->viewport_width,
                      document_->viewport_height, origin};
  return for_each_candidate(sheet, element_, collect_candidate, &collector);
}

// Normal declarations of the sorted rules, normal inline ones, important
// ones of the rules, important inline ones: each later one wins.
template <class Visit>
ParseStatus Cascade::each_declaration(bool with_inline, Visit&& visit) {
  // Layers 0 and 2 are the sorted rules and 1 and 3 the inline declarations; layers 2 and 3 take
  // the important ones, so an important rule beats a normal inline declaration.
  for (int layer = 0; layer < 4; ++layer) {
    const bool important = layer >= 2;
    if ((layer & 1) == 0) {
      for (const MatchedRule& matched : matched_.view()) {
        for (const Declaration& declaration : matched.rule->declarations.view()) {
          if (declaration.important != important) continue;
          const ParseStatus status = visit(declaration);
          if (status != ParseStatus::Ok) return status;
        }
      }
    } else if (with_inline) {
      for (const Declaration& declaration : inline_.view()) {
        if (declaration.important != important) continue;
        const ParseStatus status = visit(declaration);
        if (status != ParseStatus::Ok) return status;
      }
    }
  }
  return ParseStatus::Ok;
}

// The element's custom properties: the parent's, then each definition in
// cascade order, a later one of a name replacing the earlier.
ParseStatus Cascade::build_custom_properties() {
  // A first pass counts custom declarations to size the block; repeated names each count, so the
  // capacity is an upper bound.
  std::size_t added = 0;
  each_declaration(true, [&](const Declaration& declaration) {
    if (declaration.property == P::Custom) ++added;
    return ParseStatus::Ok;
  });
  if (added == 0) return ParseStatus::Ok;
  const std::span<const CustomProperty> inherited = style_->lists.custom_properties.view();
  const std::size_t capacity = inherited.size() + added;
  StyleListHeader* header = nullptr;
  Result<CustomProperty*> block = new_block<CustomProperty>(arena_, capacity, header);
  if (!block.ok()) return ParseStatus::OutOfMemory;
  CustomProperty* items = block.value();
  // At least 32 slots and at least twice the capacity, a power of two: a capacity of 40 gives 32,
  // 64, then 128 slots.
  std::size_t slots = 32;
  while (slots < capacity * 2) slots *= 2;
  Result<void*> index_block = scratch_.allocate(slots * sizeof(std::uint32_t), alignof(std::uint32_t));
  if (!index_block.ok()) return ParseStatus::OutOfMemory;
  // Kept in the scratch arena and dropped when cascade_style rewinds it; only the block of items
  // stays in the style arena.
  auto* index = static_cast<std::uint32_t*>(index_block.value());  // positions + 1; 0 = free
  const std::size_t mask = slots - 1;
  auto slot_of = [&](std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 16777619u;
    }
    std::size_t slot = hash & mask;
    while (index[slot] != 0 && items[index[slot] - 1].name.view() != name) slot = (slot + 1) & mask;
    return slot;
  };
  std::uint32_t count = 0;
  for (const CustomProperty& property : inherited) {
    const std::size_t slot = slot_of(property.name.view());
    if (index[slot] != 0) {
      // A name repeated in the inherited list replaces its earlier entry instead of taking a new
      // position.
      items[index[slot] - 1] = property;
      continue;
    }
    items[count] = property;
    index[slot] = ++count;
  }
  const ParseStatus status = each_declaration(true, [&](const Declaration& declaration) {
    // A custom declaration with an empty name is skipped.
    if (declaration.property != P::Custom || declaration.name.length == 0) return ParseStatus::Ok;
    const ValueKind kind = declaration.value.kind;
    // Only Text and Unparsed values carry text; any other kind is stored as empty text.
    const std::string_view text =
        (kind == ValueKind::Text || kind == ValueKind::Unparsed) ? declaration.value.text() : std::string_view();
    const std::size_t slot = slot_of(declaration.name.view());
    CustomProperty property;
    if (index[slot] != 0) {
      // A name already present keeps its existing copy, so only new names are copied into the
      // arena.
      property.name = items[index[slot] - 1].name;
    } else if (copy_text(arena_, declaration.name.view(), property.name) != ParseStatus::Ok) {
      return ParseStatus::OutOfMemory;
    }
    // The text goes to the style arena, not the scratch one, because it outlives the cascade.
    if (copy_text(arena_, text, property.text) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
    if (index[slot] != 0) {
      items[index[slot] - 1] = property;
    } else {
      items[count] = property;
      index[slot] = ++count;
    }
    return ParseStatus::Ok;
  });
  if (status != ParseStatus::Ok) return status;
  // count is the number of distinct names, which is at most the capacity allocated.
  header->count = count;
  header->reserved = count;
  style_->lists.custom_properties.block = header;
  return ParseStatus::Ok;
}

// Only memory exhaustion stops the cascade; an invalid value drops its
// own declaration.
ParseStatus settle(ParseStatus status) {
  // Maps every failure other than OutOfMemory to Ok, so the walk in each_declaration goes on to
  // the next declaration.
  return status == ParseStatus::OutOfMemory ? ParseStatus::OutOfMemory : ParseStatus::Ok;
}

ParseStatus Cascade::apply_resolved(const Declaration& declaration) {
  return settle(apply_declaration(*style_, parent_, declaration, environment_, arena_));
}

ParseStatus Cascade::apply_unparsed(const Declaration& declaration) {
  // var() substitution and parsing both allocate in scratch, which is rewound before returning on
  // every path.
  const dom::ArenaMark mark = scratch_.mark();
  const std::string_view raw = declaration.value.text();
  TextRef text;
  ParseStatus status = substitute_variables(raw.data(), raw.size(), *style_, scratch_, text);
  Value value;
  if (status == ParseStatus::Ok) status = parse_longhand(declaration.property, text.data, text.length, scratch_, value);
  if (status == ParseStatus::Ok) {
    Declaration resolved = declaration;
    resolved.value = value;
    status = apply_resolved(resolved);
  }
  scratch_.rewind(mark);
  return settle(status);
}

// Unknown or out-of-range shorthands never count as setting an early property.
bool sets_early_property(ShorthandId shorthand) {
  const auto index = static_cast<std::size_t>(shorthand);
  if (shorthand == ShorthandId::Unknown || index >= shorthand_count) return false;
  const ShorthandEntry& entry = shorthand_table[index];
  for (std::size_t i = 0; i < entry.longhand_count; ++i) {
    if (early_property(entry.longhands[i])) return true;
  }
  return false;
}

ParseStatus Cascade::apply_pending(const Declaration& declaration, bool early_pass) {
  // In the early pass a shorthand with no early longhand is skipped without expanding; one that
  // has an early longhand is expanded in both passes, and each pass applies only its own
  // longhands.
  if (early_pass && !sets_early_property(declaration.shorthand)) return ParseStatus::Ok;
  const dom::ArenaMark mark = scratch_.mark();
  const std::string_view raw = declaration.value.text();
  TextRef text;
  ParseStatus status = substitute_variables(raw.data(), raw.size(), *style_, scratch_, text);
  DeclarationBlock longhands;
  if (status == ParseStatus::Ok) {
    status = expand_shorthand(declaration.shorthand, text.data, text.length, declaration.important, scratch_,
                              longhands);
  }
  if (status == ParseStatus::Ok) {
    for (const Declaration& longhand : longhands.view()) {
      // Keeps the two passes apart: the early pass applies only early longhands, the late pass
      // only the rest.
      if (early_property(longhand.property) != early_pass) continue;
      status = apply_resolved(longhand);
      if (status != ParseStatus::Ok) break;
    }
  }
  scratch_.rewind(mark);
  return settle(status);
}

ParseStatus Cascade::apply(const Declaration& declaration, bool early_pass) {
  const P id = declaration.property;
  // Custom properties were already gathered by build_custom_properties and are not applied here.
  if (id == P::Custom) return ParseStatus::Ok;
  if (id == P::PendingShorthand) return apply_pending(declaration, early_pass);
  if (early_property(id) != early_pass) return ParseStatus::Ok;
  if (declaration.value.kind == ValueKind::Unparsed) return apply_unparsed(declaration);
  return apply_resolved(declaration);
}

ParseStatus Cascade::apply_dir() {
  // dir_seen lets documents without any dir attribute skip the lookup; pseudo-elements are skipped
  // here.
  if (!document_->dir_seen || pseudo_ != PseudoElement::None) return ParseStatus::Ok;
  const K direction = dir_direction(element_);
  if (direction == K::Unknown) return ParseStatus::Ok;
  // Applied straight onto the style before the sheets, so any direction declaration the sheets or
  // the style attribute give is applied later and replaces it.
  return apply_resolved(Declaration{P::Direction, false, ShorthandId::Unknown, TextRef{},
                                    Value::make_keyword(direction)});
}

// The colour a ::placeholder or ::selection declaration gives.
ParseStatus Cascade::pseudo_color(const Declaration& declaration, std::uint32_t& argb, bool& given) {
  // Resolves var() and parses the value in scratch, rewound before the value is read below.
  const dom::ArenaMark mark = scratch_.mark();
  Value value = declaration.value;
  ParseStatus status = ParseStatus::Ok;
  if (value.kind == ValueKind::Unparsed) {
    const std::string_view raw = value.text();
    TextRef text;
    status = substitute_variables(raw.data(), raw.size(), *style_, scratch_, text);
    if (status == ParseStatus::Ok) status = parse_longhand(declaration.property, text.data, text.length, scratch_, value);
  }
  scratch_.rewind(mark);
  if (status != ParseStatus::Ok) return settle(status);
  const bool text_color = declaration.property == P::Color;
  const std::uint32_t color = style_->paint.colors[ColorSlotColor];
  // What the property already has on the element itself: its text colour for color, its background
  // colour otherwise.
  const std::uint32_t own = text_color ? color : style_->paint.colors[ColorSlotBackground];
  if (value.kind == ValueKind::Color) {
    // currentColor takes the element's own text colour.
    argb = value.current_color ? color : value.argb;
  } else if (value.kind == ValueKind::Keyword && value.keyword == K::Inherit) {
    argb = own;
  } else if (value.kind == ValueKind::Keyword && value.keyword == K::Unset) {
    // unset gives the element's text colour for color and 0 for background-color; initial gives
    // 0xFF000000 for color and 0 for background-color.
    argb = text_color ? color : 0;
  } else if (value.kind == ValueKind::Keyword && value.keyword == K::Initial) {
    argb = text_color ? 0xFF000000u : 0;
  } else {
    // Any other value leaves given false, so the colour slot and its flag stay untouched.
    return ParseStatus::Ok;
  }
  given = true;
  return ParseStatus::Ok;
}

// ::placeholder (input and textarea) and ::selection colours from the
// author sheet; only their colour declarations count.
ParseStatus Cascade::pseudo_colors() {
  // Only a real element gets these colours, never one of its pseudo-elements.
  if (pseudo_ != PseudoElement::None) return ParseStatus::Ok;
  Stylesheet& author = styles_.author;
  // The sheet's feature flags let documents whose author sheet has no ::placeholder or ::selection
  // rules skip collecting altogether.
  const bool placeholder = author.has(FeaturePlaceholder) &&
                           (element_->tag_id == dom::TagId::Input || element_->tag_id == dom::TagId::Textarea);
  const bool selection = author.has(FeatureSelection);
  if (!placeholder && !selection) return ParseStatus::Ok;
  PseudoColors colors;
  // Pass 0 collects ::placeholder rules and pass 1 ::selection rules.
  for (int kind = 0; kind < 2; ++kind) {
    const bool for_selection = kind == 1;
    if (for_selection ? !selection : !placeholder) continue;
    // matched_ is reused, so this must run after the main passes have finished with it.
    matched_.clear();
    ParseStatus status =
        collect(author, kAuthorOrigin, for_selection ? PseudoElement::Selection : PseudoElement::Placeholder);
    if (status != ParseStatus::Ok) return status;
    sort_matched(matched_);
    // The style attribute is left out; a later colour declaration in cascade order overwrites the
    // slot.
    status = each_declaration(false, [&](const Declaration& declaration) {
      bool given = false;
      if (declaration.property == P::Color) {
        std::uint32_t& slot = for_selection ? colors.selection : colors.placeholder;
        const ParseStatus result = pseudo_color(declaration, slot, given);
        if (given) colors.set |= for_selection ? PseudoColorSelection : PseudoColorPlaceholder;
        return result;
      }
      // A background colour is taken only for ::selection.
      if (for_selection && declaration.property == P::BackgroundColor) {
        const ParseStatus result = pseudo_color(declaration, colors.selection_background, given);
        if (given) colors.set |= PseudoColorSelectionBackground;
        return result;
      }
      return ParseStatus::Ok;
    });
    if (status != ParseStatus::Ok) return status;
  }
  // When no colour was given, nothing is allocated and the list stays empty.
  if (colors.set == 0) return ParseStatus::Ok;
  StyleListHeader* header = nullptr;
  Result<PseudoColors*> block = new_block<PseudoColors>(arena_, 1, header);
  if (!block.ok()) return ParseStatus::OutOfMemory;
  *block.value() = colors;
  style_->lists.pseudo_colors.block = header;
  return ParseStatus::Ok;
}

ParseStatus Cascade::run(ComputedStyle*& out) {
  set_environment();
  ComputedStyle* style = nullptr;
  // start_style creates the record first in the style arena, which the rewind in cascade_style
  // relies on.
  ParseStatus status = start_style(parent_, environment_, arena_, style);
  if (status != ParseStatus::Ok) return status;
  style_ = style;
  status = own_inherited_lists(*style_, parent_, arena_);
  // dir is applied before the declarations so that any direction declaration overrides it.
  if (status == ParseStatus::Ok) status = apply_dir();

  matched_.clear();
  if (status == ParseStatus::Ok) status = collect(styles_.user_agent, kUserAgentOrigin, pseudo_);
  if (status == ParseStatus::Ok) status = collect(styles_.author, kAuthorOrigin, pseudo_);
  // The user-agent rules were collected first; sorting then puts everything into cascade order
  // before any declaration is read.
  sort_matched(matched_);

  const bool with_inline = pseudo_ == PseudoElement::None;
  if (status == ParseStatus::Ok && with_inline) {
    if (const dom::AttributeRecord* attribute = dom::find_attribute(element_, dom::kAtomStyle)) {
      // A missing or empty style attribute leaves inline_ empty.
      if (attribute->value != nullptr && attribute->length != 0)
        status = read_declarations(attribute->value, attribute->length, scratch_, inline_);
    }
  }

  // Must precede the passes: var() substitution during them reads style_->lists.custom_properties.
  if (status == ParseStatus::Ok) status = build_custom_properties();
  for (int pass = 0; pass < 2 && status == ParseStatus::Ok; ++pass) {
    const bool early_pass = pass == 0;
    status = each_declaration(with_inline, [&](const Declaration& declaration) { return apply(declaration, early_pass); });
  }
  if (status == ParseStatus::Ok) status = pseudo_colors();
  if (status != ParseStatus::Ok) return status;
  // Runs after both passes because display, position and float must all be final.
  adjust_display(style_->layout);
  status = finish_style(*style_, environment_, arena_);
  if (status != ParseStatus::Ok) return status;
  // Carries into the shared state the viewport dependence that declarations recorded, alongside
  // the one media queries set in collect_candidate.
  if (environment_.viewport_dependent) styles_.viewport_dependent = true;
  out = style_;
  return ParseStatus::Ok;
}

}  // namespace

ParseStatus cascade_style(Document* document, Node* element, PseudoElement pseudo, const ComputedStyle* parent,
                          dom::Arena& arena, ComputedStyle*& out) {
  // Both a document and an element are required.
  if (document == nullptr || element == nullptr) return ParseStatus::Invalid;
  if (document->styles == nullptr) {
    StyleEnvironment environment;
    environment.viewport_width = document->viewport_width;
    environment.viewport_height = document->viewport_height;
    // Without style state there are no sheets to match, so the style is computed from the parent
    // and the viewport alone, with no declarations.
    return compute_style(parent, {}, environment, arena, out);
  }
  // A generated node stands for its originating element's pseudo-element.
  if (pseudo == PseudoElement::None && element->generated != 0 && element->parent != nullptr) {
    // GeneratedBefore maps to Before, GeneratedAfter to After, and any other generated value to
    // Marker.
    pseudo = element->generated == dom::GeneratedBefore  ? PseudoElement::Before
             : element->generated == dom::GeneratedAfter ? PseudoElement::After
                                                         : PseudoElement::Marker;
    // Selectors are then matched against the originating element, with the pseudo-element chosen
    // above.
    element = element->parent;
  }
  StyleState& styles = *document->styles;
  // Both marks are taken before anything is allocated, so a failure can free everything the call
  // made.
  const dom::ArenaMark arena_mark = arena.mark();
  const dom::ArenaMark scratch_mark = styles.scratch.arena.mark();
  // About 8 KiB; the restyle walk is iterative, so the stack has room.
  Collection matched;
  Cascade cascade(document, element, pseudo, parent, arena, matched);
  ComputedStyle* style = nullptr;
  // Called outside a restyle, the call is a pass of its own: the tree may
  // have changed since whatever matching last learnt.
  const bool own_pass = !styles.match.in_pass;
  // Begun only when no restyle pass is already open, and ended right after, so passes never nest.
  if (own_pass) match_pass_begin(styles.match);
  const ParseStatus status = cascade.run(style);
  if (own_pass) match_pass_end(styles.match);
  // The scratch arena is rewound on success and failure alike.
  styles.scratch.arena.rewind(scratch_mark);
  if (status != ParseStatus::Ok) {
    // On failure the style arena returns to before the record, freeing any part of it already
    // built, and out is left untouched.
    arena.rewind(arena_mark);
    return status;
  }
  out = style;
  return ParseStatus::Ok;
}

}  // namespace dunmere::css
