/*
 * Maps tag and event names to their ids and back using constant tables. Name lookups bisect by
 * bytes with find_sorted, and lookups by id index the tables directly after a range check. Tag
 * names are lowercased before the search, while event names must match exactly as given. Unknown
 * or out-of-range input yields TagId::None, EventType::None, an empty view, zero flags or false.
 */
#include "dom/tables.hpp"

#include "dom/ascii.hpp"
#include "dom/sorted.hpp"

namespace dunmere::dom {

namespace {

// Negative ids and ids at or past tag_count give null, so the callers return an empty name or zero
// flags instead of reading outside the table.
const TagEntry* tag_entry(TagId id) {
  const auto index = static_cast<std::int32_t>(id);
  if (index < 0 || index >= static_cast<std::int32_t>(tag_count)) return nullptr;
  return &tag_table[static_cast<std::size_t>(index)];
}

// Valid codes run from 1 to event_type_count and sit one slot lower, so code 1 is slot 0; anything
// else, including 0, gives null.
const EventEntry* event_entry(EventType type) {
  const auto code = static_cast<std::int32_t>(type);
  if (code < 1 || code > static_cast<std::int32_t>(event_type_count)) return nullptr;
  return &event_table[static_cast<std::size_t>(code) - 1];
}

}  // namespace

TagId tag_lookup(const char* name, std::size_t length) {
  // A name longer than tag_name_max cannot match and would not fit the lowering buffer, so it is
  // rejected before copying.
  if (name == nullptr || length == 0 || length > tag_name_max) return TagId::None;
  char lowered[tag_name_max];
  lower_ascii(name, length, lowered);
  const std::size_t at =
      find_sorted(std::string_view(lowered, length), tag_count, [](std::size_t i) { return tag_table[i].name; });
  return at < tag_count ? tag_table[at].id : TagId::None;
}

std::string_view tag_name(TagId id) {
  const TagEntry* entry = tag_entry(id);
  return entry ? entry->name : std::string_view();
}

std::uint8_t tag_flags(TagId id) {
  const TagEntry* entry = tag_entry(id);
  return entry ? entry->flags : 0;
}

EventType event_type_lookup(const char* name, std::size_t length) {
  if (name == nullptr || length == 0) return EventType::None;
  // event_name_index lists the types in name order, so the bisection reads each name through it
  // and the found slot is the type itself.
  const std::size_t at = find_sorted(std::string_view(name, length), event_type_count, [](std::size_t i) {
    return event_table[static_cast<std::size_t>(event_name_index[i]) - 1].name;
  });
  return at < event_type_count ? event_name_index[at] : EventType::None;
}

std::string_view event_type_name(EventType type) {
  const EventEntry* entry = event_entry(type);
  return entry ? entry->name : std::string_view();
}

bool event_bubbles(EventType type) {
  const EventEntry* entry = event_entry(type);
  return entry ? entry->bubbles : false;
}

}  // namespace dunmere::dom
