#include "sys/leftover.hpp"

#include <string_view>

namespace zm {
namespace {

constexpr std::string_view kCapturePrefix = "zmcap_";
constexpr std::string_view kDeletePrefix = "zmdel_";

}  // namespace

LeftoverPlan plan_leftover_cleanup(const std::vector<TempEntry>& entries) {
  LeftoverPlan plan;
  for (const TempEntry& entry : entries) {
    // A link named like ours may point anywhere; only real folders are ours.
    if (!entry.is_directory || entry.is_reparse_point) continue;
    // Both prefixes are six bytes, so a match is always longer than five.
    if (entry.name.starts_with(kCapturePrefix)) {
      plan.zmcap.push_back(entry.name);
    } else if (entry.name.starts_with(kDeletePrefix)) {
      plan.zmdel.push_back(entry.name);
    }
  }
  return plan;
}

std::string deletion_name(const std::string& zmcap_name) {
  std::string_view rest = zmcap_name;
  if (rest.starts_with(kCapturePrefix)) rest.remove_prefix(kCapturePrefix.size());
  std::string name(kDeletePrefix);
  name += rest;
  return name;
}

}  // namespace zm
