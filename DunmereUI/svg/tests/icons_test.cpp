// The main window's 21 icons as the SVG reader sees them. Each file puts
// its paint on the root svg element (no fill, a 2-pixel round stroke in
// currentColor) and lists bare shapes under it; a reader that took only the
// root's size would draw every icon as filled black blobs without strokes.
// The expectations are read from the files themselves: the shape elements in
// order and the fill each one sets, so the checks follow the icon set rather
// than a copy of it.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dom/document.hpp"
#include "dunmere/dunmere.hpp"
#include "image/registry.hpp"
#include "svg/document.hpp"
#include "svg/svg.hpp"

namespace dunmere::svg {

// Paint in failure messages as the dump writes it; beside the types, where
// gtest's printer looks for it.
void PrintTo(const Paint& paint, std::ostream* out) {
  switch (paint.kind) {
    case PaintKind::None:
      *out << "none";
      return;
    case PaintKind::CurrentColor:
      *out << "currentcolor";
      return;
    case PaintKind::Color:
      *out << "argb " << std::hex << paint.argb << std::dec;
      return;
  }
}

namespace {

// The Lucide files come from set-up's cache; rec and stop are the project's
// own (used from the set instead, should it ever hold them).
constexpr std::array<std::string_view, 21> kIconNames = {
    // The capture modes.
    "monitor", "scan", "square-dashed-mouse-pointer", "app-window", "square-mouse-pointer", "globe", "pipette",
    // The output kinds.
    "image", "film", "file-text", "clipboard", "cloud-upload", "printer", "picture-in-picture-2",
    // The rest of the window.
    "chevron-down", "folder-open", "settings", "camera", "x", "rec", "stop"};

std::optional<std::string> read_icon(std::string_view name) {
  for (const char* dir : {ZM_ICON_DIR, ZM_APP_ICON_DIR}) {
    std::ifstream in(std::string(dir) + "/" + std::string(name) + ".svg", std::ios::binary);
    if (in) return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return std::nullopt;
}

// ------------------------------------------------------ reading the file's side

struct FileTag {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // double-quoted values only, as the set writes them
};

struct FileShape {
  ShapeElement element;
  std::optional<std::string> fill;  // the shape's own fill attribute
};

struct FileIcon {
  std::optional<FileTag> root;  // the first svg start tag
  std::vector<FileShape> shapes;
};

std::optional<std::string> attribute(const FileTag& tag, std::string_view name) {
  for (const auto& [n, v] : tag.attributes) {
    if (n == name) return v;
  }
  return std::nullopt;
}

std::optional<ShapeElement> shape_element(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, ShapeElement>, 7> kShapes = {{
      {"path", ShapeElement::Path},
      {"rect", ShapeElement::Rect},
      {"circle", ShapeElement::Circle},
      {"ellipse", ShapeElement::Ellipse},
      {"line", ShapeElement::Line},
      {"polyline", ShapeElement::Polyline},
      {"polygon", ShapeElement::Polygon},
  }};
  for (const auto& [n, e] : kShapes) {
    if (n == name) return e;
  }
  return std::nullopt;
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
         c == '_';
}
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The start tags of the simple, well-formed text the icon set is made of:
// comments skipped, end tags and declarations passed over.
FileIcon read_file_side(std::string_view text) {
  FileIcon icon;
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    if (text.substr(i, 4) == "<!--") {
      const std::size_t end = text.find("-->", i + 4);
      i = end == std::string_view::npos ? text.size() : end + 3;
      continue;
    }
    ++i;
    if (i >= text.size() || !name_char(text[i])) continue;  // end tags, "<!", "<?"
    FileTag tag;
    while (i < text.size() && name_char(text[i])) tag.name += text[i++];
    while (i < text.size() && text[i] != '>') {
      if (space(text[i]) || text[i] == '/') {
        ++i;
        continue;
      }
      std::string name;
      while (i < text.size() && name_char(text[i])) name += text[i++];
      if (name.empty()) {
        ++i;
        continue;
      }
      std::string value;
      if (i < text.size() && text[i] == '=' && i + 1 < text.size() && text[i + 1] == '"') {
        const std::size_t close = text.find('"', i + 2);
        const std::size_t stop = close == std::string_view::npos ? text.size() : close;
        value = std::string(text.substr(i + 2, stop - (i + 2)));
        i = stop + 1;
      }
      tag.attributes.emplace_back(std::move(name), std::move(value));
    }
    if (tag.name == "svg" && !icon.root) {
      icon.root = std::move(tag);
    } else if (const auto element = shape_element(tag.name)) {
      icon.shapes.push_back({*element, attribute(tag, "fill")});
    }
  }
  return icon;
}

// The counting the icon checks rest on: the near-miss names and the places
// a shape's name can appear without being one.
TEST(IconFileSide, FindsShapeElementsAndTheirOwnFill) {
  struct Case {
    const char* text;
    std::vector<ShapeElement> elements;
    std::vector<std::optional<std::string>> fills;
  };
  const Case cases[] = {
      {R"(<svg><path d="M0 0"/><rect fill="none" width="1"/></svg>)",
       {ShapeElement::Path, ShapeElement::Rect},
       {std::nullopt, "none"}},
      // Longer names that start like shapes are not shapes.
      {R"(<svg><linearGradient/><pathology/><line x1="1"/><polyline points="1 2"/></svg>)",
       {ShapeElement::Line, ShapeElement::Polyline},
       {std::nullopt, std::nullopt}},
      // fill-rule and fill-opacity are not fill; a commented-out shape is no shape.
      {R"(<svg><!-- <circle r="1"/> --><circle fill-rule="evenodd" fill-opacity="1" r="2"/></svg>)",
       {ShapeElement::Circle},
       {std::nullopt}},
      {R"(<svg><g fill="red"><ellipse fill="currentColor"/><polygon/></g></svg>)",
       {ShapeElement::Ellipse, ShapeElement::Polygon},
       {"currentColor", std::nullopt}},
  };
  for (const Case& c : cases) {
    const FileIcon icon = read_file_side(c.text);
    ASSERT_TRUE(icon.root) << c.text;
    ASSERT_EQ(icon.shapes.size(), c.elements.size()) << c.text;
    for (std::size_t i = 0; i < icon.shapes.size(); ++i) {
      EXPECT_EQ(icon.shapes[i].element, c.elements[i]) << c.text << " shape " << i;
      EXPECT_EQ(icon.shapes[i].fill, c.fills[i]) << c.text << " shape " << i;
    }
  }
}

// Every icon is where set-up and the repository put it, and all have the
// same form: the paint of a stroked line drawing on the root.
TEST(IconFiles, AllHaveTheSetsForm) {
  for (std::string_view name : kIconNames) {
    SCOPED_TRACE(std::string(name));
    const std::optional<std::string> text = read_icon(name);
    ASSERT_TRUE(text) << "missing: " << name << ".svg (run scripts/setup.sh)";
    const FileIcon icon = read_file_side(*text);
    ASSERT_TRUE(icon.root);
    const std::pair<const char*, const char*> expected[] = {
        {"width", "24"},          {"height", "24"},         {"viewBox", "0 0 24 24"},
        {"fill", "none"},         {"stroke", "currentColor"}, {"stroke-width", "2"},
        {"stroke-linecap", "round"}, {"stroke-linejoin", "round"},
    };
    for (const auto& [attr, value] : expected) {
      EXPECT_EQ(attribute(*icon.root, attr), std::optional<std::string>(value)) << attr;
    }
    EXPECT_FALSE(icon.shapes.empty());
    for (const FileShape& shape : icon.shapes) {
      // A shape may fill itself only with the element's colour (rec's and
      // stop's inner marks) or not at all.
      if (shape.fill) {
        EXPECT_TRUE(*shape.fill == "none" || *shape.fill == "currentColor") << *shape.fill;
      }
    }
  }
}

// ------------------------------------------------------------ through the reader

struct Parsed {
  SvgDocument* document = nullptr;
  ~Parsed() { svg_destroy(document); }
};

Paint expected_fill(const FileShape& shape) {
  if (shape.fill && *shape.fill == "currentColor") return Paint{PaintKind::CurrentColor, 0};
  return Paint{PaintKind::None, 0};
}

TEST(Icons, ParseAt24WithTheRootsStrokeOnEveryShape) {
  for (std::string_view name : kIconNames) {
    SCOPED_TRACE(std::string(name));
    const std::optional<std::string> text = read_icon(name);
    ASSERT_TRUE(text) << "missing: " << name << ".svg (run scripts/setup.sh)";
    const FileIcon file = read_file_side(*text);

    Parsed parsed;
    ASSERT_EQ(svg_parse(text->data(), text->size(), parsed.document), SvgStatus::Ok);
    ASSERT_NE(parsed.document, nullptr);
    const SvgDocument& document = *parsed.document;
    EXPECT_EQ(svg_width(document), 24.0f);
    EXPECT_EQ(svg_height(document), 24.0f);
    EXPECT_EQ(document.view_box.x, 0.0f);
    EXPECT_EQ(document.view_box.y, 0.0f);
    EXPECT_EQ(document.view_box.width, 24.0f);
    EXPECT_EQ(document.view_box.height, 24.0f);

    ASSERT_EQ(document.shape_count, file.shapes.size());
    for (std::size_t i = 0; i < document.shape_count; ++i) {
      SCOPED_TRACE("shape " + std::to_string(i));
      const SvgShape& shape = document.shapes[i];
      EXPECT_EQ(shape.element, file.shapes[i].element);
      EXPECT_EQ(shape.fill, expected_fill(file.shapes[i]));
      EXPECT_EQ(shape.stroke, (Paint{PaintKind::CurrentColor, 0}));
      EXPECT_EQ(shape.stroke_width, 2.0f);
      EXPECT_EQ(shape.cap, LineCap::Round);
      EXPECT_EQ(shape.join, LineJoin::Round);
      EXPECT_EQ(shape.fill_rule, FillRule::NonZero);
      EXPECT_EQ(shape.opacity, 1.0f);
      EXPECT_EQ(shape.fill_opacity, 1.0f);
      EXPECT_EQ(shape.stroke_opacity, 1.0f);
      EXPECT_EQ(shape.matrix, Matrix{});

      // Geometry that starts somewhere and stays on the 24 x 24 canvas:
      // every icon is drawn inside its view box.
      const auto verbs = document.verbs_of(shape);
      const auto points = document.points_of(shape);
      ASSERT_GE(verbs.size(), 2u);
      EXPECT_EQ(verbs.front(), PathVerb::Move);
      std::size_t needed = 0;
      for (PathVerb verb : verbs) needed += verb_points(verb);
      EXPECT_EQ(points.size(), needed);
      for (const PathPoint& p : points) {
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 24.0f && p.y >= 0.0f && p.y <= 24.0f) << p.x << "," << p.y;
      }
    }
  }
}

// The way the application gives them to its document: by file name through
// image_set, each registered at 24 x 24 with its shapes, none lost to the
// ones registered after it.
TEST(Icons, RegisterUnderTheirFileNamesAt24) {
  View* view = view_create();
  ASSERT_NE(view, nullptr);
  Document* document = view_document(view);
  std::vector<std::pair<std::string, std::size_t>> registered;  // name, shapes in the file
  for (std::string_view name : kIconNames) {
    const std::optional<std::string> text = read_icon(name);
    ASSERT_TRUE(text) << "missing: " << name << ".svg (run scripts/setup.sh)";
    const std::string file = std::string(name) + ".svg";
    ASSERT_EQ(image_set(document, file.data(), file.size(), text->data(), text->size()), EngineStatus::Ok)
        << file << ": " << last_error();
    registered.emplace_back(file, read_file_side(*text).shapes.size());
  }
  std::uint64_t last_generation = 0;
  for (const auto& [file, shapes] : registered) {
    SCOPED_TRACE(file);
    const dom::ImageEntry* entry = image::image_lookup(document, file.data(), file.size());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 24u);
    EXPECT_EQ(entry->height, 24u);
    ASSERT_NE(entry->svg, nullptr);
    EXPECT_EQ(entry->svg->shape_count, shapes);
    EXPECT_GT(entry->generation, last_generation);
    last_generation = entry->generation;
  }
  view_destroy(view);
}

}  // namespace
}  // namespace dunmere::svg
