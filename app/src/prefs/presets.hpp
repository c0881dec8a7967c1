#pragma once
// Area-size presets: "640x480,800x600" in one value, or three fixed pairs
// that older versions kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "prefs/store.hpp"

namespace zm {

struct AreaSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const AreaSize&) const = default;
};
std::vector<AreaSize> parse_presets(std::string_view text);
std::string format_presets(const std::vector<AreaSize>& presets);
// `presets` if present (even empty), else the three legacy pairs.
std::vector<AreaSize> load_presets(PrefStore& store);
bool save_presets(PrefStore& store, const std::vector<AreaSize>& presets);

}  // namespace zm
