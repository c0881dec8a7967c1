#include "platform.hpp"

#include <filesystem>
#include <system_error>

namespace zm::codec {

bool remove_file(const std::string& path) noexcept {
  try {
    std::error_code error;
    const std::u8string name(path.begin(), path.end());
    return std::filesystem::remove(std::filesystem::path(name), error);
  } catch (...) {
    return false;
  }
}

#ifndef _WIN32
std::optional<std::string> media_foundation_h264_missing() { return "Media Foundation exists only on Windows"; }
#endif

}  // namespace zm::codec
