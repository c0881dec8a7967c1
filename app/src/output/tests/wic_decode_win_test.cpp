// Decoding an image file into an Image, the way a browser's screenshot comes
// back: real WIC decoders under Wine, files made by the real encoder or
// written byte by byte where no encoder would make them.
#include <windows.h>

#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/wic_win.hpp"
#include "test_support_win.hpp"

namespace zm::test {
namespace {

constexpr std::string_view kTooLargeKey = "a key of the caller's";
constexpr PixelLimit kPageLimit{20'000'000, kTooLargeKey};

std::uint32_t crc32_of(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put_be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(Bytes& out, const char (&type)[5], const Bytes& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_be32(out, crc32_of(typed.data(), typed.size()));
}

// Bits in deflate's order: least significant first, Huffman codes from
// their most significant bit.
class BitWriter {
 public:
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1u);
  }
  void code(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) put((value >> i) & 1u);
  }
  Bytes done() {
    if (used_ != 0) out_.push_back(current_);
    return std::move(out_);
  }

 private:
  void put(std::uint32_t bit) {
    current_ = static_cast<std::uint8_t>(current_ | (bit << used_));
    if (++used_ == 8) {
      out_.push_back(current_);
      current_ = 0;
      used_ = 0;
    }
  }
  Bytes out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// A zlib stream of `count` zero bytes in one fixed-Huffman block: a literal
// 0, then copies of 258 bytes at distance 1 (13 bits each), so tens of
// megabytes of picture take a few hundred kilobytes.
Bytes zlib_of_zeros(std::uint64_t count) {
  BitWriter w;
  w.bits(1, 1);                       // the last block
  w.bits(1, 2);                       // fixed Huffman codes
  w.code(0x30, 8);                    // literal 0
  std::uint64_t left = count - 1;
  while (left >= 3) {
    const std::uint32_t length = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 258));
    if (length == 258) {
      w.code(0xC5, 8);                // length symbol 285
    } else {
      // Symbols 257-264 stand for 3-10 (7-bit codes 1-8); longer copies
      // take several of 258 and a last one of 3-10 with literals after.
      const std::uint32_t short_length = std::min<std::uint32_t>(length, 10);
      w.code(short_length - 2, 7);
      left -= short_length;
      w.code(0, 5);                   // distance 1
      continue;
    }
    w.code(0, 5);                     // distance 1
    left -= length;
  }
  for (; left > 0; --left) w.code(0x30, 8);
  w.code(0, 7);                       // end of block
  Bytes out{0x78, 0x01};
  const Bytes deflated = w.done();
  out.insert(out.end(), deflated.begin(), deflated.end());
  const std::uint32_t adler = static_cast<std::uint32_t>(count % 65521) << 16 | 1u;  // all zeros
  put_be32(out, adler);
  return out;
}

// A PNG of a black RGB picture of `width` x `height`. With `rows` set, the
// data holds only that many rows: the header's claim without the picture.
Bytes black_png(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> rows = std::nullopt) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put_be32(header, width);
  put_be32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  put_chunk(png, "IHDR", header);
  const std::uint64_t row_bytes = 1 + static_cast<std::uint64_t>(width) * 3;  // filter byte, pixels
  put_chunk(png, "IDAT", zlib_of_zeros(row_bytes * rows.value_or(height)));
  put_chunk(png, "IEND", {});
  return png;
}

SIZE_T peak_memory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  // PrivateUsage is always 0 under Wine; the page-file figure stands in.
  return counters.PeakPagefileUsage;
}

bool same_pixels_opaque(const Image& original, const Image& decoded) {
  if (decoded.width != original.width || decoded.height != original.height) return false;
  if (decoded.pixels.size() != decoded.stride() * decoded.height) return false;
  for (std::size_t i = 0; i < original.pixels.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (decoded.pixels[i + c] != original.pixels[i + c]) return false;
    }
    if (decoded.pixels[i + 3] != 0xFF) return false;  // no alpha stored: opaque
  }
  return true;
}

TEST(DecodePngWithWic, EncodedPicturesComeBackPixelForPixelInBgra) {
  for (const Image& image : {structured_image(), structured_image(1, 1), structured_image(1000, 3)}) {
    SCOPED_TRACE(std::to_string(image.width) + "x" + std::to_string(image.height));
    const auto png = encode_with_wic(image, WicFormat::Png, 100);
    ASSERT_TRUE(png.has_value()) << png.error().raw();
    const auto decoded = decode_png_with_wic(*png, kPageLimit);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text.raw();
    EXPECT_EQ(decoded->stride(), image.width * 4u);
    EXPECT_TRUE(same_pixels_opaque(image, *decoded));
  }
}

TEST(DecodePngWithWic, BrokenBytesFailWithTheSystemsText) {
  const Image image = structured_image(64, 64);
  const auto png = encode_with_wic(image, WicFormat::Png, 100);
  ASSERT_TRUE(png.has_value());
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // In the test's own file the data chunk follows the 8-byte signature and
  // the 25-byte IHDR; its first data byte starts the zlib stream.
  Bytes not_zlib = black_png(64, 64);
  ASSERT_EQ(std::string(not_zlib.begin() + 37, not_zlib.begin() + 41), "IDAT");
  not_zlib[41] ^= 0xFF;
  const Case cases[] = {
      {"nothing", {}},
      {"not an image", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"the signature alone", Bytes(png->begin(), png->begin() + 8)},
      {"cut after the header", Bytes(png->begin(), png->begin() + 40)},
      {"cut in the middle of the data", Bytes(png->begin(), png->begin() + static_cast<long>(png->size() / 2))},
      {"picture data that is not a zlib stream", not_zlib},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decode_png_with_wic(c.bytes, kPageLimit);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_FALSE(decoded.error().text.is_key()) << "the system's own text: " << decoded.error().text.raw();
    EXPECT_FALSE(decoded.error().text.raw().empty());
    EXPECT_TRUE(decoded.error().detail.empty());
  }
}

TEST(DecodePngWithWic, TheCallersLimitIsCheckedAgainstTheWholePicture) {
  const Image image = structured_image(131, 67);  // 8777 pixels
  const auto png = encode_with_wic(image, WicFormat::Png, 100);
  ASSERT_TRUE(png.has_value());

  const auto at_limit = decode_png_with_wic(*png, PixelLimit{8777, kTooLargeKey});
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error().text.raw();
  EXPECT_TRUE(same_pixels_opaque(image, *at_limit));

  // A PNG is judged by its header, any other file by the size its decoder
  // reports: both are refused alike.
  const auto bmp = encode_with_wic(image, WicFormat::Bmp, 100);
  ASSERT_TRUE(bmp.has_value());
  for (const Bytes* file : {&*png, &*bmp}) {
    const auto over = decode_png_with_wic(*file, PixelLimit{8776, kTooLargeKey});
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().text, ErrorText::key(kTooLargeKey));
    EXPECT_EQ(over.error().detail, "131x67");
  }
}

// Pictures that really are that large: refused with the caller's key and
// the size, and one at the limit still decodes.
TEST(DecodePngWithWic, ThePageLimitIsTwentyMillionPixels) {
  const Bytes at_limit_png = black_png(4000, 5000);
  const auto at_limit = decode_png_with_wic(at_limit_png, kPageLimit);
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error().text.raw();
  EXPECT_EQ(at_limit->width, 4000u);
  EXPECT_EQ(at_limit->height, 5000u);
  EXPECT_EQ(at_limit->pixels.size(), std::size_t{4000} * 5000 * 4);
  EXPECT_EQ(at_limit->pixels[at_limit->pixels.size() - 1], 0xFF) << "opaque to the last pixel";

  const Bytes over_png = black_png(5000, 4001);
  ASSERT_LT(over_png.size(), std::size_t{1} << 20);
  const auto over = decode_png_with_wic(over_png, kPageLimit);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().text, ErrorText::key(kTooLargeKey)) << over.error().text.raw();
  EXPECT_EQ(over.error().detail, "5000x4001");
}

// Two kilobytes claiming ten billion pixels (40 GB as BGRA; even a 32-bit
// wrap of that is 1.4 GB), or 65536 x 65536, which is 0 in 32 bits: refused
// with the size, and nothing is allocated for the claim, not even by the
// decoder (Wine's unpacks the picture while it opens the file, into a buffer
// it counts in 32 bits: a file that reached it would be written past the end
// of a 0-byte buffer).
TEST(DecodePngWithWic, ASmallFileClaimingAHugePictureIsRefusedWithoutAllocatingIt) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    const char* detail;
  };
  const Case cases[] = {
      {100'000, 100'000, "100000x100000"},
      {65'536, 65'536, "65536x65536"},
      {5'000, 4'001, "5000x4001"},  // just over the limit, without its data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    const Bytes png = black_png(c.width, c.height, 1);
    ASSERT_LT(png.size(), 4096u);
    const SIZE_T peak_before = peak_memory();
    const auto decoded = decode_png_with_wic(png, kPageLimit);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().text, ErrorText::key(kTooLargeKey)) << decoded.error().text.raw();
    EXPECT_EQ(decoded.error().detail, c.detail);
    EXPECT_LT(peak_memory() - peak_before, SIZE_T{64} << 20) << "a buffer was made for the claimed size";
  }
}

TEST(DecodePngWithWic, AClaimWithinTheLimitButWithoutItsDataFails) {
  const auto decoded = decode_png_with_wic(black_png(200, 100, 1), kPageLimit);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_FALSE(decoded.error().text.is_key()) << decoded.error().text.raw();
}

TEST(DecodePngWithWic, TheWrittenBlackPictureIsAValidFile) {
  // The writer above is the test's own: a file it makes whole must decode.
  const auto decoded = decode_png_with_wic(black_png(300, 7), kPageLimit);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().text.raw();
  EXPECT_EQ(decoded->width, 300u);
  EXPECT_EQ(decoded->height, 7u);
  for (std::size_t i = 0; i < decoded->pixels.size(); i += 4) {
    ASSERT_EQ(decoded->pixels[i] | decoded->pixels[i + 1] | decoded->pixels[i + 2], 0) << "black at " << i / 4;
  }
}

}  // namespace
}  // namespace zm::test
