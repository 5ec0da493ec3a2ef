#include "capture/later_game_merge.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "database/sqlite_map_store.h"

namespace quarnel::later_game {

namespace store = sqlite_map;

namespace {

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

store::DisplayFacts FactsOf(const SectorDisplay& display) {
  store::DisplayFacts facts;
  facts.Region = display.In;
  facts.Beacon = display.Beacon;
  if (display.Fighters)
    facts.SectorFighters =
        store::Fighters{display.Fighters->Count, display.Fighters->Owner, display.Fighters->Mode};
  facts.Mines = display.Mines;
  facts.NavHaz = display.NavHazPercent;
  for (const KeyedLine& line : display.Lines)
    if (!HasColumns(line.Key)) facts.Lines.push_back({line.Key, line.Text});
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
  std::vector<store::KeyedLine> lines = shown.Lines;
  for (const store::KeyedLine& line : known.Lines)
    if (!display.Find(line.Key)) lines.push_back(line);
  known.Lines = std::move(lines);
  return known;
}

std::vector<int> SectorsOf(const std::vector<Warp>& warps) {
  std::vector<int> sectors;
  sectors.reserve(warps.size());
  for (const Warp& warp : warps) sectors.push_back(warp.Sector);
  return sectors;
}

std::vector<int> SectorsOf(const DumpWarpList& warps) {
  return std::vector<int>(warps.begin(), warps.end());
}

}  // namespace

// The store's calls for each kind of event, with where each fact was seen.
struct LaterGameMerge::Writer {
  store::SqliteMapStore& map;
  std::string log;
  LaterLogTotals& totals;
  std::string last_time;  // the last game time this log showed, "" before the first
  std::optional<CurrentSector> current;
  bool time_changed = false;

  store::SeenAt At(std::uint64_t line) const {
    return {log, static_cast<std::int64_t>(line), last_time};
  }

  void operator()(const SectorDisplay& display) {
    ++totals.Displays;
    const store::SeenAt at = At(display.Line);
    if (display.HasWarpLine) {
      ++totals.Complete;
      map.SetComplete(display.Sector, SectorsOf(display.Warps), store::WarpSource::kDisplay, at);
      map.SetDisplay(display.Sector, FactsOf(display), at);
      map.SetPort(display.Sector, PortOf(display.Port), at);
      return;
    }
    ++totals.Seen;
    map.MarkSeen(display.Sector, at);
    map.SetDisplay(display.Sector, UpdatedFacts(map.ReadSector(display.Sector).Display, display),
                   at);
    if (display.Port) map.SetPort(display.Sector, PortOf(display.Port), at);
  }

  void operator()(const CurrentSector& sector) { current = sector; }

  void operator()(const GameTime& time) {
    last_time = time.Text;
    time_changed = true;
  }

  // A report is seen at its port: the sector is seen with it.
  void operator()(const PortReport& report) {
    ++totals.Reports;
    const store::SeenAt at = At(report.Line);
    map.MarkSeen(report.Sector, at);
    for (std::size_t product = 0; product < kProducts; ++product)
      if (const auto& figures = report.Products[product])
        map.SetPortReport(report.Sector, static_cast<int>(product),
                          {figures->Buying, figures->Quantity, figures->Percent, at});
  }

  void operator()(const WarpDump& dump) {
    ++totals.Dumps;
    ++totals.Complete;
    map.SetComplete(dump.Sector, SectorsOf(dump.Warps), store::WarpSource::kDump, At(dump.Line));
  }

  // The computer lists only ports its player has seen: the sector is seen with it.
  void operator()(const PortDump& dump) {
    ++totals.Dumps;
    const store::SeenAt at = At(dump.Line);
    map.MarkSeen(dump.Sector, at);
    const int port_class = dump.Class();
    map.SetPortClassIfUnknown(dump.Sector, port_class, std::string(PatternOfClass(port_class)), at);
    for (std::size_t product = 0; product < kProducts; ++product) {
      const DumpProduct& figures = dump.Products[product];
      map.SetPortReport(dump.Sector, static_cast<int>(product),
                        {figures.Buys, figures.Amount, figures.Percent, at});
    }
  }

  void operator()(const CoursePlot& plot) {
    ++totals.Plots;
    const store::SeenAt at = At(plot.Line);
    if (plot.Steps.size() == 1) map.MarkSeen(plot.Steps.front().Sector, at);
    for (std::size_t step = 1; step < plot.Steps.size(); ++step) {
      const int from = plot.Steps[step - 1].Sector, to = plot.Steps[step].Sector;
      // A plot that names a sector twice in a row has no warp there.
      if (from == to) {
        map.MarkSeen(from, at);
      } else {
        map.AddPlotStep(from, to, at);
      }
    }
  }

  void operator()(const DensityScan& scan) {
    ++totals.Scans;
    map.SetDensity(scan.Sector, {scan.Density, scan.Warps, scan.NavHazPercent, scan.Anomaly},
                   At(scan.Line));
  }

  void operator()(const UniverseSize& size) {
    map.GrowUniverse(static_cast<int>(std::min<std::uint32_t>(size.Sectors, kMaxSector)));
  }

  void Flush() {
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
    : writer_(std::make_unique<Writer>(Writer{map, std::move(log_name), totals_, {}, {}, false})) {}

LaterGameMerge::~LaterGameMerge() = default;

void LaterGameMerge::Apply(const Event& event) {
  std::visit(*writer_, event);
}

void LaterGameMerge::Flush() {
  writer_->Flush();
}

LaterLogTotals AnalyseLaterLog(TextFile& log, store::SqliteMapStore& map,
                               const LaterBatchDue& due) {
  using Clock = std::chrono::steady_clock;
  log.Rewind();
  LaterGameReader reader;
  LaterGameMerge merge(map, log.name());
  Clock::time_point batch_start = Clock::now();
  const auto batch_due = [&](std::uint64_t lines) {
    if (due) return due(lines);
    return Clock::now() - batch_start >= std::chrono::milliseconds(kBatchMilliseconds);
  };
  const auto take_events = [&] {
    for (const Event& event : reader.Events()) merge.Apply(event);
    reader.ClearEvents();
  };
  map.BeginBatch();
  std::uint64_t lines = 0;
  try {
    while (!log.Eof()) {
      reader.Line(log.ReadLine(), ++lines);
      if (!reader.Events().empty()) take_events();
      if (lines % kBatchCheckLines == 0 && batch_due(lines)) {
        merge.Flush();
        map.CommitBatch();
        map.BeginBatch();
        batch_start = Clock::now();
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
