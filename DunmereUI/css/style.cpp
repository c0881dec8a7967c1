/*
 * Builds computed style records from declarations against a parent, compares two computed styles
 * and formats one computed longhand back to text. A compile-time table gives each longhand a field
 * kind and a byte offset in the layout part, the paint part or the list block. Inherit/initial
 * copying, generic application and formatting therefore read and write fields through raw offsets,
 * and only the listed properties take handwritten switch cases. A Computer holds the record being
 * built, its parent, the environment and the arena. compute_style inherits from the parent,
 * reserves custom-property room, applies the declarations in four passes and then calls finish,
 * which zeroes widths under a none style and resolves currentcolor. Lists and calc() records live
 * in arena blocks; a block taken from the parent is shared until this style changes it, and is
 * copied at that point.
 */
#include "css/style.hpp"

#include <array>
#include <cmath>
#include <cstring>

#include "css/format.hpp"

namespace dunmere::css {

namespace {

using P = PropertyId;
using K = KeywordId;

// Custom is the first id after the longhands, so its numeric value is the longhand count. It sizes
// the descriptor table, and apply and format_computed reject any id at or beyond it.
constexpr std::size_t longhand_count = static_cast<std::size_t>(P::Custom);

constexpr std::size_t index_of(P id) { return static_cast<std::size_t>(id); }

// ------------------------------------------------------- field descriptors
//
// Most longhands are one plain field: a keyword byte, a length (float and
// unit, possibly inside a group), a px float, a number, an integer, a
// colour slot, a pair of lengths or a list. The table below says where
// each one lives, so inheriting, `initial`, formatting and comparing the
// calc() records need no per-property code. The others (z-index with its
// auto, grid lines with their names, ...) have code of their own (OwnCode).

enum class FieldKind : std::uint8_t { OwnCode, Keyword, Length, Px, Number, Integer, Color, Pair, List };
// Which sub-record of ComputedStyle a descriptor's offsets are measured from; part_bytes turns it
// into the base pointer for the raw accessors below.
enum class Part : std::uint8_t { Layout, Paint };

// One longhand's descriptor. The default is OwnCode with zero offsets, so any id that build_fields
// never writes stays OwnCode, and the static_assert after the table checks that against own_code.
struct Field {
  FieldKind kind = FieldKind::OwnCode;
  Part part = Part::Layout;
  // Keyword, Px, Number, Integer: the field. Length and Pair: the (first)
  // value float. Color: the slot. List: the StyleList in StyleLists.
  std::uint16_t offset = 0;
  // Length and Pair: the (first) unit.
  std::uint16_t unit_offset = 0;
  // Pair: bytes from the first value (unit) to the second.
  std::uint8_t value_stride = 4;
  // The helpers always pass 4 and 1: consecutive float values, and units one byte apart, matching
  // how group_unit addresses unit[index].
  std::uint8_t unit_stride = 1;
  // For List fields, the item type of the block; copy_value_list, the kind check in apply_value
  // and write_list_field all switch on it.
  ListKind list = ListKind::None;
};

// Byte offset of value[index] in a LengthGroup<N> that starts `group` bytes into its part. For
// example, a group at 40 whose value array starts 0 bytes in gives 40 + 0 + 2*4 = 48 for index 2.
template <std::size_t N>
constexpr std::uint16_t group_value(std::size_t group, std::size_t index) {
  return static_cast<std::uint16_t>(group + offsetof(LengthGroup<N>, value) + index * sizeof(float));
}
// The unit array is addressed one byte per entry, so the index is added unscaled: index 2 of a
// group at 40 whose units start 24 bytes in is byte 66.
template <std::size_t N>
constexpr std::uint16_t group_unit(std::size_t group, std::size_t index) {
  return static_cast<std::uint16_t>(group + offsetof(LengthGroup<N>, unit) + index);
}

// Runs at compile time. Each helper lambda writes one descriptor; an id written twice keeps the
// last write, and an id never written stays OwnCode.
constexpr std::array<Field, longhand_count> build_fields() {
  std::array<Field, longhand_count> f{};
  // A keyword field is one KeywordByte at the given offset; apply_value stores keyword_byte()
  // there and format_computed turns it back with keyword_of().
  auto keyword = [&f](P id, Part part, std::size_t offset) {
    f[index_of(id)] = Field{FieldKind::Keyword, part, static_cast<std::uint16_t>(offset), 0, 4, 1, ListKind::None};
  };
  // The null LengthGroup<N> pointer only carries N so the template lambda can deduce it; the
  // group's own offset and the entry index give the value and unit positions.
  auto group = [&f]<std::size_t N>(P id, Part part, std::size_t offset, std::size_t index,
                                   const LengthGroup<N>*) {
    f[index_of(id)] = Field{FieldKind::Length, part, group_value<N>(offset, index), group_unit<N>(offset, index),
                            4, 1, ListKind::None};
  };
  // A standalone Length member: the value and unit positions come from offsetof inside Length,
  // added to the member's offset in the part.
  auto length = [&f](P id, Part part, std::size_t offset) {
    f[index_of(id)] = Field{FieldKind::Length,
                            part,
                            static_cast<std::uint16_t>(offset + offsetof(Length, value)),
                            static_cast<std::uint16_t>(offset + offsetof(Length, unit)),
                            4,
                            1,
                            ListKind::None};
  };
  // Px, Number and Integer fields hold one scalar at the offset and have no unit, so unit_offset
  // stays 0.
  auto plain = [&f](P id, FieldKind kind, Part part, std::size_t offset) {
    f[index_of(id)] = Field{kind, part, static_cast<std::uint16_t>(offset), 0, 4, 1, ListKind::None};
  };
  // For colours the offset field holds the ColorSlot index, not a byte offset, and the part is
  // always Paint because every slot lives in paint.colors and its bit masks.
  auto color = [&f](P id, ColorSlot slot) {
    f[index_of(id)] = Field{FieldKind::Color, Part::Paint, slot, 0, 4, 1, ListKind::None};
  };
  // Points at the first of two consecutive group entries. With strides 4 and 1 the second length
  // is entry first+1, so a border corner given corner*2 uses entries 2c and 2c+1 of the
  // eight-entry radius group.
  auto pair = [&f]<std::size_t N>(P id, Part part, std::size_t offset, std::size_t first, const LengthGroup<N>*) {
    f[index_of(id)] = Field{FieldKind::Pair, part, group_value<N>(offset, first), group_unit<N>(offset, first),
                            4, 1, ListKind::None};
  };
  // The offset is measured in StyleLists, not in a part; list_at works from style.lists and never
  // reads the Layout part stored here.
  auto list = [&f](P id, std::size_t offset, ListKind kind) {
    f[index_of(id)] = Field{FieldKind::List, Part::Layout, static_cast<std::uint16_t>(offset), 0, 4, 1, kind};
  };
  // Typed null pointers, used only to select N in the group and pair lambdas.
  constexpr const LengthGroup<2>* G2 = nullptr;
  constexpr const LengthGroup<4>* G4 = nullptr;
  constexpr const LengthGroup<6>* G6 = nullptr;
  constexpr const LengthGroup<8>* G8 = nullptr;
  // Short names for the two parts; Q stands for Paint.
  constexpr Part L = Part::Layout;
  constexpr Part Q = Part::Paint;

  keyword(P::Display, L, offsetof(LayoutStyle, display));
  keyword(P::Position, L, offsetof(LayoutStyle, position));
  keyword(P::BoxSizing, L, offsetof(LayoutStyle, box_sizing));
  keyword(P::Overflow, L, offsetof(LayoutStyle, overflow));
  // ZIndex: own code.
  group(P::Width, L, offsetof(LayoutStyle, size), 0, G6);
  group(P::Height, L, offsetof(LayoutStyle, size), 1, G6);
  group(P::MinWidth, L, offsetof(LayoutStyle, size), 2, G6);
  group(P::MinHeight, L, offsetof(LayoutStyle, size), 3, G6);
  group(P::MaxWidth, L, offsetof(LayoutStyle, size), 4, G6);
  group(P::MaxHeight, L, offsetof(LayoutStyle, size), 5, G6);
  // Relies on each family's four side ids being consecutive in PropertyId in the same order as the
  // group entries, so side n maps to entry n and, for colours, to slot ColorSlotBorderTop + n.
  for (std::size_t side = 0; side < 4; ++side) {
    group(static_cast<P>(index_of(P::MarginTop) + side), L, offsetof(LayoutStyle, margin), side, G4);
    group(static_cast<P>(index_of(P::PaddingTop) + side), L, offsetof(LayoutStyle, padding), side, G4);
    group(static_cast<P>(index_of(P::Top) + side), L, offsetof(LayoutStyle, inset), side, G4);
    // Physical border widths are a plain float array, one px value per side, not a Length group,
    // so they never hold a percentage or calc().
    plain(static_cast<P>(index_of(P::BorderTopWidth) + side), FieldKind::Px, L,
          offsetof(LayoutStyle, border_width) + side * sizeof(float));
    color(static_cast<P>(index_of(P::BorderTopColor) + side), static_cast<ColorSlot>(ColorSlotBorderTop + side));
  }
  keyword(P::FlexDirection, L, offsetof(LayoutStyle, flex_direction));
  keyword(P::FlexWrap, L, offsetof(LayoutStyle, flex_wrap));
  plain(P::FlexGrow, FieldKind::Number, L, offsetof(LayoutStyle, flex_grow));
  plain(P::FlexShrink, FieldKind::Number, L, offsetof(LayoutStyle, flex_shrink));
  length(P::FlexBasis, L, offsetof(LayoutStyle, flex_basis));
  keyword(P::AlignItems, L, offsetof(LayoutStyle, align_items));
  keyword(P::AlignSelf, L, offsetof(LayoutStyle, align_self));
  keyword(P::AlignContent, L, offsetof(LayoutStyle, align_content));
  keyword(P::JustifyContent, L, offsetof(LayoutStyle, justify_content));
  // The gap group keeps row-gap in entry 0 and column-gap in entry 1.
  group(P::RowGap, L, offsetof(LayoutStyle, gap), 0, G2);
  group(P::ColumnGap, L, offsetof(LayoutStyle, gap), 1, G2);
  list(P::GridTemplateColumns, offsetof(StyleLists, grid_template_columns), ListKind::Tracks);
  list(P::GridTemplateRows, offsetof(StyleLists, grid_template_rows), ListKind::Tracks);
  list(P::GridAutoColumns, offsetof(StyleLists, grid_auto_columns), ListKind::Tracks);
  list(P::GridAutoRows, offsetof(StyleLists, grid_auto_rows), ListKind::Tracks);
  // Grid lines: own code.
  keyword(P::JustifyItems, L, offsetof(LayoutStyle, justify_items));
  keyword(P::JustifySelf, L, offsetof(LayoutStyle, justify_self));
  color(P::Color, ColorSlotColor);
  color(P::AccentColor, ColorSlotAccent);
  color(P::CaretColor, ColorSlotCaret);
  color(P::BackgroundColor, ColorSlotBackground);
  list(P::BackgroundImage, offsetof(StyleLists, background_images), ListKind::Images);
  // BackgroundSize: own code.
  pair(P::BackgroundPosition, Q, offsetof(PaintStyle, background_position), 0, G2);
  keyword(P::BackgroundRepeat, Q, offsetof(PaintStyle, background_repeat));
  list(P::BoxShadow, offsetof(StyleLists, box_shadows), ListKind::BoxShadows);
  keyword(P::ObjectFit, Q, offsetof(PaintStyle, object_fit));
  keyword(P::BorderStyle, L, offsetof(LayoutStyle, border_style));
  // Four corners of two entries each fill the eight-entry radius group.
  for (std::size_t corner = 0; corner < 4; ++corner) {
    pair(static_cast<P>(index_of(P::BorderTopLeftRadius) + corner), Q, offsetof(PaintStyle, radius), corner * 2, G8);
  }
  plain(P::Opacity, FieldKind::Number, Q, offsetof(PaintStyle, opacity));
  // Transform: own code (the list and its none).
  pair(P::TransformOrigin, Q, offsetof(PaintStyle, transform_origin), 0, G2);
  plain(P::Order, FieldKind::Integer, L, offsetof(LayoutStyle, order));
  // AspectRatio: own code.
  keyword(P::ListStyleType, L, offsetof(LayoutStyle, list_style_type));
  keyword(P::ListStylePosition, L, offsetof(LayoutStyle, list_style_position));
  keyword(P::OverflowWrap, L, offsetof(LayoutStyle, overflow_wrap));
  keyword(P::ScrollbarGutter, L, offsetof(LayoutStyle, scrollbar_gutter));
  list(P::GridTemplateAreas, offsetof(StyleLists, grid_template_areas), ListKind::AreaRows);
  // GridAreaName, Translate, Rotate, Scale: own code.
  keyword(P::Cursor, Q, offsetof(PaintStyle, cursor));
  keyword(P::BorderCollapse, L, offsetof(LayoutStyle, border_collapse));
  group(P::BorderSpacingHorizontal, L, offsetof(LayoutStyle, border_spacing), 0, G2);
  group(P::BorderSpacingVertical, L, offsetof(LayoutStyle, border_spacing), 1, G2);
  keyword(P::TableLayout, L, offsetof(LayoutStyle, table_layout));
  keyword(P::UserSelect, Q, offsetof(PaintStyle, user_select));
  pair(P::ObjectPosition, Q, offsetof(PaintStyle, object_position), 0, G2);
  // TextIndent, TextLineHeight, TextLetterSpacing and TextVerticalAlign are entry indices into the
  // shared four-entry text group; vertical-align's entry is handled by its own code.
  group(P::TextIndent, L, offsetof(LayoutStyle, text), TextIndent, G4);
  plain(P::LineClamp, FieldKind::Integer, L, offsetof(LayoutStyle, line_clamp));
  list(P::Filter, offsetof(StyleLists, filters), ListKind::Filters);
  list(P::BackdropFilter, offsetof(StyleLists, backdrop_filters), ListKind::Filters);
  list(P::FontFamily, offsetof(StyleLists, font_families), ListKind::FontFamilies);
  plain(P::FontSize, FieldKind::Px, L, offsetof(LayoutStyle, font_size));
  // FontWeight: own code.
  group(P::LineHeight, L, offsetof(LayoutStyle, text), TextLineHeight, G4);
  keyword(P::FontStyle, L, offsetof(LayoutStyle, font_style));
  keyword(P::TextAlign, L, offsetof(LayoutStyle, text_align));
  keyword(P::WhiteSpace, L, offsetof(LayoutStyle, white_space));
  keyword(P::WordBreak, L, offsetof(LayoutStyle, word_break));
  keyword(P::TextOverflow, L, offsetof(LayoutStyle, text_overflow));
  keyword(P::TextDecoration, Q, offsetof(PaintStyle, text_decoration));
  keyword(P::Float, L, offsetof(LayoutStyle, float_));
  keyword(P::Clear, L, offsetof(LayoutStyle, clear));
  keyword(P::TextTransform, L, offsetof(LayoutStyle, text_transform));
  keyword(P::Visibility, Q, offsetof(PaintStyle, visibility));
  keyword(P::PointerEvents, Q, offsetof(PaintStyle, pointer_events));
  plain(P::OutlineWidth, FieldKind::Px, Q, offsetof(PaintStyle, outline_width));
  color(P::OutlineColor, ColorSlotOutline);
  length(P::OutlineOffset, Q, offsetof(PaintStyle, outline_offset));
  keyword(P::OutlineStyle, Q, offsetof(PaintStyle, outline_style));
  list(P::TextShadow, offsetof(StyleLists, text_shadows), ListKind::TextShadows);
  group(P::LetterSpacing, L, offsetof(LayoutStyle, text), TextLetterSpacing, G4);
  // VerticalAlign: own code.
  keyword(P::Direction, L, offsetof(LayoutStyle, direction));
  keyword(P::UnicodeBidi, L, offsetof(LayoutStyle, unicode_bidi));
  group(P::MarginInlineStart, L, offsetof(LayoutStyle, margin_inline), 0, G2);
  group(P::MarginInlineEnd, L, offsetof(LayoutStyle, margin_inline), 1, G2);
  group(P::PaddingInlineStart, L, offsetof(LayoutStyle, padding_inline), 0, G2);
  group(P::PaddingInlineEnd, L, offsetof(LayoutStyle, padding_inline), 1, G2);
  group(P::InsetInlineStart, L, offsetof(LayoutStyle, inset_inline), 0, G2);
  group(P::InsetInlineEnd, L, offsetof(LayoutStyle, inset_inline), 1, G2);
  // The inline border widths are Length group entries, unlike the px-only physical widths;
  // apply_value accepts only px or unit None for them.
  group(P::BorderInlineStartWidth, L, offsetof(LayoutStyle, border_inline_width), 0, G2);
  group(P::BorderInlineEndWidth, L, offsetof(LayoutStyle, border_inline_width), 1, G2);
  color(P::BorderInlineStartColor, ColorSlotBorderInlineStart);
  color(P::BorderInlineEndColor, ColorSlotBorderInlineEnd);
  list(P::Transition, offsetof(StyleLists, transitions), ListKind::Transitions);
  list(P::Animation, offsetof(StyleLists, animations), ListKind::Animations);
  list(P::Content, offsetof(StyleLists, content), ListKind::Content);
  return f;
}

// The table is a constant, so every lookup is an index into static data and needs no runtime
// setup.
constexpr std::array<Field, longhand_count> fields = build_fields();

// The longhands with handwritten code in apply_own, copy_from and write_own; the set must match
// the entries build_fields leaves untouched.
constexpr bool own_code(P id) {
  switch (id) {
    case P::ZIndex: case P::GridColumnStart: case P::GridColumnEnd: case P::GridRowStart: case P::GridRowEnd:
    case P::BackgroundSize: case P::Transform: case P::AspectRatio: case P::GridAreaName: case P::Translate:
    case P::Rotate: case P::Scale: case P::FontWeight: case P::VerticalAlign:
      return true;
    default:
      return false;
  }
}

// Every longhand has a place: a descriptor, or code of its own.
constexpr bool every_longhand_placed() {
  for (std::size_t i = 0; i < longhand_count; ++i) {
    if ((fields[i].kind == FieldKind::OwnCode) != own_code(static_cast<P>(i))) return false;
  }
  return true;
}
// Fails compilation when a longhand gets neither a descriptor nor an own_code case, or gets both.
static_assert(every_longhand_placed(), "each longhand is either described or has code of its own");

// -------------------------------------------------------------- raw access

std::byte* part_bytes(ComputedStyle& style, Part part) {
  // Base address of the chosen part; field offsets are added to it as plain byte counts.
  return part == Part::Layout ? reinterpret_cast<std::byte*>(&style.layout) : reinterpret_cast<std::byte*>(&style.paint);
}
const std::byte* part_bytes(const ComputedStyle& style, Part part) {
  return part == Part::Layout ? reinterpret_cast<const std::byte*>(&style.layout)
                              : reinterpret_cast<const std::byte*>(&style.paint);
}
// Reads the bytes at the offset as a T. The caller picks T from the descriptor's kind, so a kind
// and an offset that do not match the member's real type would misread it.
template <class T>
T& at(ComputedStyle& style, Part part, std::size_t offset) {
  return *reinterpret_cast<T*>(part_bytes(style, part) + offset);
}
template <class T>
const T& at(const ComputedStyle& style, Part part, std::size_t offset) {
  return *reinterpret_cast<const T*>(part_bytes(style, part) + offset);
}
// Each StyleList in StyleLists is addressed as its single block pointer; the reference lets
// callers replace the block, and a null pointer is the empty list.
const StyleListHeader*& list_at(ComputedStyle& style, std::size_t offset) {
  return *reinterpret_cast<const StyleListHeader**>(reinterpret_cast<std::byte*>(&style.lists) + offset);
}
const StyleListHeader* list_at(const ComputedStyle& style, std::size_t offset) {
  return *reinterpret_cast<const StyleListHeader* const*>(reinterpret_cast<const std::byte*>(&style.lists) + offset);
}

// `which` selects the second length of a Pair through the strides; Length fields always use 0.
Length length_at(const ComputedStyle& style, const Field& field, std::size_t which = 0) {
  return Length{at<float>(style, field.part, field.offset + which * field.value_stride),
                at<Unit>(style, field.part, field.unit_offset + which * field.unit_stride)};
}
// Writes value and unit at the same positions that length_at reads, so the two are symmetrical for
// any descriptor.
void set_length_at(ComputedStyle& style, const Field& field, Length length, std::size_t which = 0) {
  at<float>(style, field.part, field.offset + which * field.value_stride) = length.value;
  at<Unit>(style, field.part, field.unit_offset + which * field.unit_stride) = length.unit;
}

// ------------------------------------------------------------------- lists

template <class T>
T* list_items(StyleListHeader* header) {
  // Items start directly after the header, which is why new_list sizes the block as the header
  // plus capacity items.
  return reinterpret_cast<T*>(header + 1);
}

// A block for `count` items, zero-filled, its count set.
template <class T>
Result<StyleListHeader*> new_list(dom::Arena& arena, std::size_t count, std::size_t capacity = 0) {
  // Capacity is at least count. The check then rejects sizes whose byte total would overflow
  // size_t and capacities that do not fit the 32-bit reserved field.
  if (capacity < count) capacity = count;
  if (capacity > (SIZE_MAX - sizeof(StyleListHeader)) / sizeof(T) || capacity > UINT32_MAX) {
    return EngineStatus::OutOfMemory;
  }
  // One allocation holds the header and the items, aligned to 8.
  Result<void*> block = arena.allocate(sizeof(StyleListHeader) + capacity * sizeof(T), 8);
  if (!block.ok()) return block.status();
  auto* header = static_cast<StyleListHeader*>(block.value());
  // count is the number of live items; reserved is the capacity that store_calc and apply_custom
  // fill in place before they allocate a bigger block.
  header->count = static_cast<std::uint32_t>(count);
  header->reserved = static_cast<std::uint32_t>(capacity);
  return header;
}

// An empty text becomes a default TextRef with no allocation; otherwise the bytes are copied into
// the arena and out refers to the copy. On failure out is left unchanged.
ParseStatus copy_bytes(dom::Arena& arena, std::string_view text, TextRef& out) {
  if (text.empty()) {
    out = TextRef{};
    return ParseStatus::Ok;
  }
  Result<void*> block = arena.allocate(text.size(), 1);
  if (!block.ok()) return ParseStatus::OutOfMemory;
  std::memcpy(block.value(), text.data(), text.size());
  out = TextRef{static_cast<const char*>(block.value()), static_cast<std::uint32_t>(text.size())};
  return ParseStatus::Ok;
}

// Items whose pointers must be followed so the style owns what they point
// at: texts and gradients.
ParseStatus deep_copy(dom::Arena& arena, TextRef& item) { return copy_bytes(arena, item.view(), item); }
// Each overload re-copies the item's text into the arena after the item itself has been copied,
// replacing the pointer that still refers to the declaration's storage.
ParseStatus deep_copy(dom::Arena& arena, Transition& item) { return copy_bytes(arena, item.name.view(), item.name); }
ParseStatus deep_copy(dom::Arena& arena, Animation& item) { return copy_bytes(arena, item.name.view(), item.name); }
// An image layer also owns its gradient, so the gradient record and then its stop array are
// duplicated, and the copied layer points only at the new copies.
ParseStatus deep_copy(dom::Arena& arena, ImageLayer& item) {
  if (copy_bytes(arena, item.name.view(), item.name) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
  if (item.gradient == nullptr) return ParseStatus::Ok;
  Result<Gradient*> gradient = arena.allocate_record<Gradient>();
  if (!gradient.ok()) return ParseStatus::OutOfMemory;
  *gradient.value() = *item.gradient;
  item.gradient = gradient.value();
  if (gradient.value()->stops != nullptr && gradient.value()->stop_count > 0) {
    const std::size_t count = gradient.value()->stop_count;
    Result<void*> stops = arena.allocate(count * sizeof(ColorStop), alignof(ColorStop));
    if (!stops.ok()) return ParseStatus::OutOfMemory;
    std::memcpy(stops.value(), gradient.value()->stops, count * sizeof(ColorStop));
    gradient.value()->stops = static_cast<const ColorStop*>(stops.value());
  }
  return ParseStatus::Ok;
}
// Records with no pointers need nothing beyond the assignment done by copy_list_items.
template <class T>
ParseStatus deep_copy(dom::Arena&, T&) {
  return ParseStatus::Ok;  // plain records
}

// An empty span becomes a null block, which is how lists spell none. Each item is assigned and
// then deep-copied in place. out is written only after every item succeeds, so a failure leaves
// the old block in the style.
template <class T>
ParseStatus copy_list_items(dom::Arena& arena, std::span<const T> items, const StyleListHeader*& out) {
  if (items.empty()) {
    out = nullptr;
    return ParseStatus::Ok;
  }
  Result<StyleListHeader*> header = new_list<T>(arena, items.size());
  if (!header.ok()) return ParseStatus::OutOfMemory;
  T* target = list_items<T>(header.value());
  for (std::size_t i = 0; i < items.size(); ++i) {
    target[i] = items[i];
    if (deep_copy(arena, target[i]) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
  }
  out = header.value();
  return ParseStatus::Ok;
}

// Picks the item type from the value's list kind. Both shadow kinds share Shadow, and area rows,
// font families and content are all TextRef lists. A value with no list kind is Invalid.
ParseStatus copy_value_list(dom::Arena& arena, const Value& value, const StyleListHeader*& out) {
  switch (value.list) {
    case ListKind::BoxShadows:
    case ListKind::TextShadows: return copy_list_items(arena, value.items<Shadow>(), out);
    case ListKind::Images: return copy_list_items(arena, value.items<ImageLayer>(), out);
    case ListKind::Transforms: return copy_list_items(arena, value.items<TransformFunction>(), out);
    case ListKind::Filters: return copy_list_items(arena, value.items<FilterFunction>(), out);
    case ListKind::Tracks: return copy_list_items(arena, value.items<TrackSize>(), out);
    case ListKind::AreaRows:
    case ListKind::FontFamilies:
    case ListKind::Content: return copy_list_items(arena, value.items<TextRef>(), out);
    case ListKind::Transitions: return copy_list_items(arena, value.items<Transition>(), out);
    case ListKind::Animations: return copy_list_items(arena, value.items<Animation>(), out);
    case ListKind::None: break;
  }
  return ParseStatus::Invalid;
}

// --------------------------------------------------------------- equality

bool same(const TextRef& a, const TextRef& b) { return a.view() == b.view(); }
bool same(const Shadow& a, const Shadow& b) {
  return a.x == b.x && a.y == b.y && a.blur == b.blur && a.spread == b.spread && a.color == b.color &&
         a.inset == b.inset;
}
// Every scalar must match, and the stop arrays are walked only after the stop counts are known
// equal.
bool same(const Gradient& a, const Gradient& b) {
  if (a.kind != b.kind || a.to_sides != b.to_sides || a.shape != b.shape || a.extent != b.extent ||
      a.angle != b.angle || !(a.size[0] == b.size[0]) || !(a.size[1] == b.size[1]) ||
      a.has_position != b.has_position || !(a.position[0] == b.position[0]) ||
      !(a.position[1] == b.position[1]) || a.stop_count != b.stop_count) {
    return false;
  }
  for (std::uint32_t i = 0; i < a.stop_count; ++i) {
    const ColorStop& x = a.stops[i];
    const ColorStop& y = b.stops[i];
    if (!(x.color == y.color) || x.has_position != y.has_position || !(x.position == y.position)) return false;
  }
  return true;
}
// Equal when both have no gradient, or both have one and the gradients compare equal.
bool same(const ImageLayer& a, const ImageLayer& b) {
  if (a.kind != b.kind || !same(a.name, b.name)) return false;
  if ((a.gradient == nullptr) != (b.gradient == nullptr)) return false;
  return a.gradient == nullptr || same(*a.gradient, *b.gradient);
}
// All six argument slots are compared whatever count says, so unused slots take part in the
// result.
bool same(const TransformFunction& a, const TransformFunction& b) {
  if (a.kind != b.kind || a.count != b.count) return false;
  for (std::size_t i = 0; i < 6; ++i) {
    if (!(a.args[i] == b.args[i])) return false;
  }
  return true;
}
bool same(const FilterFunction& a, const FilterFunction& b) {
  return a.kind == b.kind && a.amount == b.amount && a.blur == b.blur && same(a.shadow, b.shadow);
}
bool same(const TrackBreadth& a, const TrackBreadth& b) { return a.kind == b.kind && a.length == b.length; }
bool same(const TrackSize& a, const TrackSize& b) {
  return a.kind == b.kind && a.mode == b.mode && same(a.min, b.min) && same(a.max, b.max) &&
         a.repeat_count == b.repeat_count && a.pattern_length == b.pattern_length;
}
bool same(const Transition& a, const Transition& b) {
  return a.property == b.property && a.all == b.all && same(a.name, b.name) && a.duration_ms == b.duration_ms &&
         a.delay_ms == b.delay_ms && a.timing == b.timing;
}
bool same(const Animation& a, const Animation& b) {
  return same(a.name, b.name) && a.duration_ms == b.duration_ms && a.delay_ms == b.delay_ms &&
         a.timing == b.timing && a.iterations == b.iterations && a.alternate == b.alternate && a.fill == b.fill;
}
bool same(const CustomProperty& a, const CustomProperty& b) { return same(a.name, b.name) && same(a.text, b.text); }
bool same(const PseudoColors& a, const PseudoColors& b) { return a == b; }

// A shared block, including two null blocks, is equal without walking; otherwise the sizes and
// then each item are compared.
template <class T>
bool same_list(const StyleList<T>& a, const StyleList<T>& b) {
  if (a.block == b.block) return true;
  const std::span<const T> x = a.view();
  const std::span<const T> y = b.view();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!same(x[i], y[i])) return false;
  }
  return true;
}

// A Calc length's value is an index into the style's calc records: 3.0 picks calcs[3]. Negative
// values, NaN (which fails the >= test) and indices past the end give null.
const CalcValue* calc_of(const ComputedStyle& style, Length length) {
  if (length.unit != Unit::Calc || !(length.value >= 0.0f)) return nullptr;
  const auto index = static_cast<std::size_t>(length.value);
  const std::span<const CalcValue> calcs = style.lists.calcs.view();
  return index < calcs.size() ? &calcs[index] : nullptr;
}

// Both parts already compared equal field by field, so a Calc length has
// the same index in both: what it refers to must match too.
template <std::size_t N>
bool same_calcs(const ComputedStyle& a, const ComputedStyle& b, const LengthGroup<N>& group) {
  // Only entries whose unit is Calc are checked. A record missing on exactly one side is a
  // mismatch; missing on both sides counts as equal.
  for (std::size_t i = 0; i < N; ++i) {
    if (group.unit[i] != Unit::Calc) continue;
    const CalcValue* x = calc_of(a, group.get(i));
    const CalcValue* y = calc_of(b, group.get(i));
    if (x == nullptr || y == nullptr) {
      if (x != y) return false;
    } else if (!(*x == *y)) {
      return false;
    }
  }
  return true;
}
// Wraps one Length in a one-entry group so the group version does the comparison.
bool same_calcs(const ComputedStyle& a, const ComputedStyle& b, Length length) {
  LengthGroup<1> group;
  group.set(0, length);
  return same_calcs(a, b, group);
}

// ---------------------------------------------------------------- initial

struct SansSerif {
  // Static storage laid out like a one-item TextRef list block (count 1, reserved 1), so the
  // initial font-families list needs no arena.
  StyleListHeader header{1, 1};
  TextRef family{"sans-serif", 10};
};
// Its address is stored in the initial record, so the block must outlive every style; static
// storage does that.
constexpr SansSerif sans_serif{};
// list_items finds the first item directly after the header, so the family must sit exactly there.
static_assert(offsetof(SansSerif, family) == sizeof(StyleListHeader), "the family follows the header");

// Every field keeps ComputedStyle's default member values except font-families, which points at
// the static sans-serif list.
constexpr ComputedStyle make_initial() {
  ComputedStyle style;
  style.lists.font_families.block = &sans_serif.header;
  return style;
}

// Constant-initialised, so other files' static initialisers may use it.
constinit const ComputedStyle initial_record = make_initial();

// --------------------------------------------------------------- computing

// One style being computed: what its values resolve against, and the two
// lists that grow while declarations are applied (calc() records and
// custom properties). Blocks this context allocated are its own and grow
// in place; a block it found (the parent's, or one from an earlier call)
// is copied before it changes.
class Computer {
 public:
  // Holds references only. It has no own blocks yet, so the first calc record or custom property
  // it stores copies whatever list the style holds.
  Computer(ComputedStyle& style, const ComputedStyle* parent, StyleEnvironment& environment, dom::Arena& arena)
      : style_(style), parent_(parent), environment_(environment), arena_(arena) {}

  // Room for `extra` more custom properties without growing, and an index
  // by name so each lookup is constant time.
  ParseStatus reserve_custom(std::size_t extra);

  ParseStatus apply(const Declaration& declaration);
  ParseStatus finish();

 private:
  // A root element inherits from the initial record, so inherit and unset without a parent behave
  // like initial.
  const ComputedStyle& inherited_source() const { return parent_ ? *parent_ : initial_record; }
  // A root's em and font-size percentages resolve against 16px.
  float parent_font_size() const { return parent_ ? parent_->layout.font_size : 16.0f; }

  ParseStatus apply_value(P id, const Value& value);
  ParseStatus apply_own(P id, const Value& value);
  ParseStatus apply_color(ColorSlot slot, const Value& value);
  ParseStatus apply_custom(const Declaration& declaration);

  // Copies one longhand's value from `source` (inherit / initial / unset).
  ParseStatus copy_from(P id, const ComputedStyle& source);
  // A length copied from `source`: a Calc one gets its own record here.
  ParseStatus adopt(const ComputedStyle& source, Length length, Length& out);

  // em, rem, vw and vh folded into px. `font` is what em resolves against;
  // a percentage resolves against `*percent_of` when given, else stays.
  // Invalid when the result is not finite.
  ParseStatus resolve(Length length, float font, const float* percent_of, Length& out);
  // The same for calc(): a Px length when nothing is left for layout to
  // resolve, else a Calc length in this style's list (reusing `previous`'s
  // record when it was a Calc length of this context's own list).
  ParseStatus resolve_calc(const CalcValue& calc, float font, const float* percent_of, Length previous, Length& out);
  // A Length or Calc value of a length property.
  ParseStatus resolve_value(const Value& value, float font, const float* percent_of, Length previous, Length& out);

  ParseStatus store_calc(const CalcValue& calc, Length previous, Length& out);
  ParseStatus set_grid_name(std::size_t index, TextRef name);

  ComputedStyle& style_;
  const ComputedStyle* parent_;
  StyleEnvironment& environment_;
  dom::Arena& arena_;

  // The calc block this Computer allocated. Whenever style_.lists.calcs.block points elsewhere,
  // for example at a block inherited from the parent, store_calc copies before it appends.
  StyleListHeader* calcs_ = nullptr;  // own block, once there is one
  StyleListHeader* customs_ = nullptr;
  // Open-addressed table over customs_. Each slot holds an item position plus one, so 0 marks an
  // empty slot; the slot count is a power of two and custom_index_mask_ is that count minus one.
  std::uint32_t* custom_index_ = nullptr;  // positions + 1; 0 = free
  std::size_t custom_index_mask_ = 0;
};

// The element's own font size. The early passes set it before any other declaration, so em in
// other properties sees the final value.
float em_basis(const ComputedStyle& style) { return style.layout.font_size; }

bool finite(float value) { return std::isfinite(value); }

// Examples: 2em with font 10 gives 20px; 50vw with an 800-wide viewport gives 400px; 25% with no
// basis stays 25%. Px, auto, none and any other unit pass through unchanged. A non-finite result
// is Invalid and out is left untouched.
ParseStatus Computer::resolve(Length length, float font, const float* percent_of, Length& out) {
  Length result = length;
  switch (length.unit) {
    case Unit::Em:
      result = Length{length.value * font, Unit::Px};
      break;
    case Unit::Rem:
      result = Length{length.value * environment_.root_font_size, Unit::Px};
      break;
    case Unit::Vw:
      // Recorded in the environment so the caller knows this style must be recomputed when the
      // viewport changes.
      environment_.viewport_dependent = true;
      result = Length{length.value * environment_.viewport_width / 100.0f, Unit::Px};
      break;
    case Unit::Vh:
      environment_.viewport_dependent = true;
      result = Length{length.value * environment_.viewport_height / 100.0f, Unit::Px};
      break;
    case Unit::Percent:
      if (percent_of) result = Length{length.value * *percent_of / 100.0f, Unit::Px};
      break;
    case Unit::Calc:
      return ParseStatus::Invalid;  // never parsed, only computed
    default:
      break;
  }
  if (!finite(result.value)) return ParseStatus::Invalid;
  out = result;
  return ParseStatus::Ok;
}

// Returns a Calc length whose value is the record's index in style_'s calc list.
ParseStatus Computer::store_calc(const CalcValue& calc, Length previous, Length& out) {
  // Overwrite the record the property held before when it is ours: a block
  // that sets the same property many times keeps one record for it.
  if (previous.unit == Unit::Calc && calcs_ != nullptr && style_.lists.calcs.block == calcs_ &&
      previous.value >= 0.0f && static_cast<std::size_t>(previous.value) < calcs_->count) {
    list_items<CalcValue>(calcs_)[static_cast<std::size_t>(previous.value)] = calc;
    out = previous;
    return ParseStatus::Ok;
  }
  // The list the style currently holds, which may be the parent's block or one from an earlier
  // call.
  const std::span<const CalcValue> existing = style_.lists.calcs.view();
  // An index is stored in a float: keep it exact.
  if (existing.size() >= (std::size_t{1} << 24)) return ParseStatus::Invalid;
  // A new block is needed when this Computer has none, when the style holds a block that is not
  // its own, or when the own block is full. It gets room for 2n+4 records and the old ones are
  // copied at the same positions, so every existing Calc index stays valid. For example, 3
  // inherited records give a block of 10 with the new record at index 3.
  if (calcs_ == nullptr || style_.lists.calcs.block != calcs_ || calcs_->count == calcs_->reserved) {
    Result<StyleListHeader*> grown = new_list<CalcValue>(arena_, existing.size(), existing.size() * 2 + 4);
    if (!grown.ok()) return ParseStatus::OutOfMemory;
    if (!existing.empty()) {
      std::memcpy(static_cast<void*>(list_items<CalcValue>(grown.value())), existing.data(),
                  existing.size() * sizeof(CalcValue));
    }
    calcs_ = grown.value();
    style_.lists.calcs.block = calcs_;
  }
  const std::uint32_t index = calcs_->count;
  list_items<CalcValue>(calcs_)[index] = calc;
  ++calcs_->count;
  // The index travels in the length's float value with unit Calc; the 2^24 limit above keeps it
  // exact.
  out = Length{static_cast<float>(index), Unit::Calc};
  return ParseStatus::Ok;
}

// Folds each term of the calc() into px using the em basis, the root font size, the viewport and,
// when given, the percentage basis. A percentage part survives only when there is no basis. If no
// term keeps a percentage the whole value becomes one px length; otherwise the folded record is
// stored.
ParseStatus Computer::resolve_calc(const CalcValue& calc, float font, const float* percent_of, Length previous,
                                   Length& out) {
  CalcValue folded = calc;
  bool percent = false;
  for (std::size_t i = 0; i < folded.term_count(); ++i) {
    CalcSum& sum = folded.terms[i];
    const double vw = sum[CalcSlot::Vw];
    const double vh = sum[CalcSlot::Vh];
    if (vw != 0.0 || vh != 0.0) environment_.viewport_dependent = true;
    // Summed in double and then checked to fit a float, so large intermediate products are not
    // lost before the range test.
    double px = static_cast<double>(sum[CalcSlot::Px]) + static_cast<double>(sum[CalcSlot::Em]) * font +
                static_cast<double>(sum[CalcSlot::Rem]) * environment_.root_font_size +
                vw * environment_.viewport_width / 100.0 + vh * environment_.viewport_height / 100.0;
    if (percent_of) {
      px += static_cast<double>(sum[CalcSlot::Percent]) * *percent_of / 100.0;
      sum[CalcSlot::Percent] = 0.0f;
    }
    if (!finite_as_float(px)) return ParseStatus::Invalid;
    sum = CalcSum{};
    sum[CalcSlot::Px] = static_cast<float>(px);
    // Taken from the unfolded term: it keeps the original percentage when there is no basis and is
    // 0 when the percentage was already folded in. Example: calc(50% + 1rem) with rem 16 and no
    // basis leaves px 16 and percent 50.
    sum[CalcSlot::Percent] = calc.terms[i][CalcSlot::Percent] * (percent_of ? 0.0f : 1.0f);
    if (sum[CalcSlot::Percent] != 0.0f) percent = true;
  }
  if (!percent) {
    // Qualified so it calls the free css::resolve on the folded record, with an empty basis,
    // rather than this class's member resolve. Example: calc(10px + 2em) with font 8 yields 26px.
    const float value = dunmere::css::resolve(folded, CalcBasis{});
    if (!finite(value)) return ParseStatus::Invalid;
    out = Length{value, Unit::Px};
    return ParseStatus::Ok;
  }
  return store_calc(folded, previous, out);
}

// Length values go through resolve and Calc values with data through resolve_calc; keywords,
// numbers and everything else are Invalid, so callers handle their keyword cases before calling.
ParseStatus Computer::resolve_value(const Value& value, float font, const float* percent_of, Length previous,
                                    Length& out) {
  if (value.kind == ValueKind::Length) return resolve(value.length(), font, percent_of, out);
  if (value.kind == ValueKind::Calc && value.data != nullptr) {
    return resolve_calc(value.calc(), font, percent_of, previous, out);
  }
  return ParseStatus::Invalid;
}

// A source's Calc index refers to the source's own list, so the record is copied into this style's
// list and gets a new index here. The empty previous forces an append rather than overwriting an
// existing record.
ParseStatus Computer::adopt(const ComputedStyle& source, Length length, Length& out) {
  if (length.unit != Unit::Calc) {
    out = length;
    return ParseStatus::Ok;
  }
  const CalcValue* calc = calc_of(source, length);
  if (calc == nullptr) return ParseStatus::Invalid;
  const CalcValue copy = *calc;  // the source may be this very style
  return store_calc(copy, Length{}, out);
}

// Always builds a fresh GridNameCount-entry block with the old names copied, so a block shared
// with the parent is never written. Grid lines use entries line+1 and the area name uses
// GridNameArea.
ParseStatus Computer::set_grid_name(std::size_t index, TextRef name) {
  Result<StyleListHeader*> names = new_list<TextRef>(arena_, GridNameCount);
  if (!names.ok()) return ParseStatus::OutOfMemory;
  TextRef* items = list_items<TextRef>(names.value());
  const std::span<const TextRef> old = style_.lists.grid_names.view();
  for (std::size_t i = 0; i < old.size() && i < GridNameCount; ++i) items[i] = old[i];
  items[index] = name;
  style_.lists.grid_names.block = names.value();
  return ParseStatus::Ok;
}

// Row-start 0, column-start 1, row-end 2; any other id gives 3, and only the four grid-line ids
// are passed in.
std::size_t grid_line_index(P id) {
  switch (id) {
    case P::GridRowStart: return 0;
    case P::GridColumnStart: return 1;
    case P::GridRowEnd: return 2;
    default: return 3;  // GridColumnEnd
  }
}

// Descriptor kinds copy their bytes directly. Lengths go through adopt so calc records move into
// this style. A colour copies its slot value together with only its own current and auto bits. A
// list takes the source's block pointer and shares it. The OwnCode properties then have cases of
// their own.
ParseStatus Computer::copy_from(P id, const ComputedStyle& source) {
  const Field& field = fields[index_of(id)];
  ComputedStyle& style = style_;
  switch (field.kind) {
    case FieldKind::Keyword:
      at<KeywordByte>(style, field.part, field.offset) = at<KeywordByte>(source, field.part, field.offset);
      return ParseStatus::Ok;
    case FieldKind::Px:
    case FieldKind::Number:
      at<float>(style, field.part, field.offset) = at<float>(source, field.part, field.offset);
      return ParseStatus::Ok;
    case FieldKind::Integer:
      at<std::int32_t>(style, field.part, field.offset) = at<std::int32_t>(source, field.part, field.offset);
      return ParseStatus::Ok;
    case FieldKind::Length:
    case FieldKind::Pair: {
      const std::size_t count = field.kind == FieldKind::Pair ? 2 : 1;
      for (std::size_t i = 0; i < count; ++i) {
        Length adopted;
        const ParseStatus status = adopt(source, length_at(source, field, i), adopted);
        if (status != ParseStatus::Ok) return status;
        set_length_at(style, field, adopted, i);
      }
      return ParseStatus::Ok;
    }
    case FieldKind::Color: {
      // This slot's bit in current_colors and auto_colors; the other slots' bits are kept as they
      // are.
      const std::uint16_t bit = static_cast<std::uint16_t>(1u << field.offset);
      style.paint.colors[field.offset] = source.paint.colors[field.offset];
      style.paint.current_colors =
          static_cast<std::uint16_t>((style.paint.current_colors & ~bit) | (source.paint.current_colors & bit));
      style.paint.auto_colors =
          static_cast<std::uint16_t>((style.paint.auto_colors & ~bit) | (source.paint.auto_colors & bit));
      return ParseStatus::Ok;
    }
    case FieldKind::List:
      // The block is shared, not copied; every later change to this list assigns a new block
      // rather than writing into it.
      list_at(style, field.offset) = list_at(source, field.offset);
      return ParseStatus::Ok;
    case FieldKind::OwnCode:
      break;
  }
  switch (id) {
    case P::ZIndex:
      style.layout.z_index = source.layout.z_index;
      style.layout.z_index_auto = source.layout.z_index_auto;
      return ParseStatus::Ok;
    case P::GridRowStart:
    case P::GridColumnStart:
    case P::GridRowEnd:
    case P::GridColumnEnd: {
      const std::size_t line = grid_line_index(id);
      style.layout.grid_line[line] = source.layout.grid_line[line];
      style.layout.grid_line_kind[line] = source.layout.grid_line_kind[line];
      const std::span<const TextRef> names = source.lists.grid_names.view();
      // A source without a names list has no name for this line. When neither style has a list
      // there is nothing to record, so no block is allocated.
      const TextRef name = line + 1 < names.size() ? names[line + 1] : TextRef{};
      if (name.length == 0 && style.lists.grid_names.empty()) return ParseStatus::Ok;
      return set_grid_name(line + 1, name);
    }
    case P::GridAreaName: {
      const std::span<const TextRef> names = source.lists.grid_names.view();
      const TextRef name = names.empty() ? TextRef{} : names[GridNameArea];
      if (name.length == 0 && style.lists.grid_names.empty()) return ParseStatus::Ok;
      return set_grid_name(GridNameArea, name);
    }
    case P::BackgroundSize: {
      style.paint.background_size_keyword = source.paint.background_size_keyword;
      for (std::size_t i = 0; i < 2; ++i) {
        Length adopted;
        const ParseStatus status = adopt(source, source.paint.background_size.get(i), adopted);
        if (status != ParseStatus::Ok) return status;
        style.paint.background_size.set(i, adopted);
      }
      return ParseStatus::Ok;
    }
    case P::Transform:
      style.paint.transform_none = source.paint.transform_none;
      // The whole StyleList is copied, so the transform block is shared with the source.
      style.lists.transforms = source.lists.transforms;
      return ParseStatus::Ok;
    case P::AspectRatio:
      style.layout.aspect_ratio[0] = source.layout.aspect_ratio[0];
      style.layout.aspect_ratio[1] = source.layout.aspect_ratio[1];
      return ParseStatus::Ok;
    case P::Translate: {
      style.paint.translate_none = source.paint.translate_none;
      for (std::size_t i = 0; i < 2; ++i) {
        Length adopted;
        const ParseStatus status = adopt(source, source.paint.translate.get(i), adopted);
        if (status != ParseStatus::Ok) return status;
        style.paint.translate.set(i, adopted);
      }
      return ParseStatus::Ok;
    }
    case P::Rotate:
      style.paint.rotate_none = source.paint.rotate_none;
      style.paint.rotate = source.paint.rotate;
      return ParseStatus::Ok;
    case P::Scale:
      style.paint.scale_none = source.paint.scale_none;
      style.paint.scale[0] = source.paint.scale[0];
      style.paint.scale[1] = source.paint.scale[1];
      return ParseStatus::Ok;
    case P::FontWeight:
      style.layout.font_weight = source.layout.font_weight;
      return ParseStatus::Ok;
    case P::VerticalAlign: {
      style.layout.vertical_align = source.layout.vertical_align;
      Length adopted;
      const ParseStatus status = adopt(source, source.layout.text.get(TextVerticalAlign), adopted);
      if (status != ParseStatus::Ok) return status;
      style.layout.text.set(TextVerticalAlign, adopted);
      return ParseStatus::Ok;
    }
    default:
      break;
  }
  // Reached only for an OwnCode id that has no case above.
  return ParseStatus::Invalid;
}

// none counts in either form, as a keyword or as a Length whose unit is None.
bool is_none(const Value& value) {
  return (value.kind == ValueKind::Keyword && value.keyword == K::None) ||
         (value.kind == ValueKind::Length && value.unit == Unit::None);
}

// auto is accepted only for accent-color and caret-color. Otherwise the value must be a colour or
// transparent, which is stored as argb 0. currentcolor on a slot other than color sets its current
// bit and stores 0; resolve_current_color later replaces that with the text colour. Example:
// border-top-color: currentcolor sets bit ColorSlotBorderTop.
ParseStatus Computer::apply_color(ColorSlot slot, const Value& value) {
  PaintStyle& paint = style_.paint;
  const auto bit = static_cast<std::uint16_t>(1u << slot);
  if (value.kind == ValueKind::Keyword && value.keyword == K::Auto &&
      (slot == ColorSlotAccent || slot == ColorSlotCaret)) {
    paint.auto_colors = static_cast<std::uint16_t>(paint.auto_colors | bit);
    paint.current_colors = static_cast<std::uint16_t>(paint.current_colors & ~bit);
    return ParseStatus::Ok;
  }
  std::uint32_t argb = 0;
  bool current = false;
  if (value.kind == ValueKind::Color) {
    argb = value.argb;
    current = value.current_color;
  } else if (value.kind == ValueKind::Keyword && value.keyword == K::Transparent) {
    argb = 0;
  } else {
    return ParseStatus::Invalid;
  }
  paint.auto_colors = static_cast<std::uint16_t>(paint.auto_colors & ~bit);
  // Resolved at once here because the text colour cannot refer to itself; the current bit is
  // cleared so finish leaves the copied value alone.
  if (current && slot == ColorSlotColor) {
    // `color: currentcolor` is the colour the element would inherit.
    paint.colors[slot] = inherited_source().paint.colors[ColorSlotColor];
    paint.current_colors = static_cast<std::uint16_t>(paint.current_colors & ~bit);
    return ParseStatus::Ok;
  }
  paint.colors[slot] = current ? 0 : argb;
  paint.current_colors = current ? static_cast<std::uint16_t>(paint.current_colors | bit)
                                 : static_cast<std::uint16_t>(paint.current_colors & ~bit);
  return ParseStatus::Ok;
}

ParseStatus Computer::apply_own(P id, const Value& value) {
  LayoutStyle& layout = style_.layout;
  PaintStyle& paint = style_.paint;
  // Own font size: font-size is applied in the early passes, so em here uses the final value.
  const float font = em_basis(style_);
  switch (id) {
    case P::ZIndex:
      if (value.kind == ValueKind::Integer) {
        layout.z_index = value.integer;
        layout.z_index_auto = false;
        return ParseStatus::Ok;
      }
      // auto and none, in keyword or Length form, all give an automatic stacking level with
      // z_index 0.
      if ((value.kind == ValueKind::Keyword && (value.keyword == K::Auto || value.keyword == K::None)) ||
          (value.kind == ValueKind::Length && (value.unit == Unit::Auto || value.unit == Unit::None))) {
        layout.z_index = 0;
        layout.z_index_auto = true;
        return ParseStatus::Ok;
      }
      return ParseStatus::Invalid;
    case P::GridRowStart:
    case P::GridColumnStart:
    case P::GridRowEnd:
    case P::GridColumnEnd: {
      const std::size_t line = grid_line_index(id);
      GridLineKind kind;
      std::int32_t number = 0;
      TextRef name;
      // auto, a line number, span n with n at least 1, or a name; anything else is Invalid and
      // changes nothing.
      if ((value.kind == ValueKind::Keyword && value.keyword == K::Auto) ||
          (value.kind == ValueKind::Length && value.unit == Unit::Auto)) {
        kind = GridLineKind::Auto;
      } else if (value.kind == ValueKind::Integer) {
        kind = GridLineKind::Line;
        number = value.integer;
      } else if (value.kind == ValueKind::Span && value.integer >= 1) {
        kind = GridLineKind::Span;
        number = value.integer;
      } else if (value.kind == ValueKind::Name) {
        kind = GridLineKind::Name;
        if (copy_bytes(arena_, value.text(), name) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
      } else {
        return ParseStatus::Invalid;
      }
      // A name is stored only when there is one or a names list already exists, so auto and
      // numbered lines on a style without names allocate nothing. When a list exists, an empty
      // name clears the stale entry.
      if (name.length != 0 || !style_.lists.grid_names.empty()) {
        const ParseStatus status = set_grid_name(line + 1, name);
        if (status != ParseStatus::Ok) return status;
      }
      // Written after the name step succeeds, so a failed allocation leaves this line's kind and
      // number unchanged.
      layout.grid_line_kind[line] = kind;
      layout.grid_line[line] = number;
      return ParseStatus::Ok;
    }
    case P::GridAreaName: {
      TextRef name;
      // A name is copied into the arena; auto and none leave the name empty, which clears any
      // stored area name.
      if (value.kind == ValueKind::Name) {
        if (copy_bytes(arena_, value.text(), name) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
      } else if (!(value.kind == ValueKind::Keyword && (value.keyword == K::Auto || value.keyword == K::None))) {
        return ParseStatus::Invalid;
      }
      if (name.length == 0 && style_.lists.grid_names.empty()) return ParseStatus::Ok;
      return set_grid_name(GridNameArea, name);
    }
    case P::BackgroundSize: {
      if (value.kind == ValueKind::Keyword && (value.keyword == K::Cover || value.keyword == K::Contain)) {
        paint.background_size_keyword = keyword_byte(value.keyword);
        // A keyword size resets both lengths to auto; the keyword byte decides how the size is
        // formatted.
        paint.background_size = LengthGroup<2>{{0.0f, 0.0f}, {Unit::Auto, Unit::Auto}};
        return ParseStatus::Ok;
      }
      // With one value the second length is auto; a Pair supplies the second.
      Length sizes[2] = {{0.0f, Unit::Auto}, {0.0f, Unit::Auto}};
      if (value.kind == ValueKind::Pair) {
        sizes[1] = value.length2();
      } else if (value.kind != ValueKind::Length && value.kind != ValueKind::Calc) {
        return ParseStatus::Invalid;
      }
      Value first = value;
      // The first length of a Pair is unwrapped so resolve_value sees a plain Length. Only a
      // single-value first size can be a calc(), since the second goes through resolve, which
      // rejects Calc.
      if (value.kind == ValueKind::Pair) first = Value::make_length(value.length());
      LengthGroup<2> result;
      for (std::size_t i = 0; i < 2; ++i) {
        // The current first entry is passed as previous, so a repeated calc() size reuses its
        // record. Percentages stay unresolved because no basis is passed.
        const ParseStatus status =
            i == 0 ? resolve_value(first, font, nullptr, paint.background_size.get(0), sizes[0])
                   : resolve(sizes[1], font, nullptr, sizes[1]);
        if (status != ParseStatus::Ok) return status;
        result.set(i, sizes[i]);
      }
      paint.background_size_keyword = keyword_byte(K::None);
      paint.background_size = result;
      return ParseStatus::Ok;
    }
    case P::Transform:
      // none clears the list and sets the flag. A copied list that turns out empty also counts as
      // none.
      if (is_none(value)) {
        paint.transform_none = true;
        style_.lists.transforms.block = nullptr;
        return ParseStatus::Ok;
      }
      if (value.kind == ValueKind::List && value.list == ListKind::Transforms) {
        const ParseStatus status = copy_value_list(arena_, value, style_.lists.transforms.block);
        if (status == ParseStatus::Ok) paint.transform_none = style_.lists.transforms.empty();
        return status;
      }
      return ParseStatus::Invalid;
    case P::AspectRatio:
      // auto is stored as 0:0; write_own prints auto whenever either side is not positive.
      if (value.kind == ValueKind::Keyword && value.keyword == K::Auto) {
        layout.aspect_ratio[0] = layout.aspect_ratio[1] = 0.0f;
        return ParseStatus::Ok;
      }
      // Both sides of a ratio must be positive; a single number n is stored as n/1.
      if (value.kind == ValueKind::Pair && value.number > 0.0f && value.number2 > 0.0f) {
        layout.aspect_ratio[0] = value.number;
        layout.aspect_ratio[1] = value.number2;
        return ParseStatus::Ok;
      }
      if (value.kind == ValueKind::Number && value.number > 0.0f) {
        layout.aspect_ratio[0] = value.number;
        layout.aspect_ratio[1] = 1.0f;
        return ParseStatus::Ok;
      }
      return ParseStatus::Invalid;
    case P::Translate: {
      // none resets the offsets to zero px lengths as well as setting the flag.
      if (is_none(value)) {
        paint.translate_none = true;
        paint.translate = LengthGroup<2>{};
        paint.translate.unit[0] = paint.translate.unit[1] = Unit::Px;
        return ParseStatus::Ok;
      }
      Length x;
      // One value translates x only, so y defaults to 0px.
      Length y{0.0f, Unit::Px};
      ParseStatus status = ParseStatus::Invalid;
      if (value.kind == ValueKind::Pair) {
        status = resolve(value.length(), font, nullptr, x);
        if (status == ParseStatus::Ok) status = resolve(value.length2(), font, nullptr, y);
      } else {
        // Only a single value may be a calc(), and its current record is reused; a Pair's two
        // values go through resolve and must be plain lengths.
        status = resolve_value(value, font, nullptr, paint.translate.get(0), x);
      }
      if (status != ParseStatus::Ok) return status;
      paint.translate.set(0, x);
      paint.translate.set(1, y);
      paint.translate_none = false;
      return ParseStatus::Ok;
    }
    case P::Rotate:
      if (value.kind == ValueKind::Keyword && value.keyword == K::None) {
        paint.rotate_none = true;
        paint.rotate = 0.0f;
        return ParseStatus::Ok;
      }
      // Any finite number, given as a Number or as a unitless Length, is stored as the angle.
      if ((value.kind == ValueKind::Number || (value.kind == ValueKind::Length && value.unit == Unit::None)) &&
          finite(value.number)) {
        paint.rotate_none = false;
        paint.rotate = value.number;
        return ParseStatus::Ok;
      }
      return ParseStatus::Invalid;
    case P::Scale:
      if (is_none(value)) {
        paint.scale_none = true;
        paint.scale[0] = paint.scale[1] = 1.0f;
        return ParseStatus::Ok;
      }
      // A Pair gives both axes; a single number scales both equally.
      if (value.kind == ValueKind::Pair) {
        paint.scale[0] = value.number;
        paint.scale[1] = value.number2;
      } else if (value.kind == ValueKind::Number) {
        paint.scale[0] = paint.scale[1] = value.number;
      } else {
        return ParseStatus::Invalid;
      }
      paint.scale_none = false;
      return ParseStatus::Ok;
    case P::FontWeight:
      if (value.kind == ValueKind::Number && finite(value.number)) {
        // Rounded and clamped to 1..1000: 650.4 gives 650, 0 gives 1, 1200 gives 1000.
        float weight = std::round(value.number);
        weight = weight < 1.0f ? 1.0f : weight > 1000.0f ? 1000.0f : weight;
        layout.font_weight = static_cast<std::uint16_t>(weight);
        return ParseStatus::Ok;
      }
      if (value.kind == ValueKind::Keyword) {
        // bolder and lighter are fixed weights here, whatever the parent's.
        switch (value.keyword) {
          case K::Normal: layout.font_weight = 400; return ParseStatus::Ok;
          case K::Bold:
          case K::Bolder: layout.font_weight = 700; return ParseStatus::Ok;
          case K::Lighter: layout.font_weight = 300; return ParseStatus::Ok;
          default: break;
        }
      }
      return ParseStatus::Invalid;
    case P::VerticalAlign: {
      // A keyword alignment zeroes the length entry, and the keyword byte is what gets formatted.
      if (value.kind == ValueKind::Keyword) {
        layout.vertical_align = keyword_byte(value.keyword);
        layout.text.set(TextVerticalAlign, Length{0.0f, Unit::Px});
        return ParseStatus::Ok;
      }
      Length length;
      const ParseStatus status = resolve_value(value, font, nullptr, layout.text.get(TextVerticalAlign), length);
      if (status != ParseStatus::Ok) return status;
      // The keyword byte set to none marks the length form, which write_own checks before printing
      // the length.
      layout.vertical_align = keyword_byte(K::None);
      layout.text.set(TextVerticalAlign, length);
      return ParseStatus::Ok;
    }
    default:
      break;
  }
  return ParseStatus::Invalid;
}

// Handles the CSS-wide keywords first, then properties needing special rules, then falls back on
// the descriptor kind, with OwnCode properties sent to apply_own.
ParseStatus Computer::apply_value(P id, const Value& value) {
  // inherit, initial and unset: the value comes from the parent (or the
  // initial record when there is none) or from the initial record.
  if (value.kind == ValueKind::Keyword &&
      (value.keyword == K::Inherit || value.keyword == K::Initial || value.keyword == K::Unset)) {
    // unset inherits for inherited properties and resets the others to the initial record.
    const bool inherit =
        value.keyword == K::Inherit || (value.keyword == K::Unset && property_inherited(id));
    return copy_from(id, inherit ? inherited_source() : initial_record);
  }
  const Field& field = fields[index_of(id)];
  const float font = em_basis(style_);
  switch (id) {
    case P::FontSize: {
      // em and percentages of font-size are the parent's font size.
      const float parent_font = parent_font_size();
      Length size;
      // The parent's font size serves as both em basis and percentage basis: 150% under a 20px
      // parent gives 30px. The unit check then rejects anything left unresolved, such as auto. A
      // negative size is clamped to 0.
      const ParseStatus status = resolve_value(value, parent_font, &parent_font, Length{}, size);
      if (status != ParseStatus::Ok) return status;
      if (size.unit != Unit::Px) return ParseStatus::Invalid;
      style_.layout.font_size = size.value < 0.0f ? 0.0f : size.value;
      return ParseStatus::Ok;
    }
    case P::LineHeight: {
      if (value.kind == ValueKind::Keyword && value.keyword == K::Normal) {
        // normal is stored as the unitless factor 1.2; format_computed prints unitless line
        // heights as bare numbers.
        style_.layout.text.set(TextLineHeight, Length{1.2f, Unit::None});
        return ParseStatus::Ok;
      }
      if (value.kind == ValueKind::Number) {
        if (!finite(value.number) || value.number < 0.0f) return ParseStatus::Invalid;
        style_.layout.text.set(TextLineHeight, Length{value.number, Unit::None});
        return ParseStatus::Ok;
      }
      // A percentage is of the element's own font size, known by now.
      Length height;
      // Example: 150% with a 16px font gives 24px. The result must be px.
      const ParseStatus status = resolve_value(value, font, &font, Length{}, height);
      if (status != ParseStatus::Ok) return status;
      if (height.unit != Unit::Px) return ParseStatus::Invalid;
      style_.layout.text.set(TextLineHeight, height);
      return ParseStatus::Ok;
    }
    case P::LetterSpacing:
      if (value.kind == ValueKind::Keyword && value.keyword == K::Normal) {
        // normal is stored as 0 with unit None, which format_computed prints back as normal; other
        // values go on to the Length field code.
        style_.layout.text.set(TextLetterSpacing, Length{0.0f, Unit::None});
        return ParseStatus::Ok;
      }
      break;
    case P::Opacity:
      // Negative or non-finite values are Invalid, and values above 1 are clamped: 1.5 gives 1.
      if (value.kind != ValueKind::Number || !finite(value.number) || value.number < 0.0f) {
        return ParseStatus::Invalid;
      }
      style_.paint.opacity = value.number > 1.0f ? 1.0f : value.number;
      return ParseStatus::Ok;
    case P::LineClamp:
      // none is stored as 0, which format_computed prints back as none; otherwise only a positive
      // integer is accepted.
      if (is_none(value)) {
        style_.layout.line_clamp = 0;
        return ParseStatus::Ok;
      }
      if (value.kind != ValueKind::Integer || value.integer < 1) return ParseStatus::Invalid;
      style_.layout.line_clamp = value.integer;
      return ParseStatus::Ok;
    case P::Content:
      // none and normal both clear the content list; any other value goes on to the list code,
      // which requires a Content list.
      if (is_none(value) || (value.kind == ValueKind::Keyword && value.keyword == K::Normal)) {
        style_.lists.content.block = nullptr;
        return ParseStatus::Ok;
      }
      break;
    default:
      break;
  }

  switch (field.kind) {
    case FieldKind::OwnCode:
      return apply_own(id, value);
    case FieldKind::Keyword:
      // Any known keyword is stored; whether it suits this property is not checked here.
      if (value.kind == ValueKind::Keyword && value.keyword != K::Unknown) {
        at<KeywordByte>(style_, field.part, field.offset) = keyword_byte(value.keyword);
        return ParseStatus::Ok;
      }
      // auto and none arriving as Length units are stored as their keywords.
      if (value.kind == ValueKind::Length && (value.unit == Unit::Auto || value.unit == Unit::None)) {
        at<KeywordByte>(style_, field.part, field.offset) =
            keyword_byte(value.unit == Unit::Auto ? K::Auto : K::None);
        return ParseStatus::Ok;
      }
      return ParseStatus::Invalid;
    case FieldKind::Length: {
      Length length;
      // Percentages stay unresolved because no basis is passed, and the field's current length is
      // passed as previous so a repeated calc() reuses its record.
      const ParseStatus status = resolve_value(value, font, nullptr, length_at(style_, field), length);
      if (status != ParseStatus::Ok) return status;
      // The inline border widths, like the physical ones, are lengths only.
      if ((id == P::BorderInlineStartWidth || id == P::BorderInlineEndWidth) && length.unit != Unit::Px) {
        // A unitless value becomes 0px; percentages, calc() records and other units are Invalid
        // for the inline border widths.
        if (length.unit != Unit::None) return ParseStatus::Invalid;
        length = Length{0.0f, Unit::Px};
      }
      set_length_at(style_, field, length);
      return ParseStatus::Ok;
    }
    case FieldKind::Px: {
      // none gives 0. Any result that is not px, such as a percentage, is Invalid, and a negative
      // width is clamped to 0.
      if (is_none(value)) {
        at<float>(style_, field.part, field.offset) = 0.0f;
        return ParseStatus::Ok;
      }
      Length length;
      const ParseStatus status = resolve_value(value, font, nullptr, Length{}, length);
      if (status != ParseStatus::Ok) return status;
      if (length.unit != Unit::Px) return ParseStatus::Invalid;
      at<float>(style_, field.part, field.offset) = length.value < 0.0f ? 0.0f : length.value;
      return ParseStatus::Ok;
    }
    case FieldKind::Number:
      // Any finite number is accepted with no range check; flex-grow, flex-shrink and opacity's
      // own case are the only users.
      if (value.kind != ValueKind::Number || !finite(value.number)) return ParseStatus::Invalid;
      at<float>(style_, field.part, field.offset) = value.number;
      return ParseStatus::Ok;
    case FieldKind::Integer:
      if (value.kind != ValueKind::Integer) return ParseStatus::Invalid;
      at<std::int32_t>(style_, field.part, field.offset) = value.integer;
      return ParseStatus::Ok;
    case FieldKind::Color:
      return apply_color(static_cast<ColorSlot>(field.offset), value);
    case FieldKind::Pair: {
      Length lengths[2];
      // Two given values are each resolved and cannot be calc(). Example: object-position: 10px
      // stores 10px 50%, while a radius of 10px stores 10px 10px.
      if (value.kind == ValueKind::Pair) {
        ParseStatus status = resolve(value.length(), font, nullptr, lengths[0]);
        if (status == ParseStatus::Ok) status = resolve(value.length2(), font, nullptr, lengths[1]);
        if (status != ParseStatus::Ok) return status;
      } else if (value.kind == ValueKind::Length || value.kind == ValueKind::Calc) {
        // One radius serves both axes; one position is centred on the other.
        const bool radius = id >= P::BorderTopLeftRadius && id <= P::BorderBottomLeftRadius;
        ParseStatus status = resolve_value(value, font, nullptr, length_at(style_, field, 0), lengths[0]);
        if (status != ParseStatus::Ok) return status;
        if (radius) {
          status = resolve_value(value, font, nullptr, length_at(style_, field, 1), lengths[1]);
          if (status != ParseStatus::Ok) return status;
        } else {
          lengths[1] = Length{50.0f, Unit::Percent};
        }
      } else {
        return ParseStatus::Invalid;
      }
      set_length_at(style_, field, lengths[0], 0);
      set_length_at(style_, field, lengths[1], 1);
      return ParseStatus::Ok;
    }
    case FieldKind::List:
      // none clears the list. Otherwise the list kind must match the field's, except that box and
      // text shadow lists may be used for each other since both hold Shadow items.
      if (is_none(value)) {
        list_at(style_, field.offset) = nullptr;
        return ParseStatus::Ok;
      }
      if (value.kind != ValueKind::List) return ParseStatus::Invalid;
      if (value.list != field.list && !(field.list == ListKind::BoxShadows && value.list == ListKind::TextShadows) &&
          !(field.list == ListKind::TextShadows && value.list == ListKind::BoxShadows)) {
        return ParseStatus::Invalid;
      }
      // Writes the new block pointer straight into the field; on failure the old block stays in
      // place.
      return copy_value_list(arena_, value, list_at(style_, field.offset));
  }
  return ParseStatus::Invalid;
}

// 64-bit FNV-1a: each byte is xored into the hash, which is then multiplied by the prime.
std::uint64_t hash_name(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Builds a new block holding the existing custom properties plus room for `extra`, so a block
// shared with the parent is never written. The index has at least 16 slots and at least twice the
// capacity: capacity 20 gives 64 slots, keeping the table at most half full so every probe finds
// an empty slot.
ParseStatus Computer::reserve_custom(std::size_t extra) {
  if (extra == 0) return ParseStatus::Ok;
  const std::span<const CustomProperty> existing = style_.lists.custom_properties.view();
  const std::size_t capacity = existing.size() + extra;
  Result<StyleListHeader*> block = new_list<CustomProperty>(arena_, existing.size(), capacity);
  if (!block.ok()) return ParseStatus::OutOfMemory;
  CustomProperty* items = list_items<CustomProperty>(block.value());
  for (std::size_t i = 0; i < existing.size(); ++i) items[i] = existing[i];
  // Doubling from 16 keeps the slot count a power of two, so masking replaces a modulo.
  std::size_t slots = 16;
  while (slots < capacity * 2) slots *= 2;
  Result<void*> index = arena_.allocate(slots * sizeof(std::uint32_t), alignof(std::uint32_t));
  if (!index.ok()) return ParseStatus::OutOfMemory;
  customs_ = block.value();
  style_.lists.custom_properties.block = customs_;
  custom_index_ = static_cast<std::uint32_t*>(index.value());
  custom_index_mask_ = slots - 1;
  for (std::size_t i = 0; i < existing.size(); ++i) {
    // Existing entries are re-inserted by linear probing, storing position plus one.
    std::size_t slot = hash_name(items[i].name.view()) & custom_index_mask_;
    while (custom_index_[slot] != 0) slot = (slot + 1) & custom_index_mask_;
    custom_index_[slot] = static_cast<std::uint32_t>(i + 1);
  }
  return ParseStatus::Ok;
}

ParseStatus Computer::apply_custom(const Declaration& declaration) {
  const std::string_view name = declaration.name.view();
  // An empty name is Invalid. The stored text is the value's text only for Text or Unparsed
  // values; any other value kind stores empty text.
  if (name.empty()) return ParseStatus::Invalid;
  std::string_view text;
  if (declaration.value.kind == ValueKind::Text || declaration.value.kind == ValueKind::Unparsed) {
    text = declaration.value.text();
  }
  // Space is reserved when this Computer has no block of its own, the style holds another block,
  // or the block is full.
  if (customs_ == nullptr || style_.lists.custom_properties.block != customs_ ||
      customs_->count == customs_->reserved) {
    // apply_declaration on its own: no room was reserved.
    custom_index_ = nullptr;
    const ParseStatus status = reserve_custom(1);
    if (status != ParseStatus::Ok) return status;
  }
  CustomProperty* items = list_items<CustomProperty>(customs_);
  std::size_t found = SIZE_MAX;
  std::size_t free_slot = 0;
  // Probes from the name's hash until a match or an empty slot; when no match is found, free_slot
  // is that empty slot, which is where the new entry is indexed.
  if (custom_index_ != nullptr) {
    std::size_t slot = hash_name(name) & custom_index_mask_;
    for (; custom_index_[slot] != 0; slot = (slot + 1) & custom_index_mask_) {
      if (items[custom_index_[slot] - 1].name.view() == name) {
        found = custom_index_[slot] - 1;
        break;
      }
    }
    free_slot = slot;
  }
  CustomProperty property;
  if (found != SIZE_MAX) {
    // A known name keeps its stored copy, and only the text is copied again.
    property.name = items[found].name;
  } else if (copy_bytes(arena_, name, property.name) != ParseStatus::Ok) {
    return ParseStatus::OutOfMemory;
  }
  if (copy_bytes(arena_, text, property.text) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
  if (found != SIZE_MAX) {
    items[found] = property;  // a later one of the same name replaces it
    return ParseStatus::Ok;
  }
  items[customs_->count] = property;
  ++customs_->count;
  // Stores the new position plus one, which equals the count after the increment.
  if (custom_index_ != nullptr) custom_index_[free_slot] = customs_->count;
  return ParseStatus::Ok;
}

// Custom properties go to apply_custom. Pending shorthands and unparsed values are accepted
// without any effect, and ids outside the longhand range are Invalid.
ParseStatus Computer::apply(const Declaration& declaration) {
  const P id = declaration.property;
  if (id == P::Custom) return apply_custom(declaration);
  // Values holding var() are substituted by the cascade before computing.
  if (id == P::PendingShorthand || declaration.value.kind == ValueKind::Unparsed) return ParseStatus::Ok;
  if (static_cast<std::int32_t>(id) < 0 || index_of(id) >= longhand_count) return ParseStatus::Invalid;
  return apply_value(id, declaration.value);
}

// Declared only; the specialisations below cover shadow and filter lists, the two item types the
// resolve helpers search.
template <class T>
bool has_current_color(std::span<const T> items);
template <>
bool has_current_color(std::span<const Shadow> items) {
  for (const Shadow& shadow : items) {
    if (shadow.color.current) return true;
  }
  return false;
}
template <>
bool has_current_color(std::span<const FilterFunction> items) {
  for (const FilterFunction& filter : items) {
    // Only drop-shadow filters carry a colour.
    if (filter.kind == FilterKind::DropShadow && filter.shadow.color.current) return true;
  }
  return false;
}

// A currentcolor colour becomes the given argb; any other colour is returned unchanged.
Color resolved(Color color, std::uint32_t current) { return color.current ? Color::from_argb(current) : color; }

// Copy-on-write: a new block is allocated only when some shadow uses currentcolor, so a list
// shared with the parent is never changed in place.
ParseStatus resolve_shadows(dom::Arena& arena, StyleList<Shadow>& list, std::uint32_t current) {
  if (!has_current_color(list.view())) return ParseStatus::Ok;
  Result<StyleListHeader*> copy = new_list<Shadow>(arena, list.size());
  if (!copy.ok()) return ParseStatus::OutOfMemory;
  Shadow* items = list_items<Shadow>(copy.value());
  const std::span<const Shadow> old = list.view();
  for (std::size_t i = 0; i < old.size(); ++i) {
    items[i] = old[i];
    items[i].color = resolved(items[i].color, current);
  }
  list.block = copy.value();
  return ParseStatus::Ok;
}

ParseStatus resolve_filters(dom::Arena& arena, StyleList<FilterFunction>& list, std::uint32_t current) {
  if (!has_current_color(list.view())) return ParseStatus::Ok;
  Result<StyleListHeader*> copy = new_list<FilterFunction>(arena, list.size());
  if (!copy.ok()) return ParseStatus::OutOfMemory;
  FilterFunction* items = list_items<FilterFunction>(copy.value());
  const std::span<const FilterFunction> old = list.view();
  for (std::size_t i = 0; i < old.size(); ++i) {
    items[i] = old[i];
    items[i].shadow.color = resolved(items[i].shadow.color, current);
  }
  list.block = copy.value();
  return ParseStatus::Ok;
}

// A layer needs resolving only when it has a gradient with stops and at least one stop is
// currentcolor.
bool has_current_stop(const ImageLayer& layer) {
  if (layer.gradient == nullptr || layer.gradient->stops == nullptr) return false;
  for (std::uint32_t i = 0; i < layer.gradient->stop_count; ++i) {
    if (layer.gradient->stops[i].color.current) return true;
  }
  return false;
}

// Only layers with a currentcolor stop get a new gradient record and stop array; the other layers
// keep pointing at their original gradients.
ParseStatus resolve_images(dom::Arena& arena, StyleList<ImageLayer>& list, std::uint32_t current) {
  bool any = false;
  for (const ImageLayer& layer : list.view()) any = any || has_current_stop(layer);
  if (!any) return ParseStatus::Ok;
  Result<StyleListHeader*> copy = new_list<ImageLayer>(arena, list.size());
  if (!copy.ok()) return ParseStatus::OutOfMemory;
  ImageLayer* items = list_items<ImageLayer>(copy.value());
  const std::span<const ImageLayer> old = list.view();
  for (std::size_t i = 0; i < old.size(); ++i) {
    items[i] = old[i];
    if (!has_current_stop(old[i])) continue;
    Result<Gradient*> gradient = arena.allocate_record<Gradient>();
    const std::size_t count = old[i].gradient->stop_count;
    Result<void*> stops = arena.allocate(count * sizeof(ColorStop), alignof(ColorStop));
    if (!gradient.ok() || !stops.ok()) return ParseStatus::OutOfMemory;
    *gradient.value() = *old[i].gradient;
    auto* resolved_stops = static_cast<ColorStop*>(stops.value());
    for (std::size_t stop = 0; stop < count; ++stop) {
      resolved_stops[stop] = old[i].gradient->stops[stop];
      resolved_stops[stop].color = resolved(resolved_stops[stop].color, current);
    }
    gradient.value()->stops = resolved_stops;
    items[i].gradient = gradient.value();
  }
  list.block = copy.value();
  return ParseStatus::Ok;
}

ParseStatus Computer::finish() {
  // Border and outline widths count only with a style (CSS computes them
  // to 0 under `none`).
  if (keyword_of(style_.layout.border_style) == K::None) {
    // All four physical widths are zeroed under border-style none.
    for (float& width : style_.layout.border_width) width = 0.0f;
    for (std::size_t i = 0; i < 2; ++i) {
      // Inline width entries whose unit is None are left as they are; the others become 0px.
      if (style_.layout.border_inline_width.unit[i] != Unit::None) {
        style_.layout.border_inline_width.set(i, Length{0.0f, Unit::Px});
      }
    }
  }
  if (keyword_of(style_.paint.outline_style) == K::None) style_.paint.outline_width = 0.0f;
  // Runs after every colour has been applied, so currentcolor takes the final text colour.
  return resolve_current_color(style_, arena_);
}

// ------------------------------------------------------------- formatting

void write_integer(TextWriter& out, std::int64_t value) {
  // 24 characters hold any 64-bit integer with its sign and the terminating NUL.
  char buffer[24];
  const int written = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  if (written > 0) out.append(std::string_view(buffer, static_cast<std::size_t>(written)));
}

void write_computed_length(TextWriter& out, const ComputedStyle& style, Length length) {
  // A Calc length is printed through its record; if the record is missing, nothing is written.
  if (length.unit == Unit::Calc) {
    const CalcValue* calc = calc_of(style, length);
    if (calc) write_calc(out, *calc);
    return;
  }
  write_length(out, length);
}

template <class T>
void write_list_value(TextWriter& out, P id, ListKind kind, const StyleList<T>& list) {
  if (list.empty()) {
    // An empty implicit-track list is its initial `auto`; every other
    // list property spells its empty value `none`.
    out.append(id == P::GridAutoColumns || id == P::GridAutoRows ? "auto" : "none");
    return;
  }
  // Wraps the items in a list Value so write_value formats them the same way as parsed values.
  write_value(out, id, Value::make_list(kind, list.view().data(), list.size()));
}

// Rebuilds a typed StyleList around the raw block so write_list_value knows the item type.
void write_list_field(TextWriter& out, const ComputedStyle& style, P id, const Field& field) {
  const StyleListHeader* block = list_at(style, field.offset);
  switch (field.list) {
    case ListKind::BoxShadows:
    case ListKind::TextShadows: write_list_value(out, id, field.list, StyleList<Shadow>{block}); return;
    case ListKind::Images: write_list_value(out, id, field.list, StyleList<ImageLayer>{block}); return;
    case ListKind::Transforms: write_list_value(out, id, field.list, StyleList<TransformFunction>{block}); return;
    case ListKind::Filters: write_list_value(out, id, field.list, StyleList<FilterFunction>{block}); return;
    case ListKind::Tracks: write_list_value(out, id, field.list, StyleList<TrackSize>{block}); return;
    case ListKind::AreaRows:
    case ListKind::FontFamilies:
    case ListKind::Content: write_list_value(out, id, field.list, StyleList<TextRef>{block}); return;
    case ListKind::Transitions: write_list_value(out, id, field.list, StyleList<Transition>{block}); return;
    case ListKind::Animations: write_list_value(out, id, field.list, StyleList<Animation>{block}); return;
    case ListKind::None: return;
  }
}

// auto is printed only for accent and caret. A set current bit prints currentcolor, and otherwise
// the stored argb is printed. After finish the current bits are cleared, so computed styles print
// resolved colours.
void write_color_slot(TextWriter& out, const PaintStyle& paint, std::size_t slot) {
  if ((paint.auto_colors >> slot) & 1u) {
    if (slot == ColorSlotAccent || slot == ColorSlotCaret) {
      out.append("auto");
      return;
    }
  }
  if ((paint.current_colors >> slot) & 1u) {
    write_color(out, Color::current_color());
    return;
  }
  write_color(out, Color::from_argb(paint.colors[slot]));
}

void write_own(TextWriter& out, const ComputedStyle& style, P id) {
  const LayoutStyle& layout = style.layout;
  const PaintStyle& paint = style.paint;
  switch (id) {
    case P::ZIndex:
      if (layout.z_index_auto) {
        out.append("auto");
      } else {
        write_integer(out, layout.z_index);
      }
      return;
    case P::GridRowStart:
    case P::GridColumnStart:
    case P::GridRowEnd:
    case P::GridColumnEnd: {
      const std::size_t line = grid_line_index(id);
      switch (layout.grid_line_kind[line]) {
        case GridLineKind::Auto: out.append("auto"); return;
        case GridLineKind::Line: write_integer(out, layout.grid_line[line]); return;
        case GridLineKind::Span:
          out.append("span ");
          write_integer(out, layout.grid_line[line]);
          return;
        case GridLineKind::Name: {
          const std::span<const TextRef> names = style.lists.grid_names.view();
          // A missing names list or entry prints nothing for a named line.
          if (line + 1 < names.size()) out.append(names[line + 1].view());
          return;
        }
      }
      return;
    }
    case P::GridAreaName: {
      const std::span<const TextRef> names = style.lists.grid_names.view();
      if (names.empty() || names[GridNameArea].length == 0) {
        out.append("auto");
      } else {
        out.append(names[GridNameArea].view());
      }
      return;
    }
    case P::BackgroundSize:
      if (keyword_of(paint.background_size_keyword) != K::None) {
        write_keyword(out, keyword_of(paint.background_size_keyword));
        return;
      }
      // Two lengths separated by a space, either of which may be auto or a calc() record.
      write_computed_length(out, style, paint.background_size.get(0));
      out.append(' ');
      write_computed_length(out, style, paint.background_size.get(1));
      return;
    case P::Transform:
      write_list_value(out, id, ListKind::Transforms, style.lists.transforms);
      return;
    case P::AspectRatio:
      // Either side not positive means auto, matching how apply_own stores auto as 0:0.
      if (layout.aspect_ratio[0] <= 0.0f || layout.aspect_ratio[1] <= 0.0f) {
        out.append("auto");
        return;
      }
      write_value(out, id,
                  Value::make_pair(Length{layout.aspect_ratio[0], Unit::None}, Length{layout.aspect_ratio[1], Unit::None}));
      return;
    case P::Translate:
      if (paint.translate_none) {
        out.append("none");
        return;
      }
      write_computed_length(out, style, paint.translate.get(0));
      out.append(' ');
      write_computed_length(out, style, paint.translate.get(1));
      return;
    case P::Rotate:
      if (paint.rotate_none) {
        out.append("none");
        return;
      }
      write_value(out, id, Value::make_number(paint.rotate));
      return;
    case P::Scale:
      if (paint.scale_none) {
        out.append("none");
        return;
      }
      write_value(out, id, Value::make_pair(Length{paint.scale[0], Unit::None}, Length{paint.scale[1], Unit::None}));
      return;
    case P::FontWeight:
      write_integer(out, layout.font_weight);
      return;
    case P::VerticalAlign:
      if (keyword_of(layout.vertical_align) != K::None) {
        write_keyword(out, keyword_of(layout.vertical_align));
      } else {
        write_computed_length(out, style, layout.text.get(TextVerticalAlign));
      }
      return;
    default:
      return;
  }
}

}  // namespace

// ================================================================== public

const ComputedStyle& initial_style() { return initial_record; }

// Compares every layout field, then checks that each group which can hold a Calc length refers to
// equal records in both styles.
bool layout_equal(const ComputedStyle& a, const ComputedStyle& b) {
  if (!(a.layout == b.layout)) return false;
  const LayoutStyle& l = a.layout;
  return same_calcs(a, b, l.size) && same_calcs(a, b, l.margin) && same_calcs(a, b, l.padding) &&
         same_calcs(a, b, l.inset) && same_calcs(a, b, l.margin_inline) && same_calcs(a, b, l.padding_inline) &&
         same_calcs(a, b, l.inset_inline) && same_calcs(a, b, l.border_inline_width) &&
         same_calcs(a, b, l.border_spacing) && same_calcs(a, b, l.gap) && same_calcs(a, b, l.flex_basis) &&
         same_calcs(a, b, l.text);
}

// Same scheme as layout_equal, for the paint groups that can hold Calc lengths.
bool paint_equal(const ComputedStyle& a, const ComputedStyle& b) {
  if (!(a.paint == b.paint)) return false;
  const PaintStyle& p = a.paint;
  return same_calcs(a, b, p.outline_offset) && same_calcs(a, b, p.radius) && same_calcs(a, b, p.translate) &&
         same_calcs(a, b, p.transform_origin) && same_calcs(a, b, p.object_position) &&
         same_calcs(a, b, p.background_position) && same_calcs(a, b, p.background_size);
}

// Each list is compared by block pointer first and then item by item.
bool lists_equal(const ComputedStyle& a, const ComputedStyle& b) {
  const StyleLists& x = a.lists;
  const StyleLists& y = b.lists;
  return same_list(x.transitions, y.transitions) && same_list(x.animations, y.animations) &&
         same_list(x.box_shadows, y.box_shadows) && same_list(x.text_shadows, y.text_shadows) &&
         same_list(x.background_images, y.background_images) && same_list(x.transforms, y.transforms) &&
         same_list(x.filters, y.filters) && same_list(x.backdrop_filters, y.backdrop_filters) &&
         same_list(x.grid_template_columns, y.grid_template_columns) &&
         same_list(x.grid_template_rows, y.grid_template_rows) &&
         same_list(x.grid_auto_columns, y.grid_auto_columns) && same_list(x.grid_auto_rows, y.grid_auto_rows) &&
         same_list(x.grid_template_areas, y.grid_template_areas) && same_list(x.grid_names, y.grid_names) &&
         same_list(x.font_families, y.font_families) && same_list(x.content, y.content) &&
         same_list(x.custom_properties, y.custom_properties) && same_list(x.pseudo_colors, y.pseudo_colors);
  // The calc() records are compared through the lengths that use them.
}

// A fresh Computer per call owns no blocks, so any calc record or custom property it stores first
// copies the style's current list.
ParseStatus apply_declaration(ComputedStyle& style, const ComputedStyle* parent, const Declaration& declaration,
                              StyleEnvironment& environment, dom::Arena& arena) {
  Computer computer(style, parent, environment, arena);
  return computer.apply(declaration);
}

ParseStatus resolve_current_color(ComputedStyle& style, dom::Arena& arena) {
  // The text colour is read once, so every slot marked currentcolor, and caret-color: auto, take
  // the same value.
  PaintStyle& paint = style.paint;
  const std::uint32_t color = paint.colors[ColorSlotColor];
  for (std::size_t slot = 0; slot < ColorSlotCount; ++slot) {
    if ((paint.current_colors >> slot) & 1u) paint.colors[slot] = color;
  }
  // Cleared so a second call finds nothing to replace, and formatting prints the resolved colours.
  paint.current_colors = 0;
  // caret-color: auto is the text colour.
  if ((paint.auto_colors >> ColorSlotCaret) & 1u) paint.colors[ColorSlotCaret] = color;
  // Each list is rebuilt only if it uses currentcolor; the first failure stops the rest and is
  // returned.
  ParseStatus status = resolve_shadows(arena, style.lists.box_shadows, color);
  if (status == ParseStatus::Ok) status = resolve_shadows(arena, style.lists.text_shadows, color);
  if (status == ParseStatus::Ok) status = resolve_filters(arena, style.lists.filters, color);
  if (status == ParseStatus::Ok) status = resolve_filters(arena, style.lists.backdrop_filters, color);
  if (status == ParseStatus::Ok) status = resolve_images(arena, style.lists.background_images, color);
  return status;
}

// The parent's inherited properties and custom-property list onto a fresh
// record. Only fails for memory: an inherited calc() record is copied.
static ParseStatus inherit_from(Computer& computer, ComputedStyle& style, const ComputedStyle* parent) {
  // Applies the inherit keyword to every inherited longhand through the Computer, so calc records
  // move into the new style. Invalid results are ignored and only a memory failure stops the loop.
  // The custom-property list is shared by block pointer.
  if (parent == nullptr) return ParseStatus::Ok;
  for (std::size_t i = 0; i < longhand_count; ++i) {
    const P id = static_cast<P>(i);
    if (!property_inherited(id)) continue;
    const ParseStatus status =
        computer.apply(Declaration{id, false, ShorthandId::Unknown, TextRef{}, Value::make_keyword(K::Inherit)});
    if (status == ParseStatus::OutOfMemory) return status;
  }
  style.lists.custom_properties = parent->lists.custom_properties;
  return ParseStatus::Ok;
}

ParseStatus compute_style(const ComputedStyle* parent, std::span<const Declaration> declarations,
                          StyleEnvironment& environment, dom::Arena& arena, ComputedStyle*& out) {
  // The record starts as a copy of the initial record, so every non-inherited property begins at
  // its initial value.
  Result<ComputedStyle*> record = arena.allocate_record<ComputedStyle>();
  if (!record.ok()) return ParseStatus::OutOfMemory;
  ComputedStyle& style = *record.value();
  style = initial_record;
  Computer computer(style, parent, environment, arena);
  if (inherit_from(computer, style, parent) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
  std::size_t customs = 0;
  for (const Declaration& declaration : declarations) {
    // Counting custom declarations first lets reserve_custom allocate the list and its index once.
    if (declaration.property == P::Custom) ++customs;
  }
  if (computer.reserve_custom(customs) != ParseStatus::Ok) return ParseStatus::OutOfMemory;

  // font-size first (em resolves against it) and direction (which the
  // inline sides depend on), then the rest; normal before important.
  for (int pass = 0; pass < 4; ++pass) {
    // Pass 0 applies early normal declarations, pass 1 early important ones, pass 2 the rest
    // normal and pass 3 the rest important. A later application overwrites an earlier one, so
    // important wins, and within a pass the later declaration wins.
    const bool early_pass = pass < 2;
    const bool important = (pass & 1) != 0;
    for (const Declaration& declaration : declarations) {
      const bool early = declaration.property == P::FontSize || declaration.property == P::Direction;
      if (early != early_pass || declaration.important != important) continue;
      // An invalid value drops only its own declaration.
      if (computer.apply(declaration) == ParseStatus::OutOfMemory) return ParseStatus::OutOfMemory;
    }
  }
  // Only a memory failure can make finish fail.
  if (computer.finish() != ParseStatus::Ok) return ParseStatus::OutOfMemory;
  out = &style;
  return ParseStatus::Ok;
}

// Builds the inherited starting record without declarations; the caller can then add declarations
// with apply_declaration and close the record with finish_style.
ParseStatus start_style(const ComputedStyle* parent, StyleEnvironment& environment, dom::Arena& arena,
                        ComputedStyle*& out) {
  Result<ComputedStyle*> record = arena.allocate_record<ComputedStyle>();
  if (!record.ok()) return ParseStatus::OutOfMemory;
  ComputedStyle& style = *record.value();
  style = initial_record;
  if (parent != nullptr) {
    Computer computer(style, parent, environment, arena);
    if (inherit_from(computer, style, parent) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
  }
  out = &style;
  return ParseStatus::Ok;
}

ParseStatus finish_style(ComputedStyle& style, StyleEnvironment& environment, dom::Arena& arena) {
  // finish never reads the parent, so none is given.
  Computer computer(style, nullptr, environment, arena);
  return computer.finish();
}

std::size_t format_computed(const ComputedStyle& style, PropertyId property, char* out, std::size_t capacity) {
  TextWriter writer(out, capacity);
  // Ids outside the longhand range write nothing and return 0.
  if (static_cast<std::int32_t>(property) < 0 || index_of(property) >= longhand_count) return 0;
  const Field& field = fields[index_of(property)];
  switch (field.kind) {
    case FieldKind::OwnCode: write_own(writer, style, property); break;
    case FieldKind::Keyword: write_keyword(writer, keyword_of(at<KeywordByte>(style, field.part, field.offset))); break;
    case FieldKind::Length: {
      const Length length = length_at(style, field);
      // A unitless line height is a factor of the font size and is printed as a bare number.
      if (property == P::LineHeight && length.unit == Unit::None) {
        writer.number(length.value);  // a factor of the font size
      } else if (property == P::LetterSpacing && length.unit == Unit::None) {
        writer.append("normal");
      } else {
        write_computed_length(writer, style, length);
      }
      break;
    }
    case FieldKind::Px: write_length(writer, Length{at<float>(style, field.part, field.offset), Unit::Px}); break;
    case FieldKind::Number: writer.number(at<float>(style, field.part, field.offset)); break;
    case FieldKind::Integer:
      if (property == P::LineClamp && style.layout.line_clamp == 0) {
        writer.append("none");
      } else {
        write_integer(writer, at<std::int32_t>(style, field.part, field.offset));
      }
      break;
    case FieldKind::Color: write_color_slot(writer, style.paint, field.offset); break;
    case FieldKind::Pair:
      write_computed_length(writer, style, length_at(style, field, 0));
      writer.append(' ');
      write_computed_length(writer, style, length_at(style, field, 1));
      break;
    case FieldKind::List: write_list_field(writer, style, property, field); break;
  }
  // The returned length is what the writer recorded for the formatted text.
  return writer.length();
}

}  // namespace dunmere::css
