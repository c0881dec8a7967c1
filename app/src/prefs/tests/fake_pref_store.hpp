#pragma once
// An in-memory PrefStore for the portable tests. It behaves like the registry
// store as far as the rules can tell (a value of another type reads as
// missing, deleting a missing value succeeds) and records every call.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "prefs/store.hpp"

namespace zm::test {

class FakePrefStore final : public PrefStore {
 public:
  enum class Type { Dword, String, Binary };
  struct Value {
    Type type = Type::Dword;
    std::uint32_t dword = 0;
    std::string text;
    bool operator==(const Value&) const = default;
  };
  enum class Op { ReadDword, ReadString, WriteDword, WriteString, Delete };
  struct Call {
    Op op;
    std::string key;
    std::string name;
    bool operator==(const Call&) const = default;
  };

  // Test set-up; not recorded.
  void put_dword(std::string_view key, std::string_view name, std::uint32_t v) {
    values_[{std::string(key), std::string(name)}] = {Type::Dword, v, {}};
  }
  void put_string(std::string_view key, std::string_view name, std::string_view s) {
    values_[{std::string(key), std::string(name)}] = {Type::String, 0, std::string(s)};
  }
  void put_binary(std::string_view key, std::string_view name) {
    values_[{std::string(key), std::string(name)}] = {Type::Binary, 0, "\x01\x02"};
  }
  void put_pref_dword(std::string_view name, std::uint32_t v) { put_dword(kPrefsKey, name, v); }

  std::optional<Value> get(std::string_view key, std::string_view name) const {
    auto it = values_.find({std::string(key), std::string(name)});
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  bool has(std::string_view key, std::string_view name) const { return get(key, name).has_value(); }

  const std::vector<Call>& calls() const { return calls_; }
  // Writes and deletes only.
  std::vector<Call> changes() const {
    std::vector<Call> out;
    for (const auto& c : calls_)
      if (c.op != Op::ReadDword && c.op != Op::ReadString) out.push_back(c);
    return out;
  }
  void clear_calls() { calls_.clear(); }
  void fail_writes(bool fail) { fail_writes_ = fail; }

  std::optional<std::uint32_t> read_dword(std::string_view key, std::string_view name) override {
    record(Op::ReadDword, key, name);
    auto v = get(key, name);
    if (!v || v->type != Type::Dword) return std::nullopt;
    return v->dword;
  }
  std::optional<std::string> read_string(std::string_view key, std::string_view name) override {
    record(Op::ReadString, key, name);
    auto v = get(key, name);
    if (!v || v->type != Type::String) return std::nullopt;
    return v->text;
  }
  bool write_dword(std::string_view key, std::string_view name, std::uint32_t value) override {
    record(Op::WriteDword, key, name);
    if (fail_writes_) return false;
    put_dword(key, name, value);
    return true;
  }
  bool write_string(std::string_view key, std::string_view name, std::string_view text) override {
    record(Op::WriteString, key, name);
    if (fail_writes_) return false;
    put_string(key, name, text);
    return true;
  }
  bool delete_value(std::string_view key, std::string_view name) override {
    record(Op::Delete, key, name);
    if (fail_writes_) return false;
    values_.erase({std::string(key), std::string(name)});
    return true;
  }

 private:
  void record(Op op, std::string_view key, std::string_view name) {
    calls_.push_back({op, std::string(key), std::string(name)});
  }

  std::map<std::pair<std::string, std::string>, Value> values_;
  std::vector<Call> calls_;
  bool fail_writes_ = false;
};

}  // namespace zm::test
