// Driving a follow in tests without waiting: steps of a zero wait until one finds nothing to
// do, and options that batch at every step and read in chunks small enough to cut lines
// and displays anywhere.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "capture/log_follow_loop.h"

namespace quarnel::test {

template <class Follow>
void Settle(Follow& follow) {
  for (int i = 0; i < 10000; ++i)
    if (follow.Step(std::chrono::milliseconds{0}) != FollowStep::kWorked) return;
  FAIL() << "the follow never settled";
}

inline FollowOptions NoInterval() {
  FollowOptions options;
  options.batch_interval = std::chrono::milliseconds{0};
  options.buffer_size = 7;
  return options;
}

}  // namespace quarnel::test
