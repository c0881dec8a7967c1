/*
 * Reads the preference values into a Prefs, replacing each missing or out-of-range value with its
 * default, and writes back the area and file-naming choices. load_prefs is the central reader.
 * reset_prefs deletes a fixed list of values and then reuses load_prefs, so the live settings pick
 * up those same defaults; it copies back only the fields the reset touched.
 */
#include "prefs/load.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace zm {
namespace {

// Values a reader must treat as missing never reach these helpers: the store
// already returns nullopt for a value of another type.
std::uint32_t read_or(PrefStore& store, std::string_view name, std::uint32_t fallback) {
  return store.read_dword(kPrefsKey, name).value_or(fallback);
}

std::uint32_t read_in_range(PrefStore& store, std::string_view name, std::uint32_t lo, std::uint32_t hi,
                            std::uint32_t fallback) {
  const auto v = store.read_dword(kPrefsKey, name);
  // Both bounds are inclusive: a stored jpeg_quality of 7 lies outside 0..4 and yields the
  // fallback 1, while 4 is kept.
  return v && *v >= lo && *v <= hi ? *v : fallback;
}

template <std::size_t N>
std::uint32_t read_one_of(PrefStore& store, std::string_view name, const std::uint32_t (&allowed)[N],
                          std::uint32_t fallback) {
  const auto v = store.read_dword(kPrefsKey, name);
  // Only exact members of the allowed array pass; any other value gives the fallback.
  return v && std::ranges::find(allowed, *v) != std::end(allowed) ? *v : fallback;
}

// Reset deletes exactly these, in this order.
constexpr std::array<std::string_view, 12> kResetValues = {
    "sound", "mouse", "autocopy", "record_limit", "anim_fps", "mouse_rec",
    "audio", "ffmpeg_log", "append", "hotkey", "language", "area_color",
};

}  // namespace

std::uint32_t file_naming_to_stored(FileNaming naming) {
  // Stored codes are not in enum order: Sequence2 is 3 and DateTime is 2. The return after the
  // switch covers values outside the enum.
  switch (naming) {
    case FileNaming::Sequence1: return 1;
    case FileNaming::Sequence2: return 3;
    case FileNaming::DateTime: return 2;
  }
  return 1;
}

FileNaming file_naming_from_stored(std::uint32_t stored) {
  switch (stored) {
    case 2: return FileNaming::DateTime;
    case 3: return FileNaming::Sequence2;
    // Unknown codes, including 0, read as Sequence1, so storing the result again turns an
    // unexpected value into 1.
    default: return FileNaming::Sequence1;
  }
}

Prefs load_prefs(PrefStore& store, const DesktopFolderFn& desktop) {
  Prefs p;
  if (auto path = store.read_string(kPrefsKey, "path")) {
    p.path = std::move(*path);
  } else {
    // With no stored path and no desktop callback, the path stays empty.
    p.path = desktop ? desktop() : std::string();
  }

  p.audio = read_or(store, "audio", 0) != 0;
  p.mouse = read_or(store, "mouse", 1) != 0;
  p.mouse_rec = read_or(store, "mouse_rec", 1) != 0;
  p.autocopy = read_or(store, "autocopy", 0) != 0;
  p.ffmpeg_log = read_or(store, "ffmpeg_log", 0) != 0;
  // A stored 7 or more falls back to 0 before the cast, so the enum never receives an unchecked
  // value.
  p.area = static_cast<AreaKind>(read_in_range(store, "area", 0, 6, 0));
  p.saveto = static_cast<SaveTo>(read_in_range(store, "saveto", 0, 12, 0));
  p.jpeg_quality = read_in_range(store, "jpeg_quality", 0, 4, 1);
  p.webp_quality = read_in_range(store, "webp_quality", 0, 4, 1);
  p.append = file_naming_from_stored(read_or(store, "append", 1));
  // sound accepts only 1 to 3; a stored 0 is out of range and gives 2.
  p.sound = static_cast<SoundTiming>(read_in_range(store, "sound", 1, 3, 2));
  p.record_limit = read_one_of(store, "record_limit", kRecordLimits, 0);
  p.anim_fps = read_one_of(store, "anim_fps", kAnimFps, 10);
  p.color_model = read_in_range(store, "color_model", 1, 4, 1);
  p.area_color = read_one_of(store, "area_color", kAreaColors, kAreaColors[0]);
  return p;
}

std::string read_pref_string(PrefStore& store, std::string_view name, std::string_view fallback) {
  if (auto s = store.read_string(kPrefsKey, name)) return std::move(*s);
  return std::string(fallback);
}

bool store_area(PrefStore& store, AreaKind area) {
  // The pointer-driven modes are not remembered: a restart comes back full screen.
  std::uint32_t stored = static_cast<std::uint32_t>(area);
  if (area == AreaKind::WindowControl || area == AreaKind::WebBrowser || area == AreaKind::ColorPicker) stored = 0;
  return store.write_dword(kPrefsKey, "area", stored);
}

bool store_file_naming(PrefStore& store, FileNaming naming) {
  return store.write_dword(kPrefsKey, "append", file_naming_to_stored(naming));
}

std::optional<std::size_t> select_ocr_language(std::optional<std::uint32_t> stored, std::size_t language_count) {
  if (language_count == 0) return std::nullopt;
  // An index past the list, such as 5 with three languages, falls back to the first language.
  if (stored && *stored < language_count) return static_cast<std::size_t>(*stored);
  return 0;
}

void reset_prefs(PrefStore& store, Prefs& live, const DesktopFolderFn& desktop) {
  for (const auto name : kResetValues) store.delete_value(kPrefsKey, name);
  const Prefs fresh = load_prefs(store, desktop);
  // Path, area, saveto, the qualities and color_model stay as they were in live, since their
  // stored values were not deleted.
  live.sound = fresh.sound;
  live.mouse = fresh.mouse;
  live.autocopy = fresh.autocopy;
  live.record_limit = fresh.record_limit;
  live.anim_fps = fresh.anim_fps;
  live.mouse_rec = fresh.mouse_rec;
  live.audio = fresh.audio;
  live.ffmpeg_log = fresh.ffmpeg_log;
  live.append = fresh.append;
  live.area_color = fresh.area_color;
}

}  // namespace zm
