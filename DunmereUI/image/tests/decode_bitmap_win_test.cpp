// Pixels for the painting code: 32-bit premultiplied BGRA from the real
// imaging component, the first frame of animations, and bitmaps that no
// longer depend on the bytes they came from.
#include <windows.h>

#include <gtest/gtest.h>

#include <wincodec.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fixture_bytes_win.hpp"
#include "image/decode_bitmap_win.hpp"

namespace dunmere::image {
namespace {

using testing::fixture_bytes;
using Bgra = std::array<int, 4>;

// Every pixel of the source in B, G, R, A order; empty when copying fails.
std::vector<std::uint8_t> pixels_of(IWICBitmapSource& source, UINT width, UINT height) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  if (FAILED(source.CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()))) return {};
  return pixels;
}

struct PixelCase {
  const char* file;
  UINT width;
  UINT height;
  Bgra every_pixel;
  int tolerance;  // lossy formats only
};

TEST(DecodeBitmap, GivesPremultipliedBgraOfTheFirstFrame) {
  const PixelCase cases[] = {
      // Red at half coverage: colour channels carry the alpha already.
      {"red_half_alpha_1x1.png", 1, 1, {0, 0, 128, 128}, 0},
      {"tiny_3x2.png", 3, 2, {0xCC, 0x66, 0x33, 255}, 0},
      // Red first frame, blue second: only the first is shown.
      {"tiny_7x3_two_frames.gif", 7, 3, {0, 0, 255, 255}, 0},
      {"tiny_4x6.bmp", 4, 6, {0x00, 0x80, 0xFF, 255}, 0},
      {"tiny_5x4.jpg", 5, 4, {0x40, 0xA0, 0x20, 255}, 6},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = fixture_bytes(c.file);
    ASSERT_FALSE(bytes.empty());
    zm::ComPtr<IWICBitmapSource> bitmap = decode_bitmap(bytes.data(), bytes.size());
    ASSERT_TRUE(bitmap);

    WICPixelFormatGUID format{};
    ASSERT_EQ(bitmap->GetPixelFormat(&format), S_OK);
    EXPECT_TRUE(IsEqualGUID(format, GUID_WICPixelFormat32bppPBGRA));
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(bitmap->GetSize(&width, &height), S_OK);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);

    const std::vector<std::uint8_t> pixels = pixels_of(*bitmap.get(), width, height);
    ASSERT_EQ(pixels.size(), std::size_t{c.width} * c.height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const int expected = c.every_pixel[i % 4];
      ASSERT_LE(std::abs(pixels[i] - expected), c.tolerance) << "byte " << i << " is " << int{pixels[i]};
    }
  }
}

// The renderer may keep the bitmap after image_set has replaced (and freed)
// the registered bytes. Some decoders read their stream only when pixels are
// asked for, so the bitmap holds its own pixels.
TEST(DecodeBitmap, OutlivesTheBytesItCameFrom) {
  const PixelCase cases[] = {
      {"tiny_3x2.png", 3, 2, {0xCC, 0x66, 0x33, 255}, 0},
      {"tiny_4x6.bmp", 4, 6, {0x00, 0x80, 0xFF, 255}, 0},
      {"tiny_7x3_two_frames.gif", 7, 3, {0, 0, 255, 255}, 0},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::uint8_t> bytes = fixture_bytes(c.file);
    ASSERT_FALSE(bytes.empty());
    zm::ComPtr<IWICBitmapSource> bitmap = decode_bitmap(bytes.data(), bytes.size());
    ASSERT_TRUE(bitmap);
    zm::ComPtr<IWICBitmap> own_pixels;
    EXPECT_EQ(bitmap->QueryInterface(IID_PPV_ARGS(own_pixels.put())), S_OK);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    bytes.clear();
    bytes.shrink_to_fit();

    const std::vector<std::uint8_t> pixels = pixels_of(*bitmap.get(), c.width, c.height);
    ASSERT_EQ(pixels.size(), std::size_t{c.width} * c.height * 4);
    const std::size_t last = pixels.size() - 4;
    EXPECT_EQ((Bgra{pixels[last], pixels[last + 1], pixels[last + 2], pixels[last + 3]}), c.every_pixel);
  }
}

TEST(DecodeBitmap, DamagedDataGivesNothing) {
  const std::vector<std::uint8_t> png = fixture_bytes("tiny_3x2.png");
  ASSERT_GE(png.size(), 16u);
  const std::vector<std::uint8_t> garbage(64, 0x5A);
  EXPECT_FALSE(decode_bitmap(garbage.data(), garbage.size()));
  EXPECT_FALSE(decode_bitmap(png.data(), 16));
  EXPECT_FALSE(decode_bitmap(nullptr, png.size()));
  EXPECT_FALSE(decode_bitmap(png.data(), 0));
}

}  // namespace
}  // namespace dunmere::image
