#pragma once
// The save folder as Win32 sees it, for the portable naming and saving rules.
#include <string>
#include <vector>

#include "output/file_system.hpp"
#include "output/request.hpp"

namespace zm {

// Paths are UTF-8 here and wide towards the system; the separator is "\".
// Error texts are the system's own (FormatMessageW), without a line break.
class Win32FileSystem : public FileSystem {
 public:
  // Every missing folder up to `folder` is created; an existing folder is fine.
  std::expected<void, ErrorText> create_directories(const std::string& folder) override;
  std::vector<std::string> list_names(const std::string& folder) override;
  bool exists(const std::string& path) override;
  // CREATE_NEW: an existing file is never opened, let alone truncated.
  std::expected<void, CreateFailure> create_new_file(const std::string& path, const Bytes& bytes) override;
  std::string join(const std::string& folder, const std::string& name) override;
};

// The local time now, as file names and log lines stamp it.
LocalStamp local_stamp_now();

}  // namespace zm
