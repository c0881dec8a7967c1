/*
 * Maps keyword text to ids and ids back to names using the header's tables: a lookup lowers the
 * text into a stack buffer no longer than the longest name, then bisects the name-ordered index.
 */
#include "css/keywords.hpp"

#include "dom/ascii.hpp"

namespace dunmere::css {

KeywordId keyword_lookup(const char* name, std::size_t length) {
  if (name == nullptr || length == 0 || length > keyword_name_max) return KeywordId::Unknown;
  char lowered[keyword_name_max];
  dom::lower_ascii(name, length, lowered);
  const std::size_t at = detail::find_sorted(std::string_view(lowered, length), keyword_count, [](std::size_t i) {
    return keyword_names[static_cast<std::size_t>(keyword_name_index[i])];
  });
  return at < keyword_count ? keyword_name_index[at] : KeywordId::Unknown;
}

std::string_view keyword_name(KeywordId id) {
  const auto index = static_cast<std::int32_t>(id);
  // Unknown (-1) fails the sign test.
  if (index < 0 || static_cast<std::size_t>(index) >= keyword_count) return {};
  return keyword_names[static_cast<std::size_t>(index)];
}

}  // namespace dunmere::css
