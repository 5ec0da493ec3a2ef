// Following capture logs into a classic database while the game is played: the logs read
// as they grow by the follow's loop (log_follow_loop.h), and every display merged by the
// same rules as AnalyseLog's as soon as its last line has arrived. A display cut at the
// current end of a log waits for the rest. What a log held before it was cut or replaced
// is read to its end first, as a log that ends there: the database ends as one AnalyseLog
// of each content in turn would leave it.
//
// The database file stays open, but its exclusive lock is held only while a batch is
// merged: the lines that came since the last batch, parsed and written at once. Under the
// lock the whole file is read again, so what another program (the full-screen program,
// `import`, another analysis) wrote between two batches is what the rules apply to, and
// only records whose bytes change are written. While another program holds the lock the
// lines wait.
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
#include <functional>
#include <string>
#include <vector>

#include "capture/analyse_log.h"
#include "capture/log_follow_loop.h"
#include "database/database_stats.h"
#include "database/sector_view.h"
#include "platform/record_file.h"
#include "platform/wake_event.h"

namespace quarnel {

// A sector that a batch learned or changed, as its record now reads.
using FollowReport = std::function<void(const SectorView& sector)>;

class FollowLogs : private FollowMerger {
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
  FollowStep Step(std::chrono::milliseconds timeout, const WakeEvent* wake = nullptr) {
    return loop_.Step(timeout, wake);
  }

  // Writes a batch now, whatever the interval: the whole lines waiting, the displays of
  // them whose last line has arrived. kept back when another program holds the lock.
  FollowBatch WriteBatch() { return loop_.WriteBatch(); }

  // The follow's totals of log i (in the order given) since it began, added over every
  // time the log was read again: the displays, and the lines the rules saw.
  const LogAnalysis& Totals(std::size_t log) const;
  // The statistics the batches added, as AnalyseLog adds them.
  const DatabaseStats& Stats() const { return stats_; }
  std::size_t LogCount() const { return loop_.LogCount(); }
  // Batches written so far.
  std::uint64_t Batches() const { return loop_.Batches(); }
  // The last batch that was due found the lock held by another program.
  bool LockBusy() const { return loop_.LockBusy(); }

 private:
  bool DisplayArrived(const LogLines& lines, std::size_t& looked) const override;
  FollowBatch Merge(FollowedLogs logs, bool wait) override;

  RecordFile database_{kSectorRecordSize};
  FollowReport report_;
  DatabaseStats stats_;
  std::vector<LogAnalysis> totals_;
  LogFollowLoop loop_;
};

}  // namespace quarnel
