#pragma once
// Browser profiles and half-deleted folders that an earlier run left in the
// temp folder. Which entries qualify is decided here; the Win32 side lists the
// folder and deletes.
#include <string>
#include <vector>

namespace zm {

struct TempEntry {
  std::string name;          // UTF-8 file name, no path
  bool is_directory = false;
  bool is_reparse_point = false;  // symbolic link or junction
};

struct LeftoverPlan {
  std::vector<std::string> zmcap;  // to be renamed to zmdel_<rest>, then deleted
  std::vector<std::string> zmdel;  // to be deleted
  bool empty() const { return zmcap.empty() && zmdel.empty(); }
};

LeftoverPlan plan_leftover_cleanup(const std::vector<TempEntry>& entries);

// "zmcap_abc" -> "zmdel_abc"
std::string deletion_name(const std::string& zmcap_name);

}  // namespace zm
