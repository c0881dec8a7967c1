// A node's class list: the distinct names of its "class" attribute as atoms,
// kept in the attribute's order, and add_class / remove_class, which keep the
// attribute's text in step with the list.
#include <cstdint>
#include <cstring>

#include "dom/alloc.hpp"
#include "dom/attribute_write.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"

namespace dunmere::dom {

namespace {

// Only these five bytes separate names; any other byte, including a NUL or a byte above 127, is
// part of a name.
bool is_class_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Capacities run 4, 8, ..., 32768 and then stop at the largest 16-bit count.
std::uint16_t capacity_for(std::uint32_t count) {
  if (count == 0) return 0;
  std::uint32_t capacity = 4;
  while (capacity < count && capacity < 32768) capacity *= 2;
  // Example: a count of 5 doubles 4 to 8; a count of 40000 stops the doubling at 32768, which is
  // still too small, so the result is kMaxClasses instead.
  return static_cast<std::uint16_t>(capacity < count ? kMaxClasses : capacity);
}

// Small lists are searched directly; longer ones through a temporary hash
// set, so a long attribute does not cost the square of its length.
constexpr std::uint32_t kLinearSearchLimit = 16;

// Open-addressing set of atoms with linear probing, used while one attribute value is parsed; it
// owns its slot array and frees it on scope exit, so copying is deleted.
class AtomSet {
 public:
  AtomSet() = default;
  ~AtomSet() { heap_free(slots_); }
  AtomSet(const AtomSet&) = delete;
  AtomSet& operator=(const AtomSet&) = delete;

  // The size is a power of two, at least 32 and at least twice `expected`, so the table stays at
  // most half full and probing finds an empty slot while no more than `expected` atoms go in.
  // Example: 17 gives 34, rounded up to 64 slots with mask 63.
  bool create(std::uint32_t expected) {
    std::uint32_t size = 32;
    while (size < expected * 2) size *= 2;
    slots_ = static_cast<Atom*>(heap_allocate(size * sizeof(Atom)));
    if (slots_ == nullptr) return false;
    std::memset(slots_, 0, size * sizeof(Atom));
    mask_ = size - 1;
    return true;
  }
  // False when it was there already. Atom 0 marks an empty slot.
  bool insert(Atom atom) {
    // Multiplying spreads nearby atom numbers before the mask keeps the low bits; a collision
    // steps to the next slot, wrapping at the end.
    std::uint32_t slot = (atom * 2654435761u) & mask_;
    while (slots_[slot] != kNoAtom) {
      if (slots_[slot] == atom) return false;
      slot = (slot + 1) & mask_;
    }
    slots_[slot] = atom;
    return true;
  }

 private:
  Atom* slots_ = nullptr;
  std::uint32_t mask_ = 0;
};

bool contains(const Atom* classes, std::uint32_t count, Atom atom) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (classes[i] == atom) return true;
  }
  return false;
}

// Position of `atom` in the element's list, or -1; the list holds each atom once, so the first
// match is the only one.
std::int32_t index_of(const Node* element, Atom atom) {
  for (std::uint32_t i = 0; i < element->class_count; ++i) {
    if (element->classes[i] == atom) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// The class names joined by single spaces, in the scratch buffer: the list
// without entry `skip` (or -1), then `extra` when it is not none.
Result<std::size_t> join_classes(Node* element, std::int32_t skip, Atom extra) {
  // Two passes over the same entries: the first sums the bytes so the scratch buffer is reserved
  // once, the second copies. Index class_count, one past the list, stands for `extra`. Example:
  // "btn" and "big" plus extra "red" give 3 + 4 + 4 = 11 bytes, 12 reserved, text "btn big red".
  Document* document = element->document;
  std::size_t total = 0;
  std::uint32_t names = 0;
  for (std::uint32_t i = 0; i <= element->class_count; ++i) {
    const Atom atom = i < element->class_count ? element->classes[i] : extra;
    if (static_cast<std::int32_t>(i) == skip || atom == kNoAtom) continue;
    total += document->atoms.text(atom).size() + (names > 0 ? 1 : 0);
    ++names;
  }
  // One byte more for the NUL; a length beyond 32 bits fails here as out of memory, which keeps
  // the cast of total below in range.
  if (EngineStatus status = scratch_reserve(document, total + 1); status != EngineStatus::Ok) return status;
  char* out = document->scratch;
  names = 0;
  for (std::uint32_t i = 0; i <= element->class_count; ++i) {
    const Atom atom = i < element->class_count ? element->classes[i] : extra;
    if (static_cast<std::int32_t>(i) == skip || atom == kNoAtom) continue;
    if (names++ > 0) *out++ = ' ';
    const std::string_view name = document->atoms.text(atom);
    std::memcpy(out, name.data(), name.size());
    out += name.size();
  }
  *out = '\0';
  document->scratch_length = static_cast<std::uint32_t>(total);
  return total;
}

EngineStatus check_arguments(const Node* element, const char* name, std::size_t length, const char* operation) {
  if (element == nullptr || element->type != NodeType::Element || name == nullptr || length == 0 ||
      length > UINT32_MAX) {
    return fail(EngineStatus::BadArgument, "%s: bad argument", operation);
  }
  return EngineStatus::Ok;
}

}  // namespace

// Builds the new list in `build` without touching any element. A first pass counts tokens, bytes
// that are not separators and start the value or follow one, to size the array. Example: "  a b
// a" counts 3 tokens, gets capacity 4 and searches linearly, giving [a, b] with count 2.
EngineStatus prepare_class_list(Document* document, const char* value, std::size_t length, ClassListBuild* build) {
  *build = {};
  std::size_t tokens = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!is_class_space(value[i]) && (i == 0 || is_class_space(value[i - 1]))) ++tokens;
  }
  if (tokens == 0) return EngineStatus::Ok;
  // The array never exceeds kMaxClasses entries; the loop below ignores names beyond that many
  // distinct ones.
  const auto limit = static_cast<std::uint32_t>(tokens < kMaxClasses ? tokens : kMaxClasses);
  const std::uint16_t capacity = capacity_for(limit);
  auto* classes = static_cast<Atom*>(heap_allocate(capacity * sizeof(Atom)));
  if (classes == nullptr) return fail_out_of_memory();
  AtomSet seen;
  const bool hashed = limit > kLinearSearchLimit;
  if (hashed && !seen.create(limit)) {
    heap_free(classes);
    return fail_out_of_memory();
  }

  std::uint32_t count = 0;
  std::size_t i = 0;
  while (i < length && count < kMaxClasses) {
    while (i < length && is_class_space(value[i])) ++i;
    const std::size_t start = i;
    while (i < length && !is_class_space(value[i])) ++i;
    if (i == start) break;
    Result<Atom> atom = document->atoms.intern(value + start, i - start);
    // The array is freed; names interned by earlier tokens stay in the atom table.
    if (!atom.ok()) {
      heap_free(classes);
      return atom.status();
    }
    const bool fresh = hashed ? seen.insert(atom.value()) : !contains(classes, count, atom.value());
    if (fresh) classes[count++] = atom.value();
  }
  build->classes = classes;
  build->count = static_cast<std::uint16_t>(count);
  build->capacity = capacity;
  return EngineStatus::Ok;
}

// Takes ownership of build's array and frees the element's old one; clearing build keeps a later
// abandon_class_list from freeing the array now on the element.
void commit_class_list(Node* element, ClassListBuild* build) {
  heap_free(element->classes);
  element->classes = build->classes;
  element->class_count = build->count;
  element->class_capacity = build->capacity;
  *build = {};
}

void abandon_class_list(ClassListBuild* build) {
  heap_free(build->classes);
  *build = {};
}

EngineStatus rebuild_class_list(Node* element, const char* value, std::size_t length) {
  ClassListBuild build;
  if (EngineStatus status = prepare_class_list(element->document, value, length, &build);
      status != EngineStatus::Ok) {
    return status;
  }
  commit_class_list(element, &build);
  return EngineStatus::Ok;
}

void release_class_list(Node* node) {
  heap_free(node->classes);
  node->classes = nullptr;
  node->class_count = 0;
  node->class_capacity = 0;
}

}  // namespace dunmere::dom

namespace dunmere {

// Nothing on the element changes until every step that can fail has succeeded: interning, growing
// a full array, building the text and preparing the write. A name already present returns Ok
// without rewriting the attribute or marking.
EngineStatus add_class(Node* element, const char* name, std::size_t length) {
  if (EngineStatus status = dom::check_arguments(element, name, length, "add_class"); status != EngineStatus::Ok) {
    return status;
  }
  Document* document = element->document;
  Result<dom::Atom> atom = document->atoms.intern(name, length);
  if (!atom.ok()) return atom.status();
  if (dom::index_of(element, atom.value()) >= 0) return EngineStatus::Ok;
  if (element->class_count == dom::kMaxClasses) {
    return dom::fail(EngineStatus::BadArgument, "add_class: too many classes");
  }

  dom::Atom* grown = nullptr;
  std::uint16_t capacity = element->class_capacity;
  if (element->class_count == capacity) {
    // Example: a full list of 4 grows to 8; an element with capacity 0 gets 4.
    capacity = dom::capacity_for(std::uint32_t{capacity} + 1);
    grown = static_cast<dom::Atom*>(dom::heap_allocate(capacity * sizeof(dom::Atom)));
    if (grown == nullptr) return dom::fail_out_of_memory();
  }
  // The text comes from the old list plus the new atom as `extra`, so it does not need the grown
  // array yet.
  Result<std::size_t> text = dom::join_classes(element, -1, atom.value());
  dom::AttributeWrite write;
  EngineStatus status = text.ok() ? dom::prepare_attribute_write(element, dom::kAtomClass, text.value(), &write)
                                  : text.status();
  if (status != EngineStatus::Ok) {
    dom::heap_free(grown);
    return status;
  }

  if (grown != nullptr) {
    if (element->class_count > 0) std::memcpy(grown, element->classes, element->class_count * sizeof(dom::Atom));
    dom::heap_free(element->classes);
    element->classes = grown;
    element->class_capacity = capacity;
  }
  element->classes[element->class_count++] = atom.value();
  dom::commit_attribute_write(element, &write, document->scratch, text.value());
  dom::mark(element, dom::DirtyStyle);
  return EngineStatus::Ok;
}

// Same order as add_class: text and write are prepared before the list shrinks, so a failure
// leaves both unchanged. A name not in the list returns Ok with no change.
EngineStatus remove_class(Node* element, const char* name, std::size_t length) {
  if (EngineStatus status = dom::check_arguments(element, name, length, "remove_class");
      status != EngineStatus::Ok) {
    return status;
  }
  Document* document = element->document;
  const std::int32_t index = dom::index_of(element, document->atoms.lookup(name, length));
  if (index < 0) return EngineStatus::Ok;

  Result<std::size_t> text = dom::join_classes(element, index, dom::kNoAtom);
  dom::AttributeWrite write;
  EngineStatus status = text.ok() ? dom::prepare_attribute_write(element, dom::kAtomClass, text.value(), &write)
                                  : text.status();
  if (status != EngineStatus::Ok) return status;

  const auto at = static_cast<std::uint32_t>(index);
  // Closes the gap keeping the order. Example: removing index 1 of [a, b, c] moves one entry,
  // leaving [a, c].
  std::memmove(element->classes + at, element->classes + at + 1,
               (element->class_count - at - 1) * sizeof(dom::Atom));
  --element->class_count;
  dom::commit_attribute_write(element, &write, document->scratch, text.value());
  dom::mark(element, dom::DirtyStyle);
  return EngineStatus::Ok;
}

// Bad arguments give false rather than an error; a name that looks up as kNoAtom gives false.
bool has_class(Node* element, const char* name, std::size_t length) {
  if (element == nullptr || element->type != dom::NodeType::Element || name == nullptr || length == 0) return false;
  const dom::Atom atom = element->document->atoms.lookup(name, length);
  return atom != dom::kNoAtom && dom::index_of(element, atom) >= 0;
}

}  // namespace dunmere
