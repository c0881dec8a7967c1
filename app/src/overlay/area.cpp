/*
 * Turns stored preference values and screen sizes into the area window's starting geometry, and
 * derives the DPI-scaled header band and the captured hole from that geometry. read_stored_area
 * yields four optional values. initial_area_geometry fills the missing ones from the centred
 * defaults, discards all of them when the rectangle leaves the virtual screen, then clamps each
 * extent. area_capture_rect offsets by the frame and the header height, so callers must pass the
 * same header height the window itself uses.
 */
#include "overlay/area.hpp"

#include <algorithm>

namespace zm {
namespace {

std::optional<std::int32_t> read_coordinate(PrefStore& store, std::string_view name) {
  const std::optional<std::uint32_t> stored = store.read_dword(kPrefsKey, name);
  if (!stored) return std::nullopt;
  // The DWORD is reinterpreted bit for bit, so a stored 0xFFFFFFF6 reads back as -10; this is how
  // negative left and top values survive the registry.
  return static_cast<std::int32_t>(*stored);
}

// Whether the rectangle of (left, top) and the size lies inside the screen,
// computed wide: a huge stored size must not wrap around.
bool inside(const Rect& screen, std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
  // One failing side is enough to reject the whole rectangle.
  return left >= screen.left && top >= screen.top && left + width <= screen.right && top + height <= screen.bottom;
}

std::int32_t scaled(std::uint32_t dpi, std::int64_t css) {
  // Below 96 counts as 96, so the band never shrinks under its CSS size.
  const std::int64_t d = std::max<std::uint32_t>(dpi, 96);
  // Rounds to nearest: dpi 120 and css 318 give (38160 + 48) / 96 = 398, where the exact value is
  // 397.5.
  return static_cast<std::int32_t>(std::min<std::int64_t>((d * css + 48) / 96, INT32_MAX));
}

}  // namespace

StoredArea read_stored_area(PrefStore& store) {
  return StoredArea{read_coordinate(store, "left"), read_coordinate(store, "top"), read_coordinate(store, "width"),
                    read_coordinate(store, "height")};
}

AreaGeometry default_area_geometry(std::int32_t primary_width, std::int32_t primary_height) {
  // A primary monitor narrower than the default gives a negative left, e.g. width 400 gives -40.
  return AreaGeometry{(primary_width - kAreaDefaultWidth) / 2, (primary_height - kAreaDefaultHeight) / 2,
                      kAreaDefaultWidth, kAreaDefaultHeight};
}

std::int32_t clamp_area_extent(std::int64_t extent, std::int64_t screen_extent) {
  // Raising the upper bound to 64 keeps std::clamp's low bound at or below its high bound; on a
  // 50-pixel screen the extent becomes 64.
  const std::int64_t most = std::max<std::int64_t>(screen_extent, kAreaMinChosenSize);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(extent, kAreaMinChosenSize, most));
}

AreaGeometry initial_area_geometry(const StoredArea& stored, std::int32_t primary_width, std::int32_t primary_height,
                                   const Rect& virtual_screen) {
  const AreaGeometry defaults = default_area_geometry(primary_width, primary_height);
  AreaGeometry g{stored.left.value_or(defaults.left), stored.top.value_or(defaults.top),
                 stored.width.value_or(defaults.width), stored.height.value_or(defaults.height)};
  // Present values are dropped too, not just the offending one.
  if (!inside(virtual_screen, g.left, g.top, g.width, g.height)) g = defaults;
  // Clamping still runs after a reset, so defaults larger than a small virtual screen are cut down
  // to it.
  g.width = clamp_area_extent(g.width, virtual_screen.width());
  g.height = clamp_area_extent(g.height, virtual_screen.height());
  return g;
}

std::int32_t area_header_height(std::uint32_t dpi) { return scaled(dpi, 32); }
std::int32_t area_header_min_width(std::uint32_t dpi) { return scaled(dpi, 318); }

Rect area_capture_rect(const AreaGeometry& geometry, std::int32_t header_height) {
  // Summed in 64 bits and clamped to int32 so a window near the coordinate limit cannot wrap; left
  // 100 gives 104, top 50 with a 32 band gives 86.
  const std::int64_t left = std::int64_t{geometry.left} + kAreaFrame;
  const std::int64_t top = std::int64_t{geometry.top} + header_height + kAreaFrame;
  return rect_with_size(static_cast<std::int32_t>(std::clamp<std::int64_t>(left, INT32_MIN, INT32_MAX)),
                        static_cast<std::int32_t>(std::clamp<std::int64_t>(top, INT32_MIN, INT32_MAX)),
                        geometry.width, geometry.height);
}

}  // namespace zm
