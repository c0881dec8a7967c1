// Input built to hurt: depth, size and length that must neither recurse,
// go quadratic nor read past the text, and memory that runs out at every
// request of a parse.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dom/alloc.hpp"
#include "svg_test_text.hpp"

namespace dunmere::svg {
namespace {

using testing::DocumentPtr;
using testing::matrix_text;
using testing::paint_text;
using testing::parse;
using testing::path_text;

// Everything the reader produced, as one text, to compare two parses.
std::string document_text(const SvgDocument& document) {
  std::string text = testing::number(document.width) + "x" + testing::number(document.height) + "\n";
  for (const SvgShape& shape : document.shape_list()) {
    text += std::to_string(static_cast<int>(shape.element)) + " " + paint_text(shape.fill) + " " +
            paint_text(shape.stroke) + " " + testing::number(shape.stroke_width) + " " +
            testing::number(shape.opacity) + " " + matrix_text(shape.matrix) + " " + path_text(document, shape) + "\n";
  }
  return text;
}

TEST(SvgHostile, HundredThousandNestedGroups) {
  std::string text = "<svg stroke=\"red\">";
  for (int i = 0; i < 100000; ++i) text += i == 20 ? "<g stroke-width=\"4\">" : "<g>";
  text += "<rect width=\"1\" height=\"1\"/>";
  for (int i = 0; i < 100000; ++i) text += "</g>";
  text += "<rect width=\"2\" height=\"2\"/></svg>";
  auto document = parse(text);
  ASSERT_TRUE(document);
  ASSERT_EQ(document->shape_count, 2u);
  EXPECT_EQ(document->shapes[0].stroke_width, 4.0f);
  EXPECT_EQ(paint_text(document->shapes[0].stroke), "#ffff0000");
  EXPECT_EQ(document->shapes[1].stroke_width, 1.0f);
}

TEST(SvgHostile, PathOfAMillionArcs) {
  std::string text = "<svg><path d=\"M0 0";
  for (int i = 0; i < 1000000; ++i) text += "a1 1 0 0 1 1 1";
  text += "\"/></svg>";
  auto document = parse(text);
  ASSERT_TRUE(document);
  ASSERT_EQ(document->shape_count, 1u);
  // Each quarter turn is one cubic, and they chain to the last end point.
  EXPECT_EQ(document->verb_count, 1000001u);
  const auto points = document->points_of(document->shapes[0]);
  ASSERT_EQ(points.size(), 1u + 3u * 1000000u);
  EXPECT_EQ(points.back().x, 1000000.0f);
  EXPECT_EQ(points.back().y, 1000000.0f);
}

TEST(SvgHostile, TenMegabytesOfCommentsBeforeTheSvg) {
  const std::string tail = "<svg width=\"5\" height=\"5\"><rect width=\"1\" height=\"1\"/></svg>";
  struct Case {
    const char* name;
    std::string text;
    bool drawn;
  };
  std::string many;
  while (many.size() < 10u << 20) many += "<!-- <svg> - -- --->\n";
  const std::string one = "<!--" + std::string(10u << 20, '-') + "-->";
  const std::string open = "<!--" + std::string(10u << 20, '<');
  const Case cases[] = {
      {"many short comments", many + tail, true},
      {"one long comment of dashes", one + tail, true},
      {"a comment never closed", open + tail, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SvgStatus status = SvgStatus::Ok;
    auto document = parse(c.text, &status);
    if (!c.drawn) {
      EXPECT_EQ(status, SvgStatus::NoSvgElement);
      continue;
    }
    ASSERT_TRUE(document);
    EXPECT_EQ(svg_width(*document), 5.0f);
    EXPECT_EQ(document->shape_count, 1u);
  }
}

TEST(SvgHostile, ElementWithAHundredThousandAttributes) {
  std::string text = "<svg><rect";
  for (int i = 0; i < 100000; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  text += " width=\"3\" height=\"3\"/></svg>";
  auto document = parse(text);
  ASSERT_TRUE(document);
  ASSERT_EQ(document->shape_count, 1u);
  EXPECT_EQ(path_text(*document, document->shapes[0]), "M 0 0 L 3 0 L 3 3 L 0 3 Z");
}

// Every prefix of a document is read from a block of exactly its length,
// so a read past the end shows under AddressSanitizer; each prefix either
// parses or says there is no svg element.
TEST(SvgHostile, NeverReadsPastTheGivenLength) {
  const std::string fixture =
      "<?xml version='1.0'?><!-- note --><svg width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\" "
      "stroke=\"currentColor\" style=\"stroke-width:2\"><g transform=\"rotate(45 12 12)\"><path d=\"M1-2.5.5a2 2 0 "
      "01-2 2L3e1 4zq1 2 3 4t5 6\"/><polyline points='1,2 3,4'/></g><defs><rect/></defs><circle r=3 cx=1/></svg>";
  for (std::size_t length = 0; length <= fixture.size(); ++length) {
    std::unique_ptr<char[]> block(new char[length == 0 ? 1 : length]);
    std::memcpy(block.get(), fixture.data(), length);
    SvgDocument* document = nullptr;
    const SvgStatus status = svg_parse(block.get(), length, document);
    ASSERT_TRUE(status == SvgStatus::Ok || status == SvgStatus::NoSvgElement) << length;
    EXPECT_EQ(status == SvgStatus::Ok, length >= fixture.find(" width")) << length;
    svg_destroy(document);
  }
}

// Fails the n-th allocation of a parse for every n until the parse no
// longer allocates that often: each failure is OutOfMemory with the output
// untouched and nothing kept (AddressSanitizer reports leaks), and the
// parse that succeeds matches one made without the hook.
TEST(SvgHostile, AllocationSweep) {
  std::string fixture = "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\"><g stroke-width=\"3\">";
  for (int i = 0; i < 40; ++i) {
    fixture += "<path d=\"M" + std::to_string(i) + " 0a4 4 0 1 1 2 2l1 1\"/><circle r=\"2\"/>";
  }
  fixture += "</g><rect width=\"2\" height=\"2\" rx=\"1\"/><polygon points=\"1 2 3 4 5 6\"/></svg>";
  auto expected = parse(fixture);
  ASSERT_TRUE(expected);
  const std::string expected_text = document_text(*expected);

  bool succeeded = false;
  for (std::uint64_t n = 1; n < 10000 && !succeeded; ++n) {
    SCOPED_TRACE(n);
    SvgDocument* sentinel = reinterpret_cast<SvgDocument*>(&n);
    SvgDocument* document = sentinel;
    SvgStatus status;
    bool failed;
    {
      dom::ScopedAllocationFailure failure(n);
      status = svg_parse(fixture.data(), fixture.size(), document);
      failed = !dom::allocation_failure_pending();
    }
    if (!failed) {
      ASSERT_EQ(status, SvgStatus::Ok);
      ASSERT_NE(document, sentinel);
      DocumentPtr owned(document);
      EXPECT_EQ(document_text(*owned), expected_text);
      succeeded = true;
    } else {
      ASSERT_EQ(status, SvgStatus::OutOfMemory);
      ASSERT_EQ(document, sentinel);
    }
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
}  // namespace dunmere::svg
