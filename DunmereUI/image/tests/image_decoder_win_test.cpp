// The decoder views install on Windows, over the real imaging component:
// sizes of each format the application registers, refusal of damaged data,
// and the apartment that must outlive every operation that decodes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dom/alloc.hpp"
#include "fixture_bytes_win.hpp"
#include "platform/image_decoder.hpp"
#include "platform/image_decoder_win.hpp"
#include "win/com_win.hpp"

namespace dunmere::platform {
namespace {

using image::testing::fixture_bytes;

// The decoder as a view gets it, released the way the view releases it.
struct ViewDecoder {
  dom::ImageDecoder* decoder = create_view_image_decoder();
  ~ViewDecoder() { destroy_view_image_decoder(decoder); }
};

struct SizeCase {
  const char* file;
  std::uint32_t width;
  std::uint32_t height;
};

TEST(WicImageDecoder, ReadsTheSizeOfEachFormat) {
  const SizeCase cases[] = {
      {"tiny_3x2.png", 3, 2},
      {"red_half_alpha_1x1.png", 1, 1},
      {"tiny_5x4.jpg", 5, 4},
      // Two frames of the same size: the first one is the picture.
      {"tiny_7x3_two_frames.gif", 7, 3},
      // Stored bottom-up (positive height in the header).
      {"tiny_4x6.bmp", 4, 6},
  };
  ViewDecoder view;
  ASSERT_NE(view.decoder, nullptr);
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = fixture_bytes(c.file);
    ASSERT_FALSE(bytes.empty());
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(view.decoder->decode_size(bytes.data(), bytes.size(), width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

std::vector<std::uint8_t> with_bytes(std::vector<std::uint8_t> head, std::size_t zeros) {
  head.resize(head.size() + zeros, 0);
  return head;
}

std::vector<std::uint8_t> truncated(const char* file, std::size_t length) {
  std::vector<std::uint8_t> bytes = fixture_bytes(file);
  if (bytes.size() > length) bytes.resize(length);
  return bytes;
}

TEST(WicImageDecoder, RefusesDataThatIsNoPicture) {
  const std::string text = "<p>not a picture</p>";
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"text", std::vector<std::uint8_t>(text.begin(), text.end())},
      {"one byte", {0x89}},
      {"PNG signature, then zeros", with_bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 64)},
      {"PNG cut inside its header", truncated("tiny_3x2.png", 16)},
      {"JPEG start, then zeros", with_bytes({0xFF, 0xD8, 0xFF}, 64)},
      {"GIF signature only", {'G', 'I', 'F', '8', '9', 'a'}},
      {"BMP cut inside its header", truncated("tiny_4x6.bmp", 10)},
  };
  ViewDecoder view;
  ASSERT_NE(view.decoder, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint32_t width = 77;
    std::uint32_t height = 77;
    EXPECT_FALSE(view.decoder->decode_size(c.bytes.data(), c.bytes.size(), width, height));
    // A refused picture leaves the caller's sizes alone.
    EXPECT_EQ(width, 77u);
    EXPECT_EQ(height, 77u);
  }
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::vector<std::uint8_t> png = fixture_bytes("tiny_3x2.png");
  EXPECT_FALSE(view.decoder->decode_size(nullptr, png.size(), width, height));
  EXPECT_FALSE(view.decoder->decode_size(png.data(), 0, width, height));
  // A block no stream can address: cut to 32 bits, this length would be the
  // picture's own, so it must be refused before anything reads it.
  if constexpr (sizeof(std::size_t) > 4) {
    const std::size_t beyond_streams = (std::size_t{1} << 32) + png.size();
    EXPECT_FALSE(view.decoder->decode_size(png.data(), beyond_streams, width, height));
  }
}

bool in_single_threaded_apartment() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  if (CoGetApartmentType(&type, &qualifier) != S_OK) return false;
  return type == APTTYPE_STA || type == APTTYPE_MAINSTA;
}

// Callers elsewhere in the application enter COM for one operation and
// leave it again; the factory made during such an operation must survive
// the caller's leaving, and so must the thread's apartment.
TEST(WicImageDecoder, DecodesInSeparateOperations) {
  const std::vector<std::uint8_t> bytes = fixture_bytes("tiny_5x4.jpg");
  ASSERT_FALSE(bytes.empty());
  ViewDecoder view;
  ASSERT_NE(view.decoder, nullptr);
  for (int operation = 0; operation < 2; ++operation) {
    SCOPED_TRACE(operation);
    zm::ComApartment callers_apartment;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(view.decoder->decode_size(bytes.data(), bytes.size(), width, height));
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 4u);
  }
  EXPECT_TRUE(in_single_threaded_apartment());

  // And with no apartment of the caller's at all.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ASSERT_TRUE(view.decoder->decode_size(bytes.data(), bytes.size(), width, height));
  EXPECT_EQ(width, 5u);
  EXPECT_TRUE(in_single_threaded_apartment());
}

TEST(WicImageDecoder, FactoryIsOnePerProcess) {
  IWICImagingFactory* first = wic_factory();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(wic_factory(), first);
  // Views come and go; the factory stays.
  {
    ViewDecoder view;
  }
  EXPECT_EQ(wic_factory(), first);
}

TEST(WicImageDecoder, CreationFailsWhenMemoryRunsOut) {
  dom::ScopedAllocationFailure fail(1);
  dom::ImageDecoder* decoder = create_view_image_decoder();
  EXPECT_EQ(decoder, nullptr);
  destroy_view_image_decoder(decoder);
}

}  // namespace
}  // namespace dunmere::platform
