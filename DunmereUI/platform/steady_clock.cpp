/*
 * Returns fractional milliseconds since the steady clock's epoch; only differences between two
 * readings carry meaning.
 */
#include "platform/steady_clock.hpp"

#include <chrono>

namespace dunmere::platform {

double SteadyClock::now_ms() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(since_start).count();
}

}  // namespace dunmere::platform
