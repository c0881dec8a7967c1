#pragma once
// The area window's geometry: where it starts from the stored values, how
// large a chosen capture size may be, how tall its header band is, and where
// the hole that is captured lies. Portable, so both the window and the
// capture flow (which needs the hole before the window itself exists) agree.
#include <cstdint>
#include <optional>

#include "model/geometry.hpp"
#include "prefs/store.hpp"

namespace zm {

// The coloured frame around the hole.
inline constexpr std::int32_t kAreaFrame = 4;
inline constexpr std::int32_t kAreaDefaultWidth = 480;
inline constexpr std::int32_t kAreaDefaultHeight = 360;
// The smallest size a chosen (not dragged) capture size may have.
inline constexpr std::int32_t kAreaMinChosenSize = 64;

// The window's top-left corner and the size of the captured hole.
struct AreaGeometry {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const AreaGeometry&) const = default;
};

// The four stored values; each may be missing. The registry keeps them as
// DWORDs; left and top may be negative (monitors left of or above the
// primary one).
struct StoredArea {
  std::optional<std::int32_t> left;
  std::optional<std::int32_t> top;
  std::optional<std::int32_t> width;
  std::optional<std::int32_t> height;
};
StoredArea read_stored_area(PrefStore& store);

// Centred on the primary monitor, 480 x 360.
AreaGeometry default_area_geometry(std::int32_t primary_width, std::int32_t primary_height);

// A chosen size along one axis: at least 64 and at most the virtual screen's
// extent (itself taken as at least 64).
std::int32_t clamp_area_extent(std::int64_t extent, std::int64_t screen_extent);

// Where the window starts: the stored values, each missing one taken from the
// defaults; all four reset to the defaults when the stored rectangle does not
// lie inside the virtual screen on every side (a monitor that is gone, a
// value written by hand); then the size clamped as a chosen size.
AreaGeometry initial_area_geometry(const StoredArea& stored, std::int32_t primary_width, std::int32_t primary_height,
                                   const Rect& virtual_screen);

// The header band's height and its least width, in pixels, for a monitor of
// `dpi` (below 96 counts as 96).
std::int32_t area_header_height(std::uint32_t dpi);
std::int32_t area_header_min_width(std::uint32_t dpi);

// The hole in screen coordinates: inside the frame, below the band.
Rect area_capture_rect(const AreaGeometry& geometry, std::int32_t header_height);

}  // namespace zm
