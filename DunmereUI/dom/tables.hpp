#pragma once

// The engine's fixed vocabularies: known tag names with their parser flags,
// event type names, key codes and the bit sets stored in every node. The
// tables are constant data checked at compile time (ids in order, names
// sorted for bisection); the lookups never allocate and never fail, they
// answer "not found" instead.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dom/ascii.hpp"
#include "dunmere/types.hpp"

namespace dunmere {

// Event types, key codes, modifier bits and mouse buttons reach the
// application's callbacks; everything else here stays inside the engine
// (namespace dom).

// ---------------------------------------------------------------- node kinds

namespace dom {

enum class NodeType : std::uint8_t { DocumentRoot = 0, Element = 1, Text = 2 };

enum class InputKind : std::uint8_t {
  None = 0,
  Text = 1,
  Checkbox = 2,
  Radio = 3,
  Select = 4,
  Button = 5,
};

// Node dirty flags (8-bit). Descendant means "some node below is dirty", so
// a frame walks only the branches that need work.
enum DirtyBit : std::uint8_t {
  DirtyStyle = 1,
  DirtyLayout = 2,
  DirtyPaint = 4,
  DirtyDescendant = 8,
};

// Node state flags (16-bit). Checked doubles as "selected" for options; the
// bits above Checked belong to input handling.
enum StateBit : std::uint16_t {
  StateHover = 1,
  StateActive = 2,
  StateFocus = 4,
  StateDisabled = 8,
  StateChecked = 16,
};

// Generated kind (8-bit): zero for ordinary nodes. Every tree walk skips a
// node whose kind is non-zero.
enum GeneratedKind : std::uint8_t {
  GeneratedNone = 0,
  GeneratedMarker = 1,
  GeneratedBefore = 2,
  GeneratedAfter = 4,
};

}  // namespace dom

// ----------------------------------------------------------------- key codes

// The key code of a key that produces `character` (a code point): the
// character itself above 31, else None.
constexpr KeyCode key_code_for_character(std::uint32_t character) {
  return character > 31 ? static_cast<KeyCode>(character) : KeyCode::None;
}

// --------------------------------------------------------------------- tags

namespace dom {

enum class TagId : std::int16_t {
  None = -1,
  A = 0, Body, Br, Button, Caption, Col, Colgroup, Div, Footer,
  H1, H2, H3, H4, H5, H6, Head, Header, Hr, Html, Img, Input, Label, Li,
  Link, Main, Meta, Nav, Ol, Option, P, Script, Section, Select, Span,
  Style, Table, Tbody, Td, Textarea, Tfoot, Th, Thead, Title, Tr, Ul,
};

// Parser flags carried by each known tag.
enum TagFlag : std::uint8_t {
  TagVoid = 1,              // never has content, never opened
  TagRawText = 2,           // content up to the end tag is one text node
  TagEscapableRawText = 4,  // as raw text, with character references decoded
  TagHeadContent = 8,       // goes into head while nothing else is open
};

struct TagEntry {
  std::string_view name;  // lower case
  TagId id;
  std::uint8_t flags;
};

inline constexpr std::size_t tag_count = 45;
// Longer names are never known tags, so a lookup skips them unread.
inline constexpr std::size_t tag_name_max = 31;

// Indexed by id; the ids were given in name order, so the same array is the
// bisection index.
inline constexpr std::array<TagEntry, tag_count> tag_table{{
    {"a", TagId::A, 0},
    {"body", TagId::Body, 0},
    {"br", TagId::Br, TagVoid},
    {"button", TagId::Button, 0},
    {"caption", TagId::Caption, 0},
    {"col", TagId::Col, TagVoid},
    {"colgroup", TagId::Colgroup, 0},
    {"div", TagId::Div, 0},
    {"footer", TagId::Footer, 0},
    {"h1", TagId::H1, 0},
    {"h2", TagId::H2, 0},
    {"h3", TagId::H3, 0},
    {"h4", TagId::H4, 0},
    {"h5", TagId::H5, 0},
    {"h6", TagId::H6, 0},
    {"head", TagId::Head, 0},
    {"header", TagId::Header, 0},
    {"hr", TagId::Hr, TagVoid},
    {"html", TagId::Html, 0},
    {"img", TagId::Img, TagVoid},
    {"input", TagId::Input, TagVoid},
    {"label", TagId::Label, 0},
    {"li", TagId::Li, 0},
    {"link", TagId::Link, TagVoid | TagHeadContent},
    {"main", TagId::Main, 0},
    {"meta", TagId::Meta, TagVoid | TagHeadContent},
    {"nav", TagId::Nav, 0},
    {"ol", TagId::Ol, 0},
    {"option", TagId::Option, 0},
    {"p", TagId::P, 0},
    {"script", TagId::Script, TagRawText | TagHeadContent},
    {"section", TagId::Section, 0},
    {"select", TagId::Select, 0},
    {"span", TagId::Span, 0},
    {"style", TagId::Style, TagRawText | TagHeadContent},
    {"table", TagId::Table, 0},
    {"tbody", TagId::Tbody, 0},
    {"td", TagId::Td, 0},
    {"textarea", TagId::Textarea, TagEscapableRawText},
    {"tfoot", TagId::Tfoot, 0},
    {"th", TagId::Th, 0},
    {"thead", TagId::Thead, 0},
    {"title", TagId::Title, TagEscapableRawText | TagHeadContent},
    {"tr", TagId::Tr, 0},
    {"ul", TagId::Ul, 0},
}};

// The id of the tag named by `name` (ASCII A-Z compared as a-z, other bytes
// exactly), or TagId::None. A null name is allowed only with length 0.
TagId tag_lookup(const char* name, std::size_t length);

// The lower-case name and the parser flags of a known id; "" and 0 for
// TagId::None or anything out of range.
std::string_view tag_name(TagId id);
std::uint8_t tag_flags(TagId id);

}  // namespace dom

// ------------------------------------------------------------------- events

namespace dom {

struct EventEntry {
  std::string_view name;
  EventType type;
  bool bubbles;
};

inline constexpr std::size_t event_type_count = 22;

// Indexed by code - 1.
inline constexpr std::array<EventEntry, event_type_count> event_table{{
    {"click", EventType::Click, true},
    {"dblclick", EventType::DblClick, true},
    {"mousedown", EventType::MouseDown, true},
    {"mouseup", EventType::MouseUp, true},
    {"mousemove", EventType::MouseMove, true},
    {"mouseenter", EventType::MouseEnter, false},
    {"mouseleave", EventType::MouseLeave, false},
    {"wheel", EventType::Wheel, true},
    {"keydown", EventType::KeyDown, true},
    {"keyup", EventType::KeyUp, true},
    {"input", EventType::Input, true},
    {"change", EventType::Change, true},
    {"focus", EventType::Focus, false},
    {"blur", EventType::Blur, false},
    {"scroll", EventType::Scroll, false},
    {"resize", EventType::Resize, true},
    {"contextmenu", EventType::ContextMenu, true},
    {"activate", EventType::Activate, false},
    {"deactivate", EventType::Deactivate, false},
    {"compositionstart", EventType::CompositionStart, true},
    {"compositionupdate", EventType::CompositionUpdate, true},
    {"compositionend", EventType::CompositionEnd, true},
}};

// Event types in byte order of their names, for bisection.
inline constexpr std::array<EventType, event_type_count> event_name_index{{
    EventType::Activate, EventType::Blur, EventType::Change, EventType::Click,
    EventType::CompositionEnd, EventType::CompositionStart,
    EventType::CompositionUpdate, EventType::ContextMenu, EventType::DblClick,
    EventType::Deactivate, EventType::Focus, EventType::Input,
    EventType::KeyDown, EventType::KeyUp, EventType::MouseDown,
    EventType::MouseEnter, EventType::MouseLeave, EventType::MouseMove,
    EventType::MouseUp, EventType::Resize, EventType::Scroll, EventType::Wheel,
}};

// The type named exactly (case-sensitive) by `name`, or EventType::None. A
// null name is allowed only with length 0.
EventType event_type_lookup(const char* name, std::size_t length);

// Name and bubbling of a known type; "" and false for None or out of range.
std::string_view event_type_name(EventType type);
bool event_bubbles(EventType type);

}  // namespace dom

// Mouse events carry button and modifiers; key events carry key code and
// modifiers.
constexpr bool event_is_mouse(EventType type) {
  auto code = static_cast<std::int32_t>(type);
  return (code >= 1 && code <= 8) || type == EventType::ContextMenu;
}
constexpr bool event_is_key(EventType type) {
  return type == EventType::KeyDown || type == EventType::KeyUp;
}

// ------------------------------------------------- compile-time table checks

namespace dom::detail {

constexpr bool tags_in_order() {
  for (std::size_t i = 0; i < tag_count; ++i) {
    if (static_cast<std::size_t>(tag_table[i].id) != i) return false;
    if (tag_table[i].name.empty() || tag_table[i].name.size() > tag_name_max) return false;
    for (char c : tag_table[i].name)
      if (ascii_lower(c) != c) return false;
    if (i > 0 && !(tag_table[i - 1].name < tag_table[i].name)) return false;
  }
  return true;
}

constexpr bool events_in_order() {
  for (std::size_t i = 0; i < event_type_count; ++i)
    if (static_cast<std::size_t>(event_table[i].type) != i + 1) return false;
  return true;
}

// Sorted strictly by name, and every type appears exactly once.
constexpr bool event_index_sorted_and_complete() {
  std::array<bool, event_type_count + 1> seen{};
  for (std::size_t i = 0; i < event_type_count; ++i) {
    auto code = static_cast<std::size_t>(event_name_index[i]);
    if (code < 1 || code > event_type_count || seen[code]) return false;
    seen[code] = true;
    if (i > 0 && !(event_table[static_cast<std::size_t>(event_name_index[i - 1]) - 1].name <
                   event_table[code - 1].name))
      return false;
  }
  return true;
}

}  // namespace dom::detail

static_assert(dom::detail::tags_in_order(), "tag ids must follow the table and the names must be sorted");
static_assert(dom::detail::events_in_order(), "event codes must follow the table");
static_assert(dom::detail::event_index_sorted_and_complete(),
              "the event name index must list every type once, sorted by name");

}  // namespace dunmere
