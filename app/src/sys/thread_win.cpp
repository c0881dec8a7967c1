#include "sys/thread_win.hpp"

#include <windows.h>

#include <process.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "sys/fatal.hpp"
#include "win/handles_win.hpp"

namespace zm {
namespace {

using Body = std::function<void()>;

unsigned __stdcall thread_main(void* raw) {
  // The spawning side gave up ownership when the thread started.
  const std::unique_ptr<Body> body(static_cast<Body*>(raw));
  // An exception leaving the thread would end the process through the C++
  // runtime, past the fatal-error path that reports crashes.
  try {
    (*body)();
  } catch (const std::exception& error) {
    fatal_error(std::string("uncaught exception in a worker thread: ") + error.what());
  } catch (...) {
    fatal_error("uncaught exception in a worker thread");
  }
  return 0;
}

// The thread's handle; a thread that cannot be started is fatal.
UniqueHandle start_thread(std::function<void()> body) {
  auto owned = std::make_unique<Body>(std::move(body));
  // Without the reservation flag the size would only be the initial commit
  // and the stack would get the executable's default reservation.
  const std::uintptr_t started =
      _beginthreadex(nullptr, kThreadStackBytes, &thread_main, owned.get(),
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (started == 0) fatal_error("failed to spawn thread");
  static_cast<void>(owned.release());
  return UniqueHandle(reinterpret_cast<HANDLE>(started));
}

}  // namespace

void spawn_detached(std::function<void()> body) {
  // Nobody waits for the thread: its handle is dropped at once.
  UniqueHandle handle = start_thread(std::move(body));
}

JoinableThread spawn_joinable(std::function<void()> body) {
  // Shared so that the type-erased join stays copyable; only the owner's
  // single call ever uses it.
  auto handle = std::make_shared<UniqueHandle>(start_thread(std::move(body)));
  return JoinableThread([handle] {
    if (GetThreadId(handle->get()) == GetCurrentThreadId()) return;
    WaitForSingleObject(handle->get(), INFINITE);
  });
}

}  // namespace zm
