/*
 * Interns byte strings as numbered entries in a growable array, with text copied into an arena and
 * found through an open-addressing index of entry numbers. create must run first: it adds entry 0
 * for the empty string, which is never indexed, and then the well-known names in enum order.
 * intern probes the index and calls insert when the name is missing. insert grows the array and
 * the index and copies the text before it changes anything visible. The *_name variants lower-case
 * A-Z into a scratch copy first.
 */
#include "dom/atoms.hpp"

#include <cstring>

#include "dom/alloc.hpp"
#include "dom/ascii.hpp"
#include "dom/last_error.hpp"

namespace dunmere::dom {
namespace {

constexpr std::uint32_t kFnvOffset = 0x811C9DC5u;
constexpr std::uint32_t kFnvPrime = 16777619u;

// Lengths are stored as 32-bit values, so anything longer is refused.
bool too_long(std::size_t length) { return length > UINT32_MAX; }

// A lower-cased copy of a name: on the stack when short, else on the heap.
class LoweredName {
 public:
  EngineStatus lower(const char* bytes, std::size_t length) {
    if (length <= kStackNameBytes) {
      data_ = stack_;
    } else {
      // Exactly length bytes with no terminator, because the copy is only passed on with its
      // length.
      heap_ = static_cast<char*>(heap_allocate(length));
      if (heap_ == nullptr) return fail_out_of_memory();
      data_ = heap_;
    }
    if (length != 0) lower_ascii(bytes, length, data_);
    return EngineStatus::Ok;
  }
  ~LoweredName() { heap_free(heap_); }
  const char* data() const { return data_; }

 private:
  char stack_[kStackNameBytes];
  char* heap_ = nullptr;
  char* data_ = stack_;
};

}  // namespace

std::uint32_t atom_hash(const char* bytes, std::size_t length) {
  std::uint32_t hash = kFnvOffset;
  for (std::size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= kFnvPrime;
  }
  // A hash of 0 is moved to 1.
  return hash == 0 ? 1 : hash;
}

AtomTable::~AtomTable() {
  heap_free(entries_);
  heap_free(slots_);
}

EngineStatus AtomTable::create() {
  // A second call after success does nothing.
  if (entries_ != nullptr) return EngineStatus::Ok;
  auto* entries = static_cast<AtomEntry*>(heap_allocate(sizeof(AtomEntry) * kInitialEntries));
  auto* slots = static_cast<std::uint32_t*>(heap_allocate(sizeof(std::uint32_t) * kInitialSlots));
  // One zero-filled arena byte is the empty entry's text and also its terminator.
  Result<void*> empty = (entries && slots) ? strings_.allocate(1, 1) : Result<void*>(EngineStatus::OutOfMemory);
  // Either heap block may be null here; both are freed, so a partial failure leaves the table
  // unset.
  if (!empty.ok()) {
    heap_free(entries);
    heap_free(slots);
    return fail_out_of_memory();
  }
  entries_ = entries;
  capacity_ = kInitialEntries;
  slots_ = slots;
  slot_count_ = kInitialSlots;
  for (std::uint32_t i = 0; i < slot_count_; ++i) slots_[i] = kEmptySlot;
  // Entry 0 is the empty string; it is never placed in the index, since
  // every operation answers 0 for empty input directly.
  entries_[0] = {static_cast<const char*>(empty.value()), 0, atom_hash("", 0)};
  count_ = 1;
  // Interned in array order, so "id" gets 1 and so on to "dir" at 11, matching WellKnownAtom.
  for (std::string_view name : kWellKnownAtomNames) {
    Result<Atom> atom = intern(name.data(), name.size());
    if (!atom.ok()) return atom.status();
  }
  return EngineStatus::Ok;
}

std::uint32_t AtomTable::find_slot(const char* bytes, std::uint32_t length, std::uint32_t hash) const {
  // Linear probing. It ends because the index always keeps more slots than indexed entries (see
  // grow_index_if_needed).
  std::uint32_t slot = hash % slot_count_;
  for (;;) {
    const std::uint32_t number = slots_[slot];
    if (number == kEmptySlot) return slot;
    const AtomEntry& entry = entries_[number];
    if (entry.hash == hash && entry.length == length && std::memcmp(entry.text, bytes, length) == 0) return slot;
    slot = (slot + 1) % slot_count_;
  }
}

EngineStatus AtomTable::grow_entries_if_full() {
  if (count_ < capacity_) return EngineStatus::Ok;
  // Doubling past 32 bits would wrap, so that is reported as out of memory.
  if (capacity_ > UINT32_MAX / 2) return fail_out_of_memory();
  const std::uint32_t capacity = capacity_ * 2;
  auto* entries = static_cast<AtomEntry*>(heap_allocate(sizeof(AtomEntry) * capacity));
  if (entries == nullptr) return fail_out_of_memory();
  std::memcpy(entries, entries_, sizeof(AtomEntry) * count_);
  heap_free(entries_);
  entries_ = entries;
  capacity_ = capacity;
  return EngineStatus::Ok;
}

EngineStatus AtomTable::grow_index_if_needed() {
  std::uint32_t slot_count = slot_count_;
  // needed counts entry 0 too and keeps the index at most about half full: count_ 128 needs 258,
  // so 256 slots become 512.
  const std::uint64_t needed = 2ull * count_ + 2;
  while (slot_count < needed) {
    if (slot_count > UINT32_MAX / 2) return fail_out_of_memory();
    slot_count *= 2;
  }
  if (slot_count == slot_count_) return EngineStatus::Ok;
  // The new index is allocated before the old one is freed, so a failure leaves the old index
  // working.
  auto* slots = static_cast<std::uint32_t*>(heap_allocate(sizeof(std::uint32_t) * slot_count));
  if (slots == nullptr) return fail_out_of_memory();
  heap_free(slots_);
  slots_ = slots;
  slot_count_ = slot_count;
  for (std::uint32_t i = 0; i < slot_count_; ++i) slots_[i] = kEmptySlot;
  // Starts at 1 because entry 0 is never indexed. Each entry is placed again at its hash in the
  // new slot count.
  for (std::uint32_t number = 1; number < count_; ++number) {
    const AtomEntry& entry = entries_[number];
    slots_[find_slot(entry.text, entry.length, entry.hash)] = number;
  }
  return EngineStatus::Ok;
}

Result<Atom> AtomTable::insert(const char* bytes, std::uint32_t length, std::uint32_t hash) {
  // Every step that can fail comes before anything visible changes.
  if (EngineStatus status = grow_entries_if_full(); status != EngineStatus::Ok) return status;
  if (EngineStatus status = grow_index_if_needed(); status != EngineStatus::Ok) return status;
  // One extra byte so the arena's zero fill ends the copy; alignment 1 packs strings tightly.
  Result<void*> copy = strings_.allocate(static_cast<std::size_t>(length) + 1, 1);
  if (!copy.ok()) return copy.status();
  auto* text = static_cast<char*>(copy.value());
  std::memcpy(text, bytes, length);  // the arena zero-filled the terminator
  // An atom is its entry's index in entries_.
  const Atom atom = count_;
  entries_[atom] = {text, length, hash};
  // Probes again, because the index may have just been rebuilt and the slot found by intern may be
  // gone.
  slots_[find_slot(bytes, length, hash)] = atom;
  ++count_;
  return atom;
}

Result<Atom> AtomTable::intern(const char* bytes, std::size_t length) {
  // slots_ is null until create has succeeded.
  if (slots_ == nullptr || too_long(length) || (bytes == nullptr && length != 0)) {
    return fail(EngineStatus::BadArgument, "intern: bad argument");
  }
  // The empty string is always atom 0 and is never looked up or inserted.
  if (length == 0) return kNoAtom;
  const auto length32 = static_cast<std::uint32_t>(length);
  const std::uint32_t hash = atom_hash(bytes, length);
  const std::uint32_t number = slots_[find_slot(bytes, length32, hash)];
  if (number != kEmptySlot) return number;
  return insert(bytes, length32, hash);
}

Atom AtomTable::lookup(const char* bytes, std::size_t length) const {
  // Unlike intern, bad input is not an error; it simply finds nothing.
  if (length == 0 || bytes == nullptr || too_long(length) || slots_ == nullptr) return kNoAtom;
  const auto length32 = static_cast<std::uint32_t>(length);
  const std::uint32_t number = slots_[find_slot(bytes, length32, atom_hash(bytes, length))];
  return number == kEmptySlot ? kNoAtom : number;
}

Result<Atom> AtomTable::intern_name(const char* bytes, std::size_t length) {
  if (too_long(length) || (bytes == nullptr && length != 0)) {
    return fail(EngineStatus::BadArgument, "intern: bad argument");
  }
  LoweredName lowered;
  // The lowered copy has no terminator and is passed with the original length.
  if (EngineStatus status = lowered.lower(bytes, length); status != EngineStatus::Ok) return status;
  return intern(lowered.data(), length);
}

Result<Atom> AtomTable::lookup_name(const char* bytes, std::size_t length) const {
  // Bad arguments give kNoAtom, but a failed heap buffer for a long name is reported as out of
  // memory.
  if (too_long(length) || (bytes == nullptr && length != 0)) return kNoAtom;
  LoweredName lowered;
  if (EngineStatus status = lowered.lower(bytes, length); status != EngineStatus::Ok) return status;
  return lookup(lowered.data(), length);
}

std::string_view AtomTable::text(Atom atom) const {
  // Unknown numbers give an empty view rather than failing.
  if (atom >= count_) return {};
  return {entries_[atom].text, entries_[atom].length};
}

const char* AtomTable::c_str(Atom atom) const { return atom < count_ ? entries_[atom].text : ""; }

}  // namespace dunmere::dom
