#include "platform/steady_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace dunmere::platform {
namespace {

TEST(SteadyClock, CountsMillisecondsForward) {
  SteadyClock clock;
  const double first = clock.now_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double second = clock.now_ms();
  // Milliseconds, not seconds or microseconds: 20 ms of sleep shows as at
  // least 20 and far less than 20 000.
  EXPECT_GE(second - first, 20.0);
  EXPECT_LT(second - first, 20000.0);
}

}  // namespace
}  // namespace dunmere::platform
