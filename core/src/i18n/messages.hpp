#pragma once
// The message table: every text the user sees, in 22 languages. A message is
// identified by its Korean text (column 0), which code and templates carry.
#include <array>
#include <cstddef>
#include <string_view>

#include "i18n/columns.hpp"

namespace zm {

inline constexpr std::size_t kLanguageCount = 22;

// Column order of the table: a language's index is its column.
inline constexpr std::array<std::string_view, kLanguageCount> LANGUAGE_CODES = {
    "ko", "en", "ja", "ru", "zh-Hans", "it", "fr", "es", "de", "zh-Hant", "nl",
    "sv", "da", "nb", "pt-BR", "pt-PT", "ar", "pl", "tr", "id", "vi", "hi",
};

// Which way a language's text runs; shown text, boxes and menus follow it.
enum class TextDirection { LeftToRight, RightToLeft };

// The direction of each column, in LANGUAGE_CODES order.
inline constexpr std::array<TextDirection, kLanguageCount> LANGUAGE_DIRECTIONS = [] {
  std::array<TextDirection, kLanguageCount> directions{};
  directions.fill(TextDirection::LeftToRight);
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    if (LANGUAGE_CODES[i] == "ar") directions[i] = TextDirection::RightToLeft;
  }
  return directions;
}();

struct LanguageMenuEntry {
  std::string_view code;
  std::string_view name;  // in its own language
};

// The languages as the settings window offers them, in menu order.
inline constexpr std::array<LanguageMenuEntry, kLanguageCount> LANGUAGE_MENU = {{
    {"en", "English"},
    {"de", "Deutsch"},
    {"ja", "日本語"},
    {"fr", "Français"},
    {"ko", "한국어"},
    {"zh-Hans", "简体中文"},
    {"zh-Hant", "繁體中文"},
    {"nl", "Nederlands"},
    {"sv", "Svenska"},
    {"da", "Dansk"},
    {"nb", "Norsk"},
    {"es", "Español"},
    {"it", "Italiano"},
    {"pt-BR", "Português (Brasil)"},
    {"pt-PT", "Português (Portugal)"},
    {"ar", "العربية"},
    {"pl", "Polski"},
    {"tr", "Türkçe"},
    {"id", "Bahasa Indonesia"},
    {"vi", "Tiếng Việt"},
    {"hi", "हिन्दी"},
    {"ru", "Русский"},
}};

// The text of `row` (0-based) in the language of column `language`.
std::string_view message_text(std::size_t row, std::size_t language);

// The credit line of the about entry (its Korean key).
inline constexpr std::string_view kAboutLineKey = "Dunmerenet 제작";

}  // namespace zm
