// Following capture logs into a classic database while the game is played: each log read
// from its start as AnalyseLog reads it, then on as it grows (log_follower.h), its lines
// taken by the same reader (log_lines.h), and every display merged by the same rules as
// soon as its last line has arrived. A display cut at the current end of a log waits for
// the rest. A log truncated is read again from its start, one rotated (another file under
// its name) from the new file's start, one missing is waited for; a FIFO is a log too.
// What a log held before it was cut or replaced is read to its end first, as a log that
// ends there: the database ends as one AnalyseLog of each content in turn would leave it.
//
// The database file stays open, but its exclusive lock is held only while a batch is
// merged: the lines that came since the last batch, parsed and written at once. Under the
// lock the whole file is read again, so what another program (the full-screen program,
// `import`, another analysis) wrote between two batches is what the rules apply to, and
// only records whose bytes change are written. A batch is written when new whole lines
// are waiting, once every batch interval, and at once when a display among them has all
// its lines (but only once between two batches of the interval). While another program
// holds the lock the lines wait, and a log whose lines wait for long is not read further
// until they are written, so memory stays the same however fast the log grows.
//
//   FollowLogs follow(database_path, logs, [](const SectorView& s) { print(s); });
//   while (follow.Step(std::chrono::hours{1}, &wake) != FollowStep::kStopped) {}
//
// A full disk, a read error, or the database file lost (deleted or replaced under its name)
// is a RuntimeError; what the batches before wrote stays written.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/analyse_log.h"
#include "database/database_stats.h"
#include "database/sector_view.h"
#include "platform/log_follower.h"
#include "platform/log_lines.h"
#include "platform/record_file.h"
#include "platform/wake_event.h"

namespace quarnel {

// A sector that a batch learned or changed, as its record now reads.
using FollowReport = std::function<void(const SectorView& sector)>;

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
  bool Written = false;    // parsed under the lock (false: the lock was held elsewhere)
  int SectorsChanged = 0;  // records whose bytes changed
};

class FollowLogs {
 public:
  // Opens the database file (4000 records, else run-time error 100) without locking it;
  // the logs are opened by the first step, or waited for.
  FollowLogs(const std::string& database, const std::vector<std::string>& logs,
             FollowReport report = {}, FollowOptions options = {});
  ~FollowLogs();
  FollowLogs(const FollowLogs&) = delete;
  FollowLogs& operator=(const FollowLogs&) = delete;

  // Reads what the logs have new and writes a batch when one is due; when there was
  // nothing to do, waits up to `timeout` (or until the next batch is due) for a log to
  // change. A `wake` that is set ends the follow: every log is read to its current end as
  // a log that ends there (a display cut at the end read with empty lines, as AnalyseLog
  // reads one), the last batch is written, waiting for the lock as a command does, and
  // kStopped comes back, now and at every later step.
  FollowStep Step(std::chrono::milliseconds timeout, const WakeEvent* wake = nullptr);

  // Writes a batch now, whatever the interval: the whole lines waiting, the displays of
  // them whose last line has arrived. kept back when another program holds the lock.
  FollowBatch WriteBatch();

  // The follow's totals of log i (in the order given) since it began, added over every
  // time the log was read again: the displays, and the lines the rules saw.
  const LogAnalysis& Totals(std::size_t log) const;
  // The statistics the batches added, as AnalyseLog adds them.
  const DatabaseStats& Stats() const { return stats_; }
  std::size_t LogCount() const;
  // Batches written so far.
  std::uint64_t Batches() const { return batches_; }
  // The last batch that was due found the lock held by another program.
  bool LockBusy() const { return lock_busy_; }

 private:
  struct Log;

  FollowStep Stop();
  bool ReadLog(Log& log);  // true when something happened
  bool BatchDue(FollowOptions::Clock::time_point now) const;
  bool HasNewLines() const;
  bool DisplayArrived() const;
  bool IntervalPassed(FollowOptions::Clock::time_point now) const;
  FollowBatch Batch(bool wait_for_lock);
  std::chrono::milliseconds UntilDue(std::chrono::milliseconds timeout) const;
  FollowOptions::Clock::time_point Now() const;

  RecordFile database_{kSectorRecordSize};
  std::vector<std::unique_ptr<Log>> logs_;
  FollowReport report_;
  FollowOptions options_;
  DatabaseStats stats_;
  FollowOptions::Clock::time_point last_batch_{};
  std::uint64_t batches_ = 0;
  bool lock_busy_ = false;
  bool early_batch_ = false;  // the last batch came before its interval, for a display
  bool stopped_ = false;
};

}  // namespace quarnel
