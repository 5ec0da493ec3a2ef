#include "capture/later_game_merge.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "database/sqlite_connection.h"
#include "database/sqlite_map_store.h"

namespace quarnel::later_game {

namespace store = sqlite_map;

namespace {

// The map's values by the names this file uses, in one place, for when the store's types
// change their names.
using MapSeenAt = quarnel::SeenAt;
using MapLine = quarnel::DisplayLine;
using MapFighters = quarnel::Fighters;
using MapReport = quarnel::ProductReport;
using MapDensity = quarnel::DensityScan;
using MapState = quarnel::KnownState;
constexpr MapState kUnknown = MapState::Unknown;
constexpr MapState kSeen = MapState::Seen;
constexpr MapState kComplete = MapState::Complete;

MapReport ReportOf(bool buying, std::int64_t quantity, int percent, const MapSeenAt& at) {
  MapReport report;
  report.Buying = buying;
  report.Quantity = static_cast<decltype(report.Quantity)>(quantity);
  report.Percent = percent;
  report.At = at;
  return report;
}

MapDensity DensityOf(const DensityScan& scan) {
  MapDensity density;
  density.Density = static_cast<decltype(density.Density)>(scan.Density);
  density.WarpCount = scan.Warps;
  density.NavHaz = scan.NavHazPercent;
  density.Anomaly = scan.Anomaly;
  return density;
}

// Keys whose whole text the map keeps in columns of their own; every other keyed line is
// kept as the display showed it.
bool HasColumns(const std::string& key) {
  return key == "Beacon" || key == "Ports";
}

std::optional<store::PortFacts> PortOf(const std::optional<PortInfo>& port) {
  if (!port) return std::nullopt;
  store::PortFacts facts{port->Name, std::nullopt, port->Pattern, port->StarDock};
  if (port->Class >= 0) facts.Class = port->Class;
  // "Class 7" without its brackets still says which products the port trades.
  if (facts.Pattern.empty()) facts.Pattern = std::string(PatternOfClass(port->Class));
  return facts;
}

// The display's facts written over `facts`, whose strings keep their room: a display
// shown again costs no allocation.
void FactsInto(const SectorDisplay& display, store::DisplayFacts& facts) {
  facts.Region = display.In;
  facts.Beacon = display.Beacon;
  if (display.Fighters)
    facts.SectorFighters =
        MapFighters{display.Fighters->Count, display.Fighters->Owner, display.Fighters->Mode};
  else
    facts.SectorFighters.reset();
  facts.Mines = display.Mines;
  facts.NavHaz = display.NavHazPercent;
  std::size_t kept = 0;
  for (const KeyedLine& line : display.Lines) {
    if (HasColumns(line.Key)) continue;
    if (kept == facts.Lines.size()) facts.Lines.emplace_back();
    facts.Lines[kept].Key = line.Key;
    facts.Lines[kept].Text = line.Text;
    ++kept;
  }
  facts.Lines.resize(kept);
}

store::DisplayFacts FactsOf(const SectorDisplay& display) {
  store::DisplayFacts facts;
  FactsInto(display, facts);
  return facts;
}

// A display without its warp line (a probe's, a holo-scan's, one the log cut short) tells
// only what it shows: each of its lines replaces what was known under that key, and what
// it does not show stays as the last whole display left it.
store::DisplayFacts UpdatedFacts(store::DisplayFacts known, const SectorDisplay& display) {
  const store::DisplayFacts shown = FactsOf(display);
  if (!shown.Region.empty()) known.Region = shown.Region;
  if (display.Find("Beacon")) known.Beacon = shown.Beacon;
  if (display.Find("Fighters")) known.SectorFighters = shown.SectorFighters;
  if (display.Find("Mines")) known.Mines = shown.Mines;
  if (display.Find("NavHaz")) known.NavHaz = shown.NavHaz;
  std::vector<MapLine> lines = shown.Lines;
  for (const MapLine& line : known.Lines)
    if (!display.Find(line.Key)) lines.push_back(line);
  known.Lines = std::move(lines);
  return known;
}

}  // namespace

// Each event is merged into a copy of its sectors as the map holds them (read once, when
// the log first touches one), by the same rules as the store's writes; Flush then writes
// each changed sector once with the store's calls, whatever number of times the batch
// changed it. A log shows the same sectors again and again, and one write of the last state
// costs a fraction of a write for every showing, while the map ends the batch as the
// writes of every event in their order would have left it.
struct LaterGameMerge::Writer {
  // A sector as the map holds it, and what of it the batch has changed.
  struct Changes {
    bool listed = false;  // in `changed`
    bool complete = false;
    std::vector<int> complete_warps;  // the last complete list as given, repeats and all
    store::WarpSource complete_source = store::WarpSource::kDisplay;
    std::vector<int> plot_warps;  // plot steps out of it since, in their order
    bool seen = false, display = false, port = false, density = false;
    unsigned reports = 0;  // a bit for each product
  };
  struct Entry {
    store::StoredSector known;
    Changes batch;
    // The warps this run last wrote for the sector, each at its place in the list: a
    // complete sector shown again with the same warps needs no new warp rows.
    std::optional<std::vector<int>> written_warps;
    store::WarpSource written_source = store::WarpSource::kDisplay;
    // The display's lines as the map holds them: a display shown again with the same lines
    // writes none.
    std::vector<MapLine> written_lines;
  };

  store::SqliteMapStore& map;
  std::string log;
  LaterLogTotals& totals;
  std::string last_time;  // the last game time this log showed, "" before the first
  std::optional<CurrentSector> current;
  bool time_changed = false;
  int universe = 0;  // at least this many sectors once the batch is written
  std::vector<std::unique_ptr<Entry>> sectors = std::vector<std::unique_ptr<Entry>>(kMaxSector + 1);
  std::vector<int> changed;

  // One SeenAt, its log and time set once and its line each time: most events of a log
  // would otherwise copy the log's name only to copy it again into each fact.
  MapSeenAt here;

  Writer(store::SqliteMapStore& store_map, std::string log_name, LaterLogTotals& log_totals)
      : map(store_map), log(std::move(log_name)), totals(log_totals) {
    here.Log = log;
  }

  const MapSeenAt& At(std::uint64_t line) {
    here.Line = static_cast<decltype(here.Line)>(line);
    return here;
  }

  Entry& Touch(int sector) {
    std::unique_ptr<Entry>& entry = sectors[static_cast<std::size_t>(sector)];
    if (!entry) {
      entry = std::make_unique<Entry>();
      if (sector <= map.SectorCount()) {
        entry->known = map.ReadSector(sector);
        entry->written_lines = entry->known.Display.Lines;
      } else {
        entry->known.Number = sector;
      }
    }
    if (!entry->batch.listed) {
      entry->batch.listed = true;
      changed.push_back(sector);
    }
    universe = std::max(universe, sector);
    return *entry;
  }

  void Seen(Entry& entry, const MapSeenAt& at) {
    if (entry.known.State == kUnknown) entry.known.State = kSeen;
    entry.known.LastSeen = at;
    entry.batch.seen = true;
  }

  // The sectors of the list being merged, in a list kept from one to the next.
  std::vector<int> list;

  template <typename Warps, typename SectorOf>
  const std::vector<int>& ListOf(const Warps& warps, SectorOf sector_of) {
    list.clear();
    for (const auto& warp : warps) list.push_back(sector_of(warp));
    return list;
  }

  void Complete(int sector, const std::vector<int>& warps, store::WarpSource source,
                const MapSeenAt& at) {
    // A warp's far end is only counted into the universe: nothing of it is known.
    for (const int to : warps) universe = std::max(universe, to);
    Entry& entry = Touch(sector);
    Seen(entry, at);
    entry.known.State = kComplete;
    entry.known.Warps.clear();
    for (const int to : warps)
      if (std::none_of(entry.known.Warps.begin(), entry.known.Warps.end(),
                       [&](const store::StoredWarp& warp) { return warp.To == to; }))
        entry.known.Warps.push_back({sector, to, source});
    entry.batch.complete = true;
    entry.batch.complete_warps.assign(warps.begin(), warps.end());
    entry.batch.complete_source = source;
    entry.batch.plot_warps.clear();
  }

  void PlotStep(int from, int to, const MapSeenAt& at) {
    Seen(Touch(to), at);
    Entry& entry = Touch(from);
    Seen(entry, at);
    if (entry.known.State == kComplete) return;
    std::vector<store::StoredWarp>& warps = entry.known.Warps;
    if (std::any_of(warps.begin(), warps.end(),
                    [&](const store::StoredWarp& warp) { return warp.To == to; }))
      return;
    warps.push_back({from, to, store::WarpSource::kPlot});
    entry.batch.plot_warps.push_back(to);
  }

  void Display(Entry& entry, store::DisplayFacts facts, const MapSeenAt& at) {
    entry.known.Display = std::move(facts);
    DisplayShown(entry, at);
  }

  void DisplayShown(Entry& entry, const MapSeenAt& at) {
    entry.known.DisplayAt = at;
    entry.batch.display = true;
  }

  void Port(Entry& entry, std::optional<store::PortFacts> port, const MapSeenAt& at) {
    entry.known.Port = std::move(port);
    entry.known.PortAt = at;
    entry.batch.port = true;
  }

  void Report(Entry& entry, std::size_t product, const MapReport& report) {
    entry.known.Reports[product] = report;
    entry.batch.reports |= 1u << product;
  }

  void operator()(const SectorDisplay& display) {
    ++totals.Displays;
    const MapSeenAt& at = At(display.Line);
    if (display.HasWarpLine) {
      ++totals.Complete;
      Complete(display.Sector, ListOf(display.Warps, [](const Warp& warp) { return warp.Sector; }),
               store::WarpSource::kDisplay, at);
      Entry& entry = Touch(display.Sector);
      FactsInto(display, entry.known.Display);
      DisplayShown(entry, at);
      Port(entry, PortOf(display.Port), at);
      return;
    }
    ++totals.Seen;
    Entry& entry = Touch(display.Sector);
    Seen(entry, at);
    Display(entry, UpdatedFacts(entry.known.Display, display), at);
    if (display.Port) Port(entry, PortOf(display.Port), at);
  }

  void operator()(const CurrentSector& sector) { current = sector; }

  void operator()(const GameTime& time) {
    last_time = time.Text;
    here.GameTime = last_time;
    time_changed = true;
  }

  // A report is seen at its port: the sector is seen with it.
  void operator()(const PortReport& report) {
    ++totals.Reports;
    const MapSeenAt& at = At(report.Line);
    Entry& entry = Touch(report.Sector);
    Seen(entry, at);
    for (std::size_t product = 0; product < kProducts; ++product)
      if (const auto& figures = report.Products[product])
        Report(entry, product, ReportOf(figures->Buying, figures->Quantity, figures->Percent, at));
  }

  void operator()(const WarpDump& dump) {
    ++totals.Dumps;
    ++totals.Complete;
    Complete(dump.Sector, ListOf(dump.Warps, [](std::uint16_t to) { return int{to}; }),
             store::WarpSource::kDump, At(dump.Line));
  }

  // The computer lists only ports its player has seen: the sector is seen with it. The
  // dump's marks give the class only of a port whose class nobody has shown yet.
  void operator()(const PortDump& dump) {
    ++totals.Dumps;
    const MapSeenAt& at = At(dump.Line);
    Entry& entry = Touch(dump.Sector);
    Seen(entry, at);
    std::optional<store::PortFacts>& port = entry.known.Port;
    if (!port || !port->Class) {
      const int port_class = dump.Class();
      store::PortFacts facts = port.value_or(store::PortFacts{});
      facts.Class = port_class;
      facts.Pattern = std::string(PatternOfClass(port_class));
      Port(entry, std::move(facts), at);
    }
    for (std::size_t product = 0; product < kProducts; ++product) {
      const DumpProduct& figures = dump.Products[product];
      Report(entry, product, ReportOf(figures.Buys, figures.Amount, figures.Percent, at));
    }
  }

  void operator()(const CoursePlot& plot) {
    ++totals.Plots;
    const MapSeenAt& at = At(plot.Line);
    if (plot.Steps.size() == 1) Seen(Touch(plot.Steps.front().Sector), at);
    for (std::size_t step = 1; step < plot.Steps.size(); ++step) {
      const int from = plot.Steps[step - 1].Sector, to = plot.Steps[step].Sector;
      // A plot that names a sector twice in a row has no warp there.
      if (from == to) {
        Seen(Touch(from), at);
      } else {
        PlotStep(from, to, at);
      }
    }
  }

  void operator()(const DensityScan& scan) {
    ++totals.Scans;
    const MapSeenAt& at = At(scan.Line);
    Entry& entry = Touch(scan.Sector);
    Seen(entry, at);
    entry.known.Density = DensityOf(scan);
    entry.known.DensityAt = at;
    entry.batch.density = true;
  }

  void operator()(const UniverseSize& size) {
    universe =
        std::max(universe, static_cast<int>(std::min<std::uint32_t>(size.Sectors, kMaxSector)));
  }

  // A complete sector shown again with the warps this run wrote for it keeps its rows: only
  // where it was seen changes, and that is written last for every sector seen.
  void WriteWarps(int sector, Entry& entry) {
    const std::vector<int>& warps = entry.batch.complete_warps;
    if (entry.written_warps == warps) {
      // The same list from the other kind of screen (a display after a dump): the rows stay.
      if (entry.written_source != entry.batch.complete_source) {
        map.SetWarpSource(sector, entry.batch.complete_source);
        entry.written_source = entry.batch.complete_source;
      }
      return;
    }
    map.SetWarps(sector, warps, entry.batch.complete_source);
    // A list that names a sector twice leaves a gap in the places: written anew next time.
    std::vector<int> sorted = warps;
    std::sort(sorted.begin(), sorted.end());
    entry.written_warps.reset();
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
      entry.written_warps = warps;
      entry.written_source = entry.batch.complete_source;
    }
  }

  // The rows of its own that the batch changed of one sector: its warps, the plot steps
  // out of it, its display's lines, its port's reports.
  void WriteRows(int sector, Entry& entry) {
    const store::StoredSector& known = entry.known;
    if (entry.batch.complete) WriteWarps(sector, entry);
    for (const int to : entry.batch.plot_warps) map.AddPlotStep(sector, to, *known.LastSeen);
    if (entry.batch.display && entry.written_lines != known.Display.Lines) {
      map.SetDisplayLines(sector, known.Display.Lines);
      entry.written_lines = known.Display.Lines;
    }
    for (std::size_t product = 0; product < kProducts; ++product)
      if (entry.batch.reports & (1u << product))
        map.SetPortReport(sector, static_cast<int>(product), *known.Reports[product]);
  }

  // The sector's own row, in one statement: its state, where it was last seen, and what
  // the batch changed of its display, its port and its density.
  void WriteRow(int sector, const Entry& entry) {
    const store::StoredSector& known = entry.known;
    store::SectorRowChanges changes;
    changes.Complete = entry.batch.complete;
    if (entry.batch.seen) changes.Seen = &*known.LastSeen;
    if (entry.batch.display) {
      changes.Display = &known.Display;
      changes.DisplayAt = &*known.DisplayAt;
    }
    if (entry.batch.port) {
      changes.Port = &known.Port;
      changes.PortAt = &*known.PortAt;
    }
    if (entry.batch.density) {
      changes.Density = &*known.Density;
      changes.DensityAt = &*known.DensityAt;
    }
    map.SetSectorRow(sector, changes);
  }

  // SQLite's data version changes only with another connection's commits.
  std::optional<std::int64_t> data_version;

  void BatchBegun() {
    const std::int64_t now = map.connection().QueryInt("PRAGMA data_version");
    if (data_version && *data_version != now)
      for (std::unique_ptr<Entry>& entry : sectors) entry.reset();
    data_version = now;
  }

  void Flush() {
    map.GrowUniverse(universe);
    // In the order of the tables' keys, SQLite goes from one page to the next rather than
    // back and forth over the whole file.
    std::sort(changed.begin(), changed.end());
    for (const int sector : changed) WriteRows(sector, *sectors[static_cast<std::size_t>(sector)]);
    // Last, as the plot steps of other sectors mark their ends seen too.
    for (const int sector : changed) {
      Entry& entry = *sectors[static_cast<std::size_t>(sector)];
      WriteRow(sector, entry);
      entry.batch = Changes{};
    }
    changed.clear();
    if (current) {
      map.SetCurrentSector(current->Sector, log, static_cast<std::int64_t>(current->Line));
      current.reset();
    }
    if (time_changed) {
      map.SetNewestTime(last_time);
      time_changed = false;
    }
  }
};

LaterGameMerge::LaterGameMerge(store::SqliteMapStore& map, std::string log_name)
    : writer_(std::make_unique<Writer>(map, std::move(log_name), totals_)) {}

LaterGameMerge::~LaterGameMerge() = default;

void LaterGameMerge::Apply(const Event& event) {
  std::visit(*writer_, event);
}

void LaterGameMerge::BatchBegun() {
  writer_->BatchBegun();
}

void LaterGameMerge::Flush() {
  writer_->Flush();
}

bool LaterBatchPace::Due(Clock::time_point now) {
  if (answered_) {
    writing_ = now - *answered_;
    begun_ = now;
    answered_.reset();
  }
  const Clock::duration lasted = now - begun_;
  if (lasted < every_ || lasted < kReadingPerWriting * writing_) return false;
  answered_ = now;
  return true;
}

LaterLogTotals AnalyseLaterLog(TextFile& log, store::SqliteMapStore& map,
                               const LaterBatchDue& due) {
  log.Rewind();
  LaterGameReader reader;
  LaterGameMerge merge(map, log.name());
  LaterBatchPace pace{std::chrono::milliseconds(kBatchMilliseconds)};
  const LaterBatchDue& batch_due = due ? due : LaterBatchDue(std::ref(pace));
  const auto take_events = [&] {
    for (const Event& event : reader.Events()) merge.Apply(event);
    reader.ClearEvents();
  };
  map.BeginBatch();
  merge.BatchBegun();
  std::uint64_t lines = 0;
  try {
    while (!log.Eof()) {
      reader.Line(log.ReadLine(), ++lines);
      if (!reader.Events().empty()) take_events();
      if (lines % kBatchCheckLines == 0 && batch_due(lines)) {
        merge.Flush();
        map.CommitBatch();
        map.BeginBatch();
        merge.BatchBegun();
      }
    }
    reader.Finish();
    take_events();
    merge.Flush();
    map.CommitBatch();
  } catch (...) {
    // A failed write has rolled its batch back; a failed read keeps what came before it.
    if (map.InBatch()) {
      try {
        merge.Flush();
        map.CommitBatch();
      } catch (...) {
        map.RollbackBatch();
      }
    }
    throw;
  }
  merge.MutableTotals().Lines = lines;
  return merge.Totals();
}

}  // namespace quarnel::later_game
