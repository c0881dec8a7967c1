#include "output/decoded_size.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zm {
namespace {

constexpr std::uint64_t kLimit = 20'000'000;

TEST(JudgeDecodedSize, JudgesTheProductInSixtyFourBitsBeforeAnythingIsAllocated) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t max_pixels;
    DecodedSize expected;
  };
  const Case cases[] = {
      {"one pixel", 1, 1, kLimit, DecodedSize::Fits},
      {"exactly the limit", 4000, 5000, kLimit, DecodedSize::Fits},
      {"one pixel over", 20'000'001, 1, kLimit, DecodedSize::TooLarge},
      {"a long page over", 1000, 20'001, kLimit, DecodedSize::TooLarge},
      // 65536 x 65536 is 0 in 32 bits and 65536 x 65537 is 65536: both would pass a 32-bit check.
      {"wraps to zero in 32 bits", 65536, 65536, kLimit, DecodedSize::TooLarge},
      {"wraps to a small number in 32 bits", 65536, 65537, kLimit, DecodedSize::TooLarge},
      {"claims 100000 x 100000", 100'000, 100'000, kLimit, DecodedSize::TooLarge},
      {"the largest sides", 0xFFFFFFFFu, 0xFFFFFFFFu, kLimit, DecodedSize::TooLarge},
      {"zero width", 0, 10, kLimit, DecodedSize::Empty},
      {"zero height", 10, 0, kLimit, DecodedSize::Empty},
      {"zero both, even with no limit", 0, 0, UINT64_MAX, DecodedSize::Empty},
      // With no limit of its own the buffer still has to be countable in 32 bits.
      {"no limit, the 32-bit copy's largest", 1, 0x3FFFFFFF, UINT64_MAX, DecodedSize::Fits},
      {"no limit, one pixel more than the copy counts", 1, 0x40000000, UINT64_MAX, DecodedSize::TooLarge},
      {"no limit, a row longer than the copy's stride", 0x40000000, 1, UINT64_MAX, DecodedSize::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(judge_decoded_size(c.width, c.height, c.max_pixels), c.expected);
  }
}

TEST(DecodedSizeText, IsWidthTimesHeightInDecimal) {
  EXPECT_EQ(decoded_size_text(100'000, 100'000), "100000x100000");
  EXPECT_EQ(decoded_size_text(1250, 18750), "1250x18750");
  EXPECT_EQ(decoded_size_text(0xFFFFFFFFu, 1), "4294967295x1");
}

using Bytes = std::vector<std::uint8_t>;

// Signature, IHDR of `length` and `type`, width and height, the rest of the
// header and a CRC that nobody here checks.
Bytes png_start(std::uint32_t width, std::uint32_t height, std::uint32_t length = 13, const char* type = "IHDR") {
  Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const std::uint32_t v : {length}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  b.insert(b.end(), type, type + 4);
  for (const std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  b.insert(b.end(), {8, 2, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF});
  return b;
}

Bytes first_bytes(Bytes b, std::size_t count) {
  b.resize(count);
  return b;
}

TEST(PngHeaderSize, ReadsTheClaimFromTheFirstChunkOnly) {
  Bytes bad_signature = png_start(10, 20);
  bad_signature[1] = 'p';
  struct Case {
    const char* name;
    Bytes file;
    std::optional<PictureSize> expected;
  };
  const Case cases[] = {
      {"a header", png_start(1000, 15000), PictureSize{1000, 15000}},
      {"the largest numbers, big-endian", png_start(0xFFFFFFFFu, 0x01020304u), PictureSize{0xFFFFFFFFu, 0x01020304u}},
      {"zero sides are read as they are", png_start(0, 7), PictureSize{0, 7}},
      {"cut before the height ends", first_bytes(png_start(10, 20), 23), std::nullopt},
      {"just the size, nothing after it", first_bytes(png_start(10, 20), 24),
       PictureSize{10, 20}},
      {"not a PNG signature", bad_signature, std::nullopt},
      {"another chunk first", png_start(10, 20, 13, "tEXt"), std::nullopt},
      {"a header of the wrong length", png_start(10, 20, 12), std::nullopt},
      {"nothing", Bytes{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(png_header_size(c.file), c.expected);
  }
}

}  // namespace
}  // namespace zm
