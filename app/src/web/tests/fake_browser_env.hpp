/*
 * Every setter folds its key, name or path once when it stores it, and every query folds its
 * argument the same way, so both sides meet in a single form. Registry values are keyed by root,
 * view, folded key and folded name, so a second set_value for the same identity replaces the
 * first. Variables set through set_variable serve both variable and the %NAME% lookups inside
 * expand. is_file consults the file set, but the folder set overrides it.
 */
#pragma once
// A BrowserEnv over tables: registry values with their types, environment
// variables, and the files and folders that exist. Like the system, it
// compares paths without case and with \ and / alike, expands %NAME% from
// its variables (unknown references stay as written), and reports values of
// other types than REG_SZ / REG_EXPAND_SZ as absent.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "web/browsers.hpp"

namespace zm::testing {

// Only Sz and ExpandSz values are returned by registry_string; the other types are there so tests
// can store values that must read as absent.
enum class ValueType { Sz, ExpandSz, Dword, MultiSz, Binary };

// data is handed back exactly as stored, and registry_string does not expand an ExpandSz value.
struct RegistryValue {
  RegistryRoot root;
  RegistryView view;
  std::string key;
  std::string name;
  ValueType type;
  std::string data;
};

// Only ASCII A–Z are lowered, and any other byte, including UTF-8 sequences, passes through
// unchanged; for example "C:/Program Files" becomes "c:\program files".
inline std::string fold_path(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
    out += c;
  }
  return out;
}

class FakeBrowserEnv : public BrowserEnv {
 public:
  void set_value(const RegistryValue& value) {
    values_[{value.root, value.view, fold_path(value.key), fold_path(value.name)}] = value;
  }
  void set_variable(std::string name, std::string value) { variables_[fold_path(name)] = std::move(value); }
  void add_file(std::string_view path) { files_.insert(fold_path(path)); }
  void add_folder(std::string_view path) { folders_.insert(fold_path(path)); }

  std::optional<std::string> registry_string(RegistryRoot root, RegistryView view, std::string_view key,
                                             std::string_view name) override {
    const auto it = values_.find({root, view, fold_path(key), fold_path(name)});
    if (it == values_.end()) return std::nullopt;
    // A value that exists but has the wrong type gives the same nullopt as a missing one.
    if (it->second.type != ValueType::Sz && it->second.type != ValueType::ExpandSz) return std::nullopt;
    return it->second.data;
  }

  // Scans for pairs of percent signs and never returns nullopt. With only B set to "1", "%A%B%"
  // becomes "%A1". Unknown A keeps "%A", and the scan restarts at its closing percent, which then
  // opens "%B%". A lone percent with no partner is copied as is.
  std::optional<std::string> expand(std::string_view text) override {
    std::string out;
    while (!text.empty()) {
      const auto open = text.find('%');
      const auto close = open == std::string_view::npos ? open : text.find('%', open + 1);
      if (close == std::string_view::npos) {
        out += text;
        break;
      }
      out += text.substr(0, open);
      const auto value = variable(text.substr(open + 1, close - open - 1));
      if (value) {
        out += *value;
        text.remove_prefix(close + 1);
      } else {
        out += text.substr(open, close - open);
        text.remove_prefix(close);
      }
    }
    return out;
  }

  // Because names go through fold_path, lookups ignore ASCII case, and a "/" in a name matches
  // "\".
  std::optional<std::string> variable(std::string_view name) override {
    const auto it = variables_.find(fold_path(name));
    if (it == variables_.end()) return std::nullopt;
    return it->second;
  }

  bool is_file(std::string_view path) override {
    const std::string folded = fold_path(path);
    // A path added both as a file and as a folder does not count as a file.
    return files_.contains(folded) && !folders_.contains(folded);
  }

 private:
  std::map<std::tuple<RegistryRoot, RegistryView, std::string, std::string>, RegistryValue> values_;
  std::map<std::string, std::string> variables_;
  std::set<std::string> files_;
  std::set<std::string> folders_;
};

}  // namespace zm::testing
