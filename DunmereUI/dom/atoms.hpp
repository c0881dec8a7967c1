#pragma once
// A document's interned strings. Repeating names (tags, attribute names,
// ids, classes) are stored once and compared as 32-bit numbers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dom/arena.hpp"
#include "dom/status.hpp"

namespace dunmere::dom {

using Atom = std::uint32_t;
inline constexpr Atom kNoAtom = 0;  // the empty string

// Interned by every table at creation, in this order, so their numbers are fixed.
enum WellKnownAtom : Atom {
  kAtomId = 1,
  kAtomClass,
  kAtomStyle,
  kAtomDisabled,
  kAtomValue,
  kAtomTabindex,
  kAtomHref,
  kAtomType,
  kAtomChecked,
  kAtomSelected,
  kAtomDir,
};
inline constexpr std::string_view kWellKnownAtomNames[] = {
    "id", "class", "style", "disabled", "value", "tabindex", "href", "type", "checked", "selected", "dir",
};

struct AtomEntry {
  const char* text;  // NUL-terminated copy in the table's arena
  std::uint32_t length;
  std::uint32_t hash;
};

// 32-bit FNV-1a; 0 is never produced (it becomes 1).
std::uint32_t atom_hash(const char* bytes, std::size_t length);

// Names up to this many bytes are lower-cased on the stack, longer ones in
// a temporary heap buffer.
inline constexpr std::size_t kStackNameBytes = 64;

class AtomTable {
 public:
  static constexpr std::uint32_t kInitialEntries = 128;
  static constexpr std::uint32_t kInitialSlots = 256;
  static constexpr std::uint32_t kEmptySlot = UINT32_MAX;

  AtomTable() = default;
  ~AtomTable();
  AtomTable(const AtomTable&) = delete;
  AtomTable& operator=(const AtomTable&) = delete;

  // Sets up the empty string and the well-known atoms. Must succeed before
  // any other use.
  EngineStatus create();

  // Inserts when missing. Lengths beyond 32 bits are a bad argument.
  Result<Atom> intern(const char* bytes, std::size_t length);
  // Never inserts; kNoAtom when absent.
  Atom lookup(const char* bytes, std::size_t length) const;

  // The same for tag and attribute names: A-Z lower-cased first.
  Result<Atom> intern_name(const char* bytes, std::size_t length);
  Result<Atom> lookup_name(const char* bytes, std::size_t length) const;

  std::string_view text(Atom atom) const;
  const char* c_str(Atom atom) const;
  std::uint32_t count() const { return count_; }
  std::uint32_t slot_count() const { return slot_count_; }
  std::uint32_t entry_capacity() const { return capacity_; }
  const Arena& arena() const { return strings_; }

 private:
  // The slot holding the entry, or the empty slot where it would go.
  std::uint32_t find_slot(const char* bytes, std::uint32_t length, std::uint32_t hash) const;
  EngineStatus grow_entries_if_full();
  EngineStatus grow_index_if_needed();
  Result<Atom> insert(const char* bytes, std::uint32_t length, std::uint32_t hash);

  Arena strings_;
  AtomEntry* entries_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
  std::uint32_t* slots_ = nullptr;
  std::uint32_t slot_count_ = 0;
};

}  // namespace dunmere::dom
