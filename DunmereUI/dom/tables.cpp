#include "dom/tables.hpp"

namespace dunmere::dom {

namespace {

// Only A-Z change: a locale's tolower would fold other bytes too.
constexpr unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

TagId tag_lookup(const char* name, std::size_t length) {
  if (name == nullptr || length == 0 || length > tag_name_max) return TagId::None;
  char lowered[tag_name_max];
  for (std::size_t i = 0; i < length; ++i)
    lowered[i] = static_cast<char>(ascii_lower(static_cast<unsigned char>(name[i])));
  const std::string_view key(lowered, length);

  std::size_t low = 0;
  std::size_t high = tag_count;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const int order = key.compare(tag_table[mid].name);
    if (order == 0) return tag_table[mid].id;
    if (order < 0)
      high = mid;
    else
      low = mid + 1;
  }
  return TagId::None;
}

std::string_view tag_name(TagId id) {
  const auto index = static_cast<std::int32_t>(id);
  if (index < 0 || index >= static_cast<std::int32_t>(tag_count)) return {};
  return tag_table[static_cast<std::size_t>(index)].name;
}

std::uint8_t tag_flags(TagId id) {
  const auto index = static_cast<std::int32_t>(id);
  if (index < 0 || index >= static_cast<std::int32_t>(tag_count)) return 0;
  return tag_table[static_cast<std::size_t>(index)].flags;
}

EventType event_type_lookup(const char* name, std::size_t length) {
  if (name == nullptr || length == 0) return EventType::None;
  const std::string_view key(name, length);

  std::size_t low = 0;
  std::size_t high = event_type_count;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const EventType candidate = event_name_index[mid];
    const int order = key.compare(event_table[static_cast<std::size_t>(candidate) - 1].name);
    if (order == 0) return candidate;
    if (order < 0)
      high = mid;
    else
      low = mid + 1;
  }
  return EventType::None;
}

std::string_view event_type_name(EventType type) {
  const auto code = static_cast<std::int32_t>(type);
  if (code < 1 || code > static_cast<std::int32_t>(event_type_count)) return {};
  return event_table[static_cast<std::size_t>(code) - 1].name;
}

bool event_bubbles(EventType type) {
  const auto code = static_cast<std::int32_t>(type);
  if (code < 1 || code > static_cast<std::int32_t>(event_type_count)) return false;
  return event_table[static_cast<std::size_t>(code) - 1].bubbles;
}

}  // namespace dunmere::dom
