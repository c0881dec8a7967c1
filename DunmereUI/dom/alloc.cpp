/*
 * Wraps malloc and free with a per-thread countdown that makes one chosen request return null and
 * then disarms itself.
 */
#include "dom/alloc.hpp"

#include <cstdlib>

namespace dunmere::dom {
namespace {

thread_local std::uint64_t t_requests_until_failure = 0;  // 0: disarmed

}  // namespace

void* heap_allocate(std::size_t bytes) {
  if (t_requests_until_failure != 0 && --t_requests_until_failure == 0) return nullptr;
  // A zero-byte request asks for one byte, so null means only refusal.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void heap_free(void* block) { std::free(block); }

void fail_nth_allocation(std::uint64_t n) { t_requests_until_failure = n; }

bool allocation_failure_pending() { return t_requests_until_failure != 0; }

}  // namespace dunmere::dom
