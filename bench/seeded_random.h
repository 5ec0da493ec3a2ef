// The benchmarks' random numbers: splitmix64, so that the same seed makes the same log or
// universe on every machine and with every standard library.
#pragma once

#include <cstdint>

namespace quarnel::bench {

struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  // True once in `n` times.
  bool OneIn(int n) { return Below(n) == 0; }
};

}  // namespace quarnel::bench
