// Following capture logs of the later game into its SQLite map (a .db file) while the game
// is played: the logs read as they grow by the follow's loop (log_follow_loop.h), their
// lines taken by the later game's reader and merged by its rules (later_game_reader.h,
// later_game_merge.h), each content of a log as AnalyseLaterLog would take it from its
// first line to its end. The reader keeps a display open until its warp line, so a display
// cut at the current end of a log waits for the rest by itself; a batch is due at once
// when a warp line has arrived. What a log held before it was cut or replaced is read to
// its end first, as a log that ends there.
//
// Each log writes through a connection of its own, one transaction per batch: readers
// never wait, and when another writer (an import, another analysis, the other logs of
// this follow) has committed since, the merge reads its sectors again before it applies
// the new lines. The player's current sector (the last prompt's) is written with each
// batch, as the merge keeps it.
//
//   FollowLaterLogs follow("alpha.db", logs, [](const SectorView& s) { print(s); });
//   while (follow.Step(std::chrono::hours{1}, &wake) != FollowStep::kStopped) {}
//
// A full disk, a read error, or the map's file lost (deleted or replaced under its name) is
// a RuntimeError; the batches committed before stay in the file, and a file deleted is
// written back under its name first.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/follow_analysis.h"
#include "capture/later_game_merge.h"
#include "capture/log_follow_loop.h"
#include "platform/output_file.h"
#include "platform/wake_event.h"

namespace quarnel::sqlite_map {
class SqliteMapStore;
}

namespace quarnel {

class FollowLaterLogs : private FollowMerger {
 public:
  // Opens the map to write once per log (a missing file is run-time error 2 and is not
  // created, one that is no map of this program error 13); the logs are opened by the
  // first step, or waited for. `report` is given each sector a batch learned or changed,
  // as the map now holds it; a sector seen again as it was is no change.
  FollowLaterLogs(const std::string& database, const std::vector<std::string>& logs,
                  FollowReport report = {}, FollowOptions options = {});
  ~FollowLaterLogs();
  FollowLaterLogs(const FollowLaterLogs&) = delete;
  FollowLaterLogs& operator=(const FollowLaterLogs&) = delete;

  // As FollowLogs::Step: a wake ends the follow after the last batch, a display cut at
  // the end given as far as it was seen, as at the end of a log.
  FollowStep Step(std::chrono::milliseconds timeout, const WakeEvent* wake = nullptr) {
    return loop_.Step(timeout, wake);
  }
  // A batch now, whatever the interval; kept back while another writer holds the map.
  FollowBatch WriteBatch() { return loop_.WriteBatch(); }

  // Log i's totals since the follow began, added over every content it held.
  later_game::LaterLogTotals Totals(std::size_t log) const;
  std::size_t LogCount() const { return loop_.LogCount(); }
  std::uint64_t Batches() const { return loop_.Batches(); }
  bool LockBusy() const { return loop_.LockBusy(); }

 private:
  struct Log;

  bool DisplayArrived(const LogLines& lines, std::size_t& looked) const override;
  FollowBatch Merge(FollowedLogs logs, bool wait) override;
  bool MergeLog(Log& log, FollowedLog& followed, bool wait);
  void RestoreMap(sqlite_map::SqliteMapStore& store);

  std::string database_;
  std::optional<FileIdentity> identity_;
  FollowReport report_;
  std::vector<std::unique_ptr<Log>> logs_;
  LogFollowLoop loop_;
};

}  // namespace quarnel
