#include "frame_allocations.hpp"

#include <cstdlib>
#include <new>

namespace {

using zm::bench::g_frame_bytes;
using zm::bench::g_frames_live;
using zm::bench::g_frames_peak;

// Ahead of every block: its counted mark, keeping 16-byte alignment.
constexpr std::size_t kHeader = 16;

void note_frame_allocated() {
  const std::int64_t live = g_frames_live.fetch_add(1, std::memory_order_relaxed) + 1;
  std::int64_t peak = g_frames_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_frames_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

}  // namespace

// The replacements below hand out malloc'd blocks offset by the header and
// give them back with free; GCC cannot see that the pair matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  void* raw = std::malloc(size + kHeader);
  if (raw == nullptr) throw std::bad_alloc();
  const bool counted = size >= g_frame_bytes.load(std::memory_order_relaxed);
  *static_cast<bool*>(raw) = counted;
  if (counted) note_frame_allocated();
  return static_cast<char*>(raw) + kHeader;
}

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  void* raw = static_cast<char*>(p) - kHeader;
  if (*static_cast<bool*>(raw)) g_frames_live.fetch_sub(1, std::memory_order_relaxed);
  std::free(raw);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
