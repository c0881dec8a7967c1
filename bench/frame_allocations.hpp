#pragma once
// Live frame-sized buffers, counted at the allocator: every allocation of at
// least the watched size is one frame buffer, wherever it was made. Linking
// frame_allocations.cpp replaces the global operator new and delete of the
// benchmark executable.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace zm::bench {

inline std::atomic<std::size_t> g_frame_bytes{std::numeric_limits<std::size_t>::max()};
inline std::atomic<std::int64_t> g_frames_live{0};
inline std::atomic<std::int64_t> g_frames_peak{0};

}  // namespace zm::bench
