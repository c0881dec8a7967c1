// The registry on documents without a view: sizes of the committed raster
// fixtures through the header probe, the document's own decoder when one is
// installed, entries for names looked up before they are registered, and
// many names in one document.
#include "image/registry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dunmere/dunmere.hpp"

namespace dunmere::image {
namespace {

std::string read_fixture(const std::string& file) {
  std::ifstream in(std::string(DUNMERE_IMAGE_FIXTURES) + "/" + file, std::ios::binary);
  EXPECT_TRUE(in.good()) << file;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() {
    Result<Document*> created = dom::document_create();
    EXPECT_TRUE(created.ok());
    doc = created.value();
  }
  ~RegistryTest() override {
    destroy_registry(doc);
    EXPECT_EQ(doc->images, nullptr);
    dom::document_destroy(doc);
  }

  EngineStatus put(const std::string& name, const std::string& data) {
    return register_image(doc, name.data(), name.size(), data.data(), data.size());
  }
  dom::Atom atom(const std::string& name) { return doc->atoms.lookup(name.data(), name.size()); }

  Document* doc = nullptr;
};

struct FixtureCase {
  const char* file;
  std::uint32_t width;
  std::uint32_t height;
};
// Test output names the case, not its bytes.
void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.file; }


class FixtureSizeTest : public RegistryTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(FixtureSizeTest, ProbeReadsTheSize) {
  const FixtureCase& c = GetParam();
  const std::string bytes = read_fixture(c.file);
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(put(c.file, bytes), EngineStatus::Ok) << last_error();
  const dom::ImageEntry* entry = image_lookup(doc, c.file, std::string(c.file).size());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->width, c.width);
  EXPECT_EQ(entry->height, c.height);
  EXPECT_EQ(entry->svg, nullptr);
  // The registry keeps its own copy of the bytes.
  ASSERT_EQ(entry->length, bytes.size());
  EXPECT_NE(static_cast<const void*>(entry->data), static_cast<const void*>(bytes.data()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->data), entry->length), bytes);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureSizeTest,
                         ::testing::Values(FixtureCase{"tiny_3x2.png", 3, 2}, FixtureCase{"red_half_alpha_1x1.png", 1, 1},
                                           FixtureCase{"tiny_5x4.jpg", 5, 4},
                                           FixtureCase{"tiny_7x3_two_frames.gif", 7, 3},
                                           FixtureCase{"tiny_4x6.bmp", 4, 6}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

// The decoder at the seam: records what it was asked and answers a set size.
class FakeDecoder final : public dom::ImageDecoder {
 public:
  bool decode_size(const std::uint8_t* data, std::size_t length, std::uint32_t& width,
                   std::uint32_t& height) override {
    seen.emplace_back(reinterpret_cast<const char*>(data), length);
    if (!answer) return false;
    width = 9;
    height = 8;
    return true;
  }
  std::vector<std::string> seen;
  bool answer = true;
};

TEST_F(RegistryTest, InstalledDecoderIsAskedInsteadOfTheProbe) {
  FakeDecoder decoder;
  doc->image_decoder = &decoder;
  // Bytes no header probe knows: only the installed decoder can size them.
  ASSERT_EQ(put("webp", "RIFF....WEBPVP8 "), EngineStatus::Ok) << last_error();
  EXPECT_EQ(decoder.seen, std::vector<std::string>{"RIFF....WEBPVP8 "});
  const dom::ImageEntry* entry = image_lookup(doc, atom("webp"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->width, 9u);
  EXPECT_EQ(entry->height, 8u);

  // A PNG the probe would take is still the decoder's to refuse.
  decoder.answer = false;
  EXPECT_EQ(put("png", read_fixture("tiny_3x2.png")), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "image_set: unsupported or corrupt image 'png'");
  EXPECT_EQ(find_image(doc, atom("png")), nullptr);
  doc->image_decoder = nullptr;
}

TEST_F(RegistryTest, LookedUpNameWaitsAsPendingUntilRegistered) {
  EXPECT_EQ(image_lookup(doc, "later", 5), nullptr);
  const dom::ImageEntry* waiting = find_image(doc, atom("later"));
  ASSERT_NE(waiting, nullptr);
  EXPECT_TRUE(waiting->pending);
  EXPECT_EQ(waiting->data, nullptr);
  EXPECT_EQ(waiting->generation, 0u);

  // Looking again finds the same entry and adds none.
  EXPECT_EQ(image_lookup(doc, "later", 5), nullptr);
  EXPECT_EQ(doc->images->entry_count, 1u);
  EXPECT_EQ(find_image(doc, atom("later")), waiting);

  // The application was told; registering clears both flags.
  const_cast<dom::ImageEntry*>(waiting)->requested = true;
  ASSERT_EQ(put("later", read_fixture("tiny_3x2.png")), EngineStatus::Ok) << last_error();
  const dom::ImageEntry* entry = image_lookup(doc, "later", 5);
  ASSERT_EQ(entry, waiting);
  EXPECT_FALSE(entry->pending);
  EXPECT_FALSE(entry->requested);
  EXPECT_EQ(entry->width, 3u);
  EXPECT_EQ(doc->images->entry_count, 1u);
}

TEST_F(RegistryTest, NamesAreCaseSensitive) {
  ASSERT_EQ(put("Logo", read_fixture("tiny_3x2.png")), EngineStatus::Ok) << last_error();
  ASSERT_EQ(put("logo", read_fixture("tiny_4x6.bmp")), EngineStatus::Ok) << last_error();
  const dom::ImageEntry* upper = image_lookup(doc, "Logo", 4);
  const dom::ImageEntry* lower = image_lookup(doc, "logo", 4);
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(upper->width, 3u);
  EXPECT_EQ(lower->width, 4u);
  EXPECT_EQ(image_lookup(doc, "LOGO", 4), nullptr);
}

TEST_F(RegistryTest, ThousandsOfNamesStayFindable) {
  const std::string png = read_fixture("tiny_3x2.png");
  constexpr int kNames = 3000;
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "icon-" + std::to_string(i);
    ASSERT_EQ(put(name, png), EngineStatus::Ok) << last_error();
    // Every other name also has a pending neighbour.
    if (i % 2 == 0) {
      EXPECT_EQ(image_lookup(doc, ("missing-" + name).c_str(), name.size() + 8), nullptr);
    }
  }
  EXPECT_EQ(doc->images->entry_count, kNames + kNames / 2);
  EXPECT_LE(doc->images->entry_count * 2, doc->images->slot_count);
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "icon-" + std::to_string(i);
    const dom::ImageEntry* entry = image_lookup(doc, atom(name));
    ASSERT_NE(entry, nullptr) << name;
    // Generations count registrations in this document.
    EXPECT_EQ(entry->generation, static_cast<std::uint64_t>(i + 1)) << name;
  }
}

TEST_F(RegistryTest, LookupWithoutMemoryRecordsNothing) {
  {
    dom::ScopedAllocationFailure fail(1);
    EXPECT_EQ(image_lookup(doc, "x", 1), nullptr);
  }
  // The lookup is simply repeated by the next layout.
  EXPECT_EQ(image_lookup(doc, "x", 1), nullptr);
  ASSERT_NE(find_image(doc, atom("x")), nullptr);
  EXPECT_TRUE(find_image(doc, atom("x"))->pending);
}

}  // namespace
}  // namespace dunmere::image
