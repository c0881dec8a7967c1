#pragma once
// The entries of a popup menu, built by whoever offers the choice and shown
// by the Win32 side (menu_win.hpp). Identifiers of chosen items are positive;
// 0 means nothing was chosen.
#include <cstdint>
#include <string>
#include <vector>

namespace zm {

struct MenuItem {
  enum class Kind { Item, DisabledText, Submenu, Separator };

  Kind kind = Kind::Separator;
  std::string text;
  std::uint32_t id = 0;         // Item only
  bool checked = false;         // Item only
  std::vector<MenuItem> items;  // Submenu only

  static MenuItem item(std::string text, std::uint32_t id, bool checked = false) {
    return {Kind::Item, std::move(text), id, checked, {}};
  }
  static MenuItem disabled(std::string text) { return {Kind::DisabledText, std::move(text), 0, false, {}}; }
  static MenuItem submenu(std::string text, std::vector<MenuItem> items) {
    return {Kind::Submenu, std::move(text), 0, false, std::move(items)};
  }
  static MenuItem separator() { return {}; }

  bool operator==(const MenuItem&) const = default;
};

}  // namespace zm
