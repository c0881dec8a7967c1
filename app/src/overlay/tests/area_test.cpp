/*
 * Tests the pure geometry of the area-capture window: where it first appears, how a stored corner
 * and size are checked against the virtual screen, how a chosen size is clamped, how the header
 * band scales with DPI, and where the captured hole lies inside the frame. Stored values come from
 * a fake preference store, and reading them must change nothing in it.
 */
#include "overlay/area.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

#include "prefs/tests/fake_pref_store.hpp"

namespace zm {

// These overloads sit in zm so gtest finds them by argument-dependent lookup and shows failing
// values as corners and sizes rather than raw bytes.
void PrintTo(const AreaGeometry& g, std::ostream* os) {
  *os << "(" << g.left << "," << g.top << ") " << g.width << "x" << g.height;
}
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

constexpr Rect kFullHd{0, 0, 1920, 1080};

TEST(AreaGeometryTest, FirstStartCentresTheDefaultSizeOnThePrimaryMonitor) {
  // The default 480 x 360 is centred: (1920 - 480) / 2 = 720 and (1080 - 360) / 2 = 360.
  const AreaGeometry g = initial_area_geometry({}, 1920, 1080, kFullHd);
  EXPECT_EQ(g, (AreaGeometry{720, 360, 480, 360}));
  // The hole keeps the area's size and sits 4 pixels in and below the 32-pixel band: 360 + 32 + 4
  // = 396 and 724 + 480 = 1204.
  EXPECT_EQ(area_capture_rect(g, area_header_height(96)), (Rect{724, 396, 1204, 756}));
}

// The stored values, each missing one defaulted, reset as a whole when the
// rectangle is not inside the virtual screen, then clamped as a chosen size.
TEST(AreaGeometryTest, StoredValuesAreKeptDefaultedResetOrClamped) {
  using S = StoredArea;
  const AreaGeometry defaults{720, 360, 480, 360};
  // A second monitor left of the primary one.
  const Rect two_monitors{-1280, 0, 1920, 1080};
  struct Case {
    const char* what;
    S stored;
    Rect screen;
    AreaGeometry want;
  };
  // The far edges are inclusive: 1620 + 300 = 1920 still fits, while 1621 does not and drops every
  // stored value, not just the corner.
  const Case cases[] = {
      {"all stored", S{100, 100, 300, 200}, kFullHd, {100, 100, 300, 200}},
      {"only the corner stored", S{10, 20, {}, {}}, kFullHd, {10, 20, 480, 360}},
      {"only the size stored", S{{}, {}, 640, 480}, kFullHd, {720, 360, 640, 480}},
      {"touching the far edges", S{1620, 880, 300, 200}, kFullHd, {1620, 880, 300, 200}},
      {"one pixel past the right edge", S{1621, 880, 300, 200}, kFullHd, defaults},
      {"partly above the screen", S{100, -5, 300, 200}, kFullHd, defaults},
      {"wholly off screen", S{5000, 5000, 300, 200}, kFullHd, defaults},
      {"on a monitor left of the primary", S{-1200, 40, 300, 200}, two_monitors, {-1200, 40, 300, 200}},
      {"that monitor gone", S{-1200, 40, 300, 200}, kFullHd, defaults},
      {"10 x 10 grows to the least chosen size", S{100, 100, 10, 10}, kFullHd, {100, 100, 64, 64}},
      {"zero size grows too", S{100, 100, 0, 0}, kFullHd, {100, 100, 64, 64}},
      // A DWORD of 0xFFFFFFF6 reads as -10.
      {"negative size grows too", S{100, 100, -10, -10}, kFullHd, {100, 100, 64, 64}},
      // Summed in 32 bits this would wrap around and look inside.
      {"huge width", S{100, 100, INT32_MAX, 200}, kFullHd, defaults},
      {"huge corner", S{INT32_MAX, INT32_MAX, 300, 200}, kFullHd, defaults},
      {"lowest corner", S{INT32_MIN, INT32_MIN, 300, 200}, kFullHd, defaults},
      {"as large as the screen", S{0, 0, 1920, 1080}, kFullHd, {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(initial_area_geometry(c.stored, 1920, 1080, c.screen), c.want) << c.what;
  }
}

TEST(AreaGeometryTest, TheDefaultsFollowThePrimaryMonitor) {
  // 1280 x 800 centres the same 480 x 360 at (1280 - 480) / 2 = 400 and (800 - 360) / 2 = 220.
  EXPECT_EQ(default_area_geometry(1280, 800), (AreaGeometry{400, 220, 480, 360}));
  EXPECT_EQ(default_area_geometry(2560, 1440), (AreaGeometry{1040, 540, 480, 360}));
}

TEST(AreaGeometryTest, AChosenSizeStaysBetween64AndTheScreen) {
  struct Case {
    std::int64_t extent;
    std::int64_t screen;
    std::int32_t want;
  };
  // Each result is max(64, min(extent, screen)), so 64 wins even on a screen narrower than that.
  const Case cases[] = {
      {10, 1920, 64}, {64, 1920, 64}, {65, 1920, 65}, {1920, 1920, 1920}, {1921, 1920, 1920},
      {-5, 1920, 64}, {500, 40, 64},  // a screen narrower than 64 still allows 64
      {INT64_MAX, 1080, 1080},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clamp_area_extent(c.extent, c.screen), c.want) << c.extent << " on " << c.screen;
  }
}

TEST(AreaGeometryTest, HeaderSizesFollowTheDpi) {
  struct Case {
    std::uint32_t dpi;
    std::int32_t height;
    std::int32_t min_width;
  };
  // Both sizes scale from 32 and 318 at 96 dpi and are rounded (318 x 1.25 = 397.5 gives 398); any
  // dpi below 96, 0 included, keeps the 96-dpi sizes.
  const Case cases[] = {{96, 32, 318}, {120, 40, 398}, {144, 48, 477}, {192, 64, 636}, {72, 32, 318}, {0, 32, 318}};
  for (const Case& c : cases) {
    EXPECT_EQ(area_header_height(c.dpi), c.height) << c.dpi << " dpi";
    EXPECT_EQ(area_header_min_width(c.dpi), c.min_width) << c.dpi << " dpi";
  }
}

TEST(AreaGeometryTest, TheHoleLiesInsideTheFrameBelowTheBand) {
  const AreaGeometry g{100, 100, 300, 200};
  EXPECT_EQ(area_capture_rect(g, 32), (Rect{104, 136, 404, 336}));
  EXPECT_EQ(area_capture_rect(g, 48), (Rect{104, 152, 404, 352}));
  // Negative corners follow the same offsets: -20 + 32 + 4 = 16 and -1280 + 4 = -1276.
  EXPECT_EQ(area_capture_rect({-1280, -20, 64, 64}, 32), (Rect{-1276, 16, -1212, 80}));
}

TEST(AreaGeometryTest, StoredValuesAreReadAsSignedDwords) {
  test::FakePrefStore store;
  store.put_pref_dword("left", 0xFFFFFB00);  // -1280
  store.put_pref_dword("top", 40);
  store.put_pref_dword("width", 300);
  // Only a DWORD counts; the same name stored as text reads as absent.
  store.put_string(kPrefsKey, "height", "200");  // text, not a DWORD: missing
  const StoredArea stored = read_stored_area(store);
  EXPECT_EQ(stored.left, -1280);
  EXPECT_EQ(stored.top, 40);
  EXPECT_EQ(stored.width, 300);
  EXPECT_EQ(stored.height, std::nullopt);
  EXPECT_TRUE(store.changes().empty()) << "reading writes nothing";
}

}  // namespace
}  // namespace zm
