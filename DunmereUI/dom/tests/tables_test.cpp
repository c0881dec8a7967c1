/*
 * Checks the engine's lookup tables against lists written out here. Tag names must map to fixed
 * ids and flag bits in any ASCII case, and event names must match exactly and map to fixed codes
 * with their bubbling and their mouse or key kind. Engine constants must keep their numbers.
 * Unknown names, null pointers, oversized lengths and out-of-range ids must answer None, an empty
 * name or zero. The static_asserts tie each list's length to the engine's count.
 */
#include "dom/tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace dunmere::dom {
namespace {

struct TagRow {
  const char* name;
  int id;
  unsigned flags;
};

// Written out independently of the engine's table, so a misplaced id, a
// missing flag or a misspelt name in either shows up here.
constexpr unsigned V = TagVoid, R = TagRawText, E = TagEscapableRawText, H = TagHeadContent;
// Ids run from 0 to 44 in the alphabetical order of the names. V, R, E and H stand for TagVoid,
// TagRawText, TagEscapableRawText and TagHeadContent, and can be combined with |.
const TagRow known_tags[] = {
    {"a", 0, 0},        {"body", 1, 0},      {"br", 2, V},        {"button", 3, 0},
    {"caption", 4, 0},  {"col", 5, V},       {"colgroup", 6, 0},  {"div", 7, 0},
    {"footer", 8, 0},   {"h1", 9, 0},        {"h2", 10, 0},       {"h3", 11, 0},
    {"h4", 12, 0},      {"h5", 13, 0},       {"h6", 14, 0},       {"head", 15, 0},
    {"header", 16, 0},  {"hr", 17, V},       {"html", 18, 0},     {"img", 19, V},
    {"input", 20, V},   {"label", 21, 0},    {"li", 22, 0},       {"link", 23, V | H},
    {"main", 24, 0},    {"meta", 25, V | H}, {"nav", 26, 0},      {"ol", 27, 0},
    {"option", 28, 0},  {"p", 29, 0},        {"script", 30, R | H}, {"section", 31, 0},
    {"select", 32, 0},  {"span", 33, 0},     {"style", 34, R | H}, {"table", 35, 0},
    {"tbody", 36, 0},   {"td", 37, 0},       {"textarea", 38, E}, {"tfoot", 39, 0},
    {"th", 40, 0},      {"thead", 41, 0},    {"title", 42, E | H}, {"tr", 43, 0},
    {"ul", 44, 0},
};
// If the engine's table gains or loses a tag, this stops compiling until the list matches.
static_assert(std::size(known_tags) == tag_count);

TagId lookup(std::string_view name) { return tag_lookup(name.data(), name.size()); }

std::string upper(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Every other letter upper case, so a lookup that only handles all-lower or
// all-upper names misses.
std::string mixed(std::string_view name) {
  std::string out(name);
  // Upper-cases the letters at even positions, for example "div" becomes "DiV".
  for (std::size_t i = 0; i < out.size(); i += 2)
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
  return out;
}

TEST(TagTable, EveryTagIsFoundByItsNameInAnyAsciiCaseWithItsIdAndFlags) {
  for (const TagRow& row : known_tags) {
    SCOPED_TRACE(row.name);
    for (const std::string& spelling : {std::string(row.name), upper(row.name), mixed(row.name)}) {
      SCOPED_TRACE(spelling);
      // All three spellings must give the same id, while tag_name always returns the lower-case
      // spelling from the list.
      EXPECT_EQ(static_cast<int>(lookup(spelling)), row.id);
    }
    const auto id = static_cast<TagId>(row.id);
    EXPECT_EQ(tag_name(id), row.name);
    EXPECT_EQ(tag_flags(id), row.flags);
  }
}

TEST(TagTable, NamesOutsideTheTableAreUnknown) {
  const std::string long_name(64, 'a');
  const std::string longer_name(100000, 'd');
  // Right length, right prefix: the longest known name padded to the limit
  // and one byte past it.
  const std::string at_limit = "colgroup" + std::string(tag_name_max - 8, 'x');
  const std::string past_limit = "textarea" + std::string(tag_name_max + 1 - 8, 'x');
  // Near misses, surrounding spaces, a NUL inside the given length, non-ASCII bytes and very long
  // names must all miss.
  const std::string_view cases[] = {
      "",        "b",        "h",         "h0",          "h7",     "heade",
      "headers", "divv",     "di",        "tablE2",      " div",   "div ",
      "custom-element",      "svg",       "d\xC4\xB0v",  "\xC1",   "ta-ble",
      std::string_view("div\0", 4),       long_name,     longer_name,
      at_limit,  past_limit,
  };
  for (std::string_view name : cases) {
    SCOPED_TRACE(std::string(name.substr(0, 40)));
    EXPECT_EQ(lookup(name), TagId::None);
  }
  // Bytes above 127 stay as they are: a fold that drops the top bit would
  // read these as "div".
  EXPECT_EQ(lookup("\xE4iv"), TagId::None);
  EXPECT_EQ(lookup("\xC4IV"), TagId::None);
  // An ASCII upper-case letter still folds, which shows the two misses above come from the high
  // bytes.
  EXPECT_EQ(lookup("P"), TagId::P);
}

TEST(TagTable, NullNameAndOutOfRangeIdsAnswerNothing) {
  EXPECT_EQ(tag_lookup(nullptr, 0), TagId::None);
  EXPECT_EQ(tag_lookup(nullptr, 3), TagId::None);
  // A length beyond 32 bits must not be cut down to a short known name.
  const char* div = "div";
  // Cut to 32 bits, this length would be 3 and match "div". Only 4 bytes are really there, so the
  // lookup must refuse on the full length before reading.
  EXPECT_EQ(tag_lookup(div, (std::size_t{1} << 32) + 3), TagId::None);
  // 45 equals tag_count, one past the last id 44; negative and large values must give an empty
  // name and no flags.
  for (int id : {-1, 45, 1000, -32768}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(tag_name(static_cast<TagId>(id)), "");
    EXPECT_EQ(tag_flags(static_cast<TagId>(id)), 0u);
  }
}

struct EventRow {
  const char* name;
  int code;
  bool bubbles;
  bool mouse;
};

// Codes start at 1, leaving 0 for None. mouseenter, mouseleave, focus, blur, scroll, activate and
// deactivate do not bubble.
const EventRow known_events[] = {
    {"click", 1, true, true},
    {"dblclick", 2, true, true},
    {"mousedown", 3, true, true},
    {"mouseup", 4, true, true},
    {"mousemove", 5, true, true},
    {"mouseenter", 6, false, true},
    {"mouseleave", 7, false, true},
    {"wheel", 8, true, true},
    {"keydown", 9, true, false},
    {"keyup", 10, true, false},
    {"input", 11, true, false},
    {"change", 12, true, false},
    {"focus", 13, false, false},
    {"blur", 14, false, false},
    {"scroll", 15, false, false},
    {"resize", 16, true, false},
    {"contextmenu", 17, true, true},
    {"activate", 18, false, false},
    {"deactivate", 19, false, false},
    {"compositionstart", 20, true, false},
    {"compositionupdate", 21, true, false},
    {"compositionend", 22, true, false},
};
static_assert(std::size(known_events) == event_type_count);

EventType lookup_event(std::string_view name) { return event_type_lookup(name.data(), name.size()); }

TEST(EventTable, EveryTypeIsFoundByItsExactNameWithItsCodeAndBubbling) {
  for (const EventRow& row : known_events) {
    SCOPED_TRACE(row.name);
    const EventType type = lookup_event(row.name);
    EXPECT_EQ(static_cast<int>(type), row.code);
    EXPECT_EQ(event_type_name(type), row.name);
    EXPECT_EQ(event_bubbles(type), row.bubbles);
    EXPECT_EQ(event_is_mouse(type), row.mouse);
    // Only keydown (9) and keyup (10) count as key events.
    EXPECT_EQ(event_is_key(type), row.code == 9 || row.code == 10);
  }
}

TEST(EventTable, NamesAreMatchedExactlyAndUnknownOnesAreRejected) {
  const std::string huge(100000, 'c');
  // Event names, unlike tag names, are case-sensitive. Prefixes of real names ("compositio",
  // "composition") and a NUL inside the length are rejected too.
  const std::string_view cases[] = {
      "",          "Click",  "CLICK",  "click ",  " click",      "clic",
      "clicks",    "mouse",  "compositio", "composition", "compositionEnd",
      "onclick",   "a",      "zzz",    std::string_view("click\0", 6),     huge,
  };
  for (std::string_view name : cases) {
    SCOPED_TRACE(std::string(name.substr(0, 40)));
    EXPECT_EQ(lookup_event(name), EventType::None);
  }
  EXPECT_EQ(event_type_lookup(nullptr, 0), EventType::None);
  EXPECT_EQ(event_type_lookup(nullptr, 5), EventType::None);
  // 0 is None and 23 is one past the last code, 22.
  for (int code : {0, 23, -1, 1000}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(event_type_name(static_cast<EventType>(code)), "");
    EXPECT_FALSE(event_bubbles(static_cast<EventType>(code)));
    EXPECT_FALSE(event_is_mouse(static_cast<EventType>(code)));
  }
}

// Values stored in nodes and handed to callers: they are part of the
// interface, so each is pinned to its number.
TEST(EngineConstants, BitsAndCodesHaveTheirFixedValues) {
  struct Row {
    const char* what;
    std::int64_t actual;
    std::int64_t expected;
  };
  // Values are widened to int64 so bit masks and enum values of any underlying type fit in one
  // table. The Dirty, State and Mod values are single bits that combine with | and are tested with
  // &. Space keeps its character code, and named keys start at 256.
  const Row rows[] = {
      {"dirty style", DirtyStyle, 1},
      {"dirty layout", DirtyLayout, 2},
      {"dirty paint", DirtyPaint, 4},
      {"dirty descendant", DirtyDescendant, 8},
      {"state hover", StateHover, 1},
      {"state active", StateActive, 2},
      {"state focus", StateFocus, 4},
      {"state disabled", StateDisabled, 8},
      {"state checked", StateChecked, 16},
      {"generated none", GeneratedNone, 0},
      {"modifier shift", ModShift, 1},
      {"modifier control", ModControl, 2},
      {"modifier alt", ModAlt, 4},
      {"modifier meta", ModMeta, 8},
      {"input none", static_cast<int>(InputKind::None), 0},
      {"input text", static_cast<int>(InputKind::Text), 1},
      {"input checkbox", static_cast<int>(InputKind::Checkbox), 2},
      {"input radio", static_cast<int>(InputKind::Radio), 3},
      {"input select", static_cast<int>(InputKind::Select), 4},
      {"input button", static_cast<int>(InputKind::Button), 5},
      {"node root", static_cast<int>(NodeType::DocumentRoot), 0},
      {"node element", static_cast<int>(NodeType::Element), 1},
      {"node text", static_cast<int>(NodeType::Text), 2},
      {"button left", static_cast<int>(MouseButton::Left), 0},
      {"button middle", static_cast<int>(MouseButton::Middle), 1},
      {"button right", static_cast<int>(MouseButton::Right), 2},
      {"key space", static_cast<int>(KeyCode::Space), 32},
      {"key backspace", static_cast<int>(KeyCode::Backspace), 256},
      {"key tab", static_cast<int>(KeyCode::Tab), 257},
      {"key enter", static_cast<int>(KeyCode::Enter), 258},
      {"key escape", static_cast<int>(KeyCode::Escape), 259},
      {"key delete", static_cast<int>(KeyCode::Delete), 260},
      {"key insert", static_cast<int>(KeyCode::Insert), 261},
      {"key home", static_cast<int>(KeyCode::Home), 262},
      {"key end", static_cast<int>(KeyCode::End), 263},
      {"key page up", static_cast<int>(KeyCode::PageUp), 264},
      {"key page down", static_cast<int>(KeyCode::PageDown), 265},
      {"key left", static_cast<int>(KeyCode::Left), 266},
      {"key right", static_cast<int>(KeyCode::Right), 267},
      {"key up", static_cast<int>(KeyCode::Up), 268},
      {"key down", static_cast<int>(KeyCode::Down), 269},
      {"key shift", static_cast<int>(KeyCode::Shift), 270},
      {"key control", static_cast<int>(KeyCode::Control), 271},
      {"key alt", static_cast<int>(KeyCode::Alt), 272},
      {"key meta", static_cast<int>(KeyCode::Meta), 273},
      {"key F1", static_cast<int>(KeyCode::F1), 274},
      {"key F12", static_cast<int>(KeyCode::F12), 285},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.actual, row.expected);
  }
  // The generated kinds are distinct and non-zero, so "skip if non-zero"
  // catches each of them.
  EXPECT_NE(GeneratedMarker, 0);
  EXPECT_NE(GeneratedBefore, 0);
  EXPECT_NE(GeneratedAfter, 0);
  EXPECT_NE(GeneratedMarker, GeneratedBefore);
  EXPECT_NE(GeneratedBefore, GeneratedAfter);
  EXPECT_NE(GeneratedMarker, GeneratedAfter);
}

TEST(EngineConstants, FunctionKeysAreConsecutiveAndCharactersKeepTheirCodes) {
  const KeyCode function_keys[] = {KeyCode::F1, KeyCode::F2, KeyCode::F3, KeyCode::F4,
                                   KeyCode::F5, KeyCode::F6, KeyCode::F7, KeyCode::F8,
                                   KeyCode::F9, KeyCode::F10, KeyCode::F11, KeyCode::F12};
  // F1 to F12 must be 274 to 285 with no gaps, so a function key's number can be found by adding
  // to F1.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(static_cast<int>(function_keys[i]), 274 + i) << "F" << i + 1;

  struct Row {
    std::uint32_t character;
    int code;
  };
  // Printable characters, including those above ASCII such as 0xE9 and 0x20AC, map to their own
  // code. Control characters below 32, including tab and 0, map to 0.
  const Row characters[] = {{' ', 32}, {'0', '0'}, {'9', '9'}, {'A', 'A'}, {'Z', 'Z'},
                            {0xE9, 0xE9}, {0x20AC, 0x20AC}, {31, 0}, {0, 0}, {'\t', 0}};
  for (const Row& row : characters) {
    SCOPED_TRACE(row.character);
    EXPECT_EQ(static_cast<int>(key_code_for_character(row.character)), row.code);
  }
}

}  // namespace
}  // namespace dunmere::dom
