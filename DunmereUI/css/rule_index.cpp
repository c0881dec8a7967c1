// The rule index: every selector of a sheet filed under one key of its
// rightmost compound (its id, else its first class, else its tag), or in
// the universal list when the compound names none of these. An element
// then only meets the selectors filed under its own tag, id and classes.
//
// The whole index is one heap block: a hash table of keys (multiplicative
// hashing, open addressing) whose slots point into one array of selectors
// grouped by key, and a stamp per selector so that a selector reached
// twice in one call (an element listing a class twice) is visited once.
// Holding nothing that needs destroying, the block is freed as it is.
// The stamps make one walk at a time per sheet: a visitor must not start
// another walk over the same sheet.
#include <cstring>
#include <new>

#include "css/sheet.hpp"
#include "dom/alloc.hpp"
#include "dom/node.hpp"

namespace dunmere::css {

namespace {

// The kind of name a selector is filed under; kept in the key so that tag
// "div" and class "div" land in different buckets.
enum KeyKind : std::uint64_t { KeyId = 1, KeyClass = 2, KeyTag = 3 };

constexpr std::uint64_t make_key(KeyKind kind, dom::Atom atom) {
  return (static_cast<std::uint64_t>(kind) << 32) | atom;
}

struct IndexSlot {
  std::uint64_t key;  // 0 = empty (every kind is non-zero)
  std::uint32_t begin;
  std::uint32_t count;
};

}  // namespace

struct RuleIndex {
  IndexSlot* slots;
  std::uint32_t slot_mask;  // slot count - 1 (a power of two)
  std::uint32_t slot_bits;
  // Grouped: the universal list first, then each key's selectors.
  IndexedSelector* selectors;
  std::uint32_t* stamps;  // per entry of `selectors`
  std::uint32_t selector_count;
  std::uint32_t universal_count;
  std::uint32_t generation;
};

namespace {

std::uint32_t slot_of(const RuleIndex& index, std::uint64_t key) {
  return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - index.slot_bits));
}

// The slot holding `key`, or the empty slot where it would go.
IndexSlot* find_slot(const RuleIndex& index, std::uint64_t key) {
  std::uint32_t at = slot_of(index, key);
  for (;;) {
    IndexSlot* slot = &index.slots[at];
    if (slot->key == key || slot->key == 0) return slot;
    at = (at + 1) & index.slot_mask;
  }
}

// The key a selector is filed under; 0 for the universal list.
std::uint64_t key_of(const ComplexSelector& selector) {
  if (selector.compound_count == 0 || selector.compounds == nullptr) return 0;
  const CompoundSelector& last = selector.compounds[selector.compound_count - 1];
  if (last.id != dom::kNoAtom) return make_key(KeyId, last.id);
  if (last.class_count > 0 && last.classes != nullptr) return make_key(KeyClass, last.classes[0]);
  if (last.tag != dom::kNoAtom) return make_key(KeyTag, last.tag);
  return 0;
}

std::size_t align_up(std::size_t bytes) { return (bytes + 7) & ~static_cast<std::size_t>(7); }

RuleIndex* build_index(const Stylesheet& sheet) {
  std::uint64_t total = 0;
  for (const Rule& rule : sheet.view()) total += rule.selectors.count;
  // Room for every selector under its own key at half load at most.
  std::uint32_t bits = 4;
  while ((std::uint64_t{1} << bits) < total * 2) ++bits;
  if (bits > 31 || total > UINT32_MAX / 2) return nullptr;
  const std::size_t slot_count = std::size_t{1} << bits;
  const std::size_t header_bytes = align_up(sizeof(RuleIndex));
  const std::size_t slot_bytes = align_up(slot_count * sizeof(IndexSlot));
  const std::size_t selector_bytes = align_up(static_cast<std::size_t>(total) * sizeof(IndexedSelector));
  const std::size_t stamp_bytes = align_up(static_cast<std::size_t>(total) * sizeof(std::uint32_t));
  void* block = dom::heap_allocate(header_bytes + slot_bytes + selector_bytes + stamp_bytes);
  if (block == nullptr) return nullptr;
  auto* bytes = static_cast<unsigned char*>(block);
  std::memset(bytes, 0, header_bytes + slot_bytes + selector_bytes + stamp_bytes);
  RuleIndex* index = new (bytes) RuleIndex{};
  index->slots = reinterpret_cast<IndexSlot*>(bytes + header_bytes);
  index->selectors = reinterpret_cast<IndexedSelector*>(bytes + header_bytes + slot_bytes);
  index->stamps = reinterpret_cast<std::uint32_t*>(bytes + header_bytes + slot_bytes + selector_bytes);
  index->slot_bits = bits;
  index->slot_mask = static_cast<std::uint32_t>(slot_count - 1);
  index->selector_count = static_cast<std::uint32_t>(total);

  // Count per key, then lay the groups out one after another, then fill
  // them in source order (each count becomes the group's fill cursor).
  std::uint32_t universal = 0;
  for (const Rule& rule : sheet.view()) {
    for (const ComplexSelector& selector : rule.selectors.view()) {
      const std::uint64_t key = key_of(selector);
      if (key == 0) {
        ++universal;
        continue;
      }
      IndexSlot* slot = find_slot(*index, key);
      slot->key = key;
      ++slot->count;
    }
  }
  index->universal_count = universal;
  std::uint32_t next = universal;
  for (std::size_t i = 0; i < slot_count; ++i) {
    IndexSlot& slot = index->slots[i];
    if (slot.key == 0) continue;
    slot.begin = next;
    next += slot.count;
    slot.count = 0;
  }
  std::uint32_t universal_fill = 0;
  for (std::uint32_t r = 0; r < sheet.rule_count; ++r) {
    const SelectorList& list = sheet.rules[r].selectors;
    for (std::uint32_t s = 0; s < list.count; ++s) {
      const IndexedSelector entry{r, static_cast<std::uint16_t>(s)};
      const std::uint64_t key = key_of(list.items[s]);
      if (key == 0) {
        index->selectors[universal_fill++] = entry;
        continue;
      }
      IndexSlot* slot = find_slot(*index, key);
      index->selectors[slot->begin + slot->count++] = entry;
    }
  }
  return index;
}

void visit_range(RuleIndex& index, std::uint32_t begin, std::uint32_t count, const Stylesheet& sheet,
                 CandidateVisitor visit, void* context) {
  for (std::uint32_t i = begin; i < begin + count; ++i) {
    if (index.stamps[i] == index.generation) continue;
    index.stamps[i] = index.generation;
    visit(context, sheet, index.selectors[i]);
  }
}

void visit_key(RuleIndex& index, std::uint64_t key, const Stylesheet& sheet, CandidateVisitor visit,
               void* context) {
  const IndexSlot* slot = find_slot(index, key);
  if (slot->key == 0) return;
  visit_range(index, slot->begin, slot->count, sheet, visit, context);
}

}  // namespace

ParseStatus for_each_candidate(Stylesheet& sheet, const Node* element, CandidateVisitor visit, void* context) {
  if (sheet.rule_count == 0 || element == nullptr || visit == nullptr) return ParseStatus::Ok;
  if (sheet.index == nullptr) {
    sheet.index = build_index(sheet);
    if (sheet.index == nullptr) return ParseStatus::OutOfMemory;
  }
  RuleIndex& index = *sheet.index;
  if (++index.generation == 0) {
    // Stamps from 2^32 calls ago could look current: start them afresh.
    std::memset(index.stamps, 0, sizeof(std::uint32_t) * index.selector_count);
    index.generation = 1;
  }
  visit_range(index, 0, index.universal_count, sheet, visit, context);
  if (element->tag != dom::kNoAtom) visit_key(index, make_key(KeyTag, element->tag), sheet, visit, context);
  if (element->id != dom::kNoAtom) visit_key(index, make_key(KeyId, element->id), sheet, visit, context);
  for (std::uint16_t i = 0; i < element->class_count; ++i)
    visit_key(index, make_key(KeyClass, element->classes[i]), sheet, visit, context);
  return ParseStatus::Ok;
}

}  // namespace dunmere::css
