#pragma once
// A worker's result handed to the UI thread: the worker fills the slot and
// posts the wake-up message; the UI thread empties it while draining.
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zm {

template <typename T>
class ResultSlot {
 public:
  // A newer result replaces one the UI thread has not taken yet.
  void put(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    std::optional<T> out = std::move(value_);
    value_.reset();
    return out;
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
};

template <typename T>
using SharedSlot = std::shared_ptr<ResultSlot<T>>;

template <typename T>
SharedSlot<T> make_slot() {
  return std::make_shared<ResultSlot<T>>();
}

}  // namespace zm
