#pragma once
// Header-only channel behind frame_queue.hpp. One shared record guarded by a
// mutex: the messages, the number of live senders and whether the receiver
// still exists. Included from frame_queue.hpp; not meant to be included alone.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zm {

namespace frame_queue_detail {

template <typename T>
struct Shared {
  std::mutex mutex;
  std::condition_variable ready;  // a message arrived or the last sender left
  std::deque<T> messages;
  std::size_t senders = 0;
  bool receiver_alive = true;
};

}  // namespace frame_queue_detail

// The sending end. Every copy is a sender of its own: the queue closes for the
// receiver only when the last copy is gone. A default-constructed or moved-from
// sender is connected to nothing and every send fails.
template <typename T>
class Sender {
 public:
  Sender() = default;
  Sender(const Sender& other) : shared_(other.shared_) { attach(); }
  Sender(Sender&& other) noexcept : shared_(std::move(other.shared_)) {}
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      Sender copy(other);
      swap(copy);
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      detach();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  ~Sender() { detach(); }

  // False when the receiver is gone (the message is then dropped) or this
  // sender is connected to nothing.
  bool send(T message) {
    if (!shared_) return false;
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->receiver_alive) return false;
      shared_->messages.push_back(std::move(message));
    }
    shared_->ready.notify_one();
    return true;
  }

  // Whether a send could still reach a receiver (it may leave right after).
  bool connected() const {
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    return shared_->receiver_alive;
  }

  void swap(Sender& other) noexcept { shared_.swap(other.shared_); }

 private:
  template <typename U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();

  explicit Sender(std::shared_ptr<frame_queue_detail::Shared<T>> shared) : shared_(std::move(shared)) { attach(); }

  void attach() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    ++shared_->senders;
  }
  void detach() {
    if (!shared_) return;
    bool last = false;
    {
      std::lock_guard lock(shared_->mutex);
      last = --shared_->senders == 0;
    }
    // Wakes a receiver blocked on an empty queue so it can report the close.
    if (last) shared_->ready.notify_all();
    shared_.reset();
  }

  std::shared_ptr<frame_queue_detail::Shared<T>> shared_;
};

// The single receiving end. Dropping it makes every later send fail and frees
// whatever was still queued.
template <typename T>
class Receiver {
 public:
  Receiver() = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& other) noexcept : shared_(std::move(other.shared_)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      detach();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  ~Receiver() { detach(); }

  // Blocks for the next message; nullopt once every sender is gone and the
  // queue is drained.
  std::optional<T> recv() {
    if (!shared_) return std::nullopt;
    std::unique_lock lock(shared_->mutex);
    shared_->ready.wait(lock, [&] { return !shared_->messages.empty() || shared_->senders == 0; });
    return pop_locked();
  }

  // Like recv, but gives up after `timeout` with nullopt; closed() tells a
  // timeout from the end.
  template <typename Rep, typename Period>
  std::optional<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
    if (!shared_) return std::nullopt;
    std::unique_lock lock(shared_->mutex);
    shared_->ready.wait_for(lock, timeout, [&] { return !shared_->messages.empty() || shared_->senders == 0; });
    return pop_locked();
  }

  // Never blocks: nullopt when nothing is queued right now.
  std::optional<T> try_recv() {
    if (!shared_) return std::nullopt;
    std::lock_guard lock(shared_->mutex);
    return pop_locked();
  }

  // True once every sender is gone and nothing is left to take.
  bool closed() const {
    if (!shared_) return true;
    std::lock_guard lock(shared_->mutex);
    return shared_->senders == 0 && shared_->messages.empty();
  }

 private:
  template <typename U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();

  explicit Receiver(std::shared_ptr<frame_queue_detail::Shared<T>> shared) : shared_(std::move(shared)) {}

  // GCC 12 takes the move of a std::variant holding a std::vector for a read of
  // uninitialised memory (a known false positive, an error under -Werror).
  // Kept out of line so the report cannot resurface in every consumer that
  // inlines it, and silenced here, where the move happens.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
  [[gnu::noinline]] std::optional<T> pop_locked() {
    if (shared_->messages.empty()) return std::nullopt;
    std::optional<T> message(std::move(shared_->messages.front()));
    shared_->messages.pop_front();
    return message;
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

  void detach() {
    if (!shared_) return;
    std::deque<T> leftover;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->receiver_alive = false;
      leftover.swap(shared_->messages);
    }
    // `leftover` (possibly large frames) is freed here, outside the lock.
    shared_.reset();
  }

  std::shared_ptr<frame_queue_detail::Shared<T>> shared_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto shared = std::make_shared<frame_queue_detail::Shared<T>>();
  return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace zm
