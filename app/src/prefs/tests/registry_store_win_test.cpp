// Runs under Wine against the real registry of a throw-away prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "prefs/autostart.hpp"
#include "prefs/load.hpp"
#include "prefs/presets.hpp"
#include "prefs/registry_store_win.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

// clean() deletes this scratch key and the prefs key named by kPrefsKeyW before and after each
// fixture test.
constexpr std::string_view kTestKey = "Software\\Dunmerenet\\ZelmoraTest";
const wchar_t* const kTestKeyW = L"Software\\Dunmerenet\\ZelmoraTest";
const wchar_t* const kPrefsKeyW = L"Software\\Dunmerenet\\Zelmora";

using Bytes = std::vector<BYTE>;
// A value's registry type and bytes exactly as stored, compared whole, so a change in either fails
// the check.
struct Raw {
  DWORD type = REG_NONE;
  Bytes data;
  bool operator==(const Raw&) const = default;
};

// Opens or creates a key under HKEY_CURRENT_USER with the given access; on failure get() returns
// null. The destructor closes only a handle it holds, and copying is deleted so no handle is
// closed twice.
class Key {
 public:
  Key(const wchar_t* path, REGSAM access, bool create) {
    const LSTATUS rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key_, nullptr)
                              : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key_);
    if (rc != ERROR_SUCCESS) key_ = nullptr;
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Stores bytes exactly as given, bypassing the store under test.
void raw_set(const wchar_t* key, const wchar_t* name, DWORD type, const Bytes& data) {
  Key k(key, KEY_WRITE, true);
  ASSERT_NE(k.get(), nullptr);
  // An ASSERT inside a void helper returns only from the helper, so the calling test keeps running
  // after a failed write.
  ASSERT_EQ(RegSetValueExW(k.get(), name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
}

// The first query gets only the type and byte size; the second fills a buffer of that size, which
// is then trimmed to the size it reports. A missing key or value gives nullopt.
std::optional<Raw> raw_get(const wchar_t* key, const wchar_t* name) {
  Key k(key, KEY_READ, false);
  if (!k.get()) return std::nullopt;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(k.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  Raw raw{type, Bytes(size)};
  if (RegQueryValueExW(k.get(), name, nullptr, &type, raw.data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
  raw.data.resize(size);
  return raw;
}

// Every value of a key, by name.
std::map<std::wstring, Raw> raw_dump(const wchar_t* key) {
  std::map<std::wstring, Raw> out;
  Key k(key, KEY_READ, false);
  if (!k.get()) return out;
  // Enumerates by index until RegEnumValueW stops succeeding, then re-reads each value through
  // raw_get to get its bytes.
  for (DWORD i = 0;; ++i) {
    wchar_t name[16384];
    DWORD name_len = 16384, type = 0, size = 0;
    if (RegEnumValueW(k.get(), i, name, &name_len, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    if (auto raw = raw_get(key, name)) out[name] = *raw;
  }
  return out;
}

// Little-endian UTF-16 as REG_SZ data is laid out, low byte first for each unit; no terminator is
// added.
Bytes utf16_bytes(std::u16string_view units) {
  Bytes b;
  for (char16_t u : units) {
    b.push_back(static_cast<BYTE>(u & 0xFF));
    b.push_back(static_cast<BYTE>(u >> 8));
  }
  return b;
}

// A literal's units, embedded and trailing NULs included (the implicit one not).
template <std::size_t N>
Bytes lit(const char16_t (&s)[N]) {
  // N - 1 drops only the implicit terminator, so an explicit \0 written into the literal decides
  // whether the data is terminated.
  return utf16_bytes(std::u16string_view(s, N - 1));
}

// Least significant byte first, matching the REG_DWORD layout.
Bytes dword_bytes(std::uint32_t v) {
  return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
}

bool key_exists(const wchar_t* path) { return Key(path, KEY_READ, false).get() != nullptr; }

// A value outside our own keys, put back as it was when the test ends.
class SavedValue {
 public:
  // Captures the value, or its absence, at construction. The destructor writes it back or deletes
  // the value, so shared keys are restored even when an ASSERT ends the test early.
  SavedValue(const wchar_t* key, const wchar_t* name) : key_(key), name_(name), saved_(raw_get(key, name)) {}
  ~SavedValue() {
    if (saved_) {
      Key k(key_, KEY_WRITE, true);
      RegSetValueExW(k.get(), name_, 0, saved_->type, saved_->data.data(), static_cast<DWORD>(saved_->data.size()));
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_);
    }
  }

 private:
  const wchar_t* key_;
  const wchar_t* name_;
  std::optional<Raw> saved_;
};

class RegistryStoreTest : public testing::Test {
 protected:
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKeyW);
    RegDeleteTreeW(HKEY_CURRENT_USER, kPrefsKeyW);
  }
  RegistryStore store;
};

// The values include 0, the maximum and ones with several nonzero bytes, so byte order is checked
// against dword_bytes.
TEST_F(RegistryStoreTest, DwordsRoundTripAsLittleEndianRegDword) {
  for (std::uint32_t v : {0u, 1u, 44u, 0x3D84DDu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(v);
    ASSERT_TRUE(store.write_dword(kTestKey, "n", v));
    EXPECT_EQ(store.read_dword(kTestKey, "n"), v);
    EXPECT_EQ(raw_get(kTestKeyW, L"n"), (Raw{REG_DWORD, dword_bytes(v)}));
  }
}

// Every written string must be REG_SZ with an even byte count that ends in a two-byte NUL. The
// texts cover empty, non-ASCII, a four-byte UTF-8 sequence and 5000 characters.
TEST_F(RegistryStoreTest, StringsRoundTripAsTerminatedUtf16) {
  const std::string texts[] = {"", "D:\\Captures\\2024", "한글 폴더", "emoji \xF0\x9F\x98\x80 end",
                               std::string(5000, 'w')};
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    ASSERT_TRUE(store.write_string(kTestKey, "s", text));
    EXPECT_EQ(store.read_string(kTestKey, "s"), text);
    auto raw = raw_get(kTestKeyW, L"s");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
    ASSERT_GE(raw->data.size(), 2u);
    EXPECT_EQ(raw->data.size() % 2, 0u);
    EXPECT_EQ(raw->data[raw->data.size() - 2], 0);
    EXPECT_EQ(raw->data[raw->data.size() - 1], 0);
  }
  // One known encoding, byte for byte.
  ASSERT_TRUE(store.write_string(kTestKey, "s", "a\xED\x95\x9C"));  // "a한"
  // The expected bytes are 'a', 0, then the second character's single UTF-16 unit low byte first,
  // then the two-byte terminator.
  EXPECT_EQ(raw_get(kTestKeyW, L"s"), (Raw{REG_SZ, {'a', 0, 0x5C, 0xD5, 0, 0}}));
}

// Writing creates missing intermediate keys, and a value name with non-ASCII letters round-trips
// as well.
TEST_F(RegistryStoreTest, WritingCreatesNestedKeys) {
  const std::string deep = std::string(kTestKey) + "\\A\\B";
  EXPECT_TRUE(store.write_dword(deep, "n", 7));
  EXPECT_EQ(store.read_dword(deep, "n"), 7u);
  EXPECT_TRUE(store.write_string(deep, "Größe", "x"));
  EXPECT_EQ(store.read_string(deep, "Größe"), "x");
}

// A DWORD is read only from REG_DWORD data of exactly four bytes, and a string only from REG_SZ.
// So REG_EXPAND_SZ is never expanded, and binary bytes that form text are still refused.
TEST_F(RegistryStoreTest, ValuesOfAnotherTypeReadAsAbsent) {
  struct Case {
    const wchar_t* what;
    DWORD type;
    Bytes data;
  };
  const Case as_dword[] = {
      {L"REG_SZ", REG_SZ, lit(u"5\0")},
      {L"REG_BINARY of four bytes", REG_BINARY, dword_bytes(5)},
      {L"REG_QWORD", REG_QWORD, {5, 0, 0, 0, 0, 0, 0, 0}},
      {L"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 5}},
      {L"REG_DWORD of two bytes", REG_DWORD, {5, 0}},
      {L"REG_DWORD of eight bytes", REG_DWORD, {5, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : as_dword) {
    SCOPED_TRACE(testing::Message() << "dword from " << std::string(c.what, c.what + wcslen(c.what)));
    raw_set(kTestKeyW, L"v", c.type, c.data);
    EXPECT_EQ(store.read_dword(kTestKey, "v"), std::nullopt);
  }
  const Case as_string[] = {
      {L"REG_EXPAND_SZ", REG_EXPAND_SZ, lit(u"%WINDIR%\\x\0")},
      {L"REG_EXPAND_SZ without variables", REG_EXPAND_SZ, lit(u"plain\0")},
      {L"REG_BINARY", REG_BINARY, lit(u"text\0")},
      {L"REG_DWORD", REG_DWORD, dword_bytes(0x41)},
      {L"REG_MULTI_SZ", REG_MULTI_SZ, lit(u"a\0b\0\0")},
      {L"REG_NONE", REG_NONE, lit(u"a\0")},
  };
  for (const auto& c : as_string) {
    SCOPED_TRACE(testing::Message() << "string from " << std::string(c.what, c.what + wcslen(c.what)));
    raw_set(kTestKeyW, L"v", c.type, c.data);
    EXPECT_EQ(store.read_string(kTestKey, "v"), std::nullopt);
    // Reading must not have changed or converted it.
    EXPECT_EQ(raw_get(kTestKeyW, L"v"), (Raw{c.type, c.data}));
  }
}

// REG_SZ data may be unterminated or of odd length. Reading stops at the first NUL or at the end
// of the data, drops an odd trailing byte, and replaces each unpaired surrogate with the same
// three-byte sequence. A surrogate pair split by the NUL counts as unpaired.
TEST_F(RegistryStoreTest, MalformedStringBytesAreReadSafely) {
  struct Case {
    const char* what;
    Bytes data;
    std::string expected;
  };
  Bytes odd = lit(u"abc");
  odd.push_back('d');
  Bytes long_unterminated = utf16_bytes(std::u16string(3001, u'z'));
  const Case cases[] = {
      {"no terminating NUL", lit(u"abc"), "abc"},
      {"odd byte length", odd, "abc"},
      {"a single byte", {'q'}, ""},
      {"no bytes at all", {}, ""},
      {"long, no terminating NUL", long_unterminated, std::string(3001, 'z')},
      {"text ends at the first NUL", lit(u"ab\0cd\0"), "ab"},
      {"lone surrogates", lit(u"a\xD800" u"b\xDC00" u"c\0"),
       "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"},
      {"high surrogate last, unterminated", lit(u"x\xD83D"), "x\xEF\xBF\xBD"},
      {"pair split by the NUL", lit(u"x\xD83D\0\xDE00"), "x\xEF\xBF\xBD"},
      {"valid pair", lit(u"\xD83D\xDE00\0"), "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    raw_set(kTestKeyW, L"s", REG_SZ, c.data);
    EXPECT_EQ(store.read_string(kTestKey, "s"), c.expected);
  }
}

// A missing value reads as nullopt whether or not its key exists, and reading must not create the
// key.
TEST_F(RegistryStoreTest, MissingKeyOrValueReadsAsAbsent) {
  EXPECT_EQ(store.read_dword(kTestKey, "n"), std::nullopt);
  EXPECT_EQ(store.read_string(kTestKey, "s"), std::nullopt);
  EXPECT_FALSE(key_exists(kTestKeyW));  // reading never creates the key
  raw_set(kTestKeyW, L"other", REG_DWORD, dword_bytes(1));
  EXPECT_EQ(store.read_dword(kTestKey, "n"), std::nullopt);
  EXPECT_EQ(store.read_string(kTestKey, "s"), std::nullopt);
}

// Deleting a missing value succeeds with or without its key, creates no key, and removes only the
// named value.
TEST_F(RegistryStoreTest, DeletingWhatIsNotThereSucceeds) {
  EXPECT_TRUE(store.delete_value(kTestKey, "n"));  // no key
  EXPECT_FALSE(key_exists(kTestKeyW));
  raw_set(kTestKeyW, L"other", REG_DWORD, dword_bytes(1));
  EXPECT_TRUE(store.delete_value(kTestKey, "n"));  // key, no value

  ASSERT_TRUE(store.write_string(kTestKey, "s", "x"));
  EXPECT_TRUE(store.delete_value(kTestKey, "s"));
  EXPECT_EQ(raw_get(kTestKeyW, L"s"), std::nullopt);
  EXPECT_TRUE(raw_get(kTestKeyW, L"other"));
}

// Each of the thirteen values has a wrong type or size, or an out-of-range number. Loading must
// give the defaults, with path taken from desktop_folder because REG_EXPAND_SZ counts as missing.
// Presets must fall back to the legacy sizes, the string read to its fallback, and every stored
// byte must stay unchanged.
TEST_F(RegistryStoreTest, LoadingMalformedPrefsGivesDefaultsAndLeavesValuesAlone) {
  raw_set(kPrefsKeyW, L"path", REG_EXPAND_SZ, lit(u"%USERPROFILE%\\Pictures\0"));
  raw_set(kPrefsKeyW, L"record_limit", REG_DWORD, dword_bytes(45));
  raw_set(kPrefsKeyW, L"anim_fps", REG_SZ, lit(u"15\0"));
  raw_set(kPrefsKeyW, L"area_color", REG_BINARY, dword_bytes(0x2E9E5B));
  raw_set(kPrefsKeyW, L"color_model", REG_DWORD, dword_bytes(5));
  raw_set(kPrefsKeyW, L"saveto", REG_DWORD, dword_bytes(13));
  raw_set(kPrefsKeyW, L"mouse", REG_SZ, lit(u"0"));
  raw_set(kPrefsKeyW, L"audio", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0});
  raw_set(kPrefsKeyW, L"sound", REG_DWORD, {3, 0});
  raw_set(kPrefsKeyW, L"append", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 2});
  raw_set(kPrefsKeyW, L"presets", REG_BINARY, lit(u"800x600\0"));
  raw_set(kPrefsKeyW, L"width_1", REG_SZ, lit(u"999\0"));
  raw_set(kPrefsKeyW, L"hotkey", REG_SZ, lit(u"44\0"));
  const auto before = raw_dump(kPrefsKeyW);
  // If any raw_set had failed, the dump would hold fewer than thirteen values.
  ASSERT_EQ(before.size(), 13u);

  const Prefs p = load_prefs(store, desktop_folder);
  const auto presets = load_presets(store);
  const auto path_text = read_pref_string(store, "path", "fallback");

  Prefs defaults;
  defaults.path = desktop_folder();
  EXPECT_EQ(p, defaults);
  EXPECT_EQ(presets, (std::vector<AreaSize>{{320, 240}, {640, 480}, {720, 480}}));
  EXPECT_EQ(path_text, "fallback");
  EXPECT_EQ(raw_dump(kPrefsKeyW), before);
}

// ColorPicker comes back as FullScreen, Sequence2 is stored as DWORD 3 and presets as a single
// REG_SZ. The lookup result is never used because path is stored.
TEST_F(RegistryStoreTest, PrefsWrittenByTheRulesReadBack) {
  ASSERT_TRUE(store_area(store, AreaKind::ColorPicker));
  ASSERT_TRUE(store_file_naming(store, FileNaming::Sequence2));
  ASSERT_TRUE(save_presets(store, {{800, 600}, {1024, 768}}));
  ASSERT_TRUE(store.write_string(kPrefsKey, "path", "D:\\캡처"));
  const Prefs p = load_prefs(store, [] { return std::string("unused"); });
  EXPECT_EQ(p.area, AreaKind::FullScreen);
  EXPECT_EQ(p.append, FileNaming::Sequence2);
  EXPECT_EQ(p.path, "D:\\캡처");
  EXPECT_EQ(load_presets(store), (std::vector<AreaSize>{{800, 600}, {1024, 768}}));
  EXPECT_EQ(raw_get(kPrefsKeyW, L"append"), (Raw{REG_DWORD, dword_bytes(3)}));
  EXPECT_EQ(raw_get(kPrefsKeyW, L"presets"), (Raw{REG_SZ, lit(u"800x600,1024x768\0")}));
}

// SavedValue restores the run entry afterwards. refresh_autostart rewrites the entry with the new
// path, and once autostart is disabled it reports false and creates nothing.
TEST_F(RegistryStoreTest, AutostartEntryInTheRealRunKey) {
  const wchar_t* run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  SavedValue saved(run_key, L"Zelmora");
  ASSERT_TRUE(set_autostart(store, true, "C:\\Old Place\\Zelmora.exe"));
  EXPECT_TRUE(refresh_autostart(store, "D:\\새 폴더\\Zelmora.exe"));
  EXPECT_EQ(raw_get(run_key, L"Zelmora"),
            (Raw{REG_SZ, lit(u"\"D:\\\xC0C8 \xD3F4\xB354\\Zelmora.exe\" /start\0")}));
  ASSERT_TRUE(set_autostart(store, false, std::nullopt));
  EXPECT_EQ(raw_get(run_key, L"Zelmora"), std::nullopt);
  EXPECT_FALSE(refresh_autostart(store, "D:\\z.exe"));
  EXPECT_EQ(raw_get(run_key, L"Zelmora"), std::nullopt);
}

// With the stored hotkey labelled Ctrl+Print Screen, the keyboard value stays 1; with no hotkey
// stored, it becomes 0. SavedValue puts the original back.
TEST_F(RegistryStoreTest, PrintScreenKeyIsTakenOnlyForPlainPrintScreen) {
  const wchar_t* keyboard = L"Control Panel\\Keyboard";
  SavedValue saved(keyboard, L"PrintScreenKeyForSnippingEnabled");
  raw_set(keyboard, L"PrintScreenKeyForSnippingEnabled", REG_DWORD, dword_bytes(1));
  ASSERT_TRUE(store.write_dword(kPrefsKey, "hotkey", 0x402C));  // Ctrl+Print Screen
  EXPECT_FALSE(keep_print_screen_for_us(store));
  EXPECT_EQ(raw_get(keyboard, L"PrintScreenKeyForSnippingEnabled"), (Raw{REG_DWORD, dword_bytes(1)}));

  ASSERT_TRUE(store.delete_value(kPrefsKey, "hotkey"));
  EXPECT_TRUE(keep_print_screen_for_us(store));
  EXPECT_EQ(raw_get(keyboard, L"PrintScreenKeyForSnippingEnabled"), (Raw{REG_DWORD, dword_bytes(0)}));
}

// desktop_folder must return a non-empty path that names an existing directory.
TEST(DesktopFolder, ResolvesToAnExistingFolder) {
  const std::string path = desktop_folder();
  ASSERT_FALSE(path.empty());
  const DWORD attrs = GetFileAttributesW(to_wide(path).c_str());
  EXPECT_NE(attrs, INVALID_FILE_ATTRIBUTES) << path;
  EXPECT_TRUE(attrs & FILE_ATTRIBUTE_DIRECTORY) << path;
}

}  // namespace
}  // namespace zm
