#pragma once
// Which language a run uses, message lookup, and turning HTML templates into
// documents in that language.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/messages.hpp"
#include "text/error_text.hpp"

namespace zm {

// The user's default locale name (for example "pt-BR"), or nullopt when the
// platform cannot say.
using UserLocaleFn = std::function<std::optional<std::u16string>()>;

// `args` includes the program path. Returns one of LANGUAGE_CODES: the
// `--lang` value, else the stored preference, else the user locale, mapped to
// the table's languages (everything unlisted becomes "en").
std::string resolve_language(const std::vector<std::u16string>& args, std::string_view stored,
                             const UserLocaleFn& user_locale);

// The column of a code (exact, case-sensitive); 1 (English) when unknown.
std::size_t language_index(std::string_view code);

// Whether the language of `code` reads right to left (its column's
// direction); false for an unknown code, which reads as English.
bool right_to_left(std::string_view code);

// The text of the message keyed by its Korean text; the key itself when no
// row has that key.
std::string_view tr(std::string_view key, std::string_view code);
// What the user reads for a failure: a key in the language, finished text
// as it is. Every error shown to the user passes through here.
std::string translate_error(const ErrorText& error, std::string_view code);

// Like tr, but only Korean (code "ko") or English: window and dialog titles.
std::string_view tr_title(std::string_view key, std::string_view code);

// Replaces every {{ key }} with tr(key), HTML-escaped; for a right-to-left
// language the exact "<html>" becomes "<html dir=\"rtl\">". Other
// placeholders are left alone.
std::string localize_document(std::string_view html, std::string_view code);

// " & < > are escaped; everything else, the apostrophe included, is copied.
std::string html_escape(std::string_view text);

}  // namespace zm
