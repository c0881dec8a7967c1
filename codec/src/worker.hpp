#pragma once
// The thread that owns a recording's encoder objects. Media Foundation's
// encoder enters COM on the thread that opens it and leaves on the thread
// that closes it, and the program opens on its UI thread but writes and
// closes on its encoder thread; so every call hands its work to this one
// thread and waits for it, and the objects never see another thread.
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace zm::codec {

class Worker {
 public:
  // Starts the thread; throws std::system_error when it cannot.
  Worker();
  // Ends the thread after the work in hand and waits for it.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Runs `task` on the worker thread and returns when it is done. An
  // exception the task throws comes back out of run on the caller's thread.
  template <typename Task>
  void run(Task& task) {
    run_erased(&task, [](void* t) { (*static_cast<Task*>(t))(); });
  }

 private:
  void run_erased(void* task, void (*call)(void*));
  void loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  void* task_ = nullptr;
  void (*call_)(void*) = nullptr;
  bool done_ = false;
  bool quit_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace zm::codec
