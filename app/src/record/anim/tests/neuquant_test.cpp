#include "record/anim/neuquant.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "record/anim/gif_frame.hpp"
#include "record/anim/tests/gif_test_support.hpp"
#include "record/anim/tests/neuquant_reference.hpp"

namespace zm {
namespace {

using gif_test::distinct_colours;
using gif_test::rgba_of;

struct Fixture {
  std::string name;
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> rgba;
};

std::vector<std::uint8_t> picture(std::uint32_t w, std::uint32_t h, auto colour_at) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgb c = colour_at(x, y);
      rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
    }
  }
  return rgba;
}

// A screen: a desktop gradient, a white window with dark "text", a photo.
Rgb screen_colour(std::uint32_t x, std::uint32_t y, std::mt19937& random) {
  if (x >= 100 && x < 700 && y >= 80 && y < 500) {
    if (y % 16 < 9 && x % 7 < 4 && (x / 40 + y / 16) % 3 != 0) return Rgb{30, 30, 40};
    return Rgb{250, 250, 250};
  }
  if (x >= 800 && x < 1200 && y >= 200 && y < 600) {
    const auto r = random();
    return Rgb{static_cast<std::uint8_t>(x / 2 + (r & 15)), static_cast<std::uint8_t>(y / 3 + ((r >> 4) & 15)),
               static_cast<std::uint8_t>((x + y) / 8 + ((r >> 8) & 31))};
  }
  return Rgb{static_cast<std::uint8_t>(20 + y / 6), static_cast<std::uint8_t>(60 + x / 12), 140};
}

std::vector<Fixture> fixtures() {
  std::vector<Fixture> list;
  std::mt19937 random(11);
  list.push_back({"gradient 64x64", 64, 64, picture(64, 64, [](std::uint32_t x, std::uint32_t y) {
                    return Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4),
                               static_cast<std::uint8_t>((x + y) * 2)};
                  })});
  list.push_back({"noise 100x100", 100, 100, picture(100, 100, [&](std::uint32_t, std::uint32_t) {
                    const auto r = random();
                    return Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8),
                               static_cast<std::uint8_t>(r >> 16)};
                  })});
  // Fewer than 1000 pixels: fewer than 100 samples at factor 10.
  list.push_back({"25x25, 625 colours", 25, 25, rgba_of(distinct_colours(625), 625)});
  list.push_back({"20x15, 300 colours", 20, 15, rgba_of(distinct_colours(300), 300)});
  list.push_back({"1x1", 1, 1, rgba_of({Rgb{200, 100, 50}}, 1)});
  list.push_back({"one colour 50x50", 50, 50, rgba_of({Rgb{1, 2, 3}}, 2500)});
  // Pixel counts that 499, then 491 divide: the sampling walk takes the next
  // prime.
  list.push_back({"499x2", 499, 2, rgba_of(distinct_colours(998, 5), 998)});
  list.push_back({"499x491", 499, 491, picture(499, 491, [&](std::uint32_t x, std::uint32_t y) {
                    return screen_colour(x + 700, y + 100, random);
                  })});
  // Large enough for the second thread.
  list.push_back({"screen 1280x720", 1280, 720,
                  picture(1280, 720, [&](std::uint32_t x, std::uint32_t y) { return screen_colour(x, y, random); })});
  return list;
}

// Same palette and the same index for every pixel as Dekker's plain code.
TEST(NeuQuant, AgreesWithThePlainReference) {
  for (const Fixture& f : fixtures()) {
    const NeuQuant quant(f.rgba, kGifSampleFactor);
    const reference::PlainNeuQuant plain(f.rgba, kGifSampleFactor);
    for (int i = 0; i < NeuQuant::kNetSize; ++i) {
      ASSERT_EQ(quant.palette()[i], plain.colour(i)) << f.name << ": colour " << i;
    }
    std::vector<std::uint8_t> indices(f.rgba.size() / 4);
    quant.map_pixels(f.rgba, indices);
    const auto expected = plain.indices();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) differing += indices[i] != expected[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << f.name << ": pixels indexed differently";
  }
}

// Not only the fixtures' colours: every colour of a coarse grid over the
// cube finds the same neuron, ties included, for networks of several shapes.
TEST(NeuQuant, FindsTheSameNeuronForAnyColour) {
  for (const Fixture& f : fixtures()) {
    if (f.name.starts_with("screen")) continue;  // the 499x491 part of it is enough
    const NeuQuant quant(f.rgba, kGifSampleFactor);
    const reference::PlainNeuQuant plain(f.rgba, kGifSampleFactor);
    int differing = 0;
    for (int r = 0; r < 256; r += 5) {
      for (int g = 0; g < 256; g += 3) {
        for (int b = 0; b < 256; b += 5) {
          const int mine =
              quant.index_of(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
          differing += mine != plain.inxsearch(b, g, r) ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(differing, 0) << f.name;
  }
}

// The small rectangles that once divided by zero: a full table, and every
// pixel drawn close to its own colour.
TEST(NeuQuant, SmallRectanglesWithManyColoursGetAFullTableCloseToTheSource) {
  struct Case {
    std::uint32_t width, height;
    std::size_t colours;
    double max_mean_error;  // per channel, of 255
  };
  const Case cases[] = {{25, 25, 625, 30.0}, {20, 15, 300, 30.0}};
  for (const Case& c : cases) {
    const auto rgba = rgba_of(distinct_colours(c.colours), std::size_t{c.width} * c.height);
    const IndexedFrame frame = index_rgba(rgba, PixelRect{0, 0, c.width, c.height});
    EXPECT_EQ(frame.palette.size(), 256u);
    ASSERT_EQ(frame.indices.size(), std::size_t{c.width} * c.height);
    double error = 0;
    for (std::size_t i = 0; i < frame.indices.size(); ++i) {
      const Rgb& got = frame.palette[frame.indices[i]];
      error += std::abs(got.r - rgba[i * 4]) + std::abs(got.g - rgba[i * 4 + 1]) + std::abs(got.b - rgba[i * 4 + 2]);
    }
    const double mean = error / (3.0 * static_cast<double>(frame.indices.size()));
    EXPECT_LT(mean, c.max_mean_error) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace zm
