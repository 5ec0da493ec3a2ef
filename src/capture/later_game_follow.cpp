#include "capture/later_game_follow.h"

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "capture/later_game_reader.h"
#include "database/sqlite_map_database.h"
#include "database/sqlite_map_store.h"
#include "platform/output_file.h"
#include "platform/runtime_error.h"
#include "platform/whole_file.h"

namespace quarnel {

namespace {

using later_game::Event;
using later_game::LaterGameMerge;
using later_game::LaterGameReader;
using later_game::LaterLogTotals;

constexpr std::string_view kWarpLine = "Warps to Sector(s) :";

bool ListGoesOn(std::string_view line) {
  const std::size_t last = line.find_last_not_of(" \t\r");
  return last != std::string_view::npos && line[last] == '-';
}

// The last line of a display: its warp line, or the line after one whose list was cut after
// a dash (where a longer list goes on, the batch of the interval takes it).
bool EndsDisplay(std::string_view line, std::string_view before) {
  if (line.starts_with(kWarpLine)) return !ListGoesOn(line);
  return before.starts_with(kWarpLine) && ListGoesOn(before);
}

void Add(LaterLogTotals& sum, const LaterLogTotals& more) {
  sum.Lines += more.Lines;
  sum.Displays += more.Displays;
  sum.Complete += more.Complete;
  sum.Seen += more.Seen;
  sum.Dumps += more.Dumps;
  sum.Plots += more.Plots;
  sum.Scans += more.Scans;
  sum.Reports += more.Reports;
}

// The sectors whose facts an event may change.
template <class Visit>
void ForEachSectorOf(const Event& event, Visit visit) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, later_game::CoursePlot>) {
          for (const later_game::Warp& step : e.Steps) visit(step.Sector);
        } else if constexpr (std::is_same_v<E, later_game::SectorDisplay> ||
                             std::is_same_v<E, later_game::PortReport> ||
                             std::is_same_v<E, later_game::WarpDump> ||
                             std::is_same_v<E, later_game::PortDump> ||
                             std::is_same_v<E, later_game::DensityScan>) {
          visit(e.Sector);
        }
      },
      event);
}

// A sector's view without the places its facts were seen: a sector shown again as it was
// is no change to report.
SectorView Unplaced(SectorView view) {
  if (view.Later) {
    view.Later->Seen.reset();
    for (std::optional<ProductReport>& report : view.Later->Report)
      if (report) report->At = {};
  }
  return view;
}

}  // namespace

struct FollowLaterLogs::Log {
  Log(const std::string& database, std::string log_name)
      : store(sqlite_map::SqliteMapStore::Open(database, sqlite_map::StoreAccess::kWrite)),
        name(std::move(log_name)) {}

  void Close() {
    merge.reset();
    reader.reset();
    store.reset();
  }

  // Within the batch: the next content is read from its first line, as a log of its own.
  void StartContent() {
    reader = std::make_unique<LaterGameReader>();
    merge = std::make_unique<LaterGameMerge>(*store, name);
    lines = 0;
    finished = false;
    merge->BatchBegun();
  }
  void EndContent() {
    merge->Flush();
    merge->MutableTotals().Lines = lines;
    Add(over, merge->Totals());
    StartContent();
  }

  // The batch's view of a sector before the batch wrote it.
  SectorView Stored(int sector) {
    if (sector <= store->SectorCount()) return ViewOfStoredSector(store->ReadSector(sector));
    sqlite_map::StoredSector none;
    none.Number = sector;
    return ViewOfStoredSector(std::move(none));
  }
  void Note(int sector) {
    if (sector < 1 || noted[static_cast<std::size_t>(sector)]) return;
    noted[static_cast<std::size_t>(sector)] = true;
    found.push_back(Stored(sector));
  }

  std::optional<sqlite_map::SqliteMapStore> store;  // none once the map was lost
  std::string name;
  // The content being read: its reader, its merge and the lines read of it.
  std::unique_ptr<LaterGameReader> reader;
  std::unique_ptr<LaterGameMerge> merge;
  std::uint64_t lines = 0;
  bool finished = false;  // the reader has had the content's end
  LaterLogTotals over;    // of the contents read to their end
  // The sectors the batch's events named, each as the batch found it.
  std::vector<bool> noted = std::vector<bool>(later_game::kMaxSector + 1);
  std::vector<SectorView> found;
};

FollowLaterLogs::FollowLaterLogs(const std::string& database, const std::vector<std::string>& logs,
                                 FollowReport report, FollowOptions options)
    : database_(database), report_(std::move(report)), loop_(logs, *this, std::move(options)) {
  for (const std::string& log : logs) logs_.push_back(std::make_unique<Log>(database, log));
  identity_ = IdentityOf(database_);
}

FollowLaterLogs::~FollowLaterLogs() = default;

LaterLogTotals FollowLaterLogs::Totals(std::size_t log) const {
  const Log& state = *logs_.at(log);
  LaterLogTotals totals = state.over;
  if (state.merge) {
    LaterLogTotals current = state.merge->Totals();
    current.Lines = state.lines;
    Add(totals, current);
  }
  return totals;
}

bool FollowLaterLogs::DisplayArrived(const LogLines& lines, std::size_t& looked) const {
  bool arrived = false;
  for (; looked < lines.Waiting(); ++looked)
    arrived = EndsDisplay(lines.PeekLine(looked), looked > 0 ? lines.PeekLine(looked - 1) : "") ||
              arrived;
  return arrived;
}

FollowBatch FollowLaterLogs::Merge(FollowedLogs logs, bool wait) {
  FollowBatch batch{true, 0};
  for (std::size_t i = 0; i < logs.size(); ++i) {
    Log& log = *logs_[i];
    if (!MergeLog(log, *logs[i], wait)) return {};
    if (report_) {
      for (const SectorView& before : log.found) {
        SectorView now = ViewOfStoredSector(log.store->ReadSector(before.Sector));
        if (Unplaced(now) == Unplaced(before)) continue;
        ++batch.SectorsChanged;
        report_(now);
      }
    }
    for (const SectorView& before : log.found)
      log.noted[static_cast<std::size_t>(before.Sector)] = false;
    log.found.clear();
  }
  return batch;
}

// One transaction for what the log has new; false, with nothing taken, when another writer
// kept the map through the wait of a batch that need not wait.
bool FollowLaterLogs::MergeLog(Log& log, FollowedLog& followed, bool wait) {
  const LogLines& last = followed.contents.back();
  const bool content_ends = (last.Finished() || last.Ended()) && !log.finished;
  if (followed.contents.size() == 1 && last.Waiting() == 0 && !content_ends) return true;
  if (!log.store) ThrowRuntimeError(kFileNotFound, database_);
  // A batch that need not wait passes at once, as the classic file's does: the lines wait
  // for the next batch, and the follow stays free to read its logs and hear a signal.
  if (wait)
    log.store->BeginBatch();
  else if (!log.store->TryBeginBatch())
    return false;
  // The write lock is on the file that was opened: a name that leads elsewhere now would
  // have the batch written where nobody reads it.
  if (const std::optional<FileIdentity> now = IdentityOf(database_); now != identity_) {
    log.store->RollbackBatch();
    if (!now) RestoreMap(*log.store);
    ThrowRuntimeError(kFileNotFound, database_);
  }
  try {
    if (log.merge)
      log.merge->BatchBegun();
    else
      log.StartContent();
    const auto take_events = [&] {
      for (const Event& event : log.reader->Events()) {
        if (report_) ForEachSectorOf(event, [&](int sector) { log.Note(sector); });
        log.merge->Apply(event);
      }
      log.reader->ClearEvents();
    };
    for (;;) {
      LogLines& lines = followed.contents.front();
      while (!lines.Eof()) {
        log.reader->Line(lines.ReadLine(), ++log.lines);
        if (!log.reader->Events().empty()) take_events();
      }
      if ((lines.Finished() || lines.Ended()) && !log.finished) {
        log.reader->Finish();
        take_events();
        log.finished = true;
      }
      if (followed.contents.size() == 1) break;
      followed.contents.pop_front();  // over, and read to its end
      log.EndContent();
    }
    log.merge->Flush();
    log.store->CommitBatch();
  } catch (...) {
    if (log.store->InBatch()) log.store->RollbackBatch();
    throw;
  }
  return true;
}

// The map's file deleted while the follow had it open: the connections still reach it, so
// it is written back whole under its name, once every one of them is closed (the last to
// close takes the write-ahead log of the deleted file with it), and nothing committed is
// lost. A file that took the name meanwhile is left alone.
void FollowLaterLogs::RestoreMap(sqlite_map::SqliteMapStore& store) {
  const std::vector<std::uint8_t> bytes = store.Serialized();
  for (const std::unique_ptr<Log>& log : logs_) log->Close();
  CreateFileWhole(database_, bytes);
}

}  // namespace quarnel
