#include "prefs/presets.hpp"

#include <array>

#include "text/strings.hpp"

namespace zm {
namespace {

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

}  // namespace

std::vector<AreaSize> parse_presets(std::string_view text) {
  std::vector<AreaSize> out;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view entry = trim_blanks(text.substr(0, comma));
    const auto x = entry.find('x');
    if (x != std::string_view::npos) {
      const auto w = parse_int32(trim_blanks(entry.substr(0, x)));
      const auto h = parse_int32(trim_blanks(entry.substr(x + 1)));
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
    const auto w = store.read_dword(kPrefsKey, legacy.width_name).value_or(static_cast<std::uint32_t>(legacy.fallback.width));
    const auto h = store.read_dword(kPrefsKey, legacy.height_name).value_or(static_cast<std::uint32_t>(legacy.fallback.height));
    out.push_back({static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
  }
  return out;
}

bool save_presets(PrefStore& store, const std::vector<AreaSize>& presets) {
  return store.write_string(kPrefsKey, "presets", format_presets(presets));
}

}  // namespace zm
