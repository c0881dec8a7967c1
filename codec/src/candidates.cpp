#include "candidates.hpp"

#include <mutex>
#include <string_view>

#ifndef ZCD_ENCODER_CANDIDATES
#error "each build names its encoders in ZCD_ENCODER_CANDIDATES (comma-separated)"
#endif

namespace zm::codec {

namespace {

std::vector<std::string> build_list() {
  std::vector<std::string> names;
  std::string_view rest = ZCD_ENCODER_CANDIDATES;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const auto name = rest.substr(0, comma);
    if (!name.empty()) names.emplace_back(name);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return names;
}

std::mutex list_mutex;
std::optional<std::vector<std::string>> replaced;

}  // namespace

std::vector<std::string> encoder_candidates() {
  std::lock_guard lock(list_mutex);
  return replaced ? *replaced : build_list();
}

void replace_encoder_candidates(std::optional<std::vector<std::string>> list) {
  std::lock_guard lock(list_mutex);
  replaced = std::move(list);
}

}  // namespace zm::codec
