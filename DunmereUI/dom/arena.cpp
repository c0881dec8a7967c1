/*
 * Bump allocation over a doubly linked list of heap chunks, where current_ is the chunk being
 * filled. allocate tries current_, then the chunk after it, which is kept from a rewind, and only
 * then links a new heap chunk right after current_. rewind only moves current_ and its used count
 * back, so chunks go back to the heap only in the destructor.
 */
#include "dom/arena.hpp"

#include <cstdint>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"

namespace dunmere::dom {
namespace {

constexpr std::size_t kNoFit = SIZE_MAX;

}  // namespace

Arena::~Arena() {
  for (ArenaChunk* chunk = first_; chunk != nullptr;) {
    ArenaChunk* next = chunk->next;
    heap_free(chunk);
    chunk = next;
  }
}

std::size_t Arena::fit(ArenaChunk* chunk, std::size_t used, std::size_t bytes, std::size_t alignment) {
  // Align the address, not the offset: the payload itself is only as
  // aligned as the heap makes it.
  const auto base = reinterpret_cast<std::uintptr_t>(payload(chunk));
  const std::uintptr_t at = base + used;
  // Rounds up to a multiple of alignment: base 0x1020, used 5 and alignment 8 give at 0x1025,
  // aligned 0x1028 and start 8.
  const std::uintptr_t aligned = (at + (alignment - 1)) & ~static_cast<std::uintptr_t>(alignment - 1);
  const std::size_t start = static_cast<std::size_t>(aligned - base);
  // The second test is a subtraction, so start + bytes cannot overflow.
  if (start > chunk->capacity || chunk->capacity - start < bytes) return kNoFit;
  return start;
}

Result<void*> Arena::allocate(std::size_t bytes, std::size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
    return fail(EngineStatus::BadArgument, "arena: bad alignment %llu", static_cast<unsigned long long>(alignment));
  }
  ArenaChunk* chunk = current_;
  std::size_t start = chunk ? fit(chunk, chunk->used, bytes, alignment) : kNoFit;
  if (start == kNoFit) {
    // The chunk after the current one is kept from before a rewind: reuse
    // it when the request fits there.
    ArenaChunk* kept = current_ ? current_->next : first_;
    start = kept ? fit(kept, 0, bytes, alignment) : kNoFit;
    if (start != kNoFit) {
      chunk = kept;
    } else {
      if (bytes > SIZE_MAX - alignment - sizeof(ArenaChunk)) return fail_out_of_memory();
      // bytes + alignment leaves room for the largest possible padding at the payload start, so
      // the fit call below cannot fail.
      const std::size_t capacity = bytes + alignment > chunk_size_ ? bytes + alignment : chunk_size_;
      void* block = heap_allocate(sizeof(ArenaChunk) + capacity);
      if (block == nullptr) return fail_out_of_memory();
      chunk = static_cast<ArenaChunk*>(block);
      chunk->capacity = capacity;
      chunk->used = 0;
      // Linked right after the current chunk, ahead of any kept ones.
      chunk->previous = current_;
      chunk->next = kept;
      if (kept != nullptr) kept->previous = chunk;
      if (current_ != nullptr) {
        current_->next = chunk;
      } else {
        first_ = chunk;
      }
      reserved_ += sizeof(ArenaChunk) + capacity;
      start = fit(chunk, 0, bytes, alignment);
    }
    // A reused kept chunk starts empty; whatever it held before the rewind is dropped.
    chunk->used = 0;
    current_ = chunk;
  }
  std::byte* out = payload(chunk) + start;
  std::memset(out, 0, bytes);
  // Counts the padding plus bytes against the chunk's used value before this call, which is zero
  // for a new or reused chunk.
  total_ += start + bytes - chunk->used;
  chunk->used = start + bytes;
  return static_cast<void*>(out);
}

void Arena::rewind(const ArenaMark& to) {
  current_ = to.chunk;
  if (current_ != nullptr) current_->used = to.used;
  total_ = to.total;
}

bool Arena::holds(const void* pointer) const {
  const auto* byte = static_cast<const std::byte*>(pointer);
  // Walks back from current_ only, so kept chunks past a rewind never count, and current_'s used
  // value bounds its part.
  for (ArenaChunk* chunk = current_; chunk != nullptr; chunk = chunk->previous) {
    const std::byte* start = payload(chunk);
    if (byte >= start && byte < start + chunk->used) return true;
  }
  return false;
}

}  // namespace dunmere::dom
