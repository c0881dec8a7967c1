// Which bytes image_set hands to the SVG reader: text whose first markup,
// after a byte-order mark, white space, declarations, comments and doctypes
// in any order, is an svg start tag.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "image/registry.hpp"

namespace dunmere::image {
namespace {

struct SniffCase {
  std::string name;
  std::string text;
  bool svg;
};
// Test output names the case, not its bytes.
void PrintTo(const SniffCase& c, std::ostream* out) { *out << c.name; }


class SniffTest : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffTest, RecognisesSvgText) {
  const SniffCase& c = GetParam();
  // A copy of exactly the case's length, so ASan sees a read past it.
  std::string copy = c.text;
  char* exact = new char[copy.size() + 1];
  copy.copy(exact, copy.size());
  EXPECT_EQ(looks_like_svg(exact, copy.size()), c.svg) << c.text;
  delete[] exact;
}

const std::string kLongComment = "<!--" + std::string(100000, '-') + "-->";

const SniffCase kCases[] = {
    {"bare", "<svg></svg>", true},
    {"attributes", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\">", true},
    {"self_closing", "<svg/>", true},
    {"tag_at_end", "<svg", true},
    {"newline_after_name", "<svg\nwidth=\"1\">", true},
    {"tab_after_name", "<svg\twidth=\"1\">", true},
    {"byte_order_mark", "\xEF\xBB\xBF<svg>", true},
    {"leading_white_space", " \t\r\n\f<svg>", true},
    {"xml_declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg>", true},
    {"comment", "<!-- lucide -->\n<svg>", true},
    {"comment_with_gt_inside", "<!-- a > b -- c -->\n<svg>", true},
    {"doctype", "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x\">\n<svg>", true},
    {"everything_in_any_order",
     "\xEF\xBB\xBF  <!-- one --><?xml version=\"1.0\"?><!DOCTYPE svg><!-- two -->\n<?pi x?> <svg>", true},
    {"long_comment", kLongComment + "<svg>", true},
    // Not svg.
    {"empty_text", "", false},
    {"other_element", "<html><svg></svg></html>", false},
    {"longer_tag_name", "<svgx>", false},
    {"colon_after_name", "<svg:svg>", false},
    {"upper_case", "<SVG>", false},
    {"text_before", "x<svg>", false},
    {"byte_order_mark_twice", "\xEF\xBB\xBF\xEF\xBB\xBF<svg>", false},
    {"byte_order_mark_after_space", " \xEF\xBB\xBF<svg>", false},
    {"unterminated_comment", "<!-- <svg>", false},
    {"comment_closed_by_its_opening", "<!--><svg>", false},
    {"unterminated_declaration", "<?xml <svg>", false},
    {"unterminated_doctype", "<!DOCTYPE svg", false},
    {"svg_inside_comment_only", "<!--<svg>-->", false},
    {"png_signature", std::string("\x89PNG\r\n\x1a\n", 8), false},
    {"lone_lt", "<", false},
    {"partial_name", "<sv", false},
};

INSTANTIATE_TEST_SUITE_P(Texts, SniffTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(Sniff, NullTextIsNotSvg) { EXPECT_FALSE(looks_like_svg(nullptr, 0)); }

// Ten megabytes of prologue: each construct is passed over once.
TEST(Sniff, TenMegabytesOfPrologue) {
  std::string text;
  const std::string unit = "<!-- c --> <?p?>\n<!x>";
  while (text.size() < 10u * 1024 * 1024) text += unit;
  EXPECT_TRUE(looks_like_svg((text + "<svg>").data(), text.size() + 5));
  // The same with the last comment left open: nothing follows it.
  EXPECT_FALSE(looks_like_svg((text + "<!-- <svg>").data(), text.size() + 10));
}

}  // namespace
}  // namespace dunmere::image
