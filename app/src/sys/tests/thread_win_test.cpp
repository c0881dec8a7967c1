#include "sys/thread_win.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>

namespace zm {
namespace {

struct ThreadFacts {
  DWORD thread_id = 0;
  ULONG_PTR stack_reservation = 0;
};

// The test executable is linked with a larger default stack, so a thread
// that did not ask for its own size would show it here.
TEST(SpawnDetached, RunsTheBodyOnANewThreadWithATwoMiBStack) {
  auto facts = std::make_shared<std::promise<ThreadFacts>>();
  std::future<ThreadFacts> result = facts->get_future();

  spawn_detached([facts] {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    facts->set_value(ThreadFacts{GetCurrentThreadId(), high - low});
  });

  const ThreadFacts seen = result.get();
  EXPECT_NE(seen.thread_id, GetCurrentThreadId());
  EXPECT_EQ(seen.stack_reservation, kThreadStackBytes);
}

// The C++ runtime would also die printing what(); the fatal-error path is
// told apart by its own wording.
TEST(SpawnDetachedDeathTest, ExceptionLeavingTheBodyIsAFatalError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        spawn_detached([] { throw std::runtime_error("profile folder vanished"); });
        Sleep(INFINITE);
      },
      "uncaught exception in a worker thread: profile folder vanished");
}

}  // namespace
}  // namespace zm
