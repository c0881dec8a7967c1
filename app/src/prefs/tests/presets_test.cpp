/*
 * Tests converting preset area sizes between comma-separated "WxH" text and AreaSize lists, and
 * loading and saving them through a FakePrefStore. parse_presets drops each malformed item but
 * keeps the valid ones around it, and format_presets writes a compact text that parses back
 * unchanged. load_presets uses the presets text whenever it is stored as a string. Otherwise it
 * builds three sizes from width_N and height_N DWORDs, each with a fixed default.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prefs/presets.hpp"
#include "prefs/tests/fake_pref_store.hpp"

namespace zm {
namespace {

using test::FakePrefStore;
using Sizes = std::vector<AreaSize>;

// Blanks and tabs around numbers and separators, a leading + and leading zeros are accepted. Zero,
// negatives, values above 2147483647, inner spaces, decimals, a missing side or a third dimension
// reject only that item.
TEST(ParsePresets, Table) {
  struct Case {
    const char* text;
    Sizes expected;
  };
  const Case cases[] = {
      {" 800 x 600 ,abc,0x5,1024x768", {{800, 600}, {1024, 768}}},
      {"", {}},
      {"640x480,800x600", {{640, 480}, {800, 600}}},
      {"\t640\tx\t480\t", {{640, 480}}},
      {",,,", {}},
      {"640x480,,800x600,", {{640, 480}, {800, 600}}},
      {"+640x+480", {{640, 480}}},
      {"1x1", {{1, 1}}},
      {"0x1,1x0,-5x10,10x-5", {}},
      {"2147483647x2147483647", {{2147483647, 2147483647}}},
      // Out of the 32-bit range: rejected, never wrapped or clamped into a size.
      {"2147483648x10,10x4294967297,99999999999999999999x5", {}},
      {"4294967296x480", {}},
      {"-2147483648x5,-2147483649x5", {}},
      {"640x480x3", {}},
      {"x480,640x,640,x", {}},
      {"6 40x480,640x4 80", {}},
      {"+x5,5x-,--5x5,+-5x5,5.0x5,5ex5", {}},
      {"0640x0480", {{640, 480}}},
      {"640 x 480 , abc , 12x34", {{640, 480}, {12, 34}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(parse_presets(c.text), c.expected);
  }
}

TEST(FormatPresets, CompactTextThatParsesBack) {
  EXPECT_EQ(format_presets({}), "");
  EXPECT_EQ(format_presets({{640, 480}}), "640x480");
  EXPECT_EQ(format_presets({{640, 480}, {800, 600}}), "640x480,800x600");
  const Sizes many = {{1, 1}, {2147483647, 3}, {1920, 1080}};
  EXPECT_EQ(parse_presets(format_presets(many)), many);
}

// Missing legacy values give 320x240, 640x480 and 720x480; width_2 = 1280 and height_3 = 720
// change just those sides, and a text width_1 counts as missing.
TEST(LoadPresets, LegacyPairsWhenPresetsIsMissing) {
  FakePrefStore fresh;
  EXPECT_EQ(load_presets(fresh), (Sizes{{320, 240}, {640, 480}, {720, 480}}));

  FakePrefStore edited;
  edited.put_pref_dword("width_2", 1280);
  edited.put_pref_dword("height_3", 720);
  edited.put_string(kPrefsKey, "width_1", "999");  // wrong type: its default
  EXPECT_EQ(load_presets(edited), (Sizes{{320, 240}, {1280, 480}, {720, 720}}));
  EXPECT_TRUE(edited.changes().empty());
}

// A stored presets string, even empty or unparsable, is used as it is, and no legacy value is
// read: every recorded call names presets.
TEST(LoadPresets, PresentTextWinsEvenWhenEmpty) {
  FakePrefStore store;
  store.put_pref_dword("width_1", 111);
  store.put_string(kPrefsKey, "presets", "");
  EXPECT_EQ(load_presets(store), Sizes{});
  for (const auto& call : store.calls()) EXPECT_EQ(call.name, "presets");

  store.put_string(kPrefsKey, "presets", "abc");
  EXPECT_EQ(load_presets(store), Sizes{});
  store.put_string(kPrefsKey, "presets", " 800 x 600 ,abc,0x5,1024x768");
  EXPECT_EQ(load_presets(store), (Sizes{{800, 600}, {1024, 768}}));
}

TEST(LoadPresets, PresetsOfAnotherTypeFallBackToLegacy) {
  FakePrefStore store;
  store.put_pref_dword("presets", 5);
  EXPECT_EQ(load_presets(store).size(), 3u);
}

// The first save writes the legacy list plus the new size as one presets string, which from then
// on takes precedence over the legacy values.
TEST(SavePresets, LegacyListIsWrittenOutOnFirstSave) {
  FakePrefStore store;
  store.put_pref_dword("width_1", 400);
  Sizes list = load_presets(store);
  list.push_back({1920, 1080});
  EXPECT_TRUE(save_presets(store, list));
  auto v = store.get(kPrefsKey, "presets");
  ASSERT_TRUE(v && v->type == FakePrefStore::Type::String);
  EXPECT_EQ(v->text, "400x240,640x480,720x480,1920x1080");
  EXPECT_EQ(load_presets(store), list);

  // Removing every preset leaves an empty text, which must not bring the
  // legacy pairs back.
  EXPECT_TRUE(save_presets(store, {}));
  EXPECT_EQ(load_presets(store), Sizes{});
}

}  // namespace
}  // namespace zm
