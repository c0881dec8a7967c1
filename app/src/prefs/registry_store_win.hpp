#pragma once
// The preference store backed by the real registry (HKEY_CURRENT_USER).
#include <optional>
#include <string>

#include "prefs/store.hpp"

namespace zm {

class RegistryStore final : public PrefStore {
 public:
  std::optional<std::uint32_t> read_dword(std::string_view key, std::string_view name) override;
  std::optional<std::string> read_string(std::string_view key, std::string_view name) override;
  bool write_dword(std::string_view key, std::string_view name, std::uint32_t value) override;
  bool write_string(std::string_view key, std::string_view name, std::string_view text) override;
  bool delete_value(std::string_view key, std::string_view name) override;
};

// The user's Desktop folder (FOLDERID_Desktop) as UTF-8; empty when unknown.
std::string desktop_folder();

}  // namespace zm
