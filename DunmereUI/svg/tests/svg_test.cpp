// Reading whole documents: size and view box, what is drawn and what is
// skipped, shapes as geometry, and how the root and the groups pass their
// styles and transforms down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "svg/dump.hpp"
#include "svg_test_text.hpp"

namespace dunmere::svg {
namespace {

using testing::matrix_text;
using testing::number;
using testing::paint_text;
using testing::parse;
using testing::path_text;

// ------------------------------------------------------------ size and view box

struct SizeCase {
  // The whole text handed to the parser, including anything before or after the svg element.
  const char* text;
  // Width and height come from svg_width and svg_height, the view box from its four stored fields;
  // every number goes through number(), so rounding noise and -0 never show.
  const char* expected;  // "W H / x y w h"
};

// Joins the two reported sizes and the four view box fields into one line, so each case checks
// what the size functions report and what the document stores. For the root width="32" height="16"
// viewBox="0 0 8 4" this gives "32 16 / 0 0 8 4".
std::string size_text(const SvgDocument& document) {
  const ViewBox& box = document.view_box;
  return number(svg_width(document)) + " " + number(svg_height(document)) + " / " + number(box.x) + " " +
         number(box.y) + " " + number(box.width) + " " + number(box.height);
}

// Per the cases, width and height count only as a pair of finite, positive, unitless or px values.
// Failing that, a view box with four numbers and a positive width and height gives the size.
// Failing both, the size is 24 by 24.
TEST(SvgSize, SizesAndViewBoxes) {
  const SizeCase cases[] = {
      // A view box alone gives its size; nothing at all gives 24 x 24.
      {R"svg(<svg viewBox="0 0 24 24"></svg>)svg", "24 24 / 0 0 24 24"},
      {R"svg(<svg viewBox="0 0 48 32"/>)svg", "48 32 / 0 0 48 32"},
      {R"svg(<svg></svg>)svg", "24 24 / 0 0 24 24"},
      // Both sizes: they win, and stand in for a missing view box.
      {R"svg(<svg width="32" height="16"></svg>)svg", "32 16 / 0 0 32 16"},
      {R"svg(<svg width="32px" height=" 16px "></svg>)svg", "32 16 / 0 0 32 16"},
      {R"svg(<svg width="32" height="16" viewBox="0 0 8 4"></svg>)svg", "32 16 / 0 0 8 4"},
      {R"svg(<svg width = '12' height='6' viewBox='-1,-2,3,4'></svg>)svg", "12 6 / -1 -2 3 4"},
      // Other units are ignored, so the view box decides.
      {R"svg(<svg width="2em" height="2em" viewBox="1 2 48 36"></svg>)svg", "48 36 / 1 2 48 36"},
      {R"svg(<svg width="100%" height="100%"></svg>)svg", "24 24 / 0 0 24 24"},
      {R"svg(<svg width="1e99999" height="10"></svg>)svg", "24 24 / 0 0 24 24"},
      // One size alone is not enough.
      {R"svg(<svg width="48" viewBox="0 0 24 24"></svg>)svg", "24 24 / 0 0 24 24"},
      {R"svg(<svg width="0" height="10" viewBox="0,0,10,20"></svg>)svg", "10 20 / 0 0 10 20"},
      {R"svg(<svg width="-5" height="10"></svg>)svg", "24 24 / 0 0 24 24"},
      // A view box needs four numbers and a positive size.
      {R"svg(<svg viewBox="0 0 0 10"></svg>)svg", "24 24 / 0 0 24 24"},
      {R"svg(<svg viewBox="0 0 10 -1"></svg>)svg", "24 24 / 0 0 24 24"},
      {R"svg(<svg width="8" height="8" viewBox="0 0 -5 10"></svg>)svg", "8 8 / 0 0 8 8"},
      {R"svg(<svg viewBox="0 0 10"></svg>)svg", "24 24 / 0 0 24 24"},
      {R"svg(<svg viewBox="0 0 10 10 5"></svg>)svg", "24 24 / 0 0 24 24"},
      {R"svg(<svg viewBox="0 0 10 x"></svg>)svg", "24 24 / 0 0 24 24"},
      // Only the first svg element sizes the picture.
      {R"svg(<svg width="10" height="10"><svg width="99" height="99"></svg></svg>)svg", "10 10 / 0 0 10 10"},
      // What comes before the svg element is passed over, whatever it holds.
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\">"
       "<!-- <svg width=\"5\" height=\"5\"> --><svg width=\"7\" height=\"7\"/>",
       "7 7 / 0 0 7 7"},
      {R"svg(<svgx width="1" height="1"/><svg width="3" height="3"/>)svg", "3 3 / 0 0 3 3"},
  };
  // ASSERT_TRUE returns from the whole test body, so one text that fails to parse ends every case
  // after it. SCOPED_TRACE names the text that failed.
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The helper parse hands back an empty pointer unless svg_parse reports Ok, so a refused
    // document reaches the ASSERT as null.
    auto document = parse(c.text);
    ASSERT_TRUE(document);
    // A case where only one of width and height is usable shows the view box taking over: with
    // width="0" the result is "10 20 / 0 0 10 20".
    EXPECT_EQ(size_text(*document), c.expected);
  }
}

// Texts with no real svg start tag must give NoSvgElement and leave the out parameter as it was:
// hidden in a comment, inside an instruction, a longer tag name, an end tag only, or bare text.
TEST(SvgSize, TextWithoutSvgElementIsRefused) {
  // The last entry is built with an explicit length, so its embedded NUL bytes are kept and the
  // tag name is broken by them.
  const std::string cases[] = {
      "",
      "<html><body></body></html>",
      "<!-- <svg width=\"5\" height=\"5\"></svg> -->",
      "<!-- <svg> never closed",
      "<?xml <svg>?>",
      "<svgfoo/>",
      "</svg>",
      "svg",
      std::string("<sv\0g></sv\0g>", 14),
  };
  // The texts are already std::string, so empty input and inputs holding NULs keep their exact
  // length.
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // The out parameter starts as a pointer that is not null and points at no document. Any write
    // by svg_parse would change it, and the check after the call would see that.
    SvgDocument* document = reinterpret_cast<SvgDocument*>(this);  // must stay untouched
    // The pointer argument is passed by reference, so the parser could overwrite it; only the
    // status is expected to change.
    EXPECT_EQ(svg_parse(text.data(), text.size(), document), SvgStatus::NoSvgElement);
    // The pointer must still hold the value it had before the call.
    EXPECT_EQ(document, reinterpret_cast<SvgDocument*>(this));
  }
  // A null text pointer with zero length follows the same rule as empty text: NoSvgElement, and
  // the null out pointer is left untouched.
  SvgDocument* document = nullptr;
  EXPECT_EQ(svg_parse(nullptr, 0, document), SvgStatus::NoSvgElement);
  EXPECT_EQ(document, nullptr);
}

// ------------------------------------------------------------ what is drawn

struct DrawnCase {
  // Parsed as a whole document; it may hold content before and after the root.
  const char* text;
  // Empty when nothing is drawn. The order must match the order of the shape list.
  std::vector<std::string> paths;  // each drawn shape's geometry, in order
};

// Gives one path_text string per shape, in the order shape_list yields them. A document with no
// shapes gives an empty vector, which is what the "left out" case expects.
std::vector<std::string> drawn(const SvgDocument& document) {
  std::vector<std::string> paths;
  // path_text reads each shape's slice of the document's shared verb and point arrays.
  for (const SvgShape& shape : document.shape_list()) paths.push_back(path_text(document, shape));
  return paths;
}

// Each case uses one of the two rect sizes below, so the expected list shows which rects were
// drawn and which were skipped, not only how many.
TEST(SvgDrawn, SkippedContentAndOtherElements) {
  // What <rect width="1" height="1"/> becomes: four corners clockwise from the origin, then a
  // close.
  const std::string small = "M 0 0 L 1 0 L 1 1 L 0 1 Z";
  // The same for width and height 2. The two strings differ only in their coordinates.
  const std::string large = "M 0 0 L 2 0 L 2 2 L 0 2 Z";
  // The empty-shape case expects no shapes at all: no zero-size shapes, no paths that do not start
  // with a move, no point lists too short.
  const DrawnCase cases[] = {
      // A rect among definitions is not drawn; the one after them is.
      {R"svg(<svg><defs><rect width="1" height="1"/></defs><rect width="2" height="2"/></svg>)svg", {large}},
      // A skipped element ends at its own end tag, counting nested ones.
      {R"svg(<svg><defs><defs></defs><rect width="1" height="1"/></defs><rect width="2" height="2"/></svg>)svg",
       {large}},
      {R"svg(<svg><defs><g></defs><rect width="2" height="2"/></svg>)svg", {large}},
      // Self-closing, it skips nothing.
      {R"svg(<svg><defs/><rect width="1" height="1"/></svg>)svg", {small}},
      // Comments, declarations and instructions are passed over.
      {R"svg(<svg><!-- <rect width="1" height="1"/> --><![CDATA[x]]><?pi x?><rect width="2" height="2"/></svg>)svg",
       {large}},
      // Unknown elements are ignored, not their content.
      {R"svg(<svg><a href="#"><rect width="1" height="1"/></a></svg>)svg", {small}},
      // Nothing before the root or after its end is drawn.
      {R"svg(<rect width="1" height="1"/><svg><rect width="2" height="2"/></svg><rect width="1" height="1"/>)svg",
       {large}},
      // Shapes with nothing to draw are left out.
      {R"svg(<svg><rect width="0" height="1"/><rect width="1"/><circle r="0"/><ellipse rx="-1" ry="2"/>)svg"
       R"svg(<path/><path d="L1 1"/><path d=""/><polyline points=""/><polygon points="1"/></svg>)svg",
       {}},
      // Unquoted values, a tag cut off by the end of the text.
      {R"svg(<svg><rect width=1 height=1/><rect width="2" height="2")svg", {small, large}},
      // The first of repeated attributes counts.
      {R"svg(<svg><rect width="1" height="1" width="2"/></svg>)svg", {small}},
  };
  // Each case is a full document; the root's missing end tag in the cut-off case still parses.
  for (const DrawnCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto document = parse(c.text);
    ASSERT_TRUE(document);
    // Comparing whole vectors checks the count, the order and each geometry at once.
    EXPECT_EQ(drawn(*document), c.paths);
  }
}

// Every name in the list must hide a rect placed inside it, while a circle after its end tag is
// still drawn.
TEST(SvgDrawn, EverySkippedElementHidesItsContent) {
  // Sixteen element names. Some are mixed case and are written here exactly as in SVG markup.
  const char* names[] = {"defs",           "symbol",         "clipPath", "mask",         "marker",   "pattern",
                         "linearGradient", "radialGradient", "title",    "desc",         "metadata", "style",
                         "text",           "filter",         "switch",   "foreignObject"};
  // Each name builds and parses its own document, so one element cannot hide another's shapes.
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The element has an attribute, so the skip must also work on start tags that carry
    // attributes, not only on bare names.
    const std::string text = std::string("<svg><") + name + " id=\"x\"><rect width=\"1\" height=\"1\"/></" + name +
                             "><circle r=\"1\"/></svg>";
    auto document = parse(text);
    ASSERT_TRUE(document);
    // Exactly one shape: the rect inside is gone, and the parser picked up again after the
    // element's end tag.
    ASSERT_EQ(document->shape_count, 1u);
    // Checking the kind proves that the one shape left is the circle, not the hidden rect.
    EXPECT_EQ(document->shapes[0].element, ShapeElement::Circle);
  }
}

// ------------------------------------------------------------ shapes as geometry

struct ShapeCase {
  // One shape element with no svg wrapper; the test adds the root.
  const char* element;  // the element's markup
  // The kind the parser must record; it may differ from the geometry, as when an ellipse with one
  // radius draws a circle.
  ShapeElement kind;
  // Coordinates go through number(), so cubic control points compare at four decimals.
  const char* path;
};

TEST(SvgShapes, EachShapeBecomesItsPath) {
  const ShapeCase cases[] = {
      {R"svg(<rect x="1" y="2" width="3" height="4"/>)svg", ShapeElement::Rect, "M 1 2 L 4 2 L 4 6 L 1 6 Z"},
      {R"svg(<rect x="1px" y="2px" width="3px" height="4px"/>)svg", ShapeElement::Rect, "M 1 2 L 4 2 L 4 6 L 1 6 Z"},
      // One radius stands for both.
      {R"svg(<rect width="4" height="4" rx="1"/>)svg", ShapeElement::Rect,
       "M 1 0 L 3 0 C 3.5523 0 4 0.4477 4 1 L 4 3 C 4 3.5523 3.5523 4 3 4 L 1 4 C 0.4477 4 0 3.5523 0 3 "
       "L 0 1 C 0 0.4477 0.4477 0 1 0 Z"},
      {R"svg(<rect width="4" height="4" ry="1" rx="-3"/>)svg", ShapeElement::Rect,
       "M 1 0 L 3 0 C 3.5523 0 4 0.4477 4 1 L 4 3 C 4 3.5523 3.5523 4 3 4 L 1 4 C 0.4477 4 0 3.5523 0 3 "
       "L 0 1 C 0 0.4477 0.4477 0 1 0 Z"},
      // Radii larger than half the side are cut to it.
      {R"svg(<rect width="4" height="2" rx="10"/>)svg", ShapeElement::Rect,
       "M 2 0 L 2 0 C 3.1046 0 4 0.4477 4 1 L 4 1 C 4 1.5523 3.1046 2 2 2 L 2 2 C 0.8954 2 0 1.5523 0 1 "
       "L 0 1 C 0 0.4477 0.8954 0 2 0 Z"},
      {R"svg(<circle cx="5" cy="5" r="2"/>)svg", ShapeElement::Circle,
       "M 7 5 C 7 6.1046 6.1046 7 5 7 C 3.8954 7 3 6.1046 3 5 C 3 3.8954 3.8954 3 5 3 C 6.1046 3 7 3.8954 7 5 Z"},
      {R"svg(<ellipse cx="1" rx="2" ry="1"/>)svg", ShapeElement::Ellipse,
       "M 3 0 C 3 0.5523 2.1046 1 1 1 C -0.1046 1 -1 0.5523 -1 0 C -1 -0.5523 -0.1046 -1 1 -1 "
       "C 2.1046 -1 3 -0.5523 3 0 Z"},
      // One radius given: a circle.
      {R"svg(<ellipse rx="1"/>)svg", ShapeElement::Ellipse,
       "M 1 0 C 1 0.5523 0.5523 1 0 1 C -0.5523 1 -1 0.5523 -1 0 C -1 -0.5523 -0.5523 -1 0 -1 "
       "C 0.5523 -1 1 -0.5523 1 0 Z"},
      {R"svg(<line x1="1" y1="2" x2="3" y2="4"/>)svg", ShapeElement::Line, "M 1 2 L 3 4"},
      {R"svg(<line x2="3"/>)svg", ShapeElement::Line, "M 0 0 L 3 0"},
      {R"svg(<polyline points="1,2 3,4 5,6"/>)svg", ShapeElement::Polyline, "M 1 2 L 3 4 L 5 6"},
      {R"svg(<polygon points=" 1 2,3 4 5-6 "/>)svg", ShapeElement::Polygon, "M 1 2 L 3 4 L 5 -6 Z"},
      // An odd count drops the last number; a bad one ends the list.
      {R"svg(<polyline points="1 2 3 4 5"/>)svg", ShapeElement::Polyline, "M 1 2 L 3 4"},
      {R"svg(<polygon points="1 2 3 4 x 5 6"/>)svg", ShapeElement::Polygon, "M 1 2 L 3 4 Z"},
      {R"svg(<path d="M1 2L3 4Z"/>)svg", ShapeElement::Path, "M 1 2 L 3 4 Z"},
  };
  // Each element is parsed alone inside a bare root, so only default styles and the identity
  // transform apply.
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.element);
    // The root has no attributes, so nothing is inherited that could change the shape.
    auto document = parse(std::string("<svg>") + c.element + "</svg>");
    ASSERT_TRUE(document);
    // One element must give exactly one shape; the cases that drop points still give one.
    ASSERT_EQ(document->shape_count, 1u);
    // The kind is stored apart from the geometry; a rect and a path with the same outline differ
    // only here.
    EXPECT_EQ(document->shapes[0].element, c.kind);
    EXPECT_EQ(path_text(*document, document->shapes[0]), c.path);
  }
}

// The three shapes share the document's verb and point arrays, each owning a slice in document
// order. The totals prove that no slice overlaps or leaves a gap.
TEST(SvgShapes, ShapesKeepDocumentOrderAndTheirOwnRanges) {
  // A line, an implicit-line path and a two-point polygon give three different verb and point
  // counts.
  auto document = parse(R"svg(<svg><line x2="1"/><path d="M0 0 1 1 2 2"/><polygon points="5 5 6 6"/></svg>)svg");
  ASSERT_TRUE(document);
  ASSERT_EQ(document->shape_count, 3u);
  EXPECT_EQ(path_text(*document, document->shapes[0]), "M 0 0 L 1 0");
  EXPECT_EQ(path_text(*document, document->shapes[1]), "M 0 0 L 1 1 L 2 2");
  EXPECT_EQ(path_text(*document, document->shapes[2]), "M 5 5 L 6 6 Z");
  // A line is M L, the path is M L L, and the polygon is M L Z.
  EXPECT_EQ(document->verb_count, 2u + 3u + 3u);
  // Z carries no point, so the polygon has 2 points for its 3 verbs: 2 + 3 + 2 = 7.
  EXPECT_EQ(document->point_count, 2u + 3u + 2u);
}

// ------------------------------------------------------------ paint and lines

struct StyleCase {
  // Earlier shapes may exist only to check that their groups do not leak styles.
  const char* text;      // the last shape of it is checked
  // Paints are written as #aarrggbb, for example #ff000000 for opaque black.
  const char* expected;  // "fill stroke width cap join rule opacity fill-opacity stroke-opacity"
};

// The names are looked up by the enum's value, so each array's order must match the order of its
// enum's values. Paints go through paint_text, and numbers are rounded to four decimals.
std::string style_text(const SvgShape& shape) {
  // Indexed by LineCap's value.
  static constexpr const char* kCaps[] = {"butt", "round", "square"};
  // Indexed by LineJoin's value.
  static constexpr const char* kJoins[] = {"miter", "round", "bevel"};
  // Indexed by FillRule's value.
  static constexpr const char* kRules[] = {"nonzero", "evenodd"};
  return paint_text(shape.fill) + " " + paint_text(shape.stroke) + " " + number(shape.stroke_width) + " " +
         kCaps[static_cast<int>(shape.cap)] + " " + kJoins[static_cast<int>(shape.join)] + " " +
         kRules[static_cast<int>(shape.fill_rule)] + " " + number(shape.opacity) + " " + number(shape.fill_opacity) +
         " " + number(shape.stroke_opacity);
}

// Short colours double each digit and move the alpha to the front: #0f08 becomes #8800ff00.
// Opacity multiplies through the levels, so 0.5 × 0.5 × 0.5 = 0.125. fill-opacity is inherited
// unchanged and is not multiplied. Out-of-range values are clamped (2 to 1, -1 to 0). nan keeps
// the inherited 1.
TEST(SvgStyles, PresentationAttributesStylesAndInheritance) {
  const StyleCase cases[] = {
      // Defaults: opaque black fill, no stroke, width 1.
      {R"svg(<svg><path d="M0 0H1"/></svg>)svg", "#ff000000 none 1 butt miter nonzero 1 1 1"},
      {R"svg(<svg><path d="M0 0H1" fill="#0f08" stroke="red" stroke-width="3px" stroke-linecap="square")svg"
       R"svg( stroke-linejoin="bevel" fill-rule="evenodd" opacity="0.5" fill-opacity="50%" stroke-opacity=".25"/></svg>)svg",
       "#8800ff00 #ffff0000 3 square bevel evenodd 0.5 0.5 0.25"},
      // The root's presentation attributes reach every shape (icon sets
      // put their whole paint there).
      {R"svg(<svg fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)svg"
       R"svg(<path d="M0 0H1"/></svg>)svg",
       "none currentcolor 2 round round nonzero 1 1 1"},
      {R"svg(<svg fill="none" stroke="currentColor"><circle r="1" fill="currentColor"/></svg>)svg",
       "currentcolor currentcolor 1 butt miter nonzero 1 1 1"},
      // Groups pass theirs down; the shape's own win.
      {R"svg(<svg stroke="blue"><g stroke="red" stroke-width="4"><path d="M0 0H1" stroke-width="5"/></g></svg>)svg",
       "#ff000000 #ffff0000 5 butt miter nonzero 1 1 1"},
      {R"svg(<svg><g stroke="red"></g><path d="M0 0H1"/></svg>)svg", "#ff000000 none 1 butt miter nonzero 1 1 1"},
      // A style declaration wins over the attribute, !important or not.
      {R"svg(<svg><path d="M0 0H1" fill="red" style="fill: blue ; stroke:lime;stroke-width:7 !important"/></svg>)svg",
       "#ff0000ff #ff00ff00 7 butt miter nonzero 1 1 1"},
      {R"svg(<svg><path d="M0 0H1" style="FILL:RED;stroke-linecap:ROUND;;bogus;:x;opacity:0.5"/></svg>)svg",
       "#ffff0000 none 1 round miter nonzero 0.5 1 1"},
      // Values that do not read keep what is inherited.
      {R"svg(<svg fill="red" stroke-width="3"><path d="M0 0H1" fill="bogus" stroke-width="-1" stroke-linecap="x"/></svg>)svg",
       "#ffff0000 none 3 butt miter nonzero 1 1 1"},
      {R"svg(<svg fill="red" stroke-width="3"><path d="M0 0H1" fill="inherit" stroke-width="2em"/></svg>)svg",
       "#ffff0000 none 3 butt miter nonzero 1 1 1"},
      {R"svg(<svg><path d="M0 0H1" fill="CurrentColor" stroke="transparent"/></svg>)svg",
       "currentcolor #00000000 1 butt miter nonzero 1 1 1"},
      // Paint servers are not drawn: their fallback colour or nothing.
      {R"svg(<svg><path d="M0 0H1" fill="url(#gradient)"/></svg>)svg", "none none 1 butt miter nonzero 1 1 1"},
      {R"svg(<svg><path d="M0 0H1" fill="url(#gradient) blue"/></svg>)svg",
       "#ff0000ff none 1 butt miter nonzero 1 1 1"},
      // Opacity composes through groups; fill and stroke opacity inherit.
      {R"svg(<svg opacity="0.5"><g opacity="0.5" fill-opacity="0.5"><path d="M0 0H1" opacity="0.5"/></g></svg>)svg",
       "#ff000000 none 1 butt miter nonzero 0.125 0.5 1"},
      {R"svg(<svg><path d="M0 0H1" opacity="2" fill-opacity="-1" stroke-opacity="nan"/></svg>)svg",
       "#ff000000 none 1 butt miter nonzero 1 0 1"},
  };
  // The cases cover defaults, root and group inheritance, style declarations and clamping.
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto document = parse(c.text);
    ASSERT_TRUE(document);
    // ASSERT_GE rather than EQ, since a case may draw more than one shape.
    ASSERT_GE(document->shape_count, 1u);
    // The last shape is the one whose style comes from every level above it.
    EXPECT_EQ(style_text(document->shapes[document->shape_count - 1]), c.expected);
  }
}

// ------------------------------------------------------------ transforms

struct TransformCase {
  // A transform attribute value, pasted as it is into a path on a bare root.
  const char* transform;
  // The six matrix fields a b c d e f, each rounded by number().
  const char* matrix;
};

// Lists compose so that the rightmost applies first. rotate(90 12 12) turns about (12,12): the
// origin moves to (-12,-12), turns to (12,-12), then moves back to (24,0), hence e=24 and f=0. Any
// malformed item gives the identity for the whole list.
TEST(SvgTransforms, TransformListsOnAShape) {
  const TransformCase cases[] = {
      {"translate(10)", "1 0 0 1 10 0"},
      {"translate(10, 20)", "1 0 0 1 10 20"},
      {"scale(2)", "2 0 0 2 0 0"},
      {"scale(2 3)", "2 0 0 3 0 0"},
      {"rotate(90)", "0 1 -1 0 0 0"},
      {"rotate(90 12 12)", "0 1 -1 0 24 0"},
      {"matrix(1 2 3 4 5 6)", "1 2 3 4 5 6"},
      {"matrix(1,2,3,4,5,6)", "1 2 3 4 5 6"},
      {"skewX(45)", "1 0 1 1 0 0"},
      {"skewY(45)", "1 1 0 1 0 0"},
      // The rightmost applies first.
      {"translate(10 0) scale(2)", "2 0 0 2 10 0"},
      {"scale(2) translate(10 0)", "2 0 0 2 20 0"},
      {" translate(1,2) , scale(3) ", "3 0 0 3 1 2"},
      // Anything malformed voids the whole list.
      {"translate(1 2", "1 0 0 1 0 0"},
      {"translate(5) rotate()", "1 0 0 1 0 0"},
      {"translate(5) foo(1)", "1 0 0 1 0 0"},
      {"translate(5) bogus", "1 0 0 1 0 0"},
      {"scale(1e99999)", "1 0 0 1 0 0"},
      {"rotate(1 2)", "1 0 0 1 0 0"},
      {"matrix(1 2 3 4 5 6 7)", "1 0 0 1 0 0"},
      {"", "1 0 0 1 0 0"},
  };
  // Each transform gets its own document, so a voided list shows as the identity, not as a
  // leftover from an earlier case.
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.transform);
    // The path itself is plain; only the transform attribute changes between cases.
    auto document = parse(std::string("<svg><path d=\"M0 0H1\" transform=\"") + c.transform + "\"/></svg>");
    ASSERT_TRUE(document);
    ASSERT_EQ(document->shape_count, 1u);
    // The matrix stored on the shape already includes every level above it; here that is only the
    // root's identity.
    EXPECT_EQ(matrix_text(document->shapes[0].matrix), c.matrix);
  }
}

// The root's transform and each group's transform compose outside-in. The inner group gets its
// transform through a style declaration, which must count like the attribute.
TEST(SvgTransforms, ComposedThroughRootAndGroups) {
  auto document =
      parse(R"svg(<svg transform="translate(1 0)"><g transform="scale(2)"><g style="transform: translate(0 3)">)svg"
            R"svg(<rect width="1" height="1" transform="rotate(90)"/></g><rect width="1" height="1"/></g>)svg"
            R"svg(<rect width="1" height="1"/></svg>)svg");
  // The first rect lies in both groups; the second only in the outer one; the third only in the
  // root.
  ASSERT_TRUE(document);
  ASSERT_EQ(document->shape_count, 3u);
  // translate(1 0) scale(2) translate(0 3) rotate(90)
  EXPECT_EQ(matrix_text(document->shapes[0].matrix), "0 2 -2 0 1 6");
  // Only translate(1 0) scale(2): the scale doubles a and d, and the root's translation sets e=1.
  EXPECT_EQ(matrix_text(document->shapes[1].matrix), "2 0 0 2 1 0");
  // Back at the root: only translate(1 0) applies.
  EXPECT_EQ(matrix_text(document->shapes[2].matrix), "1 0 0 1 1 0");
}

// When a product overflows, the shape keeps the placement of the level above. The two nested
// scale(1e30) groups overflow, so both inner shapes keep the outer group's 1e30. scale(1e20)
// scale(1e20) gives 1e40, which also counts as overflow, so that shape keeps the root's identity.
TEST(SvgTransforms, OverflowingProductsKeepTheParentPlacement) {
  auto document = parse(
      R"svg(<svg><g transform="scale(1e30)"><g transform="scale(1e30)"><path d="M0 0H1"/>)svg"
      R"svg(<path d="M0 0H1" transform="scale(1e30)"/></g></g><path d="M0 0H1" transform="scale(1e20) scale(1e20)"/></svg>)svg");
  // All three paths must still be drawn; overflow changes only the matrix.
  ASSERT_TRUE(document);
  ASSERT_EQ(document->shape_count, 3u);
  // The shape inside both groups keeps the outer group's scale.
  EXPECT_EQ(matrix_text(document->shapes[0].matrix), "1e+30 0 0 1e+30 0 0");
  // Its own scale(1e30) would overflow again, so it too keeps the outer group's 1e30.
  EXPECT_EQ(matrix_text(document->shapes[1].matrix), "1e+30 0 0 1e+30 0 0");
  // The path is directly in the root, so its fallback is the identity.
  EXPECT_EQ(matrix_text(document->shapes[2].matrix), "1 0 0 1 0 0");
}

// ------------------------------------------------------------ group levels

std::string nested_groups(int count) {
  // Only the opening tags; the caller adds content and closes the groups itself.
  std::string text = "<svg>";
  // Level k gets stroke-width 100 + k, so a shape's width shows which level it inherited from: 131
  // means level 31.
  for (int level = 1; level <= count; ++level) text += "<g stroke-width=\"" + std::to_string(100 + level) + "\">";
  return text;
}

// The expected widths trace the depth: 40 open gives 131. After 10 closes the depth is 30, giving
// 130. After 20 more it is 10, giving 110. After the last 10 only the root is left, giving the
// default 1. A shape's own width of 7 overrides everything.
TEST(SvgGroups, DeepGroupsTakeTheLastStoredStyleAndUnwindExactly) {
  // 40 levels: the 31 below the root keep a style, deeper ones share the
  // 31st. Closing 10 of them must land on the 30th group, not lower.
  std::string text = nested_groups(40);
  // Drawn at depth 40, below the last stored level.
  text += "<path d=\"M0 0H1\"/>";
  // Depth 40 down to 30.
  for (int i = 0; i < 10; ++i) text += "</g>";
  // Must read 130. Landing on 121 would mean the 10 closes were counted from 31 instead of 40.
  text += "<path d=\"M0 0H2\"/>";
  // Depth 30 down to 10.
  for (int i = 0; i < 20; ++i) text += "</g>";
  // Must read 110.
  text += "<path d=\"M0 0H3\"/>";
  for (int i = 0; i < 10; ++i) text += "</g>";
  // The fourth path is at the root level, so it gets the default width 1. The fifth sets its own
  // width of 7.
  text += "<path d=\"M0 0H4\"/><path d=\"M0 0H5\" stroke-width=\"7\"/></svg>";
  // Opens 40 groups and closes all 40.
  auto document = parse(text);
  ASSERT_TRUE(document);
  // Five paths; no group level hides anything.
  ASSERT_EQ(document->shape_count, 5u);
  EXPECT_EQ(document->shapes[0].stroke_width, 131.0f);
  EXPECT_EQ(document->shapes[1].stroke_width, 130.0f);
  EXPECT_EQ(document->shapes[2].stroke_width, 110.0f);
  EXPECT_EQ(document->shapes[3].stroke_width, 1.0f);
  EXPECT_EQ(document->shapes[4].stroke_width, 7.0f);
}

// There is one open group but a thousand end tags. The surplus must stop at the root, keeping its
// width of 5 and its translation. Only the root's own end tag ends drawing, so the path after it
// is dropped.
TEST(SvgGroups, StrayEndTagsNeverCloseTheRoot) {
  std::string text = R"svg(<svg stroke-width="5" transform="translate(3 0)"><g stroke-width="7"><path d="M0 0H1"/>)svg";
  // Far more end tags than open groups.
  for (int i = 0; i < 1000; ++i) text += "</g>";
  // The second path still belongs to the root; the third comes after </svg> and is dropped.
  text += R"svg(<path d="M0 0H2"/></svg><path d="M0 0H3"/>)svg";
  auto document = parse(text);
  ASSERT_TRUE(document);
  // Two shapes, not three: the path after the root's end tag is not drawn.
  ASSERT_EQ(document->shape_count, 2u);
  // Drawn inside the group, before the stray end tags.
  EXPECT_EQ(document->shapes[0].stroke_width, 7.0f);
  EXPECT_EQ(document->shapes[1].stroke_width, 5.0f);
  // The root's translate(3 0) still applies after the stray end tags.
  EXPECT_EQ(matrix_text(document->shapes[1].matrix), "1 0 0 1 3 0");
}

// A nested svg opens a style level like a group and closes at its own end tag. A self-closing
// <svg/> opens nothing. The nested element's width and height do not size the picture.
TEST(SvgGroups, NestedSvgIsAGroupLevelOfItsOwn) {
  auto document =
      parse(R"svg(<svg stroke-width="5"><svg stroke-width="9" width="100" height="100"><path d="M0 0H1"/></svg>)svg"
            R"svg(<path d="M0 0H2"/><g stroke-width="3"><svg/><path d="M0 0H3"/></g><path d="M0 0H4"/></svg>)svg");
  ASSERT_TRUE(document);
  // The root has no size, so the 24 default stands; the nested width of 100 is ignored.
  EXPECT_EQ(svg_width(*document), 24.0f);
  ASSERT_EQ(document->shape_count, 4u);
  // Inherits 9 from the nested svg.
  EXPECT_EQ(document->shapes[0].stroke_width, 9.0f);
  // After the nested svg's end tag, the root's 5 is back.
  EXPECT_EQ(document->shapes[1].stroke_width, 5.0f);
  // The self-closing svg did not push a level, so the group's 3 still holds.
  EXPECT_EQ(document->shapes[2].stroke_width, 3.0f);
  // After the group closes, the root's 5 again.
  EXPECT_EQ(document->shapes[3].stroke_width, 5.0f);
}

// ------------------------------------------------------------ the dump

TEST(SvgDump, WritesWholeOrCutLikeSnprintf) {
  // A single line keeps the expected dump short enough to compare whole.
  auto document = parse(R"svg(<svg width="8" height="4"><line x2="1" stroke="#00f"/></svg>)svg");
  ASSERT_TRUE(document);
  // The dump writes colours as #rrggbbaa (#000000ff for opaque black), unlike paint_text's
  // #aarrggbb.
  const std::string expected =
      "svg 8 4 viewbox 0 0 8 4 shapes 1\n"
      "line fill #000000ff stroke #0000ffff width 1 cap butt join miter rule nonzero opacity 1 fill-opacity 1 "
      "stroke-opacity 1 matrix 1 0 0 1 0 0\n"
      "  M 0 0 L 1 0\n";
  // With a null buffer and zero capacity, nothing is written and the return value is the full
  // length, as with snprintf.
  EXPECT_EQ(svg_dump(*document, nullptr, 0), expected.size());
  // Capacity 1 leaves room only for the terminator. expected.size() cuts off the final newline.
  // One more fits it all.
  for (std::size_t capacity : {std::size_t{1}, std::size_t{5}, std::size_t{40}, expected.size(), expected.size() + 1}) {
    SCOPED_TRACE(capacity);
    // Filled with '#' so a missing terminator or a write past the cut would show in the checks.
    std::string buffer(capacity, '#');
    // The return value is the full length whatever the capacity, so a caller can size a second
    // call from it.
    EXPECT_EQ(svg_dump(*document, buffer.data(), capacity), expected.size());
    // At most capacity - 1 characters are kept. Capacity 5 keeps 4, "svg ", with the terminator at
    // index 4.
    const std::size_t kept = capacity - 1 < expected.size() ? capacity - 1 : expected.size();
    EXPECT_EQ(buffer.substr(0, kept), expected.substr(0, kept));
    // The terminator sits just after the kept text, also when the whole dump fits.
    EXPECT_EQ(buffer[kept], '\0');
  }
}

}  // namespace
}  // namespace dunmere::svg
