#pragma once
// Reading the preferences into their record, the writers used when the user
// changes one, and the settings window's Reset.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/preferences.hpp"
#include "prefs/store.hpp"

namespace zm {

// Resolves the Desktop folder; called only when `path` is missing. Returns
// empty text when the folder cannot be resolved.
using DesktopFolderFn = std::function<std::string()>;

// Reads every value of Prefs and applies defaults and acceptance rules.
// Nothing is written back.
Prefs load_prefs(PrefStore& store, const DesktopFolderFn& desktop);

// `read_string` in the preferences key, else the default.
std::string read_pref_string(PrefStore& store, std::string_view name, std::string_view fallback);

// Writers used when the user changes something (one value at a time).
bool store_area(PrefStore& store, AreaKind area);           // 4, 5, 6 are stored as 0
bool store_file_naming(PrefStore& store, FileNaming naming);  // 1, 3, 2

std::uint32_t file_naming_to_stored(FileNaming naming);
FileNaming file_naming_from_stored(std::uint32_t stored);

// Start-up: the text-recognition language index from the stored value.
std::optional<std::size_t> select_ocr_language(std::optional<std::uint32_t> stored, std::size_t language_count);

// The settings window's Reset: deletes the resettable values, reloads, and
// copies only those fields into `live`.
void reset_prefs(PrefStore& store, Prefs& live, const DesktopFolderFn& desktop);

}  // namespace zm
