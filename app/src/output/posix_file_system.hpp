#pragma once
// The save folder's file system over POSIX calls: the native build's stand-in
// for the Win32 one, so the naming rules run against real files in tests.
#include <string>
#include <vector>

#include "output/file_system.hpp"

namespace zm {

class PosixFileSystem : public FileSystem {
 public:
  std::expected<void, ErrorText> create_directories(const std::string& folder) override;
  std::vector<std::string> list_names(const std::string& folder) override;
  bool exists(const std::string& path) override;
  std::expected<void, CreateFailure> create_new_file(const std::string& path, const Bytes& bytes) override;
  std::string join(const std::string& folder, const std::string& name) override;
};

}  // namespace zm
