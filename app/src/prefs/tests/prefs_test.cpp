/*
 * Tests preference loading, storing, reset, autostart, the Print Screen key and OCR language
 * selection, all against a FakePrefStore that keeps values in memory and records the operations
 * made on it. Each test builds a fresh store, seeds only the values its case needs, and runs one
 * function. It then compares the resulting Prefs record, the recorded calls or the list of
 * changes. fresh_user_prefs is the baseline for every expectation, so a case states only the
 * fields it expects to differ. desktop_fn returns a fixed desktop path and can count how often
 * load_prefs asks for it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "prefs/autostart.hpp"
#include "prefs/load.hpp"
#include "prefs/presets.hpp"
#include "prefs/tests/fake_pref_store.hpp"

namespace zm {
namespace {

using test::FakePrefStore;
using Op = FakePrefStore::Op;

// Every desktop_fn call returns this path, and fresh_user_prefs expects it, so a result equal to
// it shows the lookup supplied the path.
constexpr const char* kDesktop = "C:\\Users\\ann\\Desktop";

// When calls is given, each invocation increments it, which lets a test check how often load_prefs
// used the lookup: 1 for a missing path, 0 for a stored one.
DesktopFolderFn desktop_fn(int* calls = nullptr) {
  return [calls] {
    if (calls) ++*calls;
    return std::string(kDesktop);
  };
}

// What a user who never changed anything gets, spelled out value by value.
Prefs fresh_user_prefs() {
  Prefs p;
  p.path = kDesktop;
  p.area = AreaKind::FullScreen;
  p.saveto = SaveTo::Png;
  // Both qualities are indices, not percents; jpeg index 1 maps to 90 through kQualityPercents, as
  // FreshUserGetsEveryDefault checks.
  p.jpeg_quality = 1;
  p.webp_quality = 1;
  p.record_limit = 0;
  p.anim_fps = 10;
  p.color_model = 1;
  p.area_color = 0x3D84DD;
  p.audio = false;
  p.mouse = true;
  p.mouse_rec = true;
  p.autocopy = false;
  p.ffmpeg_log = false;
  // Sequence1's stored number is 1, which is why storing append = 1 in AcceptanceRules leaves the
  // record equal to the defaults.
  p.append = FileNaming::Sequence1;
  p.sound = SoundTiming::Before;
  return p;
}

// An empty store must yield the full default record and no changes, so falling back never writes
// the defaults into the store.
TEST(LoadPrefs, FreshUserGetsEveryDefault) {
  FakePrefStore store;
  EXPECT_EQ(load_prefs(store, desktop_fn()), fresh_user_prefs());
  EXPECT_EQ(kQualityPercents[fresh_user_prefs().jpeg_quality], 90u);
  EXPECT_TRUE(store.changes().empty());
}

// Only a missing path, or one stored as a DWORD, triggers the desktop lookup; an existing empty
// string is kept as it is rather than replaced.
TEST(LoadPrefs, DesktopIsAskedOnlyWhenPathIsMissing) {
  struct Case {
    const char* what;
    std::function<void(FakePrefStore&)> setup;
    std::string expected_path;
    int desktop_calls;
  };
  const Case cases[] = {
      {"missing", [](FakePrefStore&) {}, kDesktop, 1},
      {"set", [](FakePrefStore& s) { s.put_string(kPrefsKey, "path", "D:\\Caps"); }, "D:\\Caps", 0},
      {"present but empty", [](FakePrefStore& s) { s.put_string(kPrefsKey, "path", ""); }, "", 0},
      {"stored as DWORD", [](FakePrefStore& s) { s.put_pref_dword("path", 5); }, kDesktop, 1},
  };
  // Each case gets its own store and counter, so a call left over from one case can't satisfy the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrefStore store;
    c.setup(store);
    int calls = 0;
    EXPECT_EQ(load_prefs(store, desktop_fn(&calls)).path, c.expected_path);
    EXPECT_EQ(calls, c.desktop_calls);
  }
}

// An empty result from the lookup, or a null lookup, leaves path empty instead of failing; the
// second call covers the null callback.
TEST(LoadPrefs, UnresolvableDesktopGivesEmptyPath) {
  FakePrefStore store;
  EXPECT_EQ(load_prefs(store, [] { return std::string(); }).path, "");
  EXPECT_EQ(load_prefs(store, nullptr).path, "");
}

// One stored value at a time; the whole record is compared so that a value
// landing in the wrong field is caught too.
TEST(LoadPrefs, AcceptanceRules) {
  // name is the stored value's name, stored is its DWORD, and expect edits the defaults into the
  // record load_prefs must return; an empty expect means the value is rejected.
  struct Case {
    const char* name;
    std::uint32_t stored;
    std::function<void(Prefs&)> expect;
  };
  // Rejected and accepted values are paired per field. For example, record_limit 45, 31 and
  // 0xFFFFFFFF keep 0 while 30, 60, 120 and 240 are taken. color_model 0 and 5 keep 1 while 4 is
  // taken, and area 7 keeps FullScreen. Booleans read any nonzero as true, so audio 0xFFFFFFFF and
  // autocopy 2 become true, while mouse 5 and append 1 simply match defaults they already have.
  const Case cases[] = {
      {"record_limit", 45, [](Prefs&) {}},
      {"record_limit", 31, [](Prefs&) {}},
      {"record_limit", 0xFFFFFFFF, [](Prefs&) {}},
      {"record_limit", 30, [](Prefs& p) { p.record_limit = 30; }},
      {"record_limit", 60, [](Prefs& p) { p.record_limit = 60; }},
      {"record_limit", 120, [](Prefs& p) { p.record_limit = 120; }},
      {"record_limit", 240, [](Prefs& p) { p.record_limit = 240; }},
      {"anim_fps", 12, [](Prefs&) {}},
      {"anim_fps", 0, [](Prefs&) {}},
      {"anim_fps", 15, [](Prefs& p) { p.anim_fps = 15; }},
      {"anim_fps", 20, [](Prefs& p) { p.anim_fps = 20; }},
      {"area_color", 0xFF0000, [](Prefs&) {}},
      {"area_color", 0x3D84DE, [](Prefs&) {}},
      {"area_color", 0x2E9E5B, [](Prefs& p) { p.area_color = 0x2E9E5B; }},
      {"area_color", 0x2B2B2B, [](Prefs& p) { p.area_color = 0x2B2B2B; }},
      {"color_model", 0, [](Prefs&) {}},
      {"color_model", 5, [](Prefs&) {}},
      {"color_model", 4, [](Prefs& p) { p.color_model = 4; }},
      {"saveto", 13, [](Prefs&) {}},
      {"saveto", 12, [](Prefs& p) { p.saveto = SaveTo::WebPVideo; }},
      {"saveto", 6, [](Prefs& p) { p.saveto = SaveTo::Txt; }},
      {"area", 6, [](Prefs& p) { p.area = AreaKind::ColorPicker; }},
      {"area", 1, [](Prefs& p) { p.area = AreaKind::Region; }},
      {"area", 7, [](Prefs&) {}},
      {"jpeg_quality", 4, [](Prefs& p) { p.jpeg_quality = 4; }},
      {"jpeg_quality", 0, [](Prefs& p) { p.jpeg_quality = 0; }},
      {"jpeg_quality", 5, [](Prefs&) {}},
      {"webp_quality", 3, [](Prefs& p) { p.webp_quality = 3; }},
      {"webp_quality", 5, [](Prefs&) {}},
      {"append", 2, [](Prefs& p) { p.append = FileNaming::DateTime; }},
      {"append", 3, [](Prefs& p) { p.append = FileNaming::Sequence2; }},
      {"append", 1, [](Prefs&) {}},
      {"append", 0, [](Prefs&) {}},
      {"append", 4, [](Prefs&) {}},
      {"sound", 1, [](Prefs& p) { p.sound = SoundTiming::None; }},
      {"sound", 3, [](Prefs& p) { p.sound = SoundTiming::After; }},
      {"sound", 0, [](Prefs&) {}},
      {"sound", 4, [](Prefs&) {}},
      {"audio", 1, [](Prefs& p) { p.audio = true; }},
      {"audio", 0xFFFFFFFF, [](Prefs& p) { p.audio = true; }},
      {"audio", 0, [](Prefs&) {}},
      {"autocopy", 2, [](Prefs& p) { p.autocopy = true; }},
      {"ffmpeg_log", 7, [](Prefs& p) { p.ffmpeg_log = true; }},
      {"mouse", 0, [](Prefs& p) { p.mouse = false; }},
      {"mouse", 5, [](Prefs&) {}},
      {"mouse_rec", 0, [](Prefs& p) { p.mouse_rec = false; }},
      {"mouse_rec", 2, [](Prefs&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.stored));
    FakePrefStore store;
    store.put_pref_dword(c.name, c.stored);
    // The expected record starts from the defaults, so for a rejected value only the defaults may
    // come back.
    Prefs expected = fresh_user_prefs();
    c.expect(expected);
    EXPECT_EQ(load_prefs(store, desktop_fn()), expected);
  }
}

// A value with the right name but a non-DWORD type is ignored entirely, even when its text, such
// as "6" for area, would be an accepted number.
TEST(LoadPrefs, ValueOfAnotherTypeCountsAsMissing) {
  FakePrefStore store;
  store.put_string(kPrefsKey, "area", "6");
  store.put_string(kPrefsKey, "mouse", "0");
  store.put_binary(kPrefsKey, "audio");
  store.put_string(kPrefsKey, "sound", "3");
  EXPECT_EQ(load_prefs(store, desktop_fn()), fresh_user_prefs());
}

// Every DWORD is seeded with 0xDEAD and mouse with text, so each read sees an unacceptable value.
// Loading must still read each name exactly once and leave the bad values in place.
TEST(LoadPrefs, ReadsOnlyAndInTheDocumentedOrder) {
  FakePrefStore store;
  for (const char* name : {"record_limit", "anim_fps", "area_color", "color_model", "saveto", "area", "sound",
                           "jpeg_quality", "webp_quality", "append"})
    store.put_pref_dword(name, 0xDEAD);
  store.put_string(kPrefsKey, "mouse", "garbage");
  // Snapshots taken before loading; comparing them afterwards proves that rejecting a value
  // neither rewrites nor deletes it.
  const auto before_record = store.get(kPrefsKey, "record_limit");
  const auto before_mouse = store.get(kPrefsKey, "mouse");

  load_prefs(store, desktop_fn());

  // The order is part of the contract: path is read as a string first, then fifteen DWORDs follow.
  // calls() must match exactly, so adding, dropping or reordering a read breaks this test.
  std::vector<FakePrefStore::Call> expected = {{Op::ReadString, std::string(kPrefsKey), "path"}};
  for (const char* name : {"audio", "mouse", "mouse_rec", "autocopy", "ffmpeg_log", "area", "saveto", "jpeg_quality",
                           "webp_quality", "append", "sound", "record_limit", "anim_fps", "color_model", "area_color"})
    expected.push_back({Op::ReadDword, std::string(kPrefsKey), name});
  EXPECT_EQ(store.calls(), expected);
  EXPECT_EQ(store.get(kPrefsKey, "record_limit"), before_record);
  EXPECT_EQ(store.get(kPrefsKey, "mouse"), before_mouse);
}

// Only text stored under kPrefsKey is returned; a missing name, a DWORD, or the same name under
// another key all give the fallback, and nothing is written.
TEST(ReadPrefString, FallsBackWhenMissingOrNotText) {
  FakePrefStore store;
  store.put_string(kPrefsKey, "language", "ko");
  store.put_pref_dword("number", 3);
  store.put_string("Software\\Elsewhere", "other", "x");
  EXPECT_EQ(read_pref_string(store, "language", "en"), "ko");
  EXPECT_EQ(read_pref_string(store, "missing", "en"), "en");
  EXPECT_EQ(read_pref_string(store, "number", "en"), "en");
  EXPECT_EQ(read_pref_string(store, "other", "en"), "en");
  EXPECT_TRUE(store.changes().empty());
}

// WindowControl, WebBrowser and ColorPicker are written as FullScreen's 0, while the other four
// modes write their own numbers. Starting from a stored 2 shows the old value is overwritten.
TEST(StoreArea, PointerDrivenModesAreStoredAsFullScreen) {
  const std::pair<AreaKind, std::uint32_t> cases[] = {
      {AreaKind::FullScreen, 0},    {AreaKind::Region, 1},        {AreaKind::Drag, 2},
      {AreaKind::ActiveWindow, 3},  {AreaKind::WindowControl, 0}, {AreaKind::WebBrowser, 0},
      {AreaKind::ColorPicker, 0},
  };
  for (const auto& [area, stored] : cases) {
    SCOPED_TRACE(static_cast<int>(area));
    FakePrefStore store;
    store.put_pref_dword("area", 2);
    EXPECT_TRUE(store_area(store, area));
    ASSERT_TRUE(store.has(kPrefsKey, "area"));
    EXPECT_EQ(store.get(kPrefsKey, "area")->dword, stored);
  }
}

// ColorPicker is stored as 0, so after a reload the area is FullScreen, not ColorPicker.
TEST(StoreArea, ColorPickerComesBackFullScreenAfterRestart) {
  FakePrefStore store;
  store_area(store, AreaKind::ColorPicker);
  EXPECT_EQ(load_prefs(store, desktop_fn()).area, AreaKind::FullScreen);
}

// The stored numbers don't follow the enum's listed order: DateTime is 2 and Sequence2 is 3. Each
// must load back as the same enum.
TEST(FileNaming, StoredNumbersAndRoundTrip) {
  const std::pair<FileNaming, std::uint32_t> cases[] = {
      {FileNaming::Sequence1, 1}, {FileNaming::Sequence2, 3}, {FileNaming::DateTime, 2}};
  for (const auto& [naming, stored] : cases) {
    SCOPED_TRACE(stored);
    FakePrefStore store;
    EXPECT_TRUE(store_file_naming(store, naming));
    EXPECT_EQ(store.get(kPrefsKey, "append")->dword, stored);
    EXPECT_EQ(load_prefs(store, desktop_fn()).append, naming);
  }
}

// reset_prefs deletes twelve named values in a fixed order and returns the matching live fields to
// their defaults. Every other stored value survives, including area, saveto, the qualities,
// color_model, path, presets, language_ocr, left, width and the autostart entry. Live fields
// outside the reset keep their live values.
TEST(Reset, DeletesInOrderAndCopiesOnlyTheResettableFields) {
  FakePrefStore store;
  const std::vector<std::pair<const char*, std::uint32_t>> stored = {
      {"sound", 3},        {"mouse", 0},       {"autocopy", 1},     {"record_limit", 60}, {"anim_fps", 20},
      {"mouse_rec", 0},    {"audio", 1},       {"ffmpeg_log", 1},   {"append", 2},        {"hotkey", 0x402C},
      {"area_color", 0x7B52D6}, {"area", 1},   {"saveto", 4},       {"jpeg_quality", 4},  {"webp_quality", 0},
      {"color_model", 3},  {"language_ocr", 2}, {"left", 10},       {"width", 800},
  };
  for (const auto& [name, v] : stored) store.put_pref_dword(name, v);
  store.put_string(kPrefsKey, "language", "ko");
  store.put_string(kPrefsKey, "path", "D:\\Caps");
  store.put_string(kPrefsKey, "presets", "640x480");
  store.put_string(kRunKey, kRunValue, "\"C:\\z.exe\" /start");

  // Loading first puts the stored values into live; for example, sound 3 becomes After, which the
  // reset must turn back to Before.
  Prefs live = load_prefs(store, desktop_fn());
  // The live record may differ from the store (e.g. a mode not remembered);
  // fields outside the reset must keep the live value, not the stored one.
  live.area = AreaKind::ColorPicker;
  live.path = "E:\\Live";
  live.saveto = SaveTo::Gif;
  live.jpeg_quality = 2;
  live.webp_quality = 3;
  live.color_model = 2;
  // Drops earlier recorded operations so the comparison below sees only what reset_prefs did.
  store.clear_calls();

  reset_prefs(store, live, desktop_fn());

  std::vector<FakePrefStore::Call> expected;
  for (const char* name : {"sound", "mouse", "autocopy", "record_limit", "anim_fps", "mouse_rec", "audio", "ffmpeg_log",
                           "append", "hotkey", "language", "area_color"})
    expected.push_back({Op::Delete, std::string(kPrefsKey), name});
  EXPECT_EQ(store.changes(), expected);

  // path is E:\Live, neither the stored D:\Caps nor the desktop, which shows the reset edits the
  // live record instead of reloading it from the store.
  Prefs want = fresh_user_prefs();
  want.path = "E:\\Live";
  want.area = AreaKind::ColorPicker;
  want.saveto = SaveTo::Gif;
  want.jpeg_quality = 2;
  want.webp_quality = 3;
  want.color_model = 2;
  EXPECT_EQ(live, want);

  for (const char* survivor : {"area", "saveto", "jpeg_quality", "webp_quality", "color_model", "language_ocr", "left",
                               "width", "path", "presets"})
    EXPECT_TRUE(store.has(kPrefsKey, survivor)) << survivor;
  EXPECT_TRUE(store.has(kRunKey, kRunValue));
}

// The executable path is wrapped in quotes and followed by /start; the quotes keep a path with
// spaces as one argument, and non-ASCII text passes through unchanged.
TEST(Autostart, CommandText) {
  EXPECT_EQ(autostart_command("C:\\Program Files\\Zelmora\\Zelmora.exe"),
            "\"C:\\Program Files\\Zelmora\\Zelmora.exe\" /start");
  EXPECT_EQ(autostart_command("D:\\한글\\z.exe"), "\"D:\\한글\\z.exe\" /start");
}

// Enabling writes a string entry. Disabling deletes it and needs no path, so nullopt is passed.
TEST(Autostart, OnWritesRunEntryOffDeletesIt) {
  FakePrefStore store;
  EXPECT_TRUE(set_autostart(store, true, "C:\\Z\\Zelmora.exe"));
  auto v = store.get(kRunKey, kRunValue);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, FakePrefStore::Type::String);
  EXPECT_EQ(v->text, "\"C:\\Z\\Zelmora.exe\" /start");

  EXPECT_TRUE(set_autostart(store, false, std::nullopt));
  EXPECT_FALSE(store.has(kRunKey, kRunValue));
  // Turning off what is already off is not a failure.
  EXPECT_TRUE(set_autostart(store, false, std::nullopt));
}

// Enabling needs a known, non-empty path: nullopt or "" return false without any change. With
// writes failing, enabling and disabling both report false.
TEST(Autostart, FailuresAreReported) {
  FakePrefStore store;
  EXPECT_FALSE(set_autostart(store, true, std::nullopt));
  EXPECT_FALSE(set_autostart(store, true, std::string()));
  EXPECT_TRUE(store.changes().empty());

  store.fail_writes(true);
  EXPECT_FALSE(set_autostart(store, true, "C:\\Z\\Zelmora.exe"));
  EXPECT_FALSE(set_autostart(store, false, std::nullopt));
}

// The result says whether a string entry existed; when the executable path is known, that entry is
// rewritten with it. An empty string still counts as existing. An absent entry, or one of another
// type, gives false and is not touched. With no path, an existing entry is reported but kept as it
// was.
TEST(Autostart, StartUpRewritesAnExistingEntryWithTheCurrentPath) {
  struct Case {
    const char* what;
    std::function<void(FakePrefStore&)> setup;
    std::optional<std::string> exe;
    bool existed;
    std::optional<std::string> entry_after;
  };
  const Case cases[] = {
      {"moved installation", [](FakePrefStore& s) { s.put_string(kRunKey, kRunValue, "\"C:\\Old\\z.exe\" /start"); },
       "D:\\New\\z.exe", true, "\"D:\\New\\z.exe\" /start"},
      {"empty entry still exists", [](FakePrefStore& s) { s.put_string(kRunKey, kRunValue, ""); }, "D:\\z.exe", true,
       "\"D:\\z.exe\" /start"},
      {"no entry", [](FakePrefStore&) {}, "D:\\z.exe", false, std::nullopt},
      {"entry of another type", [](FakePrefStore& s) { s.put_dword(kRunKey, kRunValue, 1); }, "D:\\z.exe", false,
       std::nullopt},
      {"path unknown", [](FakePrefStore& s) { s.put_string(kRunKey, kRunValue, "\"C:\\Old\\z.exe\" /start"); },
       std::nullopt, true, "\"C:\\Old\\z.exe\" /start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrefStore store;
    c.setup(store);
    EXPECT_EQ(refresh_autostart(store, c.exe), c.existed);
    auto v = store.get(kRunKey, kRunValue);
    if (c.entry_after) {
      ASSERT_TRUE(v && v->type == FakePrefStore::Type::String);
      EXPECT_EQ(v->text, *c.entry_after);
    } else {
      // Absent or non-string entries must stay that way, and no change may be recorded.
      EXPECT_TRUE(!v || v->type != FakePrefStore::Type::String);
      EXPECT_TRUE(store.changes().empty());
    }
  }
}

// The keyboard value is set to 0, and true returned, for a missing hotkey, a non-DWORD one, or
// exactly 44. The Ctrl and Alt combinations and F5 leave it at 1 and write nothing.
TEST(PrintScreenKey, SnippingToolGivesUpTheKeyOnlyForPlainPrintScreen) {
  struct Case {
    const char* what;
    std::function<void(FakePrefStore&)> setup;
    bool writes;
  };
  const Case cases[] = {
      {"hotkey missing", [](FakePrefStore&) {}, true},
      {"Print Screen", [](FakePrefStore& s) { s.put_pref_dword("hotkey", 44); }, true},
      {"hotkey stored as text", [](FakePrefStore& s) { s.put_string(kPrefsKey, "hotkey", "44"); }, true},
      {"Ctrl+Print Screen", [](FakePrefStore& s) { s.put_pref_dword("hotkey", 0x402C); }, false},
      {"Alt+Print Screen", [](FakePrefStore& s) { s.put_pref_dword("hotkey", 0x802C); }, false},
      {"F5", [](FakePrefStore& s) { s.put_pref_dword("hotkey", 0x74); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrefStore store;
    // Seeded at 1 before setup, so a write shows up as a change from 1 to 0.
    store.put_dword(kKeyboardKey, kSnippingValue, 1);
    c.setup(store);
    EXPECT_EQ(keep_print_screen_for_us(store), c.writes);
    EXPECT_EQ(store.get(kKeyboardKey, kSnippingValue)->dword, c.writes ? 0u : 1u);
    EXPECT_EQ(store.changes().size(), c.writes ? 1u : 0u);
  }
}

// With no keyboard value present, a DWORD 0 is created; a failed write makes the call return
// false.
TEST(PrintScreenKey, CreatesTheValueWhenAbsentAndReportsAFailedWrite) {
  FakePrefStore store;
  EXPECT_TRUE(keep_print_screen_for_us(store));
  auto v = store.get(kKeyboardKey, kSnippingValue);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, FakePrefStore::Type::Dword);
  EXPECT_EQ(v->dword, 0u);

  FakePrefStore failing;
  failing.fail_writes(true);
  EXPECT_FALSE(keep_print_screen_for_us(failing));
}

// The stored index is used only when it is below count, otherwise 0: 2 of 3 gives 2, while 3 of 3
// gives 0. With count 0, the result is nullopt whatever is stored.
TEST(OcrLanguage, StoredIndexIsUsedOnlyWhenInRange) {
  struct Case {
    std::optional<std::uint32_t> stored;
    std::size_t count;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {7, 3, 0}, {std::nullopt, 3, 0}, {2, 3, 2}, {3, 3, 0}, {0, 1, 0},
      {0xFFFFFFFF, 3, 0}, {0, 0, std::nullopt}, {std::nullopt, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    // value_or(999) only labels a missing stored index in the trace.
    SCOPED_TRACE(testing::Message() << "stored " << c.stored.value_or(999) << " of " << c.count);
    EXPECT_EQ(select_ocr_language(c.stored, c.count), c.expected);
  }
}

}  // namespace
}  // namespace zm
