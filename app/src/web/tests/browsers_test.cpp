/*
 * Checks browser discovery against a FakeBrowserEnv that holds registry values, environment
 * variables, existing files and existing folders. Each parameterised case loads the fake, calls
 * find_browsers and compares the whole list of executable paths in order. The cases fix that App
 * Paths entries come before program-folder guesses and that missing, empty, mistyped and duplicate
 * entries drop out. They also fix that the user's default https ProgId moves one browser's paths
 * to the front. Separate tests cover preferred_browser, which reads that ProgId alone, and the
 * path text helpers path_file_name and same_path_text.
 */
#include "web/browsers.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fake_browser_env.hpp"

namespace zm {
namespace {

using testing::FakeBrowserEnv;
using testing::RegistryValue;
using testing::ValueType;

// Short aliases keep each case row on few lines; HKLM and HKCU are the test's own names for the
// RegistryRoot values.
constexpr RegistryRoot HKLM = RegistryRoot::LocalMachine;
constexpr RegistryRoot HKCU = RegistryRoot::CurrentUser;
constexpr RegistryView V64 = RegistryView::Bits64;
constexpr RegistryView V32 = RegistryView::Bits32;

// Each path is a folder from kUsualFolders plus a browser's fixed subpath, so the folder scan
// builds exactly these strings when the file exists; kChromeX86 sits under ProgramFiles(x86) and
// the two user paths under LOCALAPPDATA.
const std::string kEdge = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
const std::string kChrome = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
const std::string kChromeX86 = "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe";
const std::string kChromeUser = "C:\\Users\\u\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe";
const std::string kEdgeUser = "C:\\Users\\u\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe";

RegistryValue app_path(RegistryRoot root, RegistryView view, std::string_view exe, std::string data,
                       ValueType type = ValueType::Sz) {
  // The empty value name addresses the key's default value under app_paths_key(exe); the type
  // defaults to Sz, so most rows give only root, view, executable and data, and the mistyped rows
  // pass another ValueType.
  return {root, view, app_paths_key(exe), "", type, std::move(data)};
}

// Builds the https ProgId value, always under HKCU in the Native view; latest picks the
// UserChoiceLatest key instead of UserChoice, which lets the cases check that a readable Latest
// value hides the older one.
RegistryValue prog_id(bool latest, std::string data, ValueType type = ValueType::Sz) {
  std::string key = "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
  if (latest) key += "Latest";
  return {HKCU, RegistryView::Native, key, "ProgId", type, std::move(data)};
}

using Variables = std::vector<std::pair<std::string, std::string>>;

// A usual machine: 64-bit program folder, 32-bit one, the user's local folder.
const Variables kUsualFolders = {
    {"ProgramW6432", "C:\\Program Files"},
    {"ProgramFiles", "C:\\Program Files"},
    {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
    {"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"},
};

// One discovery scenario: values are registry entries, variables are environment variables, files
// and folders are the paths that exist as such, and expected is the exact list find_browsers must
// return, in order.
struct DiscoveryCase {
  std::string name;
  std::vector<RegistryValue> values;
  Variables variables;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::vector<std::string> expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const DiscoveryCase& c, std::ostream* os) { *os << c.name; }

class FindBrowsers : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(FindBrowsers, ListsExistingExecutablesInOrder) {
  const DiscoveryCase& c = GetParam();
  FakeBrowserEnv env;
  for (const auto& value : c.values) env.set_value(value);
  for (const auto& [name, value] : c.variables) env.set_variable(name, value);
  for (const auto& file : c.files) env.add_file(file);
  for (const auto& folder : c.folders) env.add_folder(folder);
  // Compared as exact strings, so the case and slashes of the first spelling found survive, as
  // DuplicatesByCaseAndSlashFirstStays shows.
  EXPECT_EQ(find_browsers(env), c.expected);
}

// Worked traces: in RegistryViewsInOrder the values are stored HKCU 32, HKCU 64, HKLM 32, HKLM 64
// but come back HKLM 64 first and HKCU 32 last, so the lookup order decides, not insertion. In
// SameFolderTwiceListedOnce, ProgramW6432 and ProgramFiles both give C:\Program Files, yet kChrome
// appears once. In FolderEndingInSeparatorGetsNoSecond the joined path still equals kChrome. In
// EmptyVariableSkipped the root-relative and bare relative files exist, but only kChromeUser is
// listed.
const DiscoveryCase kDiscoveryCases[] = {
    {"NothingInstalled", {}, kUsualFolders, {}, {}, {}},
    {"NoVariablesNoRegistry", {}, {}, {kEdge, kChrome}, {}, {}},
    // Edge comes first by the table although Chrome's folder is looked at
    // first among the variables.
    {"BothInProgramFoldersEdgeFirst", {}, kUsualFolders, {kChrome, kEdge}, {}, {kEdge, kChrome}},
    {"AppPathsBeforeProgramFolders",
     {app_path(HKLM, V64, "chrome.exe", "D:\\Apps\\Chrome\\chrome.exe")},
     kUsualFolders,
     {kChrome, "D:\\Apps\\Chrome\\chrome.exe"},
     {},
     {"D:\\Apps\\Chrome\\chrome.exe", kChrome}},
    {"RegistryViewsInOrder",
     {app_path(HKCU, V32, "chrome.exe", "D:\\hkcu32\\chrome.exe"),
      app_path(HKCU, V64, "chrome.exe", "D:\\hkcu64\\chrome.exe"),
      app_path(HKLM, V32, "chrome.exe", "D:\\hklm32\\chrome.exe"),
      app_path(HKLM, V64, "chrome.exe", "D:\\hklm64\\chrome.exe")},
     {},
     {"D:\\hkcu32\\chrome.exe", "D:\\hkcu64\\chrome.exe", "D:\\hklm32\\chrome.exe", "D:\\hklm64\\chrome.exe"},
     {},
     {"D:\\hklm64\\chrome.exe", "D:\\hklm32\\chrome.exe", "D:\\hkcu64\\chrome.exe", "D:\\hkcu32\\chrome.exe"}},
    {"StaleAppPathsSkipped",
     {app_path(HKLM, V64, "chrome.exe", "C:\\Old\\Chrome\\chrome.exe")},
     kUsualFolders,
     {kChrome},
     {},
     {kChrome}},
    {"ExpandSzExpandedAndMatchesProgramFolder",
     {app_path(HKLM, V64, "chrome.exe", "%ProgramFiles%\\Google\\Chrome\\Application\\chrome.exe",
               ValueType::ExpandSz)},
     kUsualFolders,
     {kChrome},
     {},
     {kChrome}},
    // Installers write references under REG_SZ too; they are expanded alike.
    {"PlainSzWithReferenceExpanded",
     {app_path(HKCU, V64, "msedge.exe", "%LOCALAPPDATA%\\Microsoft\\Edge\\Application\\msedge.exe")},
     {{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}},
     {kEdgeUser},
     {},
     {kEdgeUser}},
    {"EmptyValuesSkipped",
     {app_path(HKLM, V64, "chrome.exe", ""),
      app_path(HKLM, V32, "chrome.exe", "%NOTHING%", ValueType::ExpandSz)},
     {{"NOTHING", ""}, {"ProgramFiles", "C:\\Program Files"}},
     // Were an empty value kept, the bare relative path would be tried.
     {kChrome, ""},
     {},
     {kChrome}},
    {"FolderNamedChromeExeSkipped",
     {app_path(HKLM, V64, "chrome.exe", kChrome)},
     kUsualFolders,
     {kChromeUser},
     {kChrome},
     {kChromeUser}},
    {"MistypedValueReadsAsAbsent",
     {app_path(HKLM, V64, "chrome.exe", "D:\\dword\\chrome.exe", ValueType::Dword),
      app_path(HKLM, V32, "chrome.exe", "D:\\multi\\chrome.exe", ValueType::MultiSz),
      app_path(HKCU, V64, "chrome.exe", "D:\\good\\chrome.exe")},
     {},
     {"D:\\dword\\chrome.exe", "D:\\multi\\chrome.exe", "D:\\good\\chrome.exe"},
     {},
     {"D:\\good\\chrome.exe"}},
    {"DuplicatesByCaseAndSlashFirstStays",
     {app_path(HKLM, V64, "chrome.exe", "c:/program files/google/chrome/application/CHROME.EXE"),
      app_path(HKLM, V32, "chrome.exe", kChrome)},
     kUsualFolders,
     {kChrome},
     {},
     {"c:/program files/google/chrome/application/CHROME.EXE"}},
    // ProgramW6432 and ProgramFiles name the same folder on a 64-bit system.
    {"SameFolderTwiceListedOnce", {}, kUsualFolders, {kChrome, kChromeX86}, {}, {kChrome, kChromeX86}},
    {"FolderEndingInSeparatorGetsNoSecond",
     {},
     {{"ProgramFiles", "C:\\Program Files\\"}},
     {kChrome},
     {},
     {kChrome}},
    // An empty variable would otherwise make a path below the drive's root.
    {"EmptyVariableSkipped",
     {},
     {{"ProgramW6432", ""}, {"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}},
     {"\\Google\\Chrome\\Application\\chrome.exe", "Google\\Chrome\\Application\\chrome.exe", kChromeUser},
     {},
     {kChromeUser}},
    {"ChromeDefaultGoesFirst",
     {prog_id(true, "ChromeHTML")},
     kUsualFolders,
     {kEdge, kChrome},
     {},
     {kChrome, kEdge}},
    {"ChromeDefaultWithInstallSuffix",
     {prog_id(false, "ChromeHTML.7PJTQG2AB3F5ZJ3XGXSFQ5BZ4E")},
     kUsualFolders,
     {kEdge, kChrome},
     {},
     {kChrome, kEdge}},
    {"EdgeDefaultKeepsEdgeFirst", {prog_id(true, "MSEdgeHTM")}, kUsualFolders, {kEdge, kChrome}, {}, {kEdge, kChrome}},
    // Stable: each browser's own paths keep their order.
    {"PreferenceSortIsStable",
     {prog_id(true, "ChromeHTML")},
     kUsualFolders,
     {kEdge, kEdgeUser, kChrome, kChromeUser},
     {},
     {kChrome, kChromeUser, kEdge, kEdgeUser}},
    {"OtherDefaultNoPreference",
     {prog_id(true, "FirefoxURL-308046B0AF4A39CB")},
     kUsualFolders,
     {kEdge, kChrome},
     {},
     {kEdge, kChrome}},
    {"ProgIdPrefixIsCaseSensitive", {prog_id(true, "chromehtml")}, kUsualFolders, {kEdge, kChrome}, {}, {kEdge, kChrome}},
    // The newer key is what the system uses; the older one is not consulted.
    {"UserChoiceLatestWinsOverUserChoice",
     {prog_id(true, "FirefoxURL-308046B0AF4A39CB"), prog_id(false, "ChromeHTML")},
     kUsualFolders,
     {kEdge, kChrome},
     {},
     {kEdge, kChrome}},
    {"UserChoiceWhenLatestAbsent", {prog_id(false, "ChromeHTML")}, kUsualFolders, {kEdge, kChrome}, {}, {kChrome, kEdge}},
    {"UserChoiceWhenLatestMistyped",
     {prog_id(true, "ChromeHTML", ValueType::Binary), prog_id(false, "ChromeHTML")},
     kUsualFolders,
     {kEdge, kChrome},
     {},
     {kChrome, kEdge}},
    {"PreferenceWithOnlyOtherBrowserInstalled", {prog_id(true, "ChromeHTML")}, kUsualFolders, {kEdge}, {}, {kEdge}},
};

// Each instantiated test is named after DiscoveryCase::name, so every name must be unique and made
// only of letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, FindBrowsers, ::testing::ValuesIn(kDiscoveryCases),
                         [](const auto& info) { return info.param.name; });

// preferred_browser maps the default https ProgId to an executable name, or nullopt when there is
// no usable value. The rows contrast two ways Latest can fail: an empty Latest string gives
// nullopt without consulting UserChoice, while a Latest value of the wrong type reads as absent
// and UserChoice decides.
TEST(BrowserDiscovery, PreferredBrowserNamesTheExecutable) {
  const struct {
    std::vector<RegistryValue> values;
    std::optional<std::string_view> expected;
  } cases[] = {
      {{}, std::nullopt},
      {{prog_id(true, "MSEdgeHTM")}, "msedge.exe"},
      {{prog_id(true, "ChromeHTML")}, "chrome.exe"},
      {{prog_id(true, "")}, std::nullopt},
      {{prog_id(true, ""), prog_id(false, "ChromeHTML")}, std::nullopt},
      {{prog_id(true, "MSEdgeHTM", ValueType::Dword), prog_id(false, "MSEdgeHTM")}, "msedge.exe"},
  };
  for (const auto& c : cases) {
    FakeBrowserEnv env;
    for (const auto& value : c.values) env.set_value(value);
    // The streamed data identifies the failing row, since these rows carry no names.
    EXPECT_EQ(preferred_browser(env), c.expected) << (c.values.empty() ? "none" : c.values.front().data);
  }
}

// path_file_name keeps the text after the last backslash or slash, or the whole text when there is
// none. same_path_text compares whole strings with ASCII letters folded and either slash accepted,
// so an added suffix or a different folder differs; outside ASCII the bytes must match exactly,
// which is why Ü and ï appear the same in both spellings.
TEST(BrowserDiscovery, PathTextComparison) {
  EXPECT_EQ(path_file_name("C:\\a\\b\\chrome.exe"), "chrome.exe");
  EXPECT_EQ(path_file_name("C:/a/msedge.exe"), "msedge.exe");
  EXPECT_EQ(path_file_name("chrome.exe"), "chrome.exe");
  EXPECT_TRUE(same_path_text("C:\\Program Files\\X.EXE", "c:/program files/x.exe"));
  EXPECT_FALSE(same_path_text("C:\\a\\x.exe", "C:\\a\\x.exe2"));
  EXPECT_FALSE(same_path_text("C:\\a\\x.exe", "C:\\b\\x.exe"));
  // Beyond ASCII only identical text counts as the same path.
  EXPECT_TRUE(same_path_text("C:\\Ünï\\x.exe", "c:/Ünï/X.exe"));
}

}  // namespace
}  // namespace zm
