// A stylesheet and a program of changes over a fixed page, checked the way
// the differential restyle test checks its random programs: after each
// change the incrementally restyled document must hold the same computed
// values and generated nodes as a twin restyled from scratch.
//
// Input: the sheet text up to the first zero byte; after it, five bytes per
// change (kind, element, other element or position, pick, value). Without a
// zero byte the whole input is the sheet and no change runs (the load and
// first restyle are still compared). A difference ends the process with
// the node, the property and the changes on stderr.
//
// Built by the fuzz preset as a libFuzzer executable; the native builds link
// the same entry into a test that replays corpus/fuzz_css.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "css/tests/differential.hpp"

namespace {

using dunmere::differential::Change;
using dunmere::differential::ChangeKind;

// Each change restyles the page twice and compares every node; past this
// many an input says nothing new and only runs slower.
constexpr std::size_t kMaxChanges = 24;
// Sheets longer than this only repeat what shorter ones reach, at a cost
// per change that grows with the sheet.
constexpr std::size_t kMaxSheet = 16 * 1024;

[[noreturn]] void mismatch(const std::string& what, std::string_view sheet) {
  std::fprintf(stderr, "fuzz_css: incremental restyle differs from a restyle from scratch\n%s\nsheet: %.*s\n",
               what.c_str(), static_cast<int>(sheet.size() > 2000 ? 2000 : sheet.size()), sheet.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* text = reinterpret_cast<const char*>(data);
  // An empty input may come with a null pointer, which memchr must not see.
  const void* zero = size != 0 ? std::memchr(data, 0, size) : nullptr;
  const std::size_t sheet_length = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
  if (sheet_length > kMaxSheet) return 0;
  const std::string_view sheet(text, sheet_length);
  const std::uint8_t* program = zero != nullptr ? data + sheet_length + 1 : data + size;
  const std::size_t program_length = static_cast<std::size_t>(data + size - program);

  dunmere::differential::RestyleCheck check;
  // Only a failing allocation makes loading fail; nothing to compare then.
  if (!check.load(dunmere::differential::kFixturePage, sheet)) return 0;
  if (const std::string difference = check.compare(true); !difference.empty()) mismatch(difference, sheet);
  for (std::size_t at = 0, count = 0; at + 5 <= program_length && count < kMaxChanges; at += 5, ++count) {
    Change change;
    change.kind = static_cast<ChangeKind>(program[at] % static_cast<unsigned>(ChangeKind::Count));
    change.target = program[at + 1];
    change.other = program[at + 2];
    change.pick = program[at + 3];
    change.value = program[at + 4];
    check.apply(change);
    if (const std::string difference = check.compare(true); !difference.empty()) mismatch(difference, sheet);
  }
  return 0;
}
