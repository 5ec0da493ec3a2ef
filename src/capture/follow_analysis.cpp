#include "capture/follow_analysis.h"

#include "capture/database_file_store.h"
#include "database/classic_map_database.h"
#include "database/database_file.h"
#include "platform/file_lock.h"
#include "platform/runtime_error.h"

namespace quarnel {

namespace {

// The lines of the display whose sector line is waiting `from` lines ahead in `lines`:
// sector line, port line, planet line, three more, the warp line, and one more with
// planets. Until the planet line is there, at least three.
std::size_t DisplayLength(const LogLines& lines, std::size_t from) {
  constexpr std::size_t kDisplay = 7, kKnownFrom = 3;
  if (lines.Waiting() < from + kKnownFrom) return kKnownFrom;
  return kDisplay + (HasWord(lines.PeekLine(from + kKnownFrom - 1), "Planet") ? 1 : 0);
}

// A line the rules may begin a display at, as far as the line alone tells (the sector may
// be complete in the database).
bool MayBeginDisplay(std::string_view line) {
  if (!HasWord(line, kSectorWord)) return false;
  const int sector = QuickSectorNumber(line);
  return sector >= 1 && sector <= kSectorCount && !IsDensityScanLine(line);
}

// The lines of one content of a log as a batch hands them to the rules. At the current
// end of a log that is still growing, a display whose lines have not all arrived reads as
// the end, so the rules never take the empty lines past the end for its missing ones: it
// waits for the next batch. Whether a sector line begins a display depends on the
// database (a complete sector's line is only itself), so the store answers that, under the
// batch's lock, as it answers the rules.
template <class Store>
class ArrivedLines {
 public:
  ArrivedLines(LogLines& lines, const Store& store) : lines_(lines), store_(store) {}

  bool Eof() const {
    const std::size_t waiting = lines_.Waiting();
    if (lines_.Finished() || lines_.Ended()) return waiting == 0;
    return waiting < LinesTakenNext();
  }
  std::string_view ReadLine() { return lines_.ReadLine(); }

 private:
  // The lines the rules read together from the next one on: the whole display for the line
  // of a sector they read one for, one for any other line.
  std::size_t LinesTakenNext() const {
    const std::string_view line = lines_.PeekLine(0);
    if (!MayBeginDisplay(line) || store_.IsComplete(QuickSectorNumber(line))) return 1;
    return DisplayLength(lines_, 0);
  }

  LogLines& lines_;
  const Store& store_;
};

// The batch's store: the file as read under the lock, and the sectors the rules wrote,
// with each one's record as the batch found it, so that only a real change is reported.
class ReportingStore {
 public:
  explicit ReportingStore(DatabaseFileStore& store) : store_(store), touched_(kSectorCount) {}

  SectorRecord ReadSector(int sector) { return store_.ReadSector(sector); }
  bool IsComplete(int sector) const { return store_.IsComplete(sector); }
  void WriteSector(int sector, const SectorRecord& record) {
    const auto index = static_cast<std::size_t>(sector - 1);
    if (sector >= 1 && sector <= kSectorCount && !touched_[index]) {
      touched_[index] = true;
      found_.emplace_back(sector, store_.ReadSector(sector));
    }
    store_.WriteSector(sector, record);
  }

  // The sectors whose records differ from what the batch found, in the order first written.
  std::vector<SectorView> Changed() {
    std::vector<SectorView> changed;
    for (const auto& [sector, before] : found_) {
      const SectorRecord now = store_.ReadSector(sector);
      if (!(now == before)) changed.push_back(ViewOfRecord(sector, now));
    }
    return changed;
  }

 private:
  DatabaseFileStore& store_;
  std::vector<bool> touched_;
  std::vector<std::pair<int, SectorRecord>> found_;
};

// The exclusive lock for one batch, let go of however the batch ends.
class BatchLock {
 public:
  explicit BatchLock(RecordFile& file) : file_(file) {}
  ~BatchLock() {
    if (held_) file_.Unlock();
  }
  BatchLock(const BatchLock&) = delete;
  BatchLock& operator=(const BatchLock&) = delete;

  bool Take(bool wait) {
    held_ = wait ? LockWithin(file_, LockKind::Exclusive, RealPause)
                 : file_.TryLock(LockKind::Exclusive);
    return held_;
  }
  void Release() {
    if (held_) file_.Unlock();
    held_ = false;
  }

 private:
  RecordFile& file_;
  bool held_ = false;
};

// Under the lock: the lock is on the file that was opened, so a name that leads elsewhere
// now would have the batch written where nobody reads it. A file deleted is first written
// back under its name, so that what the batches wrote is kept.
void RequireDatabaseNamed(RecordFile& database) {
  switch (database.CheckName()) {
    case NameState::Same:
      return;
    case NameState::Missing:
      database.RestoreName();
      break;
    case NameState::Other:
      break;
  }
  ThrowRuntimeError(kFileNotFound, database.name());
}

}  // namespace

FollowLogs::FollowLogs(const std::string& database, const std::vector<std::string>& logs,
                       FollowReport report, FollowOptions options)
    : report_(std::move(report)), totals_(logs.size()), loop_(logs, *this, std::move(options)) {
  database_.Open(database);
  RequireWholeDatabase(database_);
}

FollowLogs::~FollowLogs() = default;

const LogAnalysis& FollowLogs::Totals(std::size_t log) const {
  return totals_.at(log);
}

// Looks through the lines that came since the last look for a display that has all its
// lines; one cut at the end is looked at again when more come.
bool FollowLogs::DisplayArrived(const LogLines& lines, std::size_t& looked) const {
  bool arrived = false;
  for (; looked < lines.Waiting(); ++looked) {
    if (!MayBeginDisplay(lines.PeekLine(looked))) continue;
    if (lines.Waiting() - looked < DisplayLength(lines, looked)) return arrived;
    arrived = true;
  }
  return arrived;
}

FollowBatch FollowLogs::Merge(FollowedLogs logs, bool wait) {
  BatchLock lock(database_);
  if (!lock.Take(wait)) {
    if (wait) ThrowRuntimeError(kLockViolation, database_.name());
    return {};
  }
  RequireDatabaseNamed(database_);
  std::vector<SectorView> changed;
  {
    DatabaseFileStore file_store(database_);
    ReportingStore store(file_store);
    try {
      for (std::size_t i = 0; i < logs.size(); ++i) {
        FollowedLog& log = *logs[i];
        LogAnalysis& totals = totals_[i];
        const auto count = [&totals](std::size_t lines) {
          totals.Bar.CountLines(lines, [](BarProgress::Step) {});
        };
        for (;;) {
          LogLines& lines = log.contents.front();
          ArrivedLines<ReportingStore> source(lines, store);
          ParseLines(source, store, stats_, totals.Totals, count);
          if (log.contents.size() == 1) break;
          log.contents.pop_front();  // over, and read to its end
        }
      }
    } catch (...) {
      file_store.Flush();  // what the lines gave before the error stays written
      throw;
    }
    file_store.Flush();
    changed = store.Changed();
  }
  lock.Release();
  if (report_)
    for (const SectorView& sector : changed) report_(sector);
  return {true, static_cast<int>(changed.size())};
}

}  // namespace quarnel
