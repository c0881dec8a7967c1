#include "output/clipboard.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace zm {
namespace {

std::uint32_t u32_at(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t u16_at(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

Image filled(std::uint32_t width, std::uint32_t height) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i + 1);
  return image;
}

TEST(ClipboardDib, HeaderDescribesA24BitBottomUpPicture) {
  struct Case {
    std::uint32_t width, height;
    std::uint32_t stride;
    std::size_t total;
  };
  const Case cases[] = {
      {1, 1, 4, 44},        // three colour bytes, one of padding
      {5, 1, 16, 56},       // 15 bytes rounded up to 16
      {4, 3, 12, 76},       // no padding needed
      {131, 67, 396, 26572},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const auto block = clipboard_dib(filled(c.width, c.height));
    ASSERT_TRUE(block.has_value());
    ASSERT_EQ(block->size(), c.total);
    EXPECT_EQ(u32_at(*block, 0), 40u);
    EXPECT_EQ(u32_at(*block, 4), c.width);
    EXPECT_EQ(u32_at(*block, 8), c.height) << "a positive height: rows stored bottom-up";
    EXPECT_EQ(u16_at(*block, 12), 1u);
    EXPECT_EQ(u16_at(*block, 14), 24u);
    EXPECT_EQ(u32_at(*block, 16), 0u);
    EXPECT_EQ(u32_at(*block, 20), c.stride * c.height);
    for (std::size_t at = 24; at < 40; ++at) EXPECT_EQ((*block)[at], 0u) << "header byte " << at;
  }
}

TEST(ClipboardDib, RowsRunBottomUpWithoutTheFourthByteAndZeroPadded) {
  Image image;
  image.width = 2;
  image.height = 2;
  image.pixels = {
      1,  2,  3,  4,  5,  6,  7,  8,   // top row
      9,  10, 11, 12, 13, 14, 15, 16,  // bottom row
  };
  const Bytes rows = {
      9, 10, 11, 13, 14, 15, 0, 0,  // the bottom row first, padded from 6 to 8 bytes
      1, 2,  3,  5,  6,  7,  0, 0,
  };
  const auto block = clipboard_dib(image);
  ASSERT_TRUE(block.has_value());
  ASSERT_EQ(block->size(), 40u + rows.size());
  EXPECT_EQ(Bytes(block->begin() + 40, block->end()), rows);
}

TEST(ClipboardDib, PaddingStaysZeroWhenEveryFourthByteIsSet) {
  Image image = filled(5, 3);
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0xFF;
  const auto block = clipboard_dib(image);
  ASSERT_TRUE(block.has_value());
  for (std::size_t row = 0; row < 3; ++row) {
    EXPECT_EQ((*block)[40 + row * 16 + 15], 0u) << "row " << row;
  }
}

TEST(ClipboardDib, SizesTheHeaderCannotStateAreRefused) {
  constexpr std::uint32_t kLongMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::uint32_t width, height;
    std::optional<std::uint64_t> total;
  };
  const Case cases[] = {
      {0, 0, 40},
      {4, 357913941, 40 + 4294967292ull},  // the largest block whose image size fits 32 bits
      {4, 357913942, std::nullopt},        // 8 bytes too many
      {65536, 65536, std::nullopt},        // stride * height wraps to 0 in 32 bits
      {kLongMax + 1, 1, std::nullopt},     // negative as biWidth
      {1, kLongMax + 1, std::nullopt},     // negative as biHeight
      {std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const auto size = clipboard_dib_size(c.width, c.height);
    ASSERT_EQ(size.has_value(), c.total.has_value());
    if (size) {
      EXPECT_EQ(size->total, *c.total);
    }
  }
}

TEST(ClipboardDib, APictureWhoseBufferDoesNotMatchItsSizeIsRefused) {
  for (const std::size_t bytes : {std::size_t{0}, std::size_t{15}, std::size_t{17}}) {
    Image image;
    image.width = 2;
    image.height = 2;
    image.pixels.assign(bytes, 7);
    EXPECT_FALSE(clipboard_dib(image).has_value()) << bytes << " bytes";
  }
  Image huge;  // no pixels at all; the size alone is refused before any allocation
  huge.width = 65536;
  huge.height = 65536;
  EXPECT_FALSE(clipboard_dib(huge).has_value());
}

TEST(ClipboardText, Utf16LittleEndianWithOneZeroUnit) {
  struct Case {
    const char* name;
    std::string utf8;
    Bytes bytes;
  };
  const Case cases[] = {
      {"ascii", "Zm", {'Z', 0, 'm', 0, 0, 0}},
      {"korean", "젤모", {0x24, 0xC8, 0xA8, 0xBA, 0, 0}},
      {"astral", "\xF0\x9F\x98\x80", {0x3D, 0xD8, 0x00, 0xDE, 0, 0}},  // U+1F600 as a surrogate pair
      {"invalid", "a\xFF" "b", {'a', 0, 0xFD, 0xFF, 'b', 0, 0, 0}},     // U+FFFD in its place
      {"truncated", "\xEC\xA0", {0xFD, 0xFF, 0, 0}},
      {"empty", "", {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clipboard_text(c.utf8), c.bytes) << c.name;
  }
}

}  // namespace
}  // namespace zm
