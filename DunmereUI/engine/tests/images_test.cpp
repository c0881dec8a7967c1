// image_set on windowless views: the view's decoder sizes raster data,
// registering again replaces the picture and marks exactly the `img`
// elements showing it, names looked up early wait as pending entries, and
// every failure (bad arguments, corrupt data, memory running out at any
// allocation) leaves the picture registered before.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing_host.hpp"
#include "engine/view.hpp"
#include "image/registry.hpp"

namespace dunmere {
namespace {

// Smallest headers the view's decoder sizes: PNG 3 x 2 and GIF 7 x 5.
std::string png_header(std::uint8_t width, std::uint8_t height) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\0\x08\x06\0\0\0", 29);
  png[19] = static_cast<char>(width);
  png[23] = static_cast<char>(height);
  return png;
}
const std::string kPng = png_header(3, 2);
const std::string kGif("GIF89a\x07\0\x05\0\0\0\0", 13);

class ImagesTest : public ::testing::Test {
 protected:
  ImagesTest() : view(view_create()) {
    EXPECT_NE(view, nullptr);
    doc = view_document(view);
  }
  ~ImagesTest() override { view_destroy(view); }

  EngineStatus put(const std::string& name, const std::string& data) {
    return image_set(doc, name.data(), name.size(), data.data(), data.size());
  }
  const dom::ImageEntry* entry(const std::string& name) {
    return image::find_image(doc, doc->atoms.lookup(name.data(), name.size()));
  }
  Node* element(const char* tag, Node* parent, const char* src = nullptr) {
    Node* node = create_element(doc, tag, std::string(tag).size());
    EXPECT_NE(node, nullptr);
    if (src != nullptr) {
      EXPECT_EQ(set_attribute(node, "src", 3, src, std::string(src).size()), EngineStatus::Ok);
    }
    EXPECT_EQ(append(parent, node), EngineStatus::Ok);
    return node;
  }
  // Clears the dirty bits of the whole tree and the repaint request.
  void settle() {
    for (Node* node = doc->root; node != nullptr;) {
      node->dirty = 0;
      if (node->first_child != nullptr) {
        node = node->first_child;
        continue;
      }
      while (node != doc->root && node->next_sibling == nullptr) node = node->parent;
      node = node == doc->root ? nullptr : node->next_sibling;
    }
    doc->layout_needed = false;
    view_clear_repaint_request(view);
  }
  // The entry's picture as a comparable value.
  static std::string picture(const dom::ImageEntry* e) {
    if (e == nullptr) return "none";
    return std::to_string(e->width) + "x" + std::to_string(e->height) + " gen " + std::to_string(e->generation) +
           " bytes " + (e->data == nullptr ? "-" : std::string(reinterpret_cast<const char*>(e->data), e->length)) +
           (e->pending ? " pending" : "");
  }

  View* view;
  Document* doc;
};

TEST_F(ImagesTest, ViewInstallsADecoderForRasterData) {
  ASSERT_NE(doc->image_decoder, nullptr);
  ASSERT_EQ(put("logo", kGif), EngineStatus::Ok) << last_error();
  EXPECT_EQ(picture(entry("logo")), "7x5 gen 1 bytes " + kGif);
}

TEST_F(ImagesTest, ReplacingMarksOnlyImgElementsShowingTheName) {
  Node* html = element("html", doc->root);
  Node* body = element("body", html);
  Node* shown = element("img", body, "logo");
  // Deep below the body, past any recursion a walk could afford.
  Node* deep = body;
  for (int i = 0; i < 5000; ++i) deep = element("div", deep);
  Node* shown_deep = element("img", deep, "logo");
  Node* other_name = element("img", body, "logo2");
  Node* other_case = element("img", body, "Logo");
  Node* not_img = element("div", body, "logo");
  Node* no_src = element("img", body);
  ASSERT_EQ(put("logo", kPng), EngineStatus::Ok) << last_error();
  const std::uint64_t first = entry("logo")->generation;
  settle();

  const std::string wider = png_header(9, 2);
  ASSERT_EQ(put("logo", wider), EngineStatus::Ok) << last_error();
  EXPECT_EQ(picture(entry("logo")), "9x2 gen " + std::to_string(first + 1) + " bytes " + wider);
  constexpr std::uint8_t kRedraw = dom::DirtyLayout | dom::DirtyPaint;
  EXPECT_EQ(shown->dirty, kRedraw);
  EXPECT_EQ(shown_deep->dirty, kRedraw);
  for (Node* untouched : {other_name, other_case, not_img, no_src}) EXPECT_EQ(untouched->dirty, 0) << tag_name(untouched);
  EXPECT_NE(body->dirty & dom::DirtyDescendant, 0);
  EXPECT_TRUE(doc->layout_needed);
  EXPECT_TRUE(view_repaint_requested(view));

  // Another name's registration counts on and leaves these alone.
  settle();
  ASSERT_EQ(put("unused", kGif), EngineStatus::Ok) << last_error();
  EXPECT_EQ(entry("unused")->generation, first + 2);
  EXPECT_EQ(shown->dirty, 0);
  EXPECT_EQ(shown_deep->dirty, 0);
}

TEST_F(ImagesTest, PendingNameGetsItsPictureWhenRegistered) {
  EXPECT_EQ(image::image_lookup(doc, "later", 5), nullptr);
  EXPECT_EQ(picture(entry("later")), "0x0 gen 0 bytes - pending");
  ASSERT_EQ(put("later", kPng), EngineStatus::Ok) << last_error();
  EXPECT_EQ(picture(image::image_lookup(doc, "later", 5)), "3x2 gen 1 bytes " + kPng);
}

// SVG text is read by the engine's reader; the intrinsic size is the
// reader's, rounded, at least one pixel, and the parsed shapes are kept.
struct SvgCase {
  const char* what;
  std::string text;
  std::uint32_t width;
  std::uint32_t height;
};

// Test output names the case, not its bytes.
void PrintTo(const SvgCase& c, std::ostream* out) { *out << c.what; }

class SvgSizeTest : public ImagesTest, public ::testing::WithParamInterface<SvgCase> {};

TEST_P(SvgSizeTest, RegistersTheReadersSize) {
  const SvgCase& c = GetParam();
  ASSERT_EQ(put("icon", c.text), EngineStatus::Ok) << last_error();
  const dom::ImageEntry* e = image::image_lookup(doc, "icon", 4);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->svg, nullptr);
  EXPECT_EQ(e->width, c.width);
  EXPECT_EQ(e->height, c.height);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e->data), e->length), c.text);
}

const SvgCase kSvgSizes[] = {
    {"sizes", "<svg width=\"48\" height=\"32\" viewBox=\"0 0 24 24\"/>", 48, 32},
    {"view_box_only", "<svg viewBox=\"0 0 24 24\"><path d=\"M0 0L1 1\"/></svg>", 24, 24},
    {"neither", "<svg><circle cx=\"1\" cy=\"1\" r=\"1\"/></svg>", 24, 24},
    {"rounded_to_nearest", "<svg viewBox=\"0 0 10.4 20.6\"/>", 10, 21},
    {"at_least_one_pixel", "<svg width=\"0.2\" height=\"0.2\"/>", 1, 1},
    {"prologue", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- icon -->\n<svg width=\"16\" height=\"16\">", 16, 16},
};

INSTANTIATE_TEST_SUITE_P(Texts, SvgSizeTest, ::testing::ValuesIn(kSvgSizes),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ImagesTest, PictureChangesBetweenSvgAndRaster) {
  ASSERT_EQ(put("logo", "<svg width=\"5\" height=\"6\"/>"), EngineStatus::Ok) << last_error();
  EXPECT_NE(entry("logo")->svg, nullptr);
  ASSERT_EQ(put("logo", kPng), EngineStatus::Ok) << last_error();
  // The shapes went with the SVG text (ASan: freed, not leaked).
  EXPECT_EQ(picture(entry("logo")), "3x2 gen 2 bytes " + kPng);
  EXPECT_EQ(entry("logo")->svg, nullptr);
  ASSERT_EQ(put("logo", "<svg width=\"5\" height=\"6\"/>"), EngineStatus::Ok) << last_error();
  EXPECT_EQ(entry("logo")->width, 5u);
  EXPECT_NE(entry("logo")->svg, nullptr);
}

struct FailureCase {
  const char* what;
  bool null_document;
  const char* name;  // null: a null pointer
  std::size_t name_length;
  std::string data;
  bool null_data;
  EngineStatus status;
  const char* message;
};
// Test output names the case, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }


class ImageSetFailureTest : public ImagesTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImageSetFailureTest, KeepsThePreviousPicture) {
  const FailureCase& c = GetParam();
  ASSERT_EQ(put("logo", kPng), EngineStatus::Ok) << last_error();
  const std::string before = picture(entry("logo"));
  EXPECT_EQ(image_set(c.null_document ? nullptr : doc, c.name, c.name_length, c.null_data ? nullptr : c.data.data(),
                      c.data.size()),
            c.status);
  EXPECT_STREQ(last_error(), c.message);
  EXPECT_EQ(picture(entry("logo")), before);
}

const FailureCase kFailures[] = {
    {"null_document", true, "logo", 4, kGif, false, EngineStatus::BadArgument, "image_set: bad argument"},
    {"null_name", false, nullptr, 4, kGif, false, EngineStatus::BadArgument, "image_set: bad argument"},
    {"empty_name", false, "logo", 0, kGif, false, EngineStatus::BadArgument, "image_set: bad argument"},
    {"null_data", false, "logo", 4, kGif, true, EngineStatus::BadArgument, "image_set: bad argument"},
    {"empty_data", false, "logo", 4, "", false, EngineStatus::BadArgument, "image_set: bad argument"},
    {"text", false, "logo", 4, "hello", false, EngineStatus::BadArgument,
     "image_set: unsupported or corrupt image 'logo'"},
    {"cut_png", false, "logo", 4, kPng.substr(0, 20), false, EngineStatus::BadArgument,
     "image_set: unsupported or corrupt image 'logo'"},
    {"endless_jpeg", false, "logo", 4, std::string("\xFF\xD8\xFF\xE0\0\0", 6), false, EngineStatus::BadArgument,
     "image_set: unsupported or corrupt image 'logo'"},
    {"top_down_bmp_without_height", false, "logo", 4,
     std::string("BM") + std::string(16, '\0') + std::string("\x04\0\0\0\0\0\0\x80", 8), false,
     EngineStatus::BadArgument, "image_set: unsupported or corrupt image 'logo'"},
    // The name goes into the message as given, up to its length.
    {"name_quoted_by_length", false, "logo-and-more", 4, "hello", false, EngineStatus::BadArgument,
     "image_set: unsupported or corrupt image 'logo'"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, ImageSetFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.what); });

// Each allocation of a registration, made to fail in turn: "out of memory",
// status 5, the previous picture still registered, nothing leaked (ASan);
// then the registration succeeds once no allocation fails.
struct SweepCase {
  const char* what;
  int names_before;  // other names registered first (8 fills the first table)
  bool replace;      // "logo" registered before the sweep
  bool svg;          // the new picture is SVG text (the reader allocates too)
};
// Test output names the case, not its bytes.
void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.what; }


class ImageSetSweepTest : public ImagesTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ImageSetSweepTest, EachFailedAllocationKeepsTheOldPicture) {
  const SweepCase& c = GetParam();
  for (int i = 0; i < c.names_before; ++i) {
    ASSERT_EQ(put("other" + std::to_string(i), kGif), EngineStatus::Ok);
  }
  if (c.replace) {
    ASSERT_EQ(put("logo", kPng), EngineStatus::Ok) << last_error();
  }
  const std::string before = picture(entry("logo"));
  const std::string after_bytes =
      c.svg ? "<svg width=\"4\" height=\"4\"><path d=\"M1 1h2v2z\"/><rect width=\"1\" height=\"1\"/></svg>"
            : png_header(4, 4);
  std::uint64_t n = 1;
  for (; n < 100; ++n) {
    EngineStatus status;
    {
      dom::ScopedAllocationFailure failure(n);
      status = put("logo", after_bytes);
      if (status == EngineStatus::Ok) {
        EXPECT_TRUE(dom::allocation_failure_pending()) << "succeeded although allocation " << n << " failed";
        break;
      }
    }
    EXPECT_EQ(status, EngineStatus::OutOfMemory) << "allocation " << n;
    EXPECT_STREQ(last_error(), "out of memory") << "allocation " << n;
    EXPECT_EQ(picture(entry("logo")), before) << "allocation " << n;
    for (int i = 0; i < c.names_before; ++i) EXPECT_EQ(entry("other" + std::to_string(i))->width, 7u);
  }
  EXPECT_GT(n, 1u) << "registering allocates at least the copy";
  EXPECT_EQ(picture(entry("logo")).substr(0, 4), "4x4 ");
  EXPECT_EQ(entry("logo")->generation, static_cast<std::uint64_t>(c.names_before + (c.replace ? 2 : 1)));
}

INSTANTIATE_TEST_SUITE_P(Registrations, ImageSetSweepTest,
                         ::testing::Values(SweepCase{"first_name", 0, false, false},
                                           SweepCase{"replacement", 0, true, false},
                                           SweepCase{"table_grows", 8, false, false},
                                           SweepCase{"replacement_among_many", 12, true, false},
                                           SweepCase{"svg_replacement", 0, true, true},
                                           SweepCase{"svg_first_name", 8, false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace dunmere
