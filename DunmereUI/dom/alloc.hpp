#pragma once
// The engine's one heap allocator. Every heap request of the engine goes
// through here, so tests can make any single request fail and check that
// the structure being changed is left as it was.
#include <cstddef>
#include <cstdint>

namespace dunmere::dom {

// Returns null when the heap (or the test hook) refuses. Does not write the
// last error: the caller knows what was being done.
void* heap_allocate(std::size_t bytes);
void heap_free(void* block);

// Test hook: the n-th heap request from now fails (1 = the next one), once;
// 0 disarms. Per thread, since the engine runs on one thread.
void fail_nth_allocation(std::uint64_t n);
// True while an armed failure has not happened yet.
bool allocation_failure_pending();

// Arms the hook for a scope and disarms it on exit.
class ScopedAllocationFailure {
 public:
  explicit ScopedAllocationFailure(std::uint64_t n) { fail_nth_allocation(n); }
  ~ScopedAllocationFailure() { fail_nth_allocation(0); }
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;
};

}  // namespace dunmere::dom
