#pragma once
// Frame buffers handed back by the encoder for the frame source to fill again.
// A fresh multi-megabyte buffer per frame costs page faults and unmapping on
// every frame; a returned one is only written over.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace zm {

class FrameBufferPool {
 public:
  explicit FrameBufferPool(std::size_t max_kept = 3) : max_kept_(max_kept) {}

  // A returned buffer (its contents are stale), or an empty one to allocate.
  std::vector<std::uint8_t> take() {
    std::lock_guard lock(mutex_);
    if (kept_.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(kept_.back());
    kept_.pop_back();
    return buffer;
  }

  // Keeps at most max_kept buffers; the rest are freed.
  void give_back(std::vector<std::uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    if (kept_.size() < max_kept_ && buffer.capacity() > 0) kept_.push_back(std::move(buffer));
  }

  std::size_t kept() const {
    std::lock_guard lock(mutex_);
    return kept_.size();
  }

 private:
  const std::size_t max_kept_;
  mutable std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> kept_;
};

}  // namespace zm
