#include "capture/follow_analysis.h"

#include <algorithm>
#include <stdexcept>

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

struct FollowLogs::Log {
  Log(const std::string& path, const FollowOptions& options)
      : follower(path, LogFollower::Options{options.method, options.buffer_size}) {
    contents.emplace_back();
  }

  // The content read so far is over (the file was cut or replaced, or left its name):
  // its last lines are lines, and what comes next is read from a start.
  void EndContent() {
    if (contents.back().BytesFed() == 0 && !contents.back().Finished()) return;
    contents.back().Finish();
    contents.emplace_back();
    held_back = 0;
  }

  bool HasNewLines() const {
    return contents.size() > 1 || contents.back().Waiting() > held_back ||
           (contents.back().Finished() && contents.back().Waiting() > 0);
  }

  // Looks through the lines that came since the last look for a display that has all its
  // lines; one cut at the end is looked at again when more come.
  void LookForDisplays() {
    const LogLines& lines = contents.back();
    for (; looked < lines.Waiting(); ++looked) {
      if (!MayBeginDisplay(lines.PeekLine(looked))) continue;
      if (lines.Waiting() - looked < DisplayLength(lines, looked)) return;
      display_ready = true;
    }
  }

  LogFollower follower;
  // The contents of the log in the order they were read; all but the last are over.
  std::deque<LogLines> contents;
  LogAnalysis totals;
  // The lines of the last content that the last batch left waiting (a display cut at the
  // end): the next batch is due only when more have come.
  std::size_t held_back = 0;
  std::size_t waiting_bytes = 0;  // fed since the last batch
  std::size_t looked = 0;         // waiting lines looked through for a display
  bool display_ready = false;     // one of them has all its lines
};

FollowLogs::FollowLogs(const std::string& database, const std::vector<std::string>& logs,
                       FollowReport report, FollowOptions options)
    : report_(std::move(report)), options_(std::move(options)) {
  if (logs.empty()) throw std::invalid_argument("FollowLogs: no log to follow");
  database_.Open(database);
  RequireWholeDatabase(database_);
  for (const std::string& path : logs) logs_.push_back(std::make_unique<Log>(path, options_));
  last_batch_ = Now() - options_.batch_interval;
}

FollowLogs::~FollowLogs() = default;

std::size_t FollowLogs::LogCount() const {
  return logs_.size();
}

const LogAnalysis& FollowLogs::Totals(std::size_t log) const {
  return logs_.at(log)->totals;
}

FollowOptions::Clock::time_point FollowLogs::Now() const {
  return options_.clock ? options_.clock() : FollowOptions::Clock::now();
}

bool FollowLogs::ReadLog(Log& log) {
  bool happened = false;
  for (std::size_t chunk = 0; chunk < options_.chunks_per_step; ++chunk) {
    if (log.waiting_bytes >= options_.most_waiting_bytes) break;
    switch (log.follower.Poll()) {
      case LogEvent::kIdle:
        return happened;
      case LogEvent::kData: {
        const auto data = log.follower.Data();
        log.contents.back().Feed(data);
        log.waiting_bytes += data.size();
        break;
      }
      case LogEvent::kTruncated:
      case LogEvent::kReplaced:
      case LogEvent::kMissing:
        log.EndContent();
        break;
      case LogEvent::kWriterClosed:  // the next writer's bytes follow on
      case LogEvent::kTimeout:
      case LogEvent::kWoken:
        break;
    }
    happened = true;
  }
  return happened;
}

bool FollowLogs::HasNewLines() const {
  return std::any_of(logs_.begin(), logs_.end(),
                     [](const std::unique_ptr<Log>& log) { return log->HasNewLines(); });
}

bool FollowLogs::DisplayArrived() const {
  return std::any_of(logs_.begin(), logs_.end(),
                     [](const std::unique_ptr<Log>& log) { return log->display_ready; });
}

bool FollowLogs::IntervalPassed(FollowOptions::Clock::time_point now) const {
  return now - last_batch_ >= options_.batch_interval;
}

// A display that has all its lines is merged at once, but only once between two batches
// that the interval brought: a log that grows fast is written in batches of the interval.
bool FollowLogs::BatchDue(FollowOptions::Clock::time_point now) const {
  return HasNewLines() && (IntervalPassed(now) || (!early_batch_ && DisplayArrived()));
}

std::chrono::milliseconds FollowLogs::UntilDue(std::chrono::milliseconds timeout) const {
  if (!HasNewLines()) return timeout;
  if (!early_batch_ && DisplayArrived()) return std::chrono::milliseconds{0};
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(last_batch_ + options_.batch_interval - Now());
  return std::clamp(left, std::chrono::milliseconds{0}, timeout);
}

FollowBatch FollowLogs::WriteBatch() {
  return Batch(false);
}

FollowBatch FollowLogs::Batch(bool wait_for_lock) {
  const FollowOptions::Clock::time_point now = Now();
  early_batch_ = !IntervalPassed(now);
  last_batch_ = now;
  BatchLock lock(database_);
  lock_busy_ = !lock.Take(wait_for_lock);
  if (lock_busy_) {
    if (wait_for_lock) ThrowRuntimeError(kLockViolation, database_.name());
    return {};
  }
  RequireDatabaseNamed(database_);
  std::vector<SectorView> changed;
  {
    DatabaseFileStore file_store(database_);
    ReportingStore store(file_store);
    try {
      for (const std::unique_ptr<Log>& log : logs_) {
        LogAnalysis& totals = log->totals;
        const auto count = [&totals](std::size_t lines) {
          totals.Bar.CountLines(lines, [](BarProgress::Step) {});
        };
        for (;;) {
          LogLines& lines = log->contents.front();
          ArrivedLines<ReportingStore> source(lines, store);
          ParseLines(source, store, stats_, totals.Totals, count);
          if (log->contents.size() == 1) break;
          log->contents.pop_front();  // over, and read to its end
        }
        log->held_back = log->contents.back().Waiting();
        log->waiting_bytes = 0;
        log->looked = 0;
        log->display_ready = false;
      }
    } catch (...) {
      file_store.Flush();  // what the lines gave before the error stays written
      throw;
    }
    file_store.Flush();
    changed = store.Changed();
  }
  lock.Release();
  ++batches_;
  if (report_)
    for (const SectorView& sector : changed) report_(sector);
  return {true, static_cast<int>(changed.size())};
}

FollowStep FollowLogs::Stop() {
  if (stopped_) return FollowStep::kStopped;
  for (const std::unique_ptr<Log>& log : logs_) {
    // Read to the current end, written in batches as they fill.
    for (;;) {
      if (log->waiting_bytes >= options_.most_waiting_bytes) Batch(true);
      if (!ReadLog(*log)) break;
    }
    log->contents.back().Finish();
  }
  Batch(true);
  stopped_ = true;
  return FollowStep::kStopped;
}

FollowStep FollowLogs::Step(std::chrono::milliseconds timeout, const WakeEvent* wake) {
  if (stopped_ || (wake != nullptr && wake->IsSet())) return Stop();
  bool worked = false;
  for (const std::unique_ptr<Log>& log : logs_) {
    worked = ReadLog(*log) || worked;
    log->LookForDisplays();
  }
  if (BatchDue(Now())) {
    worked = Batch(false).Written || worked;
  }
  if (worked) return FollowStep::kWorked;
  // A log whose lines wait for the lock is not read, so its changes are no reason to wake:
  // then only the batch's time is waited for.
  const bool full = std::any_of(logs_.begin(), logs_.end(), [&](const std::unique_ptr<Log>& log) {
    return log->waiting_bytes >= options_.most_waiting_bytes;
  });
  std::vector<LogFollower*> followers;
  followers.reserve(logs_.size());
  for (const std::unique_ptr<Log>& log : logs_) followers.push_back(&log->follower);
  const WaitResult result = full ? WaitReadable({}, UntilDue(timeout), wake)
                                 : WaitForLogs(followers, UntilDue(timeout), wake);
  if (result == WaitResult::kWoken) return Stop();
  return FollowStep::kIdle;
}

}  // namespace quarnel
