// Attribute records, their side effects on the node (id, class list, state
// bits, input kind) and the dirty marking that follows a change.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "dom/alloc.hpp"
#include "dom/ascii.hpp"
#include "dom/attribute_write.hpp"
#include "dom/document.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"

namespace dunmere::dom {

namespace {

bool is_element(const Node* node) { return node != nullptr && node->type == NodeType::Element; }

// keyword must already be lower case; only the input bytes are folded.
bool equals_ignoring_case(const char* bytes, std::size_t length, std::string_view keyword) {
  if (length != keyword.size()) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (ascii_lower(bytes[i]) != keyword[i]) return false;
  }
  return true;
}

// Value storage grows 16, 32, 64, ... bytes (the NUL included); nothing may
// need more than 32 bits.
std::optional<std::uint32_t> value_capacity(std::size_t needed) {
  // needed is a length plus one terminator byte.
  if (needed > UINT32_MAX) return std::nullopt;
  std::uint64_t capacity = 16;
  while (capacity < needed) capacity *= 2;
  // Powers of two from 16: needed 17 gives 32, and needed 16 stays 16. Above 2^31 the doubling
  // reaches 2^32, which is clamped to UINT32_MAX.
  return static_cast<std::uint32_t>(capacity > UINT32_MAX ? UINT32_MAX : capacity);
}

// Any other type, and no type at all, means a text input.
InputKind input_kind_for_type(const char* value, std::size_t length) {
  if (equals_ignoring_case(value, length, "checkbox")) return InputKind::Checkbox;
  if (equals_ignoring_case(value, length, "radio")) return InputKind::Radio;
  if (equals_ignoring_case(value, length, "button") || equals_ignoring_case(value, length, "submit") ||
      equals_ignoring_case(value, length, "reset")) {
    return InputKind::Button;
  }
  return InputKind::Text;
}

// Names whose value changes what a box measures or shows.
bool affects_geometry(const Document* document, Atom name) {
  // Only "value" is a well-known atom; the other names are compared by their text.
  if (name == kAtomValue) return true;
  const std::string_view text = document->atoms.text(name);
  return text == "placeholder" || text == "src" || text == "width" || text == "height";
}

void mark_attribute_change(Node* element, Atom name) {
  const Document* document = element->document;
  std::uint8_t bits = 0;
  // Every name except those starting "data-" restyles; see attribute_affects_style.
  if (attribute_affects_style(document, name)) bits |= DirtyStyle;
  if (affects_geometry(document, name)) bits |= DirtyLayout | DirtyPaint;
  if (bits != 0) mark(element, bits);
  // An ancestor whose dir is "auto" looks past descendants with a dir of
  // their own, so giving or taking one can turn the ancestor around.
  if (name == kAtomDir) refresh_dir(element->parent);
  // A tooltip showing "title" will follow the attribute once tooltips exist.
}

// Where the checked state bit is reflected from an attribute.
bool reflects_checked(const Node* element, Atom name) {
  // Only checked on an input and selected on an option set or clear StateChecked.
  return (name == kAtomChecked && element->tag_id == TagId::Input) ||
         (name == kAtomSelected && element->tag_id == TagId::Option);
}

}  // namespace

// Linear search of the element's list; null for a null element or the empty name.
AttributeRecord* find_attribute(const Node* element, Atom name) {
  if (element == nullptr || name == kNoAtom) return nullptr;
  for (AttributeRecord* record = element->attributes; record != nullptr; record = record->next) {
    if (record->name == name) return record;
  }
  return nullptr;
}

namespace {

EngineStatus prepare_write(Node* element, Atom name, std::size_t length, AttributeWrite* write, bool known_absent) {
  *write = {};
  Document* document = element->document;
  // length + 1 bytes must fit the 32-bit capacity, and length the 32-bit record length.
  if (length >= UINT32_MAX) return fail_out_of_memory();
  const std::optional<std::uint32_t> capacity = value_capacity(length + 1);
  if (!capacity) return fail_out_of_memory();
  // Callers passing known_absent must know that no record with this name exists, or a second one
  // would be linked.
  AttributeRecord* record = known_absent ? nullptr : find_attribute(element, name);
  write->linked = record != nullptr;
  if (record == nullptr) {
    // A record from the free list or the arena comes zero-filled, so its value is null and its
    // capacity 0.
    Result<AttributeRecord*> taken = document->free_attributes.take(document->arena);
    if (!taken.ok()) return fail_out_of_memory();
    record = taken.value();
    record->name = name;
  }
  write->record = record;
  // New storage is needed only for a non-empty value that, with its terminator, exceeds the
  // record's capacity: capacity 16 holds length 15, while length 16 needs 17 bytes and gets a
  // 32-byte buffer.
  if (length > 0 && length + 1 > record->capacity) {
    write->buffer = static_cast<char*>(heap_allocate(*capacity));
    if (write->buffer == nullptr) {
      // Returns a fresh record to the free list, so a failure takes nothing.
      abandon_attribute_write(element, write);
      return fail_out_of_memory();
    }
    write->capacity = *capacity;
  }
  return EngineStatus::Ok;
}

}  // namespace

EngineStatus prepare_attribute_write(Node* element, Atom name, std::size_t length, AttributeWrite* write) {
  return prepare_write(element, name, length, write, false);
}

void commit_attribute_write(Node* element, AttributeWrite* write, const char* value, std::size_t length) {
  AttributeRecord* record = write->record;
  if (write->buffer != nullptr) {
    // Copied before the old storage goes: the value may come from it.
    std::memcpy(write->buffer, value, length);
    heap_free(record->value);
    record->value = write->buffer;
    record->capacity = write->capacity;
  } else if (length > 0) {
    // memmove, because value may overlap the record's own storage.
    std::memmove(record->value, value, length);
  }
  // value is still null only if no storage was ever allocated, which happens only for an empty
  // value.
  if (record->value != nullptr) record->value[length] = '\0';
  record->length = static_cast<std::uint32_t>(length);
  // A new record goes to the front of the element's list.
  if (!write->linked) {
    record->next = element->attributes;
    element->attributes = record;
  }
  *write = {};
}

void abandon_attribute_write(Node* element, AttributeWrite* write) {
  heap_free(write->buffer);
  // A record already in the element's list stays there untouched.
  if (write->record != nullptr && !write->linked) element->document->free_attributes.give(write->record);
  *write = {};
}

namespace {

EngineStatus set_attribute_with(Node* element, Atom name, const char* value, std::size_t length, bool marking,
                                bool known_absent) {
  // Only elements carry attributes. A null value is allowed only with length 0.
  if (!is_element(element) || name == kNoAtom || (value == nullptr && length != 0)) {
    return fail(EngineStatus::BadArgument, "set_attribute: bad argument");
  }
  Document* document = element->document;

  AttributeWrite write;
  if (EngineStatus status = prepare_write(element, name, length, &write, known_absent); status != EngineStatus::Ok) {
    return status;
  }
  Atom id = kNoAtom;
  // The id is interned with its case kept, before the commit, so a failure leaves the node as it
  // was.
  if (name == kAtomId) {
    Result<Atom> interned = document->atoms.intern(value, length);
    if (!interned.ok()) {
      abandon_attribute_write(element, &write);
      return interned.status();
    }
    id = interned.value();
  }
  ClassListBuild classes;
  if (name == kAtomClass) {
    if (EngineStatus status = prepare_class_list(document, value, length, &classes); status != EngineStatus::Ok) {
      abandon_attribute_write(element, &write);
      return status;
    }
  }

  // Nothing below can fail.
  commit_attribute_write(element, &write, value, length);
  if (name == kAtomId) element->id = id;
  if (name == kAtomClass) commit_class_list(element, &classes);
  // The presence of disabled alone sets the bit, whatever its value.
  if (name == kAtomDisabled) element->state |= StateDisabled;
  if (name == kAtomDir) document->dir_seen = true;
  // The input kind follows type only on input elements; the comparison ignores case.
  if (name == kAtomType && element->tag_id == TagId::Input) element->input_kind = input_kind_for_type(value, length);
  if (reflects_checked(element, name)) element->state |= StateChecked;
  // set_attribute_unmarked skips the dirty marking, the dir refresh of the parent included.
  if (marking) mark_attribute_change(element, name);
  return EngineStatus::Ok;
}

}  // namespace

EngineStatus set_attribute_atom(Node* element, Atom name, const char* value, std::size_t length) {
  return set_attribute_with(element, name, value, length, true, false);
}

EngineStatus set_attribute_unmarked(Node* element, Atom name, const char* value, std::size_t length,
                                    bool known_absent) {
  return set_attribute_with(element, name, value, length, false, known_absent);
}

// Only the values and records are released; id, class list and state bits are left for the caller.
void release_attributes(Node* node) {
  AttributeRecord* record = node->attributes;
  while (record != nullptr) {
    AttributeRecord* next = record->next;
    heap_free(record->value);
    node->document->free_attributes.give(record);
    record = next;
  }
  node->attributes = nullptr;
}

bool attribute_affects_style(const Document* document, Atom name) {
  const std::string_view text = document->atoms.text(name);
  // A name shorter than 6 bytes or not starting "data-" (in any case) always affects style. So
  // "data-" alone counts, while "data-x" asks the style sheets' hook, and no hook means no effect.
  if (text.size() < 6 || !equals_ignoring_case(text.data(), 5, "data-")) return true;
  return document->sheets.mentions_attribute != nullptr && document->sheets.mentions_attribute(document, name);
}

}  // namespace dunmere::dom

namespace dunmere {

namespace {

bool is_element(const Node* node) { return node != nullptr && node->type == dom::NodeType::Element; }

// The record of attribute `name` (any case), looked up without interning.
dom::AttributeRecord* find_named(Node* element, const char* name, std::size_t length) {
  if (!is_element(element) || name == nullptr || length == 0) return nullptr;
  // lookup_name does not intern, so a name never seen gives kNoAtom and find_attribute then
  // returns null. A failed lowering buffer also gives null.
  Result<dom::Atom> atom = element->document->atoms.lookup_name(name, length);
  if (!atom.ok()) return nullptr;
  return dom::find_attribute(element, atom.value());
}

}  // namespace

std::optional<std::string_view> get_attribute(Node* element, const char* name, std::size_t length) {
  const dom::AttributeRecord* record = find_named(element, name, length);
  if (record == nullptr) return std::nullopt;
  // A record stored with an empty value may have no storage, so it reads as "".
  return std::string_view(record->value != nullptr ? record->value : "", record->length);
}

EngineStatus set_attribute(Node* element, const char* name, std::size_t length, const char* value,
                           std::size_t value_length) {
  if (!is_element(element) || name == nullptr || length == 0 || length > UINT32_MAX ||
      (value == nullptr && value_length != 0) || value_length > UINT32_MAX) {
    return dom::fail(EngineStatus::BadArgument, "set_attribute: bad argument");
  }
  // intern_name lower-cases, so "ID" and "id" name the same attribute.
  Result<dom::Atom> atom = element->document->atoms.intern_name(name, length);
  if (!atom.ok()) return atom.status();
  return dom::set_attribute_atom(element, atom.value(), value, value_length);
}

bool has_attribute(Node* element, const char* name, std::size_t length) {
  return find_named(element, name, length) != nullptr;
}

void remove_attribute(Node* element, const char* name, std::size_t length) {
  dom::AttributeRecord* record = find_named(element, name, length);
  if (record == nullptr) return;
  // Walks the links to the one that points at record. The record is known to be in the list
  // because find_named found it there.
  dom::AttributeRecord** link = &element->attributes;
  while (*link != record) link = &(*link)->next;
  *link = record->next;
  // The name is read before give, after which the record belongs to the free list.
  const dom::Atom atom = record->name;
  dom::heap_free(record->value);
  element->document->free_attributes.give(record);

  // Each side effect of setting the attribute is undone: no id, no class list, the bits cleared,
  // and a plain text input again.
  if (atom == dom::kAtomId) element->id = dom::kNoAtom;
  if (atom == dom::kAtomClass) dom::release_class_list(element);
  if (atom == dom::kAtomDisabled) element->state &= static_cast<std::uint16_t>(~dom::StateDisabled);
  if (atom == dom::kAtomType && element->tag_id == dom::TagId::Input) element->input_kind = dom::InputKind::Text;
  if (dom::reflects_checked(element, atom)) element->state &= static_cast<std::uint16_t>(~dom::StateChecked);
  // Unlike the unmarked setter, removal always marks the element and, for dir, refreshes the
  // parent.
  dom::mark_attribute_change(element, atom);
}

}  // namespace dunmere
