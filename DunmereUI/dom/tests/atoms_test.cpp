/*
 * Tests AtomTable, which maps byte strings to small integer atoms. create interns the empty string
 * as kNoAtom and eleven well-known names as atoms 1 to 11. intern keeps case, intern_name lowers
 * ASCII A-Z first, and lookup and lookup_name find strings without inserting them. Strings are
 * copied into the table's arena, and an entry array and a hash slot index grow by doubling as the
 * count rises. Failure sweeps refuse heap requests one at a time and check that count, arena total
 * and every existing mapping stay as they were.
 */
#include "dom/atoms.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"

namespace dunmere::dom {
namespace {

// Passes pointer and length, so strings with embedded NULs keep their full length.
Atom intern(AtomTable& table, std::string_view s) {
  Result<Atom> atom = table.intern(s.data(), s.size());
  EXPECT_TRUE(atom.ok()) << s;
  return atom.value();
}

TEST(AtomHash, IsFnv1aWithZeroReplacedByOne) {
  struct Case {
    std::string bytes;
    std::uint32_t hash;
  };
  // The empty string yields the FNV-1a starting value unchanged, because no byte is mixed in.
  const Case cases[] = {
      {"", 0x811C9DC5u},
      {"a", 0xE40C292Cu},
      {"foobar", 0xBF9CF968u},
      {std::string("\xff\x80", 2), 0xEE1EEA4Au},  // bytes count unsigned, never sign-extended
      {std::string("acnhbi\x1e"), 1u},  // FNV-1a gives 0 here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(atom_hash(c.bytes.data(), c.bytes.size()), c.hash) << c.bytes;
  }
}

TEST(AtomTable, CreationInternsTheEmptyStringAndTheWellKnownNamesInOrder) {
  AtomTable table;
  ASSERT_EQ(table.create(), EngineStatus::Ok);
  // 12 is kNoAtom plus the eleven names listed below.
  EXPECT_EQ(table.count(), 12u);
  EXPECT_EQ(table.text(kNoAtom), "");
  EXPECT_STREQ(table.c_str(kNoAtom), "");
  const std::pair<Atom, std::string_view> expected[] = {
      {kAtomId, "id"},           {kAtomClass, "class"},   {kAtomStyle, "style"}, {kAtomDisabled, "disabled"},
      {kAtomValue, "value"},     {kAtomTabindex, "tabindex"}, {kAtomHref, "href"}, {kAtomType, "type"},
      {kAtomChecked, "checked"}, {kAtomSelected, "selected"}, {kAtomDir, "dir"},
  };
  // The well-known atoms are numbered consecutively from 1 in the order shown, so each constant
  // matches its position.
  Atom number = 1;
  for (const auto& [atom, name] : expected) {
    EXPECT_EQ(atom, number++);
    EXPECT_EQ(table.text(atom), name);
    EXPECT_EQ(table.lookup(name.data(), name.size()), atom);
  }
  // Twelve entries fit the initial sizes, so creation causes no growth.
  EXPECT_EQ(table.slot_count(), AtomTable::kInitialSlots);
  EXPECT_EQ(table.entry_capacity(), AtomTable::kInitialEntries);
}

TEST(AtomTable, InternIsIdempotentAndLookupNeverInserts) {
  AtomTable table;
  ASSERT_EQ(table.create(), EngineStatus::Ok);
  // The lookup of an absent name returns kNoAtom and adds nothing, as the unchanged count of 12
  // shows.
  EXPECT_EQ(table.lookup("main", 4), kNoAtom);
  EXPECT_EQ(table.count(), 12u);
  const Atom main = intern(table, "main");
  // The first string interned after the well-known ones gets atom 12.
  EXPECT_EQ(main, 12u);
  EXPECT_EQ(intern(table, "main"), main);
  EXPECT_EQ(table.lookup("main", 4), main);
  EXPECT_EQ(intern(table, "Main"), 13u) << "plain interning keeps case";
  // The empty string maps to the preinterned atom 0 instead of adding an entry.
  EXPECT_EQ(intern(table, ""), kNoAtom);
  EXPECT_EQ(table.lookup("", 0), kNoAtom);
  // Strings with embedded NULs and prefixes of each other stay apart.
  const Atom with_nul = intern(table, std::string_view("ma\0n", 4));
  EXPECT_NE(with_nul, main);
  EXPECT_NE(intern(table, "mai"), main);
  EXPECT_EQ(table.text(with_nul), std::string_view("ma\0n", 4));
  // Copies are NUL-terminated and independent of the caller's bytes.
  std::string source = "transient";
  const Atom copied = intern(table, source);
  source.assign("XXXXXXXXX");
  EXPECT_STREQ(table.c_str(copied), "transient");
  // An atom beyond count reads as the empty string.
  EXPECT_EQ(table.text(9999), "");
}

TEST(AtomTable, NamesAreLowerCasedInAsciiOnly) {
  struct Case {
    std::string name;
    std::string interned;
  };
  // Longer than 64 bytes, so lowering takes the heap path tested next; the non-ASCII letter must
  // still pass through untouched.
  const std::string long_name = "Data-" + std::string(70, 'Q') + "-Ä";
  std::string long_lowered = "data-" + std::string(70, 'q') + "-Ä";
  const Case cases[] = {
      {"DIV", "div"},
      {"TabIndex", "tabindex"},
      {"\xC3\x84Z", "\xC3\x84z"},  // the multi-byte letter is left alone
      {"[A@Z`]", "[a@z`]"},        // only A-Z change, not their neighbours
      {std::string(64, 'B'), std::string(64, 'b')},
      {std::string(65, 'B'), std::string(65, 'b')},
      {long_name, long_lowered},
  };
  AtomTable table;
  ASSERT_EQ(table.create(), EngineStatus::Ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Atom> atom = table.intern_name(c.name.data(), c.name.size());
    ASSERT_TRUE(atom.ok());
    EXPECT_EQ(table.text(atom.value()), c.interned);
    EXPECT_EQ(table.lookup(c.interned.data(), c.interned.size()), atom.value());
    // lookup_name lowers the same way, so the original mixed-case spelling finds the atom that
    // intern_name made.
    Result<Atom> looked_up = table.lookup_name(c.name.data(), c.name.size());
    ASSERT_TRUE(looked_up.ok());
    EXPECT_EQ(looked_up.value(), atom.value());
  }
  // The upper-case ID resolves to the preinterned kAtomId, not to a new atom.
  Result<Atom> id = table.intern_name("ID", 2);
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(id.value(), kAtomId);
}

TEST(AtomTable, LongNamesAreLowerCasedInATemporaryHeapBuffer) {
  AtomTable table;
  ASSERT_EQ(table.create(), EngineStatus::Ok);
  const std::string short_name(64, 'K');
  const std::string long_name(65, 'K');
  {
    // The stack path takes nothing from the heap.
    ScopedAllocationFailure failing(1);
    EXPECT_TRUE(table.lookup_name(short_name.data(), short_name.size()).ok());
  }
  // 65 bytes exceed the stack path, so the first heap request is the lowering buffer. Refusing it
  // makes lookup_name fail as OutOfMemory, even though it never inserts.
  ScopedAllocationFailure failing(1);
  Result<Atom> looked_up = table.lookup_name(long_name.data(), long_name.size());
  EXPECT_EQ(looked_up.status(), EngineStatus::OutOfMemory);
  EXPECT_STREQ(last_error(), "out of memory");
}

TEST(AtomTable, GrowsEntriesAndRebuildsTheIndexAsItFills) {
  AtomTable table;
  ASSERT_EQ(table.create(), EngineStatus::Ok);
  std::vector<std::string> names;
  // Entries (count) -> slots and capacity right after that many exist.
  struct Step {
    std::uint32_t count;
    std::uint32_t slots;
    std::uint32_t capacity;
  };
  // Capacity doubles when the entry array is full, and slots stay at twice capacity. For example,
  // 5000 entries need capacity 8192 and 16384 slots.
  const Step steps[] = {{128, 256, 128}, {129, 512, 256}, {256, 512, 256}, {257, 1024, 512}, {5000, 16384, 8192}};
  std::size_t step = 0;
  for (int i = 0; table.count() < 5000; ++i) {
    names.push_back("name-" + std::to_string(i));
    intern(table, names.back());
    if (table.count() == steps[step].count) {
      SCOPED_TRACE(table.count());
      EXPECT_EQ(table.slot_count(), steps[step].slots);
      EXPECT_EQ(table.entry_capacity(), steps[step].capacity);
      ++step;
    }
    // The index keeps at least two slots per entry. At 129 entries that means 258 slots, so 256 no
    // longer suffice, and slots double to 512 while capacity doubles from 128 to 256.
    ASSERT_GE(table.slot_count(), 2 * (table.count() - 1) + 2);
  }
  EXPECT_EQ(step, std::size(steps));
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Atoms follow interning order from 12 and keep their numbers through every rebuild of the
    // index.
    ASSERT_EQ(table.lookup(names[i].data(), names[i].size()), 12 + i) << names[i];
    ASSERT_EQ(table.text(static_cast<Atom>(12 + i)), names[i]);
  }
  EXPECT_EQ(table.lookup("dir", 3), kAtomDir);
}

TEST(AtomTable, RejectsLengthsBeyond32BitsAndNullBytes) {
  AtomTable table;
  ASSERT_EQ(table.create(), EngineStatus::Ok);
  const char byte = 'x';
  // 2^32 does not fit the 32-bit lengths the table stores.
  const std::size_t huge = std::size_t{1} << 32;
  EXPECT_EQ(table.intern(&byte, huge).status(), EngineStatus::BadArgument);
  EXPECT_EQ(table.intern_name(&byte, huge).status(), EngineStatus::BadArgument);
  // A null pointer with a nonzero length is refused.
  EXPECT_EQ(table.intern(nullptr, 3).status(), EngineStatus::BadArgument);
  EXPECT_EQ(table.lookup(&byte, huge), kNoAtom);
  EXPECT_EQ(table.count(), 12u);
  // A table whose create was never called refuses interning and finds nothing.
  AtomTable not_created;
  EXPECT_EQ(not_created.intern("a", 1).status(), EngineStatus::BadArgument);
  EXPECT_EQ(not_created.lookup("a", 1), kNoAtom);
}

// Every n-th heap request fails in turn until the call succeeds; after each
// failure the table answers exactly as before it.
void expect_failed_interns_change_nothing(AtomTable& table, const std::string& name) {
  // known holds the text of atoms 1 to count - 1, so each one can be checked to keep its number
  // after a failure.
  std::vector<std::string> known;
  for (Atom a = 1; a < table.count(); ++a) known.emplace_back(table.text(a));
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    const std::uint32_t count = table.count();
    const std::size_t strings = table.arena().total();
    Result<Atom> atom = kNoAtom;
    {
      ScopedAllocationFailure failing(n);
      atom = table.intern_name(name.data(), name.size());
      // A success ends the sweep, and the failure scope closes as the loop is left.
      if (atom.ok()) break;
    }
    EXPECT_EQ(atom.status(), EngineStatus::OutOfMemory);
    EXPECT_STREQ(last_error(), "out of memory");
    EXPECT_EQ(table.count(), count);
    EXPECT_EQ(table.arena().total(), strings);
    // The failed name must not be findable, which rules out a half-inserted entry.
    EXPECT_EQ(table.lookup_name(name.data(), name.size()).value(), kNoAtom);
    for (std::size_t i = 0; i < known.size(); ++i) {
      ASSERT_EQ(table.lookup(known[i].data(), known[i].size()), i + 1);
    }
    ASSERT_LT(n, 10u);
  }
  // known leaves out kNoAtom, so count is known plus the empty atom plus the new name.
  EXPECT_EQ(table.count(), known.size() + 2);
  EXPECT_EQ(table.lookup_name(name.data(), name.size()).value(), table.count() - 1);
}

TEST(AtomTable, AFailedInternLeavesTheTableAsItWas) {
  struct Case {
    const char* why;
    int filler;  // atoms interned first
    std::string name;
  };
  const Case cases[] = {
      {"plain insert", 0, "section"},
      {"entries and index both grow", 128 - 12, "header"},
      {"long name, string in a new chunk", 0, std::string(70000, 'W')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    AtomTable table;
    ASSERT_EQ(table.create(), EngineStatus::Ok);
    for (int i = 0; i < c.filler; ++i) intern(table, "f" + std::to_string(i));
    expect_failed_interns_change_nothing(table, c.name);
  }
}

TEST(AtomTable, AFailedCreationReportsOutOfMemory) {
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    AtomTable table;
    ScopedAllocationFailure failing(n);
    // Each pass uses a fresh table, so a failed create is never retried on the same object.
    const EngineStatus status = table.create();
    if (status == EngineStatus::Ok) {
      // Once creation succeeds, all twelve preinterned atoms exist.
      EXPECT_EQ(table.count(), 12u);
      break;
    }
    EXPECT_EQ(status, EngineStatus::OutOfMemory);
    EXPECT_STREQ(last_error(), "out of memory");
    ASSERT_LT(n, 10u);
  }
}

}  // namespace
}  // namespace dunmere::dom
