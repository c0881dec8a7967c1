// Win32BrowserEnv against the real registry, environment and file system:
// what each read reports for the shapes of data discovery meets.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sys/tests/file_tree_win.hpp"
#include "web/browser_env_win.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

// A key of its own below HKCU, removed with everything in it at the end.
class ScratchKey {
 public:
  // The process id keeps concurrent test runs out of each other's key.
  ScratchKey() : path_(L"Software\\ZelmoraTest\\BrowserEnv" + std::to_wstring(GetCurrentProcessId())) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    key_.reset(key);
  }
  // The open handle is closed before the tree is deleted.
  ~ScratchKey() {
    key_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }

  void set(const std::wstring& name, DWORD type, const void* data, DWORD bytes) {
    ASSERT_EQ(RegSetValueExW(key_.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
  }
  // The byte count includes the terminating null.
  void set_text(const std::wstring& name, DWORD type, const std::wstring& text) {
    set(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  // Narrowed, as registry_string takes narrow paths.
  std::string path() const { return from_wide(path_); }

 private:
  std::wstring path_;
  UniqueRegKey key_;
};

TEST(Win32BrowserEnvRegistry, ReadsStringsAsStoredAndNothingElse) {
  ScratchKey key;
  key.set_text(L"", REG_SZ, L"C:\\Default\\msedge.exe");
  key.set_text(L"plain", REG_SZ, L"C:\\Program Files\\x.exe");
  // The variable set below would show up in the result if the value were expanded; the expected
  // result keeps it as written.
  key.set_text(L"expandable", REG_EXPAND_SZ, L"%ZM_ENV_TEST_ROOT%\\chrome.exe");
  key.set_text(L"empty", REG_SZ, L"");
  key.set_text(L"unicode", REG_SZ, L"C:\\Pr\u00f8gram\\\ud55c\uae00.exe");
  const DWORD number = 42;
  key.set(L"number", REG_DWORD, &number, sizeof number);
  const char binary[] = "C:\\x.exe";
  key.set(L"binary", REG_BINARY, binary, sizeof binary);
  // Five characters: a, null, b, null and the literal's own terminating null.
  key.set(L"multi", REG_MULTI_SZ, L"a\0b\0", 5 * sizeof(wchar_t));
  // A string stored without its terminating null.
  key.set(L"unterminated", REG_SZ, L"abc", 3 * sizeof(wchar_t));
  // Set after the values are stored, so the value read back stays the unexpanded text.
  SetEnvironmentVariableW(L"ZM_ENV_TEST_ROOT", L"C:\\should-not-appear");

  struct Case {
    const char* name;
    RegistryView view;
    std::optional<std::string> expected;
  };
  // Only REG_SZ and REG_EXPAND_SZ values give a string, and the expected result is the stored text
  // converted to UTF-8; other types and missing values give nothing.
  const Case cases[] = {
      {"", RegistryView::Bits64, "C:\\Default\\msedge.exe"},
      {"plain", RegistryView::Bits64, "C:\\Program Files\\x.exe"},
      {"plain", RegistryView::Bits32, "C:\\Program Files\\x.exe"},  // per-user software is shared
      {"plain", RegistryView::Native, "C:\\Program Files\\x.exe"},
      {"expandable", RegistryView::Bits64, "%ZM_ENV_TEST_ROOT%\\chrome.exe"},
      {"empty", RegistryView::Bits64, ""},
      {"unicode", RegistryView::Bits64, "C:\\Pr\xc3\xb8gram\\\xed\x95\x9c\xea\xb8\x80.exe"},
      {"unterminated", RegistryView::Bits64, "abc"},
      {"number", RegistryView::Bits64, std::nullopt},
      {"binary", RegistryView::Bits64, std::nullopt},
      {"multi", RegistryView::Bits64, std::nullopt},
      {"missing", RegistryView::Bits64, std::nullopt},
  };
  Win32BrowserEnv env;
  for (const Case& c : cases) {
    EXPECT_EQ(env.registry_string(RegistryRoot::CurrentUser, c.view, key.path(), c.name), c.expected)
        << "value '" << c.name << "'";
  }
  // A missing subkey gives nothing, as does the same path below HKLM.
  EXPECT_EQ(env.registry_string(RegistryRoot::CurrentUser, RegistryView::Bits64, key.path() + "\\Absent", ""),
            std::nullopt);
  EXPECT_EQ(env.registry_string(RegistryRoot::LocalMachine, RegistryView::Bits64, key.path(), "plain"), std::nullopt);
  SetEnvironmentVariableW(L"ZM_ENV_TEST_ROOT", nullptr);
}

TEST(Win32BrowserEnvEnvironment, VariablesAndExpansion) {
  SetEnvironmentVariableW(L"ZM_ENV_TEST_SET", L"C:\\Some Where\\\u00e9");
  SetEnvironmentVariableW(L"ZM_ENV_TEST_EMPTY", L"");
  SetEnvironmentVariableW(L"ZM_ENV_TEST_UNSET", nullptr);
  // Longer than MAX_PATH, so a reading cut off at a fixed length would show here; expanding it
  // twice gives 2000 characters.
  const std::wstring long_value(1000, L'x');
  SetEnvironmentVariableW(L"ZM_ENV_TEST_LONG", long_value.c_str());
  Win32BrowserEnv env;

  EXPECT_EQ(env.variable("ZM_ENV_TEST_SET"), "C:\\Some Where\\\xc3\xa9");
  EXPECT_EQ(env.variable("ZM_ENV_TEST_EMPTY"), "");
  // Never set: nullopt, unlike the empty variable, which reads as an empty string.
  EXPECT_EQ(env.variable("ZM_ENV_TEST_UNSET"), std::nullopt);
  EXPECT_EQ(env.variable("ZM_ENV_TEST_LONG"), std::string(1000, 'x'));

  EXPECT_EQ(env.expand("%ZM_ENV_TEST_SET%\\chrome.exe"), "C:\\Some Where\\\xc3\xa9\\chrome.exe");
  EXPECT_EQ(env.expand("%ZM_ENV_TEST_LONG%%ZM_ENV_TEST_LONG%"), std::string(2000, 'x'));
  // An unknown variable stays as written, as the system leaves it.
  EXPECT_EQ(env.expand("%ZM_ENV_TEST_UNSET%\\a"), "%ZM_ENV_TEST_UNSET%\\a");
  EXPECT_EQ(env.expand(""), "");
  // Only the variables this test set are removed; ZM_ENV_TEST_UNSET was never set.
  for (const wchar_t* name : {L"ZM_ENV_TEST_SET", L"ZM_ENV_TEST_EMPTY", L"ZM_ENV_TEST_LONG"}) {
    SetEnvironmentVariableW(name, nullptr);
  }
}

class Win32BrowserEnvFiles : public test::FileTreeTest {};

TEST_F(Win32BrowserEnvFiles, OnlyReachableFilesCount) {
  test::write_file(path(L"msedge.exe"), "MZ");
  test::make_dir(path(L"chrome.exe"));  // a folder with a browser's name
  test::write_file(path(L"target.exe"), "MZ");
  make_link(path(L"link_to_file.exe"), path(L"target.exe"));
  // A link to a folder must not count as a file even though its name ends in .exe.
  make_link(path(L"link_to_folder.exe"), path(L"chrome.exe"));
  test::write_file(path(L"gone.exe"), "MZ");
  make_link(path(L"dangling.exe"), path(L"gone.exe"));
  // Deleting the target after the link was made leaves the link dangling.
  ASSERT_TRUE(DeleteFileW(path(L"gone.exe").c_str()));

  struct Case {
    const wchar_t* name;
    bool expected;
  };
  // Only an existing regular file, or a link that leads to one, counts; folders, missing names and
  // dangling links do not.
  const Case cases[] = {
      {L"msedge.exe", true},        {L"chrome.exe", false},          {L"missing.exe", false},
      {L"link_to_file.exe", true},  {L"link_to_folder.exe", false},  {L"dangling.exe", false},
  };
  Win32BrowserEnv env;
  for (const Case& c : cases) {
    EXPECT_EQ(env.is_file(from_wide(path(c.name))), c.expected) << from_wide(c.name);
  }
  // The fixture removes only links it can see; give the dangling one its
  // target back so that it goes with the folder.
  test::write_file(path(L"gone.exe"), "MZ");
}

}  // namespace
}  // namespace zm
