#pragma once
// Chunked bump storage for a document's small records. Records are never
// handed back one by one: the arena only grows, or rewinds to a mark.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dom/status.hpp"

namespace dunmere::dom {

inline constexpr std::size_t kDefaultChunkSize = 64 * 1024;
inline constexpr std::size_t kRecordAlignment = 8;

// Precedes every chunk's payload.
struct ArenaChunk {
  ArenaChunk* next;
  ArenaChunk* previous;
  std::size_t capacity;  // payload bytes
  std::size_t used;      // payload bytes handed out, padding included
};
static_assert(sizeof(ArenaChunk) == 32, "chunk header is 32 bytes");

// Where an arena stood; rewinding to it discards everything taken since.
struct ArenaMark {
  ArenaChunk* chunk;
  std::size_t used;
  std::size_t total;
};

class Arena {
 public:
  explicit Arena(std::size_t chunk_size = kDefaultChunkSize) : chunk_size_(chunk_size) {}
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Zero-filled storage; `alignment` must be a power of two. Failure leaves
  // the arena as it was (out of memory, or bad argument for the alignment).
  Result<void*> allocate(std::size_t bytes, std::size_t alignment = kRecordAlignment);

  template <class T>
  Result<T*> allocate_record() {
    static_assert(std::is_trivially_destructible_v<T>, "arena records are never destroyed");
    Result<void*> block = allocate(sizeof(T), alignof(T) > kRecordAlignment ? alignof(T) : kRecordAlignment);
    if (!block.ok()) return block.status();
    return static_cast<T*>(block.value());
  }

  ArenaMark mark() const { return {current_, current_ ? current_->used : 0, total_}; }
  // Chunks past the mark stay with the arena and are reused, so a repeated
  // mark/allocate/rewind cycle takes nothing more from the heap.
  void rewind(const ArenaMark& to);

  // Whether `pointer` lies in what the arena has handed out (since
  // creation or the last rewind).
  bool holds(const void* pointer) const;

  // Bytes handed out so far (padding included), since creation or the
  // last rewind.
  std::size_t total() const { return total_; }
  // Bytes held from the heap, chunk headers included.
  std::size_t reserved() const { return reserved_; }
  std::size_t chunk_size() const { return chunk_size_; }

 private:
  static std::byte* payload(ArenaChunk* chunk) { return reinterpret_cast<std::byte*>(chunk + 1); }
  // Offset in `chunk` where `bytes` aligned to `alignment` would start, or
  // SIZE_MAX when they do not fit after `used`.
  static std::size_t fit(ArenaChunk* chunk, std::size_t used, std::size_t bytes, std::size_t alignment);

  std::size_t chunk_size_;
  ArenaChunk* first_ = nullptr;
  ArenaChunk* current_ = nullptr;  // null until the first allocation or after rewinding to the start
  std::size_t total_ = 0;
  std::size_t reserved_ = 0;
};

// Recycled records of one type. A record given back is reused, zero-filled,
// before new arena storage is taken.
template <class T>
class FreeList {
  static_assert(sizeof(T) >= sizeof(void*), "a free record holds the link to the next");
  static_assert(std::is_trivially_destructible_v<T>, "records are recycled, never destroyed");

 public:
  Result<T*> take(Arena& arena) {
    if (head_ != nullptr) {
      void* record = head_;
      std::memcpy(&head_, record, sizeof head_);
      --count_;
      std::memset(record, 0, sizeof(T));
      return static_cast<T*>(record);
    }
    return arena.allocate_record<T>();
  }

  void give(T* record) {
    if (record == nullptr) return;
    std::memcpy(static_cast<void*>(record), &head_, sizeof head_);
    head_ = record;
    ++count_;
  }

  std::size_t count() const { return count_; }

 private:
  void* head_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace dunmere::dom
