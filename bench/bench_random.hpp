#pragma once
// A small seeded generator for the benchmarks' made-up pictures: the same
// pictures on every run and machine, unlike <random>'s distributions.
#include <cstdint>

namespace zm::bench {

struct Rng {
  std::uint32_t state;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1)); }
};

}  // namespace zm::bench
