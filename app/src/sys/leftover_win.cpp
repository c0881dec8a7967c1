#include "sys/leftover_win.hpp"

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sys/leftover.hpp"
#include "sys/thread_win.hpp"
#include "sys/tree_delete_win.hpp"
#include "win/handles_win.hpp"
#include "text/path.hpp"
#include "text/utf16.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

// Folder names as Windows spells them, so nothing is lost by the trip
// through UTF-8.
struct WidePlan {
  std::vector<std::wstring> zmcap;
  std::vector<std::wstring> zmdel;
  bool empty() const { return zmcap.empty() && zmdel.empty(); }
};

WidePlan find_leftovers(const std::wstring& folder) {
  std::vector<TempEntry> entries;
  std::map<std::string, std::wstring> wide_names;
  WIN32_FIND_DATAW data;
  const HANDLE raw = FindFirstFileExW(join_path(folder, L"*").c_str(), FindExInfoBasic, &data,
                                      FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (raw == INVALID_HANDLE_VALUE) return {};
  {
    const UniqueFind find(raw);
    do {
      const std::wstring_view name = data.cFileName;
      // Names this program gives are valid UTF-16; anything else is not ours.
      std::optional<std::string> utf8 = utf16_to_utf8_strict(as_u16(name));
      if (!utf8) continue;
      wide_names.emplace(*utf8, std::wstring(name));
      entries.push_back(TempEntry{std::move(*utf8),
                                  (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                  (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    } while (FindNextFileW(find.get(), &data));
  }

  const LeftoverPlan plan = plan_leftover_cleanup(entries);
  WidePlan wide;
  for (const std::string& name : plan.zmcap) wide.zmcap.push_back(wide_names.at(name));
  for (const std::string& name : plan.zmdel) wide.zmdel.push_back(wide_names.at(name));
  return wide;
}

void run_cleanup(const std::wstring& folder, const WidePlan& plan) {
  for (const std::wstring& name : plan.zmcap) {
    const std::string utf8 = utf16_to_utf8(as_u16(name));
    const std::wstring target = join_path(folder, to_wide(deletion_name(utf8)));
    // A profile that a running browser still uses cannot be renamed and is
    // left alone; once renamed, a delete cut short is finished by the next
    // start under the new name.
    if (MoveFileExW(join_path(folder, name).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      delete_tree(target);
    }
  }
  for (const std::wstring& name : plan.zmdel) delete_tree(join_path(folder, name));
}

std::optional<std::wstring> temp_folder() {
  const DWORD needed = GetTempPathW(0, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring path(needed, L'\0');
  const DWORD length = GetTempPathW(needed, path.data());
  if (length == 0 || length >= needed) return std::nullopt;
  path.resize(length);
  return path;
}

}  // namespace

void clean_leftovers_in(const std::wstring& folder) { run_cleanup(folder, find_leftovers(folder)); }

void start_leftover_cleanup() {
  std::optional<std::wstring> folder = temp_folder();
  if (!folder) return;
  WidePlan plan = find_leftovers(*folder);
  if (plan.empty()) return;
  spawn_detached(
      [folder = std::move(*folder), plan = std::move(plan)] { run_cleanup(folder, plan); });
}

}  // namespace zm
