// Long operations over a database report their progress one block of a bar at a time,
// through a callback, and never draw: a dialog turns each call into a block on the screen,
// a command-line tool into whatever suits it, or nothing.
#pragma once

#include <functional>

namespace quarnel {

// Called once per block; an empty one is not called.
using BlockProgress = std::function<void()>;

// One block for every 80 of the 4000 records: a bar of 50 blocks.
inline constexpr int kRecordsPerBlock = 80;

}  // namespace quarnel
