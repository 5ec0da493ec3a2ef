// What the later game's screens teach, merged into its SQLite map: each event of the
// reader (later_game_reader.h) becomes the store's writes by the rules of the map, and a
// whole log is analysed in batches, one transaction each, so that a kill at any moment
// leaves the last committed batch and a second run over the same logs leaves the map as one
// whole run would. Every fact carries the log's name, its line and the last game time the
// log showed before it; nothing depends on the machine's clock but when a batch ends.
//
// The rules: a display with its warp line makes its sector complete with exactly those
// warps and the port, beacon and hazards it shows, replacing what an earlier one showed; a
// display without one (a probe's) makes it seen and replaces only what it shows. A warp
// dump makes its sector complete; a port dump gives the class and pattern of a port whose
// class is not known yet, and the figures. A course plot makes each of its sectors seen,
// and each step a warp of a sector not complete. A density scan makes its sector seen with
// its figures; a port report and a port dump make theirs seen too. The settings line and
// every sector named grow the universe; the last prompt gives the current sector.
//
//   SqliteMapStore map = SqliteMapStore::Open("alpha.db", StoreAccess::kWrite);
//   TextFile log;
//   log.Open("session.log");
//   const LaterLogTotals totals = AnalyseLaterLog(log, map);
//
// The store's own types appear only in later_game_merge.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/later_game_reader.h"
#include "platform/text_file.h"

namespace quarnel::sqlite_map {
class SqliteMapStore;
}

namespace quarnel::later_game {

// What one log gave, event by event, for a caller to print.
struct LaterLogTotals {
  std::uint64_t Lines = 0;
  std::uint64_t Displays = 0;  // sector displays, with their warp line or without
  std::uint64_t Complete = 0;  // displays and warp dumps that made their sector complete
  std::uint64_t Seen = 0;      // displays without a warp line: the sector seen
  std::uint64_t Dumps = 0;     // interrogation rows, of warps or of a port
  std::uint64_t Plots = 0;     // course plots, either mode's
  std::uint64_t Scans = 0;     // density scan lines
  std::uint64_t Reports = 0;   // port reports
  friend bool operator==(const LaterLogTotals&, const LaterLogTotals&) = default;
};

// The events of one log merged into a map. Apply reads a sector from the map the first time
// the log touches it and writes nothing; Flush writes what the events since the last Flush
// changed, each sector once, and stands inside the store's open batch (the analysis calls it
// before each commit). The map then holds what the store's writes for every event in turn
// would have left. The copy it keeps grows with the sectors the log touches, never with
// the log.
class LaterGameMerge {
 public:
  LaterGameMerge(sqlite_map::SqliteMapStore& store, std::string log_name);
  ~LaterGameMerge();
  LaterGameMerge(const LaterGameMerge&) = delete;
  LaterGameMerge& operator=(const LaterGameMerge&) = delete;

  void Apply(const Event& event);
  void Flush();
  // Called at the start of each batch, once the store holds its write lock: when another
  // writer has committed since this merge last wrote, the copy it keeps is read again.
  void BatchBegun();
  const LaterLogTotals& Totals() const { return totals_; }
  LaterLogTotals& MutableTotals() { return totals_; }

 private:
  struct Writer;
  std::unique_ptr<Writer> writer_;
  LaterLogTotals totals_;
};

// Asked once every kBatchCheckLines lines with the lines read so far: true ends the batch
// there (its writes committed, the next one begun).
using LaterBatchDue = std::function<bool(std::uint64_t lines)>;
inline constexpr std::uint64_t kBatchCheckLines = 100;
// Without a LaterBatchDue a batch ends once it has taken this long (and as LaterBatchPace
// stretches it).
inline constexpr int kBatchMilliseconds = 100;

// When a batch is due: once it has lasted `every`, and once the lines since the last
// commit have taken kReadingPerWriting times as long as that commit took. A batch writes
// each sector it changed once, so a log that touches thousands of sectors between two
// commits would otherwise spend most of its time writing them again and again; stretched,
// the writes stay a fifth of the time at most, and a batch lasts longer only as long as
// the sectors it changed take to write. A commit's time is the time from a true answer to
// the next question (its writes and the next kBatchCheckLines lines).
class LaterBatchPace {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kReadingPerWriting = 4;

  explicit LaterBatchPace(Clock::duration every, Clock::time_point begun = Clock::now())
      : every_(every), begun_(begun) {}
  bool operator()(std::uint64_t) { return Due(Clock::now()); }
  // The same with the time given, for tests.
  bool Due(Clock::time_point now);

 private:
  Clock::duration every_;
  Clock::time_point begun_;  // the batch's start: when the last commit ended
  Clock::duration writing_{};
  std::optional<Clock::time_point> answered_;  // when the last question was answered true
};

// Reads the open log from its first line to its end into `store`, open to write with no
// batch open. A batch is committed whenever `due` says so and at the end; an error reading
// the log commits what the lines before it gave and is thrown on, an error of the store
// rolls its batch back and is thrown on: either way the map holds whole batches only.
LaterLogTotals AnalyseLaterLog(TextFile& log, sqlite_map::SqliteMapStore& store,
                               const LaterBatchDue& due = {});

}  // namespace quarnel::later_game
