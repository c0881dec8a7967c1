#pragma once
// Where discovery looks on Windows: the registry (RegGetValueW in the asked
// view, values as stored), the environment and the file system.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "web/browsers.hpp"

namespace zm {

class Win32BrowserEnv final : public BrowserEnv {
 public:
  std::optional<std::string> registry_string(RegistryRoot root, RegistryView view, std::string_view key,
                                             std::string_view name) override;
  std::optional<std::string> expand(std::string_view text) override;
  std::optional<std::string> variable(std::string_view name) override;
  bool is_file(std::string_view path) override;
};

}  // namespace zm
