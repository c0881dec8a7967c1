/*
 * Tests encode_webp against a synthetic capture, decoding each result with libwebp and comparing
 * it to the input. The path (lossless at 100, lossy below) is checked through the RIFF chunk type,
 * and closeness through a colour-only PSNR. The tests also check that the caller's pixels are left
 * unchanged, and that bad sizes or short buffers fail with one of two message keys.
 * quality_percent's index table is checked here as well.
 */
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "output/messages.hpp"
#include "output/webp.hpp"

namespace zm {
namespace {

// A capture-like picture: smooth colour ramps with a few hard edges, and a
// fourth byte that varies the way a screen leaves it (not an alpha to trust).
Image sample_picture(std::uint32_t width, std::uint32_t height) {
  Image image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
      // Index 0 is 100 and index 4 is 60, so this checks the path chosen for each.
      const std::uint32_t shade = (x / 16 + y / 16) % 2 ? 0 : 60;  // grey edges, as around windows
      p[0] = static_cast<std::uint8_t>(60 + x * 195 / width - shade);
      p[1] = static_cast<std::uint8_t>(60 + y * 195 / height - shade);
      p[2] = static_cast<std::uint8_t>(60 + (x + y) * 195 / (width + height) - shade);
      // The fourth byte takes many different values, so any spot where the encoder kept it as
      // alpha would show up in the decoded bytes.
      p[3] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
    }
  }
  return image;
}

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
};

Decoded decode(const Bytes& webp) {
  Decoded out;
  // On failure data stays null and out.bgra stays empty, so a caller's later width or size check
  // fails rather than reading garbage.
  std::uint8_t* data = WebPDecodeBGRA(webp.data(), webp.size(), &out.width, &out.height);
  if (data != nullptr) {
    // The library returns tightly packed BGRA, width * height * 4 bytes, in its own allocation, so
    // it is copied and then handed back to WebPFree.
    out.bgra.assign(data, data + std::size_t(out.width) * out.height * 4);
    WebPFree(data);
  }
  return out;
}

std::string chunk_after_header(const Bytes& webp) {
  // A WebP file opens with "RIFF", a 4-byte size and "WEBP": 12 bytes. Bytes 12..15 name the first
  // chunk: "VP8L" for lossless, "VP8 " for plain lossy.
  return webp.size() < 16 ? std::string() : std::string(webp.begin() + 12, webp.begin() + 16);
}

double psnr_bgr(const Image& original, const std::vector<std::uint8_t>& decoded) {
  double squared = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < original.pixels.size(); ++i) {
    // The fourth byte is skipped because the encoder replaces it with 255.
    if (i % 4 == 3) continue;
    const double d = double(original.pixels[i]) - double(decoded[i]);
    squared += d * d;
    ++count;
  }
  const double mse = squared / double(count);
  // Identical colours give an MSE of 0, whose log would be infinite, so 99 stands in. For example,
  // an MSE of 65.025 gives 10 * log10(65025 / 65.025) = 30 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(QualityPercent, MapsTheFiveIndexesAndFallsBackTo90) {
  // Indexes 0..4 step down from 100 by tens; every other index, including 5 and the largest
  // uint32, falls back to 90.
  const std::uint32_t expected[] = {100, 90, 80, 70, 60, 90, 90, 90};
  const std::uint32_t indexes[] = {0, 1, 2, 3, 4, 5, 7, 0xFFFFFFFF};
  for (std::size_t i = 0; i < std::size(indexes); ++i) EXPECT_EQ(quality_percent(indexes[i]), expected[i]) << indexes[i];
}

TEST(EncodeWebp, IndexZeroIsLosslessAndDecodesToTheInputMadeOpaque) {
  const Image image = sample_picture(97, 61);  // odd sizes: no block alignment to hide behind
  auto webp = encode_webp(image, quality_percent(0));
  ASSERT_TRUE(webp.has_value()) << webp.error().raw();
  EXPECT_EQ(chunk_after_header(*webp), "VP8L");

  const Decoded decoded = decode(*webp);
  ASSERT_EQ(decoded.width, 97);
  ASSERT_EQ(decoded.height, 61);
  std::vector<std::uint8_t> expected = image.pixels;
  // Every fourth byte from offset 3 becomes 255, as the encoder writes it.
  for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
  EXPECT_EQ(decoded.bgra, expected);
}

TEST(EncodeWebp, LossyAt90StaysCloseAndHasNoAlpha) {
  const Image image = sample_picture(320, 200);
  auto webp = encode_webp(image, 90);
  ASSERT_TRUE(webp.has_value()) << webp.error().raw();
  // A plain "VP8 " file: an alpha channel would need the extended header.
  EXPECT_EQ(chunk_after_header(*webp), "VP8 ");

  const Decoded decoded = decode(*webp);
  ASSERT_EQ(decoded.width, 320);
  ASSERT_EQ(decoded.height, 200);
  EXPECT_GT(psnr_bgr(image, decoded.bgra), 30.0);
}

TEST(EncodeWebp, LeavesTheCallersPixelsAlone) {
  const Image image = sample_picture(16, 16);
  // The copy is taken before encoding, so any write through the encoder's input would show as a
  // difference.
  const Image before = image;
  ASSERT_TRUE(encode_webp(image, 100).has_value());
  EXPECT_EQ(image.pixels, before.pixels);
}

TEST(EncodeWebp, FailsWithAMessageKey) {
  struct Case {
    std::string what;
    Image image;
    std::string_view key;
  };
  const Case cases[] = {
      {"no size, no pixels", Image{}, kImageEmptyKey},
      {"no height", Image{10, 0, std::vector<std::uint8_t>(40)}, kImageEmptyKey},
      {"size without pixels", Image{4, 4, {}}, kImageEmptyKey},
      {"fewer pixels than the size says", Image{4, 4, std::vector<std::uint8_t>(60)}, kWebpEncodeFailedKey},
      {"wider than WebP allows", Image{20000, 1, std::vector<std::uint8_t>(80000)}, kWebpEncodeFailedKey},
  };
  EXPECT_EQ(kImageEmptyKey, "저장할 이미지가 비어 있습니다.");
  EXPECT_EQ(kWebpEncodeFailedKey, "WebP 인코딩에 실패하였습니다.");
  for (const Case& c : cases) {
    // The checks run before the lossy or lossless call is chosen, so both paths must give the same
    // key.
    for (std::uint32_t quality : {90u, 100u}) {
      auto webp = encode_webp(c.image, quality);
      ASSERT_FALSE(webp.has_value()) << c.what;
      EXPECT_EQ(webp.error(), ErrorText::key(c.key)) << c.what << " at " << quality;
    }
  }
}

}  // namespace
}  // namespace zm
