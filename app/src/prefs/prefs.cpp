#include "prefs/prefs.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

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
  return v && *v >= lo && *v <= hi ? *v : fallback;
}

template <std::size_t N>
std::uint32_t read_one_of(PrefStore& store, std::string_view name, const std::uint32_t (&allowed)[N],
                          std::uint32_t fallback) {
  const auto v = store.read_dword(kPrefsKey, name);
  return v && std::ranges::find(allowed, *v) != std::end(allowed) ? *v : fallback;
}

constexpr std::uint32_t kRecordLimits[] = {0, 30, 60, 120, 240};
constexpr std::uint32_t kAnimFps[] = {10, 15, 20};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Signed 32-bit decimal with an optional sign; anything else, including a
// value outside the 32-bit range, is rejected rather than clamped or wrapped.
std::optional<std::int32_t> parse_int32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                      : std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

struct LegacyPreset {
  std::string_view width_name;
  std::string_view height_name;
  AreaSize fallback;
};
constexpr std::array<LegacyPreset, 3> kLegacyPresets = {{
    {"width_1", "height_1", {320, 240}},
    {"width_2", "height_2", {640, 480}},
    {"width_3", "height_3", {720, 480}},
}};

// Reset deletes exactly these, in this order.
constexpr std::array<std::string_view, 12> kResetValues = {
    "sound", "mouse", "autocopy", "record_limit", "anim_fps", "mouse_rec",
    "audio", "ffmpeg_log", "append", "hotkey", "language", "area_color",
};

}  // namespace

std::uint32_t file_naming_to_stored(FileNaming naming) {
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
    default: return FileNaming::Sequence1;
  }
}

Prefs load_prefs(PrefStore& store, const DesktopFolderFn& desktop) {
  Prefs p;
  if (auto path = store.read_string(kPrefsKey, "path")) {
    p.path = std::move(*path);
  } else {
    p.path = desktop ? desktop() : std::string();
  }

  p.audio = read_or(store, "audio", 0) != 0;
  p.mouse = read_or(store, "mouse", 1) != 0;
  p.mouse_rec = read_or(store, "mouse_rec", 1) != 0;
  p.autocopy = read_or(store, "autocopy", 0) != 0;
  p.ffmpeg_log = read_or(store, "ffmpeg_log", 0) != 0;
  p.area = static_cast<AreaKind>(read_in_range(store, "area", 0, 6, 0));
  p.saveto = static_cast<SaveTo>(read_in_range(store, "saveto", 0, 12, 0));
  p.jpeg_quality = read_in_range(store, "jpeg_quality", 0, 4, 1);
  p.webp_quality = read_in_range(store, "webp_quality", 0, 4, 1);
  p.append = file_naming_from_stored(read_or(store, "append", 1));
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

std::vector<AreaSize> parse_presets(std::string_view text) {
  std::vector<AreaSize> out;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view entry = trim(text.substr(0, comma));
    const auto x = entry.find('x');
    if (x != std::string_view::npos) {
      const auto w = parse_int32(trim(entry.substr(0, x)));
      const auto h = parse_int32(trim(entry.substr(x + 1)));
      if (w && h && *w >= 1 && *h >= 1) out.push_back({*w, *h});
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

std::string format_presets(const std::vector<AreaSize>& presets) {
  std::string out;
  for (const auto& p : presets) {
    if (!out.empty()) out += ',';
    out += std::to_string(p.width);
    out += 'x';
    out += std::to_string(p.height);
  }
  return out;
}

std::vector<AreaSize> load_presets(PrefStore& store) {
  if (auto text = store.read_string(kPrefsKey, "presets")) return parse_presets(*text);
  // Older versions kept three fixed pairs; they are taken as they are.
  std::vector<AreaSize> out;
  for (const auto& legacy : kLegacyPresets) {
    const auto w = read_or(store, legacy.width_name, static_cast<std::uint32_t>(legacy.fallback.width));
    const auto h = read_or(store, legacy.height_name, static_cast<std::uint32_t>(legacy.fallback.height));
    out.push_back({static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
  }
  return out;
}

bool save_presets(PrefStore& store, const std::vector<AreaSize>& presets) {
  return store.write_string(kPrefsKey, "presets", format_presets(presets));
}

std::string autostart_command(std::string_view exe_path) {
  std::string out;
  out.reserve(exe_path.size() + 9);
  out += '"';
  out += exe_path;
  out += "\" /start";
  return out;
}

bool set_autostart(PrefStore& store, bool on, const std::optional<std::string>& exe_path) {
  if (!on) return store.delete_value(kRunKey, kRunValue);
  if (!exe_path || exe_path->empty()) return false;
  return store.write_string(kRunKey, kRunValue, autostart_command(*exe_path));
}

bool refresh_autostart(PrefStore& store, const std::optional<std::string>& exe_path) {
  if (!store.read_string(kRunKey, kRunValue)) return false;
  // A moved installation keeps starting: the entry follows the current path.
  if (exe_path && !exe_path->empty()) store.write_string(kRunKey, kRunValue, autostart_command(*exe_path));
  return true;
}

bool keep_print_screen_for_us(PrefStore& store) {
  const auto hotkey = store.read_dword(kPrefsKey, "hotkey");
  if (hotkey && *hotkey != kPrintScreenHotkey) return false;
  return store.write_dword(kKeyboardKey, kSnippingValue, 0);
}

std::optional<std::size_t> select_ocr_language(std::optional<std::uint32_t> stored, std::size_t language_count) {
  if (language_count == 0) return std::nullopt;
  if (stored && *stored < language_count) return static_cast<std::size_t>(*stored);
  return 0;
}

void reset_prefs(PrefStore& store, Prefs& live, const DesktopFolderFn& desktop) {
  for (const auto name : kResetValues) store.delete_value(kPrefsKey, name);
  const Prefs fresh = load_prefs(store, desktop);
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
