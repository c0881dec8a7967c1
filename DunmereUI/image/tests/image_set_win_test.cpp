// Pictures registered through a view on Windows: the view's decoder is the
// imaging component (it reads formats the header probe knows nothing of),
// its refusals come back as image_set's message, and registry entries give
// the painting code their pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"
#include "fixture_bytes_win.hpp"
#include "image/decode_bitmap_win.hpp"
#include "image/registry.hpp"

namespace dunmere {
namespace {

using image::testing::fixture_bytes;

class ImageSetWinTest : public ::testing::Test {
 protected:
  ImageSetWinTest() : view(view_create()) {
    EXPECT_NE(view, nullptr);
    doc = view != nullptr ? view_document(view) : nullptr;
  }
  ~ImageSetWinTest() override { view_destroy(view); }

  EngineStatus put(const std::string& name, const std::vector<std::uint8_t>& data) {
    return image_set(doc, name.data(), name.size(), data.data(), data.size());
  }
  const dom::ImageEntry* entry(const std::string& name) {
    return image::find_image(doc, doc->atoms.lookup(name.data(), name.size()));
  }

  View* view;
  Document* doc;
};

TEST_F(ImageSetWinTest, ViewSizesPicturesThroughTheImagingComponent) {
  struct Case {
    const char* file;
    std::uint32_t width;
    std::uint32_t height;
  };
  const Case cases[] = {
      {"tiny_3x2.png", 3, 2},
      {"tiny_5x4.jpg", 5, 4},
      {"tiny_7x3_two_frames.gif", 7, 3},
      {"tiny_4x6.bmp", 4, 6},
      // An icon file: no header the portable probe reads, so only the
      // imaging component can size it.
      {"wic_only_16x12.ico", 16, 12},
  };
  ASSERT_NE(doc, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(put(c.file, fixture_bytes(c.file)), EngineStatus::Ok) << last_error();
    const dom::ImageEntry* registered = entry(c.file);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->width, c.width);
    EXPECT_EQ(registered->height, c.height);
    EXPECT_EQ(registered->svg, nullptr);
  }
}

TEST_F(ImageSetWinTest, DamagedPictureKeepsThePreviousOne) {
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(put("photo", fixture_bytes("tiny_3x2.png")), EngineStatus::Ok);
  const std::uint64_t generation = entry("photo")->generation;

  // Right signature, nothing behind it.
  std::vector<std::uint8_t> damaged = fixture_bytes("tiny_4x6.bmp");
  damaged.resize(10);
  EXPECT_EQ(put("photo", damaged), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "image_set: unsupported or corrupt image 'photo'");
  EXPECT_EQ(entry("photo")->width, 3u);
  EXPECT_EQ(entry("photo")->height, 2u);
  EXPECT_EQ(entry("photo")->generation, generation);
}

// B, G, R, A of the bitmap's first pixel; all 0 when there is none.
std::vector<int> first_pixel(IWICBitmapSource& bitmap) {
  std::uint8_t pixel[4] = {};
  const WICRect first{0, 0, 1, 1};
  if (FAILED(bitmap.CopyPixels(&first, 4, 4, pixel))) return {0, 0, 0, 0};
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

TEST_F(ImageSetWinTest, EntriesGiveThePaintingCodeTheirCurrentPixels) {
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(put("swatch", fixture_bytes("tiny_3x2.png")), EngineStatus::Ok);
  zm::ComPtr<IWICBitmapSource> before = image::decode_bitmap(*entry("swatch"));
  ASSERT_TRUE(before);
  EXPECT_EQ(first_pixel(*before.get()), (std::vector<int>{0xCC, 0x66, 0x33, 255}));

  // Replaced: the new bytes decode, and the bitmap taken before still holds
  // the old picture for whoever cached it.
  ASSERT_EQ(put("swatch", fixture_bytes("tiny_4x6.bmp")), EngineStatus::Ok);
  zm::ComPtr<IWICBitmapSource> after = image::decode_bitmap(*entry("swatch"));
  ASSERT_TRUE(after);
  EXPECT_EQ(first_pixel(*after.get()), (std::vector<int>{0x00, 0x80, 0xFF, 255}));
  EXPECT_EQ(first_pixel(*before.get()), (std::vector<int>{0xCC, 0x66, 0x33, 255}));
}

TEST_F(ImageSetWinTest, EntriesWithoutRasterDataGiveNoBitmap) {
  ASSERT_NE(doc, nullptr);
  // Looked up before it was registered: pending, no bytes yet.
  const std::string wanted = "later";
  const dom::ImageEntry* pending = image::image_lookup(doc, wanted.data(), wanted.size());
  EXPECT_EQ(pending, nullptr);
  const dom::ImageEntry* waiting = entry(wanted);
  ASSERT_NE(waiting, nullptr);
  EXPECT_FALSE(image::decode_bitmap(*waiting));

  // SVG is drawn from its shapes, never decoded as pixels.
  const std::string svg = "<svg width=\"24\" height=\"24\"><rect width=\"4\" height=\"4\"/></svg>";
  ASSERT_EQ(image_set(doc, "icon", 4, svg.data(), svg.size()), EngineStatus::Ok) << last_error();
  ASSERT_NE(entry("icon"), nullptr);
  EXPECT_FALSE(image::decode_bitmap(*entry("icon")));
}

}  // namespace
}  // namespace dunmere
