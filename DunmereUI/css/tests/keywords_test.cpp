#include "css/keywords.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "css/tests/name_spellings.hpp"

namespace dunmere::css {
namespace {

using testing::spellings;

// Written out independently of the engine's table, in the order that fixes
// the ids: the computed style stores these numbers, so a keyword moved,
// dropped or inserted anywhere shows up as a wrong id here.
const char* const listed_keywords[] = {
    "none", "absolute", "alternate", "anywhere", "auto", "baseline", "block", "bold", "bolder", "border-box",
    "both", "break-all", "break-word", "capitalize", "center", "clip", "col-resize", "column", "contain",
    "content-box", "cover", "dashed", "decimal", "default", "disc", "dotted", "double", "circle", "square",
    "stable", "inside", "outside", "lower-alpha", "upper-alpha", "lower-roman", "upper-roman", "ease",
    "ease-in", "ease-in-out", "ease-out", "ellipsis", "end", "fill", "fixed", "flex", "flex-end",
    "flex-start", "flow-root", "forwards", "grid", "hidden", "infinite", "inherit", "initial", "inline",
    "inline-block", "inline-flex", "inline-grid", "italic", "keep-all", "move", "grab", "grabbing", "wait",
    "progress", "help", "crosshair", "ns-resize", "ew-resize", "nesw-resize", "nwse-resize", "row-resize",
    "zoom-in", "zoom-out", "copy", "alias", "cell", "context-menu", "all-scroll", "no-drop", "vertical-text",
    "n-resize", "s-resize", "e-resize", "w-resize", "left", "lighter", "list-item", "middle", "sub", "super",
    "text-top", "text-bottom", "line-through", "linear", "lowercase", "no-repeat", "normal", "not-allowed",
    "nowrap", "pointer", "pre", "pre-wrap", "pre-line", "relative", "repeat", "repeat-x", "repeat-y", "right",
    "row", "row-reverse", "column-reverse", "wrap-reverse", "scroll", "self-end", "self-start", "solid",
    "space-around", "space-between", "space-evenly", "start", "static", "sticky", "stretch", "text", "top",
    "bottom", "transparent", "underline", "unset", "uppercase", "table", "inline-table", "table-row",
    "table-cell", "table-row-group", "table-header-group", "table-footer-group", "table-caption",
    "table-column", "table-column-group", "collapse", "separate", "-webkit-box", "all", "visible", "wrap",
    "ltr", "rtl", "isolate", "plaintext",
};
static_assert(std::size(listed_keywords) == keyword_count);

KeywordId lookup(std::string_view name) { return keyword_lookup(name.data(), name.size()); }

TEST(KeywordTable, EveryKeywordIdIsItsPositionInTheListInAnyAsciiCase) {
  for (std::size_t id = 0; id < keyword_count; ++id) {
    const std::string_view name = listed_keywords[id];
    SCOPED_TRACE(name);
    EXPECT_EQ(keyword_name(static_cast<KeywordId>(id)), name);
    for (const std::string& spelling : spellings(name)) {
      SCOPED_TRACE(spelling);
      EXPECT_EQ(static_cast<int>(lookup(spelling)), static_cast<int>(id));
    }
  }
}

TEST(KeywordTable, NameIndexListsEveryIdOnceInByteOrder) {
  bool seen[keyword_count] = {};
  for (std::size_t i = 0; i < keyword_count; ++i) {
    const auto id = static_cast<std::size_t>(keyword_name_index[i]);
    ASSERT_LT(id, keyword_count);
    EXPECT_FALSE(seen[id]) << keyword_names[id];
    seen[id] = true;
    if (i > 0) {
      EXPECT_LT(keyword_names[static_cast<std::size_t>(keyword_name_index[i - 1])], keyword_names[id]);
    }
  }
}

TEST(KeywordTable, LongestNameBoundsTheLookup) {
  std::size_t longest = 0;
  for (const char* name : listed_keywords) longest = std::max(longest, std::string_view(name).size());
  EXPECT_EQ(keyword_name_max, longest);
}

TEST(KeywordTable, WordsThatAreNotKeywordsAreUnknown) {
  const std::string too_long = std::string("table-column-group") + "x";
  const std::string_view rows[] = {
      "",
      "non",                         // a prefix of a keyword
      "nonee",                       // a keyword with one byte more
      "inline block",                // the space is not a hyphen
      "webkit-box",                  // the leading hyphen matters
      "-moz-box",
      "currentcolor",                // a colour, not a keyword
      too_long,                      // longer than any keyword
      std::string_view("auto\0", 5),  // an embedded zero byte
      "\xE2\x84\xAA" "eep-all",       // KELVIN SIGN does not fold to k
      "\xC4\xB0nherit",              // nor LATIN CAPITAL I WITH DOT to i
      "aut\xCF\x8C",
  };
  for (std::string_view name : rows) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(lookup(name), KeywordId::Unknown);
  }
  EXPECT_EQ(keyword_lookup(nullptr, 0), KeywordId::Unknown);
  EXPECT_EQ(lookup(std::string(4096, 'a')), KeywordId::Unknown);
}

TEST(KeywordTable, NamesOfIdsOutsideTheTableAreEmpty) {
  EXPECT_EQ(keyword_name(KeywordId::Unknown), "");
  EXPECT_EQ(keyword_name(static_cast<KeywordId>(keyword_count)), "");
  EXPECT_EQ(keyword_name(static_cast<KeywordId>(-200)), "");
}

TEST(KeywordSet, HoldsExactlyTheIdsAddedAcrossEveryWord) {
  // The first, last and word-boundary ids, where an off-by-one in the bit
  // arithmetic would land.
  const KeywordId members[] = {KeywordId::None, static_cast<KeywordId>(63), static_cast<KeywordId>(64),
                               static_cast<KeywordId>(127), static_cast<KeywordId>(128), KeywordId::Plaintext};
  KeywordSet set;
  for (KeywordId id : members) set.add(id);
  set.add(KeywordId::Unknown).add(static_cast<KeywordId>(keyword_count));  // out of range: ignored
  EXPECT_EQ(set.size(), std::size(members));
  for (std::size_t id = 0; id < keyword_count; ++id) {
    const bool expected = std::find(std::begin(members), std::end(members), static_cast<KeywordId>(id)) !=
                          std::end(members);
    EXPECT_EQ(set.contains(static_cast<KeywordId>(id)), expected) << id;
  }
  EXPECT_FALSE(set.contains(KeywordId::Unknown));
  EXPECT_FALSE(set.contains(static_cast<KeywordId>(keyword_count)));
}

}  // namespace
}  // namespace dunmere::css
