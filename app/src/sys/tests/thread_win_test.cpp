#include "sys/thread_win.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// The owner waits for the body when it is dropped, and its thread has the
// same 2 MiB stack as every other one.
TEST(SpawnJoinable, DroppingTheOwnerWaitsForTheBody) {
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  ULONG_PTR stack_reservation = 0;
  {
    JoinableThread owner = spawn_joinable([&] {
      ULONG_PTR low = 0;
      ULONG_PTR high = 0;
      GetCurrentThreadStackLimits(&low, &high);
      stack_reservation = high - low;
      while (!release.load()) Sleep(1);
      Sleep(200);  // still working when the owner is dropped
      finished.store(true);
    });
    EXPECT_TRUE(owner.joinable());
    release.store(true);
  }
  EXPECT_TRUE(finished.load()) << "the owner let go before the thread had ended";
  EXPECT_EQ(stack_reservation, kThreadStackBytes);
}

// A thread that ends up holding its own owner (the last reference to what it
// works on) lets it go without waiting for itself.
TEST(SpawnJoinable, AThreadDroppingItsOwnOwnerDoesNotWaitForItself) {
  auto owner = std::make_shared<JoinableThread>();
  std::promise<void> handed_over;
  auto dropped = std::make_shared<std::promise<void>>();
  std::future<void> seen_dropped = dropped->get_future();
  *owner = spawn_joinable([owner, handed = handed_over.get_future().share(), dropped] {
    handed.wait();
    { JoinableThread mine = std::move(*owner); }  // dropped here, on its own thread
    dropped->set_value();
  });
  handed_over.set_value();
  // Only a guard against hanging the whole run: a self-wait never returns.
  EXPECT_EQ(seen_dropped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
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
