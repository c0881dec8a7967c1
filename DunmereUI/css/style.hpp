#pragma once
// The computed style of an element: one field per longhand, split into
// the part that can move or resize boxes (LayoutStyle) and the part that
// only changes pixels (PaintStyle), followed by counted lists kept in the
// style arena. Relative units are resolved here (em, rem, vw, vh, ch
// already em at parse time); percentages and calc() stay for layout.
//
// The record is kept small because every element has one: keywords are
// one byte (their KeywordId), colours 32-bit ARGB, lengths a float and a
// unit (groups of lengths keep their values and units apart so a group
// has no padding), and each list is one pointer to a block in the style
// arena that starts with its count. A computed length only ever has the
// units Px, Percent, Auto, None or Calc: em, rem, vw and vh are folded
// into px, and a calc() keeps its percentage apart in a CalcValue of the
// style's calc list (the length's value is the index).
#include <cstddef>
#include <cstdint>
#include <span>

#include "css/declarations.hpp"
#include "css/value.hpp"
#include "dom/arena.hpp"

namespace dunmere::css {

// What relative units resolve against, and what computing learnt.
struct StyleEnvironment {
  float viewport_width = 0.0f;
  float viewport_height = 0.0f;
  // The html element's font size (16 when there is none).
  float root_font_size = 16.0f;
  // Set when a vw or vh was resolved: the document must be restyled when
  // the viewport changes.
  bool viewport_dependent = false;
};

// ------------------------------------------------------------ small parts

// A keyword stored in one byte (KeywordId values 0-150 fit).
using KeywordByte = std::uint8_t;
constexpr KeywordByte keyword_byte(KeywordId id) { return static_cast<KeywordByte>(id); }
constexpr KeywordId keyword_of(KeywordByte byte) { return static_cast<KeywordId>(byte); }

// N lengths, values and units apart (5 bytes a length instead of 8).
template <std::size_t N>
struct LengthGroup {
  float value[N] = {};
  Unit unit[N] = {};

  constexpr Length get(std::size_t index) const { return Length{value[index], unit[index]}; }
  constexpr void set(std::size_t index, Length length) {
    value[index] = length.value;
    unit[index] = length.unit;
  }
  friend constexpr bool operator==(const LengthGroup&, const LengthGroup&) = default;
};

// Index of the sides in a four-side group, in CSS order.
enum SideIndex : std::uint8_t { SideIndexTop = 0, SideIndexRight = 1, SideIndexBottom = 2, SideIndexLeft = 3 };

// Indexes of LayoutStyle::text.
enum TextLength : std::uint8_t {
  TextLineHeight = 0, TextLetterSpacing = 1, TextIndent = 2, TextVerticalAlign = 3,
};

// grid-row-start ... grid-column-end.
enum class GridLineKind : std::uint8_t { Auto = 0, Line, Span, Name };

// A list in the style arena: one pointer to a block holding the count and
// then the items. Empty lists have no block.
struct StyleListHeader {
  std::uint32_t count = 0;
  std::uint32_t reserved = 0;
};

template <class T>
struct StyleList {
  static_assert(alignof(T) <= sizeof(StyleListHeader), "items follow the 8-byte header unpadded");
  const StyleListHeader* block = nullptr;

  std::uint32_t size() const { return block ? block->count : 0; }
  bool empty() const { return size() == 0; }
  std::span<const T> view() const {
    if (!block) return {};
    return std::span<const T>(reinterpret_cast<const T*>(block + 1), block->count);
  }
  const T& operator[](std::size_t index) const { return view()[index]; }
};

// A custom property ("--name": text), both copied into the style arena.
struct CustomProperty {
  TextRef name;
  TextRef text;
};

// --------------------------------------------------------------- the parts

struct LayoutStyle {
  // Boxes.
  KeywordByte display = keyword_byte(KeywordId::Inline);
  KeywordByte position = keyword_byte(KeywordId::Static);
  KeywordByte box_sizing = keyword_byte(KeywordId::ContentBox);
  KeywordByte overflow = keyword_byte(KeywordId::Visible);
  KeywordByte float_ = keyword_byte(KeywordId::None);
  KeywordByte clear = keyword_byte(KeywordId::None);
  KeywordByte border_style = keyword_byte(KeywordId::None);  // widths count only with a style
  KeywordByte scrollbar_gutter = keyword_byte(KeywordId::Auto);
  KeywordByte table_layout = keyword_byte(KeywordId::Auto);
  KeywordByte border_collapse = keyword_byte(KeywordId::Separate);
  bool z_index_auto = true;
  // Flex and grid.
  KeywordByte flex_direction = keyword_byte(KeywordId::Row);
  KeywordByte flex_wrap = keyword_byte(KeywordId::Nowrap);
  KeywordByte align_items = keyword_byte(KeywordId::Stretch);
  KeywordByte align_self = keyword_byte(KeywordId::Auto);
  KeywordByte align_content = keyword_byte(KeywordId::Normal);
  KeywordByte justify_content = keyword_byte(KeywordId::Normal);
  KeywordByte justify_items = keyword_byte(KeywordId::Stretch);
  KeywordByte justify_self = keyword_byte(KeywordId::Auto);
  // Text.
  KeywordByte font_style = keyword_byte(KeywordId::Normal);
  KeywordByte text_align = keyword_byte(KeywordId::Start);
  KeywordByte white_space = keyword_byte(KeywordId::Normal);
  KeywordByte word_break = keyword_byte(KeywordId::Normal);
  KeywordByte overflow_wrap = keyword_byte(KeywordId::Normal);
  KeywordByte text_transform = keyword_byte(KeywordId::None);
  KeywordByte text_overflow = keyword_byte(KeywordId::Clip);
  KeywordByte direction = keyword_byte(KeywordId::Ltr);
  KeywordByte unicode_bidi = keyword_byte(KeywordId::Normal);
  // A keyword, or None when text[TextVerticalAlign] holds the value.
  KeywordByte vertical_align = keyword_byte(KeywordId::Baseline);
  KeywordByte list_style_type = keyword_byte(KeywordId::Disc);
  KeywordByte list_style_position = keyword_byte(KeywordId::Outside);
  GridLineKind grid_line_kind[4] = {};  // row start, column start, row end, column end
  std::uint16_t font_weight = 400;

  std::int32_t z_index = 0;  // meaningful unless z_index_auto
  std::int32_t order = 0;
  std::int32_t line_clamp = 0;  // 0 = none
  // The line number or span count; a Name line's name is in the lists.
  std::int32_t grid_line[4] = {};

  float font_size = 16.0f;  // px
  float flex_grow = 0.0f;
  float flex_shrink = 1.0f;
  // width / height; both 0 = auto.
  float aspect_ratio[2] = {};
  // px, CSS order; medium (3px) until set, and 0 once computing ends
  // while border-style is none.
  float border_width[4] = {3.0f, 3.0f, 3.0f, 3.0f};

  // width, height, min-width, min-height, max-width, max-height.
  LengthGroup<6> size{{}, {Unit::Auto, Unit::Auto, Unit::Px, Unit::Px, Unit::None, Unit::None}};
  LengthGroup<4> margin{{}, {Unit::Px, Unit::Px, Unit::Px, Unit::Px}};
  LengthGroup<4> padding{{}, {Unit::Px, Unit::Px, Unit::Px, Unit::Px}};
  LengthGroup<4> inset{{}, {Unit::Auto, Unit::Auto, Unit::Auto, Unit::Auto}};
  // The inline-start and inline-end longhands stay apart from the physical
  // sides (layout maps them by direction); None = not set, the physical
  // side applies.
  LengthGroup<2> margin_inline{{}, {Unit::None, Unit::None}};
  LengthGroup<2> padding_inline{{}, {Unit::None, Unit::None}};
  LengthGroup<2> inset_inline{{}, {Unit::None, Unit::None}};
  LengthGroup<2> border_inline_width{{}, {Unit::None, Unit::None}};  // px once set
  LengthGroup<2> border_spacing{{}, {Unit::Px, Unit::Px}};  // horizontal, vertical
  LengthGroup<2> gap{{}, {Unit::Px, Unit::Px}};             // row, column
  Length flex_basis{0.0f, Unit::Auto};
  // Indexed by TextLength: line-height (a factor of the font size with unit
  // None, normal being 1.2, or a length), letter-spacing (None = normal),
  // text-indent, and vertical-align's length (used when `vertical_align`
  // is None).
  LengthGroup<4> text{{1.2f, 0.0f, 0.0f, 0.0f}, {Unit::None, Unit::None, Unit::Px, Unit::Px}};

  friend bool operator==(const LayoutStyle&, const LayoutStyle&) = default;
};

// Colour slots: bits of PaintStyle::current_colors / auto_colors.
enum ColorSlot : std::uint8_t {
  ColorSlotColor = 0,
  ColorSlotAccent,
  ColorSlotCaret,
  ColorSlotBackground,
  ColorSlotBorderTop,
  ColorSlotBorderRight,
  ColorSlotBorderBottom,
  ColorSlotBorderLeft,
  ColorSlotBorderInlineStart,
  ColorSlotBorderInlineEnd,
  ColorSlotOutline,
  ColorSlotCount,
};

struct PaintStyle {
  // ARGB, indexed by ColorSlot.
  std::uint32_t colors[ColorSlotCount] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0,           0xFF000000u, 0xFF000000u,
                                          0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  // Slots still holding currentcolor (the border and outline colours until
  // set; cleared once resolved at the end of computing).
  std::uint16_t current_colors = (1u << ColorSlotBorderTop) | (1u << ColorSlotBorderRight) |
                                 (1u << ColorSlotBorderBottom) | (1u << ColorSlotBorderLeft) |
                                 (1u << ColorSlotBorderInlineStart) | (1u << ColorSlotBorderInlineEnd) |
                                 (1u << ColorSlotOutline);
  // Slots holding `auto`: accent and caret (caret auto shows as the
  // element's colour), and the inline border colours while not set (the
  // physical sides apply).
  std::uint16_t auto_colors = (1u << ColorSlotAccent) | (1u << ColorSlotCaret) |
                              (1u << ColorSlotBorderInlineStart) | (1u << ColorSlotBorderInlineEnd);

  KeywordByte visibility = keyword_byte(KeywordId::Visible);
  KeywordByte pointer_events = keyword_byte(KeywordId::Auto);
  KeywordByte user_select = keyword_byte(KeywordId::Auto);
  KeywordByte cursor = keyword_byte(KeywordId::Auto);
  KeywordByte object_fit = keyword_byte(KeywordId::Fill);
  KeywordByte text_decoration = keyword_byte(KeywordId::None);
  KeywordByte background_repeat = keyword_byte(KeywordId::Repeat);
  // cover, contain, or None when `background_size` holds lengths.
  KeywordByte background_size_keyword = keyword_byte(KeywordId::None);
  KeywordByte outline_style = keyword_byte(KeywordId::None);  // none until set
  bool transform_none = true;
  bool translate_none = true;
  bool rotate_none = true;
  bool scale_none = true;

  float opacity = 1.0f;
  float rotate = 0.0f;            // degrees
  float scale[2] = {1.0f, 1.0f};  // x, y
  float outline_width = 3.0f;     // px
  Length outline_offset{0.0f, Unit::Px};
  // Corners top-left, top-right, bottom-right, bottom-left: horizontal
  // radius at 2 * corner, vertical at 2 * corner + 1.
  LengthGroup<8> radius{{}, {Unit::Px, Unit::Px, Unit::Px, Unit::Px, Unit::Px, Unit::Px, Unit::Px, Unit::Px}};
  LengthGroup<2> translate{{}, {Unit::Px, Unit::Px}};
  LengthGroup<2> transform_origin{{50.0f, 50.0f}, {Unit::Percent, Unit::Percent}};
  LengthGroup<2> object_position{{50.0f, 50.0f}, {Unit::Percent, Unit::Percent}};
  LengthGroup<2> background_position{{0.0f, 0.0f}, {Unit::Percent, Unit::Percent}};
  LengthGroup<2> background_size{{0.0f, 0.0f}, {Unit::Auto, Unit::Auto}};

  friend bool operator==(const PaintStyle&, const PaintStyle&) = default;
};

// The colours of an element's ::placeholder (input and textarea) and
// ::selection, when an author rule gives them; a one-item list, since few
// elements have one.
enum PseudoColorBit : std::uint8_t {
  PseudoColorPlaceholder = 1,
  PseudoColorSelectionBackground = 2,
  PseudoColorSelection = 4,
};
struct PseudoColors {
  std::uint32_t placeholder = 0;  // ARGB
  std::uint32_t selection_background = 0;
  std::uint32_t selection = 0;
  std::uint8_t set = 0;  // PseudoColorBit: which of the three were given
  friend bool operator==(const PseudoColors&, const PseudoColors&) = default;
};

// Indexes of StyleLists::grid_names.
enum GridName : std::uint8_t {
  GridNameArea = 0, GridNameRowStart, GridNameColumnStart, GridNameRowEnd, GridNameColumnEnd, GridNameCount,
};

struct StyleLists {
  StyleList<Shadow> box_shadows;
  StyleList<Shadow> text_shadows;
  StyleList<ImageLayer> background_images;
  StyleList<TransformFunction> transforms;
  StyleList<FilterFunction> filters;
  StyleList<FilterFunction> backdrop_filters;
  StyleList<TrackSize> grid_template_columns;
  StyleList<TrackSize> grid_template_rows;
  StyleList<TrackSize> grid_auto_columns;
  StyleList<TrackSize> grid_auto_rows;
  StyleList<TextRef> grid_template_areas;  // one string per row
  // GridNameCount entries (empty names unset) once any name is given.
  StyleList<TextRef> grid_names;
  StyleList<Transition> transitions;
  StyleList<Animation> animations;
  StyleList<TextRef> font_families;
  StyleList<TextRef> content;
  StyleList<CustomProperty> custom_properties;
  // calc() records referred to by Calc lengths (by index). Equality of the
  // parts compares the records their Calc lengths refer to.
  StyleList<CalcValue> calcs;
  // At most one item.
  StyleList<PseudoColors> pseudo_colors;
};

struct ComputedStyle {
  LayoutStyle layout;
  PaintStyle paint;
  StyleLists lists;
};
static_assert(sizeof(ComputedStyle) <= 640, "one record per element: keep it within 640 bytes");

// ------------------------------------------------------------- functions

// The initial values (font-family sans-serif included).
const ComputedStyle& initial_style();

// The layout parts are equal (calc() records by content).
bool layout_equal(const ComputedStyle& a, const ComputedStyle& b);
// The paint parts are equal (calc() records by content).
bool paint_equal(const ComputedStyle& a, const ComputedStyle& b);
// The counted lists hold equal items (transitions and animations
// included), compared by content.
bool lists_equal(const ComputedStyle& a, const ComputedStyle& b);

// One declaration onto a style being computed. `parent` may be null
// (inherit then takes the initial values). Lists are copied into `arena`.
// currentcolor stays marked (PaintStyle::current_colors) until
// resolve_current_color. Unparsed values and pending shorthands are
// ignored (Ok): the cascade substitutes var() before computing.
ParseStatus apply_declaration(ComputedStyle& style, const ComputedStyle* parent, const Declaration& declaration,
                              StyleEnvironment& environment, dom::Arena& arena);

// Resolves the colours still marked currentcolor (borders, outline,
// background, caret auto, shadow and gradient stop colours) against the
// element's colour.
ParseStatus resolve_current_color(ComputedStyle& style, dom::Arena& arena);

// A new record in `arena`: the initial values with the parent's inherited
// properties, then font-size and direction declarations, then the rest
// (normal before important, each in order), then currentcolor resolved.
// Inherited lists (custom properties, font families, text shadows) are
// shared with the parent, so the parent must live as long as the child
// (the styles of one document share an arena). OutOfMemory leaves `out`
// untouched.
ParseStatus compute_style(const ComputedStyle* parent, std::span<const Declaration> declarations,
                          StyleEnvironment& environment, dom::Arena& arena, ComputedStyle*& out);

// compute_style in steps, for a caller that applies the declarations itself
// (the cascade). start_style makes a new record in `arena`: the initial
// values with the parent's inherited properties and its custom-property
// list (shared, like compute_style's). finish_style ends it: border and
// outline widths drop to 0 without a style, and currentcolor is resolved.
// OutOfMemory leaves `out` untouched.
ParseStatus start_style(const ComputedStyle* parent, StyleEnvironment& environment, dom::Arena& arena,
                        ComputedStyle*& out);
ParseStatus finish_style(ComputedStyle& style, StyleEnvironment& environment, dom::Arena& arena);

// The computed value of `property` as text, in format_value's canonical
// form (at most `capacity` bytes, no NUL); returns the full length.
std::size_t format_computed(const ComputedStyle& style, PropertyId property, char* out, std::size_t capacity);

}  // namespace dunmere::css
