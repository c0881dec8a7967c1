/*
 * Defines the keyword ids, their names indexed by id, the same ids ordered by name, and a bit set
 * of ids. keyword_lookup lowers its input into a buffer of keyword_name_max bytes and bisects
 * keyword_name_index, comparing through keyword_names; keyword_name reads keyword_names directly.
 * KeywordSet keeps one bit per id in a fixed array, so sets can be built and compared in constant
 * expressions. The static_asserts at the end tie the enum, keyword_count and both tables together,
 * so adding a keyword means changing all four or the build fails.
 */
#pragma once

// The CSS keywords the engine knows. Keyword-valued properties are stored
// as these ids in the computed style, so the ids are fixed by the order of
// the list below (it is not alphabetical and must not be re-sorted); a
// separate index in byte order of the names serves the bisection. Both are
// constant data checked at compile time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dom/sorted.hpp"

namespace dunmere::css {

// Held in 16 bits with Unknown as -1, so a miss fits the same type. The explicit value at the
// start of each row restates the position reached so far. keyword_names is indexed by id, so a
// keyword inserted anywhere but after Plaintext renumbers every later id.
enum class KeywordId : std::int16_t {
  Unknown = -1,
  None = 0, Absolute, Alternate, Anywhere, Auto, Baseline, Block, Bold, Bolder, BorderBox, Both,
  BreakAll = 11, BreakWord, Capitalize, Center, Clip, ColResize, Column, Contain, ContentBox, Cover,
  Dashed = 21, Decimal, Default, Disc, Dotted, Double, Circle, Square, Stable, Inside, Outside,
  LowerAlpha = 32, UpperAlpha, LowerRoman, UpperRoman, Ease, EaseIn, EaseInOut, EaseOut, Ellipsis,
  End = 41, Fill, Fixed, Flex, FlexEnd, FlexStart, FlowRoot, Forwards, Grid, Hidden, Infinite,
  Inherit = 52, Initial, Inline, InlineBlock, InlineFlex, InlineGrid, Italic, KeepAll, Move, Grab,
  Grabbing = 62, Wait, Progress, Help, Crosshair, NsResize, EwResize, NeswResize, NwseResize,
  RowResize = 71, ZoomIn, ZoomOut, Copy, Alias, Cell, ContextMenu, AllScroll, NoDrop, VerticalText,
  NResize = 81, SResize, EResize, WResize, Left, Lighter, ListItem, Middle, Sub, Super, TextTop,
  TextBottom = 92, LineThrough, Linear, Lowercase, NoRepeat, Normal, NotAllowed, Nowrap, Pointer,
  Pre = 101, PreWrap, PreLine, Relative, Repeat, RepeatX, RepeatY, Right, Row, RowReverse,
  ColumnReverse = 111, WrapReverse, Scroll, SelfEnd, SelfStart, Solid, SpaceAround, SpaceBetween,
  SpaceEvenly = 119, Start, Static, Sticky, Stretch, Text, Top, Bottom, Transparent, Underline,
  Unset = 129, Uppercase, Table, InlineTable, TableRow, TableCell, TableRowGroup, TableHeaderGroup,
  TableFooterGroup = 137, TableCaption, TableColumn, TableColumnGroup, Collapse, Separate,
  WebkitBox = 143, All, Visible, Wrap, Ltr, Rtl, Isolate, Plaintext,
};

// Must equal Plaintext + 1 (checked below) and sizes both tables. If it is raised without adding a
// name, the new slots of keyword_names are empty views and those of keyword_name_index are None,
// which the well-formed and sorted-and-complete checks then reject.
inline constexpr std::size_t keyword_count = 151;

// Indexed by id.
inline constexpr std::array<std::string_view, keyword_count> keyword_names{{
    "none", "absolute", "alternate", "anywhere", "auto", "baseline", "block", "bold", "bolder",
    "border-box", "both", "break-all", "break-word", "capitalize", "center", "clip", "col-resize",
    "column", "contain", "content-box", "cover", "dashed", "decimal", "default", "disc", "dotted",
    "double", "circle", "square", "stable", "inside", "outside", "lower-alpha", "upper-alpha",
    "lower-roman", "upper-roman", "ease", "ease-in", "ease-in-out", "ease-out", "ellipsis", "end",
    "fill", "fixed", "flex", "flex-end", "flex-start", "flow-root", "forwards", "grid", "hidden",
    "infinite", "inherit", "initial", "inline", "inline-block", "inline-flex", "inline-grid",
    "italic", "keep-all", "move", "grab", "grabbing", "wait", "progress", "help", "crosshair",
    "ns-resize", "ew-resize", "nesw-resize", "nwse-resize", "row-resize", "zoom-in", "zoom-out",
    "copy", "alias", "cell", "context-menu", "all-scroll", "no-drop", "vertical-text", "n-resize",
    "s-resize", "e-resize", "w-resize", "left", "lighter", "list-item", "middle", "sub", "super",
    "text-top", "text-bottom", "line-through", "linear", "lowercase", "no-repeat", "normal",
    "not-allowed", "nowrap", "pointer", "pre", "pre-wrap", "pre-line", "relative", "repeat",
    "repeat-x", "repeat-y", "right", "row", "row-reverse", "column-reverse", "wrap-reverse",
    "scroll", "self-end", "self-start", "solid", "space-around", "space-between", "space-evenly",
    "start", "static", "sticky", "stretch", "text", "top", "bottom", "transparent", "underline",
    "unset", "uppercase", "table", "inline-table", "table-row", "table-cell", "table-row-group",
    "table-header-group", "table-footer-group", "table-caption", "table-column",
    "table-column-group", "collapse", "separate", "-webkit-box", "all", "visible", "wrap", "ltr",
    "rtl", "isolate", "plaintext",
}};

// Ids in byte order of their names, for bisection.
inline constexpr std::array<KeywordId, keyword_count> keyword_name_index = [] {
  using K = KeywordId;
  // Byte order puts '-' (0x2D) before every letter, so "-webkit-box" comes first, "col-resize"
  // before "collapse" and "e-resize" before "ease". A name that is a prefix of another comes
  // first, as "all" before "all-scroll". A new keyword goes in at its byte-order place.
  return std::array<KeywordId, keyword_count>{{
      K::WebkitBox, K::Absolute, K::Alias, K::All, K::AllScroll, K::Alternate, K::Anywhere, K::Auto,
      K::Baseline, K::Block, K::Bold, K::Bolder, K::BorderBox, K::Both, K::Bottom, K::BreakAll,
      K::BreakWord, K::Capitalize, K::Cell, K::Center, K::Circle, K::Clip, K::ColResize, K::Collapse,
      K::Column, K::ColumnReverse, K::Contain, K::ContentBox, K::ContextMenu, K::Copy, K::Cover,
      K::Crosshair, K::Dashed, K::Decimal, K::Default, K::Disc, K::Dotted, K::Double, K::EResize,
      K::Ease, K::EaseIn, K::EaseInOut, K::EaseOut, K::Ellipsis, K::End, K::EwResize, K::Fill,
      K::Fixed, K::Flex, K::FlexEnd, K::FlexStart, K::FlowRoot, K::Forwards, K::Grab, K::Grabbing,
      K::Grid, K::Help, K::Hidden, K::Infinite, K::Inherit, K::Initial, K::Inline, K::InlineBlock,
      K::InlineFlex, K::InlineGrid, K::InlineTable, K::Inside, K::Isolate, K::Italic, K::KeepAll,
      K::Left, K::Lighter, K::LineThrough, K::Linear, K::ListItem, K::LowerAlpha, K::LowerRoman,
      K::Lowercase, K::Ltr, K::Middle, K::Move, K::NResize, K::NeswResize, K::NoDrop, K::NoRepeat,
      K::None, K::Normal, K::NotAllowed, K::Nowrap, K::NsResize, K::NwseResize, K::Outside,
      K::Plaintext, K::Pointer, K::Pre, K::PreLine, K::PreWrap, K::Progress, K::Relative, K::Repeat,
      K::RepeatX, K::RepeatY, K::Right, K::Row, K::RowResize, K::RowReverse, K::Rtl, K::SResize,
      K::Scroll, K::SelfEnd, K::SelfStart, K::Separate, K::Solid, K::SpaceAround, K::SpaceBetween,
      K::SpaceEvenly, K::Square, K::Stable, K::Start, K::Static, K::Sticky, K::Stretch, K::Sub,
      K::Super, K::Table, K::TableCaption, K::TableCell, K::TableColumn, K::TableColumnGroup,
      K::TableFooterGroup, K::TableHeaderGroup, K::TableRow, K::TableRowGroup, K::Text, K::TextBottom,
      K::TextTop, K::Top, K::Transparent, K::Underline, K::Unset, K::UpperAlpha, K::UpperRoman,
      K::Uppercase, K::VerticalText, K::Visible, K::WResize, K::Wait, K::Wrap, K::WrapReverse,
      K::ZoomIn, K::ZoomOut,
  }};
}();

namespace detail {

// Evaluated at compile time over the names. The longest here are the 18-byte table group names
// such as "table-footer-group", so the lookup buffer is 18 bytes.
constexpr std::size_t longest_keyword_name() {
  std::size_t longest = 0;
  for (std::string_view name : keyword_names) longest = name.size() > longest ? name.size() : longest;
  return longest;
}

}  // namespace detail

// Longer words are never keywords, so a lookup skips them unread.
inline constexpr std::size_t keyword_name_max = detail::longest_keyword_name();

// The keyword spelt `name` with ASCII A-Z compared as a-z (other bytes
// exactly), or KeywordId::Unknown. A null name is allowed only with length 0.
KeywordId keyword_lookup(const char* name, std::size_t length);

// The lower-case name of a keyword; "" for Unknown or anything out of range.
std::string_view keyword_name(KeywordId id);

// A set of keyword ids, one bit per id; constant-evaluable so the
// per-property sets can be tables.
class KeywordSet {
 public:
  constexpr KeywordSet() = default;

  // Ids outside 0..keyword_count-1, Unknown included, are ignored. Returning *this lets constant
  // tables chain adds. For example, id 70 (NwseResize) sets bit 6 of word 1.
  constexpr KeywordSet& add(KeywordId id) {
    if (in_range(id)) words_[index(id) / 64] |= std::uint64_t{1} << (index(id) % 64);
    return *this;
  }

  // Unknown and out-of-range ids are never members.
  constexpr bool contains(KeywordId id) const {
    return in_range(id) && (words_[index(id) / 64] >> (index(id) % 64) & 1U) != 0;
  }

  // word &= word - 1 clears the lowest set bit, so each word takes one step per member.
  constexpr std::size_t size() const {
    std::size_t count = 0;
    for (std::uint64_t word : words_)
      for (; word != 0; word &= word - 1) ++count;
    return count;
  }

  // Compares the words. add never sets bits past keyword_count, so two sets holding the same ids
  // compare equal.
  friend constexpr bool operator==(const KeywordSet&, const KeywordSet&) = default;

 private:
  // Unknown (-1) fails the sign test; any id at or past keyword_count fails the second test.
  static constexpr bool in_range(KeywordId id) {
    return static_cast<std::int32_t>(id) >= 0 && static_cast<std::size_t>(id) < keyword_count;
  }
  static constexpr std::size_t index(KeywordId id) { return static_cast<std::size_t>(id); }

  // (151 + 63) / 64 = 3 words, or 192 bits, of which the top 41 are unused.
  std::array<std::uint64_t, (keyword_count + 63) / 64> words_{};
};

// ------------------------------------------------- compile-time table checks

namespace detail {

// Table names must be lower-case a-z or '-'. keyword_lookup lowers its input before comparing, so
// an upper-case name in the table could never match.
constexpr bool is_lower_keyword_text(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  return true;
}

constexpr bool keyword_names_well_formed() {
  for (std::size_t i = 0; i < keyword_count; ++i)
    if (!is_lower_keyword_text(keyword_names[i])) return false;
  return true;
}

// Sorted strictly by name (which also rules out two ids with one name), and
// every id appears exactly once.
constexpr bool keyword_index_sorted_and_complete() {
  std::array<bool, keyword_count> seen{};
  for (std::size_t i = 0; i < keyword_count; ++i) {
    const auto id = static_cast<std::int32_t>(keyword_name_index[i]);
    // keyword_count distinct in-range ids must cover every id, so refusing repeats and
    // out-of-range ids is enough to prove completeness.
    if (id < 0 || static_cast<std::size_t>(id) >= keyword_count || seen[static_cast<std::size_t>(id)]) return false;
    seen[static_cast<std::size_t>(id)] = true;
    // string_view compares by byte value, which is the same order the bisection in keyword_lookup
    // searches.
    if (i > 0 && !(keyword_names[static_cast<std::size_t>(keyword_name_index[i - 1])] <
                   keyword_names[static_cast<std::size_t>(id)]))
      return false;
  }
  return true;
}

// Shared by this module's name tables.
using dom::find_sorted;

}  // namespace detail

// Together with the two checks below, this ties the enum, keyword_count and both tables to one
// another at compile time.
static_assert(static_cast<std::size_t>(KeywordId::Plaintext) + 1 == keyword_count,
              "the keyword ids must run without gaps up to the last listed keyword");
static_assert(detail::keyword_names_well_formed(), "keyword names are non-empty, lower case a-z and '-'");
static_assert(detail::keyword_index_sorted_and_complete(),
              "the keyword name index must list every id once, sorted by name");

}  // namespace dunmere::css
