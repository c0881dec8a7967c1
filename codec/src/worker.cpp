/*
 * Runs one task at a time on a single owned thread: run_erased publishes the task under the mutex
 * and blocks until loop marks it done, then rethrows any exception the task raised.
 */
#include "worker.hpp"

namespace zm::codec {

// thread_ is declared last, so the mutex and flags are built before loop() starts.
Worker::Worker() : thread_([this] { loop(); }) {}

Worker::~Worker() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void Worker::run_erased(void* task, void (*call)(void*)) {
  std::unique_lock lock(mutex_);
  task_ = task;
  call_ = call;
  done_ = false;
  changed_.notify_all();
  changed_.wait(lock, [this] { return done_; });
  task_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void Worker::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || (task_ && !done_); });
    if (task_ && !done_) {
      void* task = task_;
      auto call = call_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        call(task);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = failure;
      done_ = true;
      changed_.notify_all();
      continue;
    }
    // A pending task runs before quit is honoured, so the destructor waits for it.
    if (quit_) return;
  }
}

}  // namespace zm::codec
