/*
 * Finds the executable paths of the browsers in kBrowserTable through a BrowserEnv. For each
 * entry, collect_candidates gathers the App Paths registry value from four root and view places,
 * then a path joined below each set program folder variable. find_browsers keeps candidates in
 * that order, dropping repeats (compared ignoring ASCII case and slash direction) and anything
 * that is not a file. Last, paths whose file name matches the user's https handler are moved to
 * the front.
 */
#include "web/browsers.hpp"

#include <algorithm>

#include "text/path.hpp"

namespace zm {
namespace {

constexpr std::string_view kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr std::string_view kUserChoiceLatest =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoiceLatest";
constexpr std::string_view kUserChoice =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";

struct RegistryPlace {
  RegistryRoot root;
  RegistryView view;
};
// Machine-wide registrations before the user's own, each in both views.
constexpr std::array<RegistryPlace, 4> kAppPathsPlaces = {{
    {RegistryRoot::LocalMachine, RegistryView::Bits64},
    {RegistryRoot::LocalMachine, RegistryView::Bits32},
    {RegistryRoot::CurrentUser, RegistryView::Bits64},
    {RegistryRoot::CurrentUser, RegistryView::Bits32},
}};

// ASCII-only folding: for example "C:/X/a.EXE" and "c:\x\A.exe" compare equal, while bytes outside
// A-Z are compared unchanged.
char fold(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c == '/') return '\\';
  return c;
}


void collect_candidates(BrowserEnv& env, const BrowserEntry& browser, std::vector<std::string>& out) {
  const std::string key = app_paths_key(browser.exe);
  for (const RegistryPlace& place : kAppPathsPlaces) {
    // The empty value name reads the key's default value.
    const auto stored = env.registry_string(place.root, place.view, key, "");
    if (!stored) continue;
    // Both REG_SZ and REG_EXPAND_SZ values are expanded: installers write
    // %ProgramFiles%-style paths under either type.
    auto expanded = env.expand(*stored);
    if (expanded && !expanded->empty()) out.push_back(std::move(*expanded));
  }
  for (std::string_view name : kProgramFolderVariables) {
    const auto folder = env.variable(name);
    // Unset or empty variables add no candidate; whether the joined path exists is left to
    // find_browsers.
    if (!folder || folder->empty()) continue;
    out.push_back(join_path(*folder, browser.below_program));
  }
}

}  // namespace

std::string app_paths_key(std::string_view exe) {
  std::string key(kAppPaths);
  key += exe;
  return key;
}

// For example "C:\a\b.exe" gives "b.exe"; a path without a separator is returned whole.
std::string_view path_file_name(std::string_view path) {
  const auto at = path.find_last_of("\\/");
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

bool same_path_text(std::string_view a, std::string_view b) {
  // Comparing sizes first is enough because fold maps each character to exactly one character.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

std::optional<std::string_view> preferred_browser(BrowserEnv& env) {
  // The newer key wins when it can be read at all, even if it names a
  // handler of neither browser: it is what the system uses.
  auto prog_id = env.registry_string(RegistryRoot::CurrentUser, RegistryView::Native, kUserChoiceLatest, "ProgId");
  if (!prog_id) prog_id = env.registry_string(RegistryRoot::CurrentUser, RegistryView::Native, kUserChoice, "ProgId");
  if (!prog_id) return std::nullopt;
  // Only a prefix is matched; the answer is the exe name of the table entry, not the ProgId
  // itself.
  if (prog_id->starts_with("MSEdgeHTM")) return kBrowserTable[0].exe;
  if (prog_id->starts_with("ChromeHTML")) return kBrowserTable[1].exe;
  return std::nullopt;
}

std::vector<std::string> find_browsers(BrowserEnv& env) {
  std::vector<std::string> candidates;
  for (const BrowserEntry& browser : kBrowserTable) collect_candidates(env, browser, candidates);

  std::vector<std::string> found;
  for (std::string& path : candidates) {
    // The repeat check runs before is_file, so a repeated path never reaches the file system.
    const bool seen = std::any_of(found.begin(), found.end(), [&](const std::string& kept) { return same_path_text(kept, path); });
    if (seen || !env.is_file(path)) continue;
    found.push_back(std::move(path));
  }

  if (const auto preferred = preferred_browser(env)) {
    // stable_partition keeps discovery order inside both groups; the file name is compared the
    // same case-insensitive way.
    std::stable_partition(found.begin(), found.end(),
                          [&](const std::string& path) { return same_path_text(path_file_name(path), *preferred); });
  }
  return found;
}

}  // namespace zm
