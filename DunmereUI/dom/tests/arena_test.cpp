/*
 * Exercises the Arena bump allocator and the FreeList built on it through their public calls.
 * allocate hands out aligned, zero-filled blocks. mark and rewind roll the arena back but keep its
 * chunks for reuse. reserved reports chunk storage including headers, total reports the bytes
 * handed out, and holds tells whether a pointer lies in live storage. Failure paths use
 * ScopedAllocationFailure, which makes the n-th heap request fail; each failure must leave total,
 * reserved and the mark unchanged. The expected sizes count a 32-byte header in front of each
 * chunk payload.
 */
#include "dom/arena.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"

namespace dunmere::dom {
namespace {

// True when each of the n bytes at p is zero; n of 0 gives true, which the zero-byte case below
// needs.
bool all_zero(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

TEST(Arena, HandsOutAlignedZeroFilledStorageAndCountsTheBytes) {
  struct Case {
    std::size_t bytes;
    std::size_t alignment;
  };
  // Odd sizes first so that every later request has to pad.
  const Case cases[] = {{1, 1}, {3, 8}, {5, 16}, {7, 64}, {24, 8}, {1, 4096}, {0, 8}, {100, 32}};
  Arena arena;
  const ArenaMark start = arena.mark();
  // Dirty the storage first so that zero fill is seen on reuse.
  for (const Case& c : cases) {
    Result<void*> block = arena.allocate(c.bytes, c.alignment);
    ASSERT_TRUE(block.ok());
    std::memset(block.value(), 0xAB, c.bytes);
  }
  // Rewinding to the start keeps the chunk, so the second pass gets back storage that was filled
  // with 0xAB, and all_zero can only pass if allocate clears it.
  arena.rewind(start);
  std::uintptr_t previous_end = 0;
  std::size_t expected_total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes aligned to " << c.alignment);
    const std::size_t before = arena.total();
    Result<void*> block = arena.allocate(c.bytes, c.alignment);
    ASSERT_TRUE(block.ok());
    const auto at = reinterpret_cast<std::uintptr_t>(block.value());
    EXPECT_EQ(at % c.alignment, 0u);
    EXPECT_TRUE(all_zero(block.value(), c.bytes));
    EXPECT_GE(at, previous_end) << "overlaps the previous record";
    // The total grows by the request plus the padding in front of it.
    if (previous_end != 0) {
      EXPECT_EQ(arena.total() - before, at + c.bytes - previous_end);
    }
    expected_total += arena.total() - before;
    previous_end = at + c.bytes;
  }
  EXPECT_EQ(arena.total(), expected_total);
  // All eight requests, the 4096-aligned one included, fit in one default chunk, so reserved is
  // one header plus one payload.
  EXPECT_EQ(arena.reserved(), sizeof(ArenaChunk) + kDefaultChunkSize);
}

TEST(Arena, ChunkPayloadIsTheChunkSizeOrTheRequestPlusItsAlignment) {
  struct Case {
    std::size_t chunk_size;
    std::size_t bytes;
    std::size_t alignment;
    std::size_t payload;
  };
  // The payload is the larger of the chunk size and bytes + alignment. 1000 bytes at alignment 64
  // need 1064, which is more than 256. kDefaultChunkSize - 8 plus 8 is exactly the chunk size,
  // while a full chunk-size request needs 8 more.
  const Case cases[] = {
      {kDefaultChunkSize, 8, 8, kDefaultChunkSize},
      {kDefaultChunkSize, kDefaultChunkSize, 8, kDefaultChunkSize + 8},
      {kDefaultChunkSize, kDefaultChunkSize - 8, 8, kDefaultChunkSize},
      {256, 1000, 64, 1064},
      {256, 200, 8, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chunk " << c.chunk_size << ", request " << c.bytes);
    Arena arena(c.chunk_size);
    Result<void*> block = arena.allocate(c.bytes, c.alignment);
    ASSERT_TRUE(block.ok());
    // 32 is the per-chunk header, the same amount the first test counts as sizeof(ArenaChunk).
    EXPECT_EQ(arena.reserved(), 32 + c.payload);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.value()) % c.alignment, 0u);
    std::memset(block.value(), 1, c.bytes);  // the whole request is usable
  }
}

TEST(Arena, MovesToANewChunkWhenTheCurrentOneIsFull) {
  Arena arena(128);
  Result<void*> first = arena.allocate(100);
  Result<void*> second = arena.allocate(100);
  ASSERT_TRUE(first.ok() && second.ok());
  // 100 + 100 exceeds the 128-byte payload, so the second request opens a second chunk of the same
  // size.
  EXPECT_EQ(arena.reserved(), 2 * (32 + 128));
  // total counts the requested bytes only, not the 28 left unused at the end of the first chunk.
  EXPECT_EQ(arena.total(), 200u);
  const auto a = reinterpret_cast<std::uintptr_t>(first.value());
  const auto b = reinterpret_cast<std::uintptr_t>(second.value());
  EXPECT_TRUE(b + 100 <= a || a + 100 <= b) << "records overlap";
}

TEST(Arena, RewindDiscardsWhatCameAfterTheMarkAndReusesItsChunks) {
  Arena arena(256);
  ASSERT_TRUE(arena.allocate(40).ok());
  const ArenaMark mark = arena.mark();
  const std::size_t total_at_mark = arena.total();
  Result<void*> after = arena.allocate(16);
  ASSERT_TRUE(after.ok());
  // Each 200-byte request fills most of a 256 payload, so these ten add chunks beyond the first.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(arena.allocate(200).ok());  // spills into more chunks
  const std::size_t reserved = arena.reserved();
  arena.rewind(mark);
  EXPECT_EQ(arena.total(), total_at_mark);
  Result<void*> again = arena.allocate(16);
  ASSERT_TRUE(again.ok());
  // The rewind puts the bump position back exactly where the mark was, so the same 16-byte request
  // lands at the same address.
  EXPECT_EQ(again.value(), after.value()) << "the storage after the mark is handed out again";
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(arena.allocate(200).ok());
  // The second round fits in the chunks kept from the first round, so no new chunk is reserved.
  EXPECT_EQ(arena.reserved(), reserved) << "kept chunks are reused, not allocated again";
}

TEST(Arena, RewindToTheStartOfAnEmptyArena) {
  Arena arena(128);
  const ArenaMark empty = arena.mark();
  Result<void*> first = arena.allocate(64);
  ASSERT_TRUE(arena.allocate(100).ok());
  arena.rewind(empty);
  EXPECT_EQ(arena.total(), 0u);
  Result<void*> again = arena.allocate(64);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), first.value());
  // Both chunks stay reserved even though total is back to 0.
  EXPECT_EQ(arena.reserved(), 2 * (32 + 128));
}

TEST(Arena, MemoryStaysFlatOverRepeatedMarkRewindCycles) {
  Arena arena(4096);
  ASSERT_TRUE(arena.allocate(100).ok());
  const ArenaMark mark = arena.mark();
  const auto cycle = [&arena](int i) {
    // A frame's worth of records of varying sizes, some bigger than a chunk.
    for (int r = 0; r < 40; ++r) {
      // Sizes run from 8 to 207 and vary with r and i. The final 5000-byte request is larger than
      // the 4096 chunk, so it needs an oversized chunk of its own each cycle.
      if (!arena.allocate(static_cast<std::size_t>(8 + (r * 37 + i) % 200)).ok()) return false;
    }
    return arena.allocate(5000).ok();
  };
  ASSERT_TRUE(cycle(0));
  arena.rewind(mark);
  // The baseline is taken after one full cycle, because that first cycle is the one that reserves
  // the chunks.
  const std::size_t reserved = arena.reserved();
  const std::size_t total = arena.total();
  for (int i = 0; i < 100000; ++i) {
    // The offset is 7 except on every seventh cycle, where it is 0, so the kept chunks must serve
    // two different size sequences without growing.
    ASSERT_TRUE(cycle(i % 7 == 0 ? 0 : 7));
    arena.rewind(mark);
    ASSERT_EQ(arena.total(), total);
  }
  EXPECT_EQ(arena.reserved(), reserved);
}

TEST(Arena, RejectsAnAlignmentThatIsNotAPowerOfTwo) {
  // 0 counts as not a power of two here, as do 3, 12 and 24.
  for (std::size_t alignment : {0u, 3u, 12u, 24u}) {
    Arena arena;
    Result<void*> block = arena.allocate(8, alignment);
    EXPECT_EQ(block.status(), EngineStatus::BadArgument) << alignment;
    EXPECT_EQ(std::string(last_error()), "arena: bad alignment " + std::to_string(alignment));
    EXPECT_EQ(arena.total(), 0u);
    // The alignment is rejected before any chunk is reserved.
    EXPECT_EQ(arena.reserved(), 0u);
  }
}

TEST(Arena, ARequestTooLargeForAnyChunkFailsAsOutOfMemory) {
  Arena arena;
  // Once a header and alignment are added, this size cannot fit in size_t; the arena reports
  // OutOfMemory and reserves nothing.
  Result<void*> block = arena.allocate(SIZE_MAX - 16, 8);
  EXPECT_EQ(block.status(), EngineStatus::OutOfMemory);
  EXPECT_STREQ(last_error(), "out of memory");
  EXPECT_EQ(arena.reserved(), 0u);
}

TEST(Arena, AFailedAllocationLeavesTheArenaAsItWas) {
  Arena arena(256);
  ASSERT_TRUE(arena.allocate(200).ok());
  // n is the heap request made to fail. The loop ends at the first n that allocate never reaches,
  // so every failing point before it has been tried.
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    const ArenaMark before = arena.mark();
    const std::size_t total = arena.total();
    const std::size_t reserved = arena.reserved();
    // Initialised from a status so that it can be assigned inside the failure scope.
    Result<void*> block = EngineStatus::Ok;
    {
      ScopedAllocationFailure failing(n);
      block = arena.allocate(100);  // needs a new chunk
      if (block.ok()) {
        // Success with the failure still pending means allocate made fewer than n heap requests.
        EXPECT_TRUE(allocation_failure_pending());
        break;
      }
    }
    EXPECT_EQ(block.status(), EngineStatus::OutOfMemory);
    EXPECT_STREQ(last_error(), "out of memory");
    EXPECT_EQ(arena.total(), total);
    EXPECT_EQ(arena.reserved(), reserved);
    EXPECT_EQ(arena.mark().chunk, before.chunk);
    EXPECT_EQ(arena.mark().used, before.used);
    // Fails the test if ten or more heap requests inside one allocate can be made to fail.
    ASSERT_LT(n, 10u);
  }
}

TEST(FreeList, RecycledRecordsComeBackZeroFilledBeforeNewStorage) {
  struct Record {
    std::uint64_t a;
    std::uint32_t b;
    char text[20];
  };
  Arena arena;
  FreeList<Record> list;
  // With an empty list, both takes draw fresh, distinct records from the arena.
  Result<Record*> first = list.take(arena);
  Result<Record*> second = list.take(arena);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.value(), second.value());
  const std::size_t total = arena.total();
  std::memset(first.value(), 0x5A, sizeof(Record));
  std::memset(second.value(), 0x5A, sizeof(Record));
  list.give(first.value());
  list.give(second.value());
  // Giving null is accepted and ignored, as the count of 2 shows.
  list.give(nullptr);
  EXPECT_EQ(list.count(), 2u);
  // Last given, first taken.
  Result<Record*> again = list.take(arena);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), second.value());
  EXPECT_TRUE(all_zero(again.value(), sizeof(Record)));
  Result<Record*> again2 = list.take(arena);
  ASSERT_TRUE(again2.ok());
  EXPECT_EQ(again2.value(), first.value());
  EXPECT_TRUE(all_zero(again2.value(), sizeof(Record)));
  // Both recycled records came from the list, so the arena total is unchanged.
  EXPECT_EQ(arena.total(), total) << "nothing new taken from the arena";
  EXPECT_EQ(list.count(), 0u);
  Result<Record*> fresh = list.take(arena);
  ASSERT_TRUE(fresh.ok());
  EXPECT_GT(arena.total(), total);
  // Fresh records come aligned to kRecordAlignment.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fresh.value()) % kRecordAlignment, 0u);
}

TEST(FreeList, AFailedTakeReportsOutOfMemory) {
  struct Record {
    void* link;
    char payload[56];
  };
  Arena arena;
  FreeList<Record> list;
  // An empty list has to go to the arena, and the arena cannot get its first chunk when the first
  // heap request fails.
  ScopedAllocationFailure failing(1);
  Result<Record*> record = list.take(arena);
  EXPECT_EQ(record.status(), EngineStatus::OutOfMemory);
  EXPECT_EQ(arena.reserved(), 0u);
}

// Records in earlier chunks count; what a rewind gave back and storage
// elsewhere do not.
TEST(Arena, HoldsWhatItHandedOutSinceTheLastRewind) {
  Arena arena(128);
  const ArenaMark start = arena.mark();
  auto* first = static_cast<std::byte*>(arena.allocate(64).value());
  const ArenaMark middle = arena.mark();
  // 100 does not fit in the 64 bytes left in the 128 payload, so later lands in a second chunk.
  auto* later = static_cast<std::byte*>(arena.allocate(100).value());  // a second chunk
  int elsewhere = 0;
  EXPECT_TRUE(arena.holds(first));
  // The last byte of the 64-byte block still counts as held.
  EXPECT_TRUE(arena.holds(first + 63));
  EXPECT_TRUE(arena.holds(later));
  EXPECT_FALSE(arena.holds(&elsewhere));
  arena.rewind(middle);
  EXPECT_TRUE(arena.holds(first));
  // After rewinding to middle, the second chunk's block lies past the mark and is no longer held.
  EXPECT_FALSE(arena.holds(later));
  arena.rewind(start);
  EXPECT_FALSE(arena.holds(first));
}

}  // namespace
}  // namespace dunmere::dom
