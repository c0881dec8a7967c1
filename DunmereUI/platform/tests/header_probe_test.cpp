// The header probe reads sizes from crafted headers: the good forms of each
// format, and headers that are cut short, carry impossible sizes or would
// walk the JPEG scan in place or past the data. Each crafted input is a
// byte vector of exactly the given length, so ASan sees any read beyond it.
#include "platform/header_probe.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace dunmere::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes be32(std::uint32_t v) { return bytes({int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)}); }
Bytes le32(std::uint32_t v) { return bytes({int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255), int(v >> 24)}); }
Bytes le16(std::uint32_t v) { return bytes({int(v & 255), int(v >> 8)}); }
Bytes be16(std::uint32_t v) { return bytes({int(v >> 8), int(v & 255)}); }

Bytes png(std::uint32_t width, std::uint32_t height) {
  return concat({bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}), be32(13), bytes({'I', 'H', 'D', 'R'}),
                 be32(width), be32(height), bytes({8, 6, 0, 0, 0})});
}

Bytes bmp(std::uint32_t width, std::uint32_t height) {
  return concat({bytes({'B', 'M'}), le32(70), le32(0), le32(54), le32(40), le32(width), le32(height),
                 bytes({1, 0, 24, 0})});
}

Bytes gif(std::uint32_t width, std::uint32_t height) {
  return concat({bytes({'G', 'I', 'F', '8', '9', 'a'}), le16(width), le16(height), bytes({0, 0, 0})});
}

// SOI, an APP0 segment, then a start of frame `marker` of the given sizes.
Bytes jpeg(int marker, std::uint32_t width, std::uint32_t height) {
  return concat({bytes({0xFF, 0xD8}), bytes({0xFF, 0xE0}), be16(16), bytes({'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}),
                 bytes({0xFF, marker}), be16(11), bytes({8}), be16(height), be16(width), bytes({1, 1, 0x11, 0})});
}

Bytes cut(Bytes data, std::size_t length) {
  data.resize(length);
  return data;
}

struct ProbeCase {
  std::string name;
  Bytes data;
  bool ok;
  std::uint32_t width;
  std::uint32_t height;
};
// Test output names the case, not its bytes.
void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }


class HeaderProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(HeaderProbeTest, ReadsSizesOrRefuses) {
  const ProbeCase& c = GetParam();
  // Exactly the case's bytes on the heap: a read beyond them is an ASan report.
  std::uint8_t* data = c.data.empty() ? nullptr : new std::uint8_t[c.data.size()];
  for (std::size_t i = 0; i < c.data.size(); ++i) data[i] = c.data[i];
  HeaderProbe probe;
  std::uint32_t width = 777, height = 777;
  bool ok = probe.decode_size(data, c.data.size(), width, height);
  delete[] data;
  EXPECT_EQ(ok, c.ok);
  if (c.ok) {
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  } else {
    // A refusal leaves the outputs alone.
    EXPECT_EQ(width, 777u);
    EXPECT_EQ(height, 777u);
  }
}

// 1 000 segments of an unknown marker before the frame: the walk goes on.
Bytes jpeg_with_many_segments() {
  Bytes out = bytes({0xFF, 0xD8});
  for (int i = 0; i < 1000; ++i) out = concat({out, bytes({0xFF, 0xE1}), be16(4), bytes({1, 2})});
  return concat({out, bytes({0xFF, 0xC2}), be16(11), bytes({8}), be16(480), be16(640), bytes({1, 1, 0x11, 0})});
}

const ProbeCase kCases[] = {
    // PNG: big-endian sizes in IHDR.
    {"png", png(3, 2), true, 3, 2},
    {"png_largest", png(0x7FFFFFFF, 0x7FFFFFFF), true, 0x7FFFFFFF, 0x7FFFFFFF},
    {"png_zero_width", png(0, 2), false, 0, 0},
    {"png_zero_height", png(3, 0), false, 0, 0},
    {"png_height_2_31", png(3, 0x80000000u), false, 0, 0},
    {"png_width_2_31", png(0x80000000u, 3), false, 0, 0},
    {"png_signature_only", cut(png(3, 2), 8), false, 0, 0},
    {"png_height_cut", cut(png(3, 2), 23), false, 0, 0},
    {"png_exactly_header", cut(png(3, 2), 24), true, 3, 2},
    {"png_chunk_not_ihdr", concat({cut(png(3, 2), 12), bytes({'I', 'D', 'A', 'T'}), be32(3), be32(2)}), false, 0, 0},
    // BMP: little-endian, height negative for top-down rows.
    {"bmp", bmp(4, 6), true, 4, 6},
    {"bmp_top_down", bmp(4, 0u - 6u), true, 4, 6},
    {"bmp_height_minus_2_31", bmp(4, 0x80000000u), false, 0, 0},
    {"bmp_height_minus_2_31_plus_1", bmp(4, 0x80000001u), true, 4, 0x7FFFFFFF},
    {"bmp_zero_height", bmp(4, 0), false, 0, 0},
    {"bmp_negative_width", bmp(0u - 4u, 6), false, 0, 0},
    {"bmp_height_cut", cut(bmp(4, 6), 25), false, 0, 0},
    {"bmp_magic_only", bytes({'B', 'M'}), false, 0, 0},
    // GIF: 16-bit logical screen.
    {"gif", gif(7, 3), true, 7, 3},
    {"gif_largest", gif(65535, 65535), true, 65535, 65535},
    {"gif_zero_width", gif(0, 3), false, 0, 0},
    {"gif_height_cut", cut(gif(7, 3), 9), false, 0, 0},
    {"gif_magic_only", bytes({'G', 'I', 'F', '8'}), false, 0, 0},
    // JPEG: the first start of frame after other segments.
    {"jpeg_baseline", jpeg(0xC0, 5, 4), true, 5, 4},
    {"jpeg_progressive", jpeg(0xC2, 640, 480), true, 640, 480},
    {"jpeg_lossless_arithmetic", jpeg(0xCF, 9, 8), true, 9, 8},
    {"jpeg_fill_bytes",
     concat({bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xC0}), be16(11), bytes({8}), be16(4), be16(5), bytes({1, 1, 0x11, 0})}),
     true, 5, 4},
    {"jpeg_many_segments", jpeg_with_many_segments(), true, 640, 480},
    // Huffman tables (C4), the JPG extension (C8) and arithmetic
    // conditioning (CC) share the range but carry no frame.
    {"jpeg_dht_is_no_frame", jpeg(0xC4, 5, 4), false, 0, 0},
    {"jpeg_jpg_is_no_frame", jpeg(0xC8, 5, 4), false, 0, 0},
    {"jpeg_dac_is_no_frame", jpeg(0xCC, 5, 4), false, 0, 0},
    {"jpeg_zero_height", jpeg(0xC0, 5, 0), false, 0, 0},
    // A segment length of 0 or 1 would leave the scan where it is.
    {"jpeg_segment_length_0", concat({bytes({0xFF, 0xD8, 0xFF, 0xE0}), be16(0), bytes({0xFF, 0xE0}), be16(0)}),
     false, 0, 0},
    {"jpeg_segment_length_1", concat({bytes({0xFF, 0xD8, 0xFF, 0xE0}), be16(1), bytes({0xFF, 0xE0}), be16(1)}),
     false, 0, 0},
    {"jpeg_sof_length_1", concat({bytes({0xFF, 0xD8, 0xFF, 0xC0}), be16(1), bytes({8}), be16(4), be16(5)}), false, 0, 0},
    // Offsets past the data.
    {"jpeg_segment_past_end", concat({bytes({0xFF, 0xD8, 0xFF, 0xE0}), be16(0xFFFF), bytes({1, 2, 3})}), false, 0, 0},
    // The frame header is at 20: marker, length, precision, height, width.
    {"jpeg_sof_width_cut", cut(jpeg(0xC0, 5, 4), 28), false, 0, 0},
    {"jpeg_sof_height_cut", cut(jpeg(0xC0, 5, 4), 25), false, 0, 0},
    {"jpeg_sof_sizes_only", cut(jpeg(0xC0, 5, 4), 29), true, 5, 4},
    {"jpeg_length_cut", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00}), false, 0, 0},
    {"jpeg_marker_cut", bytes({0xFF, 0xD8, 0xFF}), false, 0, 0},
    {"jpeg_soi_only", bytes({0xFF, 0xD8}), false, 0, 0},
    {"jpeg_fill_to_end", bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF}), false, 0, 0},
    {"jpeg_not_a_marker", bytes({0xFF, 0xD8, 0x12, 0x34, 0xFF, 0xC0, 0, 11, 8, 0, 4, 0, 5}), false, 0, 0},
    {"jpeg_scan_before_frame", concat({bytes({0xFF, 0xD8, 0xFF, 0xDA}), be16(8), bytes({1, 1, 0, 0, 0x3F, 0}),
                                        bytes({0xFF, 0xC0}), be16(11), bytes({8}), be16(4), be16(5), bytes({1, 1, 0x11, 0})}),
     false, 0, 0},
    {"jpeg_end_before_frame", bytes({0xFF, 0xD8, 0xFF, 0xD9}), false, 0, 0},
    // Nothing the probe knows.
    {"empty", Bytes(), false, 0, 0},
    {"text", bytes({'h', 'e', 'l', 'l', 'o'}), false, 0, 0},
    {"webp", bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '}), false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Crafted, HeaderProbeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace dunmere::platform
