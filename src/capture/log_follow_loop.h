// The reading side of a follow, the same for every kind of map: each log read from its
// start, then on as it grows (log_follower.h), its lines taken by the same reader as a
// file's (log_lines.h); a log truncated is read again from its start, one rotated (another
// file under its name) from the new file's start, one missing is waited for; a FIFO is a log
// too. What a log held before it was cut or replaced stays a content of its own, to be read
// to its end as a log that ends there. The kind of map (FollowMerger) says when a display
// among the new lines has all its lines and merges the lines waiting, one batch at a time.
//
// A batch is due when new whole lines are waiting, once every batch interval, and at once
// when a display among them has all its lines (but only once between two batches of the
// interval). A batch the database kept back leaves the lines waiting, and a log whose
// lines wait for long is not read further until they are merged, so memory stays the same
// however fast the log grows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/log_follower.h"
#include "platform/log_lines.h"
#include "platform/wake_event.h"

namespace quarnel {

struct FollowOptions {
  using Clock = std::chrono::steady_clock;

  WatchMethod method = WatchMethod::kNotify;
  // The shortest time between two batches.
  std::chrono::milliseconds batch_interval{100};
  // The bytes a log may have waiting for a batch before it is read no further.
  std::size_t most_waiting_bytes = 8 * 1024 * 1024;
  // Chunks read from one log in one step, so that one busy log holds up neither the
  // others nor the batch.
  std::size_t chunks_per_step = 16;
  std::size_t buffer_size = LogFollower::kDefaultBufferSize;
  // The time batches are due by; steady_clock when empty.
  std::function<Clock::time_point()> clock;
};

enum class FollowStep {
  kWorked,   // bytes read, a log's file changed, or a batch written
  kIdle,     // nothing new: the step waited (up to its timeout) and found nothing to do
  kStopped,  // woken: the last batch is written and the logs are at their end
};

// What a batch came to.
struct FollowBatch {
  bool Written = false;    // merged (false: the database was kept by another program)
  int SectorsChanged = 0;  // sectors whose facts changed
};

// One log of a follow and what has been read of it.
struct FollowedLog {
  FollowedLog(const std::string& path, const FollowOptions& options);

  // The content read so far is over (the file was cut or replaced, or left its name):
  // its last lines are lines, and what comes next is read from a start.
  void EndContent();
  bool HasNewLines() const;

  std::string path;
  LogFollower follower;
  // The contents of the log in the order they were read; all but the last are over.
  std::deque<LogLines> contents;
  // The lines of the last content that the last batch left waiting (a display cut at the
  // end): the next batch is due only when more have come.
  std::size_t held_back = 0;
  std::size_t waiting_bytes = 0;  // fed since the last batch
  std::size_t looked = 0;         // waiting lines looked through for a display
  bool display_ready = false;     // one of them has all its lines
};

using FollowedLogs = std::span<const std::unique_ptr<FollowedLog>>;

// What a kind of map brings to the follow.
class FollowMerger {
 public:
  virtual ~FollowMerger() = default;
  // Looks through the waiting lines from `looked` on; true when a display among them has
  // all its lines. `looked` moves past the lines that need no second look.
  virtual bool DisplayArrived(const LogLines& lines, std::size_t& looked) const = 0;
  // Merges the whole lines waiting in each log's contents, in order, taking each content
  // that is over off the front once read to its end. Lines of the last content it leaves
  // waiting wait for more. `wait`: the database is waited for as a command waits for it;
  // else a database kept by another program is {Written = false}, and nothing is taken.
  virtual FollowBatch Merge(FollowedLogs logs, bool wait) = 0;

 protected:
  FollowMerger() = default;
  FollowMerger(const FollowMerger&) = default;
  FollowMerger& operator=(const FollowMerger&) = default;
};

class LogFollowLoop {
 public:
  // The logs are opened by the first step, or waited for.
  LogFollowLoop(const std::vector<std::string>& logs, FollowMerger& merger,
                FollowOptions options = {});
  ~LogFollowLoop();
  LogFollowLoop(const LogFollowLoop&) = delete;
  LogFollowLoop& operator=(const LogFollowLoop&) = delete;

  // Reads what the logs have new and merges a batch when one is due; when there was
  // nothing to do, waits up to `timeout` (or until the next batch is due) for a log to
  // change. A `wake` that is set ends the follow: every log is read to its current end as
  // a log that ends there, the last batch is merged, waiting for the database as a command
  // does, and kStopped comes back, now and at every later step.
  FollowStep Step(std::chrono::milliseconds timeout, const WakeEvent* wake = nullptr);
  // Merges a batch now, whatever the interval.
  FollowBatch WriteBatch() { return Batch(false); }

  std::size_t LogCount() const { return logs_.size(); }
  std::uint64_t Batches() const { return batches_; }
  // The last batch that was due found the database kept by another program.
  bool LockBusy() const { return lock_busy_; }

 private:
  FollowStep Stop();
  bool ReadLog(FollowedLog& log);  // true when something happened
  bool BatchDue(FollowOptions::Clock::time_point now) const;
  bool HasNewLines() const;
  bool DisplayArrived() const;
  bool IntervalPassed(FollowOptions::Clock::time_point now) const;
  FollowBatch Batch(bool wait);
  std::chrono::milliseconds UntilDue(std::chrono::milliseconds timeout) const;
  FollowOptions::Clock::time_point Now() const;

  std::vector<std::unique_ptr<FollowedLog>> logs_;
  FollowMerger& merger_;
  FollowOptions options_;
  FollowOptions::Clock::time_point last_batch_{};
  std::uint64_t batches_ = 0;
  bool lock_busy_ = false;
  bool early_batch_ = false;  // the last batch came before its interval, for a display
  bool stopped_ = false;
};

}  // namespace quarnel
