/*
 * Answers name and id questions from the constant tables in properties.hpp. The two lookups
 * lower-case the name into a stack buffer of property_name_max bytes and bisect a sorted view of
 * the names. The id helpers range-check before indexing, so Unknown and stray ids give empty
 * names, empty spans or false instead of reading past a table.
 */
#include "css/properties.hpp"

#include "dom/ascii.hpp"

namespace dunmere::css {

namespace {

// Shorthand names are no longer than property names, so one buffer size
// serves both lookups.
constexpr bool shorthand_names_fit() {
  for (const ShorthandEntry& entry : shorthand_table)
    if (entry.name.size() > property_name_max) return false;
  return true;
}
// shorthand_lookup refuses any name longer than property_name_max before lowering it, so a longer
// shorthand name could never be found; this assertion stops the build instead.
static_assert(shorthand_names_fit());

const PropertyEntry* property_entry(PropertyId id) {
  const auto index = static_cast<std::int32_t>(id);
  // The int16 id is widened first so Unknown (-1) stays negative and is refused, rather than
  // wrapping to a huge unsigned index.
  if (index < 0 || static_cast<std::size_t>(index) >= property_count) return nullptr;
  return &property_table[static_cast<std::size_t>(index)];
}

const ShorthandEntry* shorthand_entry(ShorthandId id) {
  const auto index = static_cast<std::int32_t>(id);
  if (index < 0 || static_cast<std::size_t>(index) >= shorthand_count) return nullptr;
  return &shorthand_table[static_cast<std::size_t>(index)];
}

}  // namespace

PropertyId property_lookup(const char* name, std::size_t length) {
  if (name == nullptr || length == 0) return PropertyId::Unknown;
  // Custom property names keep their own spelling and length limit; the
  // declaration reader decides what it stores under them.
  if (length >= 2 && name[0] == '-' && name[1] == '-') return PropertyId::Custom;
  // Tested after the "--" check so long custom names still resolve; any other name this long
  // cannot match and would not fit the buffer.
  if (length > property_name_max) return PropertyId::Unknown;
  char lowered[property_name_max];
  dom::lower_ascii(name, length, lowered);
  // Position i of the search is property_names[property_name_index[i]], so the sorted index stands
  // in for a sorted copy; a result of property_name_count or more is taken as no match.
  const std::size_t at =
      detail::find_sorted(std::string_view(lowered, length), property_name_count,
                          [](std::size_t i) { return property_names[property_name_index[i]].name; });
  return at < property_name_count ? property_names[property_name_index[at]].id : PropertyId::Unknown;
}

std::string_view property_name(PropertyId id) {
  const PropertyEntry* entry = property_entry(id);
  return entry ? entry->name : std::string_view();
}

bool property_inherited(PropertyId id) {
  const PropertyEntry* entry = property_entry(id);
  return entry != nullptr && (entry->flags & PropertyInherited) != 0;
}

ShorthandId shorthand_lookup(const char* name, std::size_t length) {
  if (name == nullptr || length == 0 || length > property_name_max) return ShorthandId::Unknown;
  char lowered[property_name_max];
  dom::lower_ascii(name, length, lowered);
  const std::size_t at = detail::find_sorted(std::string_view(lowered, length), shorthand_count,
                                             [](std::size_t i) { return shorthand_table[i].name; });
  return at < shorthand_count ? shorthand_table[at].id : ShorthandId::Unknown;
}

std::string_view shorthand_name(ShorthandId id) {
  const ShorthandEntry* entry = shorthand_entry(id);
  return entry ? entry->name : std::string_view();
}

std::span<const PropertyId> shorthand_longhands(ShorthandId id) {
  const ShorthandEntry* entry = shorthand_entry(id);
  if (entry == nullptr) return {};
  // Resize has a count of zero and so yields an empty span.
  return std::span<const PropertyId>(entry->longhands.data(), entry->longhand_count);
}

bool property_accepts_keyword(PropertyId property, KeywordId keyword) {
  const PropertyEntry* entry = property_entry(property);
  // The entry check guards the raw index below, where Unknown cast to size_t would be far out of
  // range.
  return entry != nullptr && property_keyword_sets[static_cast<std::size_t>(property)].contains(keyword);
}

}  // namespace dunmere::css
