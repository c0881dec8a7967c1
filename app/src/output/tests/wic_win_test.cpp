/*
 * Tests encode_with_wic for PNG, BMP, JPEG and GIF. Each file is read back through the shared
 * decode helper, whose container, frame format, pixels and palette size are compared with what
 * each format should store. Raw header bytes show the stored bit depth and colour type. An option
 * callback reads the JPEG quality back from the encoder's own property bag. Other tests check that
 * impossible pictures fail with system text and that the calling thread's COM apartment state is
 * left as it was.
 */
#include "output/wic_win.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "test_support_win.hpp"

namespace zm::test {
namespace {

// Little-endian: bytes 0x20, 0x00 give 32.
std::uint16_t le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

std::size_t distinct_colours(const Image& image) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    // The first three bytes are packed into one 24-bit value and the fourth is ignored, so two
    // pixels that differ only there count as one colour.
    colours.insert(image.pixels[i] | image.pixels[i + 1] << 8 | image.pixels[i + 2] << 16);
  }
  return colours.size();
}

TEST(EncodeWithWic, PngAndBmpKeepEveryColourExactly) {
  struct Case {
    WicFormat format;
    const GUID* container;
    const WICPixelFormatGUID* stored;
  };
  const Case cases[] = {
      {WicFormat::Png, &GUID_ContainerFormatPng, &GUID_WICPixelFormat24bppBGR},
      {WicFormat::Bmp, &GUID_ContainerFormatBmp, &GUID_WICPixelFormat32bppBGR},
  };
  const Image image = structured_image();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    // Quality 90 is passed, yet the colours must still match exactly, since neither format should
    // lose any.
    const auto file = encode_with_wic(image, c.format, 90);
    ASSERT_TRUE(file.has_value()) << file.error().raw();
    const auto decoded = decode(*file);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->container, *c.container);
    EXPECT_EQ(decoded->frame_format, *c.stored);
    EXPECT_EQ(decoded->width, image.width);
    EXPECT_EQ(decoded->height, image.height);
    EXPECT_TRUE(same_colours(image, decoded->bgrx));
  }
}

TEST(EncodeWithWic, PngHoldsRgbWithoutAlphaAndBmpThirtyTwoBitsPerPixel) {
  const Image image = structured_image();
  const auto png = encode_with_wic(image, WicFormat::Png, 100);
  ASSERT_TRUE(png.has_value()) << png.error().raw();
  // Signature (8), IHDR length and type (8), width, height (8), bit depth, colour type.
  ASSERT_GT(png->size(), 26u);
  EXPECT_EQ(std::string(png->begin() + 12, png->begin() + 16), "IHDR");
  EXPECT_EQ((*png)[24], 8) << "bit depth";
  EXPECT_EQ((*png)[25], 2) << "colour type 2 is RGB, no alpha";

  const auto bmp = encode_with_wic(image, WicFormat::Bmp, 100);
  ASSERT_TRUE(bmp.has_value()) << bmp.error().raw();
  // BMP's 14-byte file header is followed by biSize, biWidth and biHeight (4 bytes each) and
  // biPlanes (2), which puts biBitCount at 14 + 14 = 28. The size check keeps bytes 28 and 29 in
  // range.
  ASSERT_GT(bmp->size(), 30u);
  EXPECT_EQ((*bmp)[0], 'B');
  EXPECT_EQ((*bmp)[1], 'M');
  EXPECT_EQ(le16(*bmp, 28), 32) << "biBitCount";
}

// Wine's encoder accepts the quality option but compresses at libjpeg's
// default whatever it says; there the option's name and type (VT_R4) are still
// checked, because its property bag refuses any other and the encode fails.
bool platform_ignores_jpeg_quality() {
  // Only Wine's ntdll exports wine_get_version, so its presence identifies that platform.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(EncodeWithWic, JpegIsCloseToThePictureWithoutAlpha) {
  const Image image = structured_image(320, 200);
  // Index 0 maps to 100 %, the lowest-loss JPEG this encoder is asked for.
  const auto best = encode_with_wic(image, WicFormat::Jpeg, quality_percent(0));
  ASSERT_TRUE(best.has_value()) << best.error().raw();
  const auto decoded = decode(*best);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->container, GUID_ContainerFormatJpeg);
  EXPECT_EQ(decoded->frame_format, GUID_WICPixelFormat24bppBGR);
  EXPECT_GT(psnr(image, decoded->bgrx), 30.0);
}

// What the JPEG encoder is asked for, read back from its own options: this
// runs everywhere, Wine included, where the file size test below cannot.
TEST(EncodeWithWic, JpegEncoderIsGivenTheQualityAsAFraction) {
  const Image image = structured_image(16, 16);
  // Indexes 0, 1 and 4 give 100, 90 and 60 percent.
  for (const std::uint32_t index : {0u, 1u, 4u}) {
    const std::uint32_t percent = quality_percent(index);
    std::optional<float> given;
    const auto file = encode_with_wic(image, WicFormat::Jpeg, percent, [&](IPropertyBag2& options) {
      // PROPBAG2 takes a non-const wide string, so the name is copied into a writable array.
      wchar_t name[] = L"ImageQuality";
      PROPBAG2 option{};
      option.pstrName = name;
      VARIANT value;
      VariantInit(&value);
      HRESULT read_result = S_OK;
      // Read reports each property's own result in read_result. Both it and the call's result must
      // succeed, and only a float (VT_R4) value counts.
      if (SUCCEEDED(options.Read(1, &option, nullptr, &value, &read_result)) && SUCCEEDED(read_result) &&
          value.vt == VT_R4) {
        given = value.fltVal;
      }
      // The value is cleared whether or not the read succeeded, since VariantInit left it valid
      // either way.
      VariantClear(&value);
    });
    ASSERT_TRUE(file.has_value()) << file.error().raw();
    ASSERT_TRUE(given.has_value()) << "no ImageQuality option at " << percent << " %";
    // For example, 90 % must arrive as 0.9f.
    EXPECT_FLOAT_EQ(*given, static_cast<float>(percent) / 100.0f);
  }
}

TEST(EncodeWithWic, JpegAtFullQualityIsLargerThanAtSixtyPercent) {
  const Image image = structured_image(320, 200);
  const auto best = encode_with_wic(image, WicFormat::Jpeg, quality_percent(0));
  const auto low = encode_with_wic(image, WicFormat::Jpeg, quality_percent(4));
  ASSERT_TRUE(best.has_value()) << best.error().raw();
  ASSERT_TRUE(low.has_value()) << low.error().raw();
  // The skip comes after both encodes, so on Wine they must still succeed even though the sizes
  // are not compared.
  if (platform_ignores_jpeg_quality()) GTEST_SKIP() << "this platform's JPEG encoder ignores ImageQuality";
  EXPECT_GT(best->size(), low->size());
}

TEST(EncodeWithWic, GifTakesOnePaletteOfAtMost256ColoursFromThePicture) {
  const Image image = structured_image();
  ASSERT_GT(distinct_colours(image), 256u) << "the picture must need quantising";
  const auto file = encode_with_wic(image, WicFormat::Gif, 90);
  ASSERT_TRUE(file.has_value()) << file.error().raw();
  EXPECT_EQ(std::string(file->begin(), file->begin() + 6), "GIF89a");

  const auto decoded = decode(*file);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->container, GUID_ContainerFormatGif);
  EXPECT_EQ(decoded->frame_format, GUID_WICPixelFormat8bppIndexed);
  ASSERT_TRUE(decoded->palette_colors.has_value());
  EXPECT_LE(*decoded->palette_colors, 256u);
  // A palette of more than 16 colours rules out a small fixed one; 256 is GIF's limit for an 8-bit
  // index.
  EXPECT_GT(*decoded->palette_colors, 16u) << "a palette from the picture, not a small fixed one";
  // Close to the picture: a swapped channel or a fixed palette would be far off.
  EXPECT_GT(psnr(image, decoded->bgrx), 25.0);
}

TEST(EncodeWithWic, ImpossiblePicturesFailWithTheSystemsText) {
  Image short_buffer = structured_image(16, 16);
  // Half the bytes the 16x16 size needs, so the encoder cannot read a whole picture.
  short_buffer.pixels.resize(short_buffer.pixels.size() / 2);
  const Image cases[] = {Image{}, short_buffer};
  for (const Image& image : cases) {
    const auto file = encode_with_wic(image, WicFormat::Png, 90);
    ASSERT_FALSE(file.has_value());
    EXPECT_FALSE(file.error().is_key()) << "the system's own text, not a message key";
    const std::string& text = file.error().raw();
    EXPECT_FALSE(text.empty());
    // System message text commonly ends in a line break, which the returned text must not keep.
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
  }
}

// The apartment is the call's own: a thread that was outside COM is outside
// again afterwards, and a thread already in the multithreaded apartment keeps
// it (and can still encode).
TEST(EncodeWithWic, LeavesTheCallersApartmentAsItWas) {
  const Image image = structured_image(8, 8);
  std::thread([&] {
    ASSERT_TRUE(encode_with_wic(image, WicFormat::Png, 90).has_value());
    // CoInitializeEx returns S_OK only on a thread not yet in an apartment; S_FALSE here would
    // mean the encode left one entered.
    const HRESULT after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(after, S_OK) << "an apartment was left entered";
    if (SUCCEEDED(after)) CoUninitialize();
  }).join();
  std::thread([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_TRUE(encode_with_wic(image, WicFormat::Bmp, 90).has_value());
    // S_FALSE shows the thread is still in the multithreaded apartment after the call.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(again, S_FALSE) << "the caller's apartment was torn down";
    // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize, so this one
    // and the test's first are both undone.
    if (SUCCEEDED(again)) CoUninitialize();
    CoUninitialize();
  }).join();
}

}  // namespace
}  // namespace zm::test
