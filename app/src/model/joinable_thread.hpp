#pragma once
// The one owner of a thread the program waits for. Whoever starts the thread
// (the system module on Windows, std::thread in native runs) hands over how
// to wait for it; the owner waits when it is dropped, so a thread can never
// outlive what it works on, and no thread is left to end the process the way
// a joinable std::thread destroyed unjoined does.
#include <functional>
#include <utility>

namespace zm {

class JoinableThread {
 public:
  JoinableThread() = default;
  // `join` waits for the thread to end; it is called at most once.
  explicit JoinableThread(std::function<void()> join) : join_(std::move(join)) {}
  JoinableThread(const JoinableThread&) = delete;
  JoinableThread& operator=(const JoinableThread&) = delete;
  JoinableThread(JoinableThread&& other) noexcept : join_(std::exchange(other.join_, nullptr)) {}
  // The thread held so far is waited for before the new one is taken over.
  JoinableThread& operator=(JoinableThread&& other) noexcept {
    if (this != &other) {
      join();
      join_ = std::exchange(other.join_, nullptr);
    }
    return *this;
  }
  ~JoinableThread() { join(); }

  // Waits for the thread; nothing when there is none or it was waited for.
  void join() {
    if (std::function<void()> waiting = std::exchange(join_, nullptr)) waiting();
  }
  bool joinable() const { return static_cast<bool>(join_); }

 private:
  std::function<void()> join_;
};

}  // namespace zm
