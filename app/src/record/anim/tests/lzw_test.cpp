#include "record/anim/lzw.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "record/anim/gif_frame.hpp"
#include "record/anim/tests/gif_test_support.hpp"

namespace zm {
namespace {

using gif_test::decode_lzw;
using gif_test::read_image_data;

TEST(LzwMinCodeSize, IsTheBitLengthOfTheLargestIndexButAtLeastTwo) {
  struct Case {
    std::vector<std::uint8_t> indices;
    int expected;
  };
  const Case cases[] = {
      {{}, 2},     {{0}, 2}, {{1, 0}, 2}, {{3}, 2},   {{0, 4}, 3},
      {{7, 7}, 3}, {{8}, 4}, {{127}, 7},  {{128}, 8}, {{255, 0}, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lzw_min_code_size(c.indices), c.expected) << testing::PrintToString(c.indices);
  }
}

// The smallest streams, bit for bit: a clear code, the codes, the end code,
// low bit first; one sub-block and the terminator.
TEST(LzwEncode, SmallestStreamsAreTheKnownBytes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {
      // clear 4, 0, end 5 at 3 bits: 100 000 101
      {"one pixel", {0}, {0x02, 0x02, 0x44, 0x01, 0x00}},
      // clear, 0, 1, 1, then the table reaches 8 and the codes grow to 4
      // bits: 0, end.
      {"2x2 of two colours", {0, 1, 1, 0}, {0x02, 0x03, 0x44, 0x02, 0x05, 0x00}},
      // An empty picture still opens and closes the stream.
      {"nothing", {}, {0x02, 0x01, 0x2C, 0x00}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    append_lzw_image_data(out, c.indices, lzw_min_code_size(c.indices));
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

std::vector<std::uint8_t> noise(std::size_t count, int colours, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> indices(count);
  for (auto& i : indices) i = static_cast<std::uint8_t>(random() % static_cast<std::uint32_t>(colours));
  return indices;
}

struct RoundTrip {
  std::string name;
  std::vector<std::uint8_t> indices;
  int min_clear_codes;  // the opening one plus the resets the table needs
};

std::vector<RoundTrip> round_trips() {
  std::vector<RoundTrip> cases;
  cases.push_back({"one pixel", {0}, 1});
  cases.push_back({"one pixel of the largest index", {255}, 1});
  cases.push_back({"a single colour, 1 MB", std::vector<std::uint8_t>(1 << 20, 3), 1});
  cases.push_back({"two colours alternating",
                   [] {
                     std::vector<std::uint8_t> v(100000);
                     for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(i & 1);
                     return v;
                   }(),
                   1});
  // Noise fills the 4096 codes again and again: every fill is a reset.
  cases.push_back({"512x512 noise of 256 colours", noise(512 * 512, 256, 1), 50});
  cases.push_back({"512x512 noise of 4 colours", noise(512 * 512, 4, 2), 10});
  // Just long enough to fill the table once for 2-bit codes.
  cases.push_back({"noise across one reset", noise(40000, 4, 3), 2});
  return cases;
}

// Every stream decodes back to its indices with the decoder of the tests,
// in sub-blocks of at most 255 bytes, ending with the end code.
TEST(LzwEncode, RoundTripsThroughAnIndependentDecoder) {
  for (const RoundTrip& c : round_trips()) {
    std::vector<std::uint8_t> out;
    const int min_size = lzw_min_code_size(c.indices);
    append_lzw_image_data(out, c.indices, min_size);
    const auto data = read_image_data(out, 0);
    ASSERT_TRUE(data) << c.name;
    EXPECT_EQ(data->bytes, out.size()) << c.name << ": bytes after the terminator";
    EXPECT_EQ(data->min_code_size, min_size) << c.name;
    for (std::size_t i = 0; i + 1 < data->block_sizes.size(); ++i) {
      ASSERT_EQ(data->block_sizes[i], 255u) << c.name << ": only the last sub-block may be short";
    }
    const auto decoded = decode_lzw(data->joined, min_size);
    ASSERT_TRUE(decoded) << c.name;
    EXPECT_TRUE(decoded->ended) << c.name;
    EXPECT_GE(decoded->clear_codes, c.min_clear_codes) << c.name;
    EXPECT_TRUE(decoded->indices == c.indices) << c.name;
  }
}

// The same streams read by PIL, whose decoder owes nothing to these tests:
// each is the data of a one-frame GIF whose first frame's palette indices
// PIL reports as they are.
TEST(LzwEncode, RoundTripsThroughPil) {
  if (!gif_test::have_pil()) GTEST_SKIP() << "Debian's python3-pil is not installed (/usr/bin/python3)";
  for (RoundTrip c : round_trips()) {
    if (c.indices.size() > 512 * 512) continue;  // PIL is slow with the 1 MB line
    // As a picture at most 512 wide.
    std::uint32_t width = 512;
    while (c.indices.size() % width != 0) --width;
    const std::uint32_t height = static_cast<std::uint32_t>(c.indices.size() / width);
    IndexedFrame frame;
    frame.rect = PixelRect{0, 0, width, height};
    for (int i = 0; i < 256; ++i) {
      frame.palette.push_back(Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    }
    frame.indices = c.indices;
    std::vector<std::uint8_t> file = {'G',
                                      'I',
                                      'F',
                                      '8',
                                      '9',
                                      'a',
                                      static_cast<std::uint8_t>(width),
                                      static_cast<std::uint8_t>(width >> 8),
                                      static_cast<std::uint8_t>(height),
                                      static_cast<std::uint8_t>(height >> 8),
                                      0,
                                      0,
                                      0};
    append_gif_image(file, frame, 10);
    file.push_back(0x3B);
    gif_test::ScratchFolder scratch;
    gif_test::write_bytes(scratch / "one.gif", file);
    const auto frames = gif_test::read_with_pil(scratch / "one.gif", scratch);
    ASSERT_EQ(frames.size(), 1u) << c.name;
    EXPECT_TRUE(frames[0].first_indices == c.indices) << c.name;
  }
}

}  // namespace
}  // namespace zm
