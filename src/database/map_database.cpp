#include "database/map_database.h"

#include <algorithm>
#include <stdexcept>

#include "database/classic_map_database.h"
#include "platform/runtime_error.h"

namespace quarnel {

std::string_view KnownStateName(KnownState state) {
  switch (state) {
    case KnownState::Complete:
      return "complete";
    case KnownState::Seen:
      return "seen";
    case KnownState::Unknown:
      break;
  }
  return "unknown";
}

DatabaseStats SummaryStatsOf(const MapStats& stats) {
  DatabaseStats summary;
  std::copy_n(stats.PortsOfClass.begin(), summary.PortsOfClass.size(),
              summary.PortsOfClass.begin());
  summary.PortsTotal = stats.PortsTotal;
  summary.SectorsWithAllInfo = stats.Complete;
  summary.SectorsWithNotAllInfo = stats.Seen;
  return summary;
}

std::span<const std::int32_t> KnownWarps::WarpsOf(int sector) const {
  if (sector < 1 || sector > SectorCount()) throw std::out_of_range("sector number out of range");
  const auto from = static_cast<std::size_t>(Start[static_cast<std::size_t>(sector - 1)]);
  const auto to = static_cast<std::size_t>(Start[static_cast<std::size_t>(sector)]);
  return std::span(Warps).subspan(from, to - from);
}

KnownWarps KnownWarpsOf(std::span<const SectorView> sectors) {
  KnownWarps known;
  known.States.reserve(sectors.size());
  known.Start.reserve(sectors.size() + 1);
  known.Start.push_back(0);
  bool plotted = false;
  for (const SectorView& sector : sectors) {
    known.States.push_back(sector.State);
    const std::size_t first = known.Warps.size();
    if (sector.State == KnownState::Complete)
      known.Warps.insert(known.Warps.end(), sector.Warps.begin(), sector.Warps.end());
    known.PlotOnly.resize(known.Warps.size());
    if (sector.Later) {
      for (const int warp : sector.Later->PlottedWarps) {
        const auto counted = std::span(known.Warps).subspan(first);
        if (std::find(counted.begin(), counted.end(), warp) != counted.end()) continue;
        known.Warps.push_back(warp);
        known.PlotOnly.push_back(1);
        plotted = true;
      }
    }
    known.Start.push_back(static_cast<std::int32_t>(known.Warps.size()));
  }
  if (!plotted) known.PlotOnly.clear();
  return known;
}

OpenedMap OpenMapDatabase(const MapChoice& choice, DatabaseAccess access, const LockWait& wait) {
  // Each kind of file opens here; a new kind without its case is a warning.
  switch (choice.Kind) {
    case MapKind::Classic:
      return ClassicMapDatabase::Open(choice, access, wait);
  }
  throw std::logic_error("no such kind of map");
}

OpenedMap OpenMapFile(const std::string& path, DatabaseAccess access, const LockWait& wait) {
  return OpenMapDatabase(ChoiceOfPath(path), access, wait);
}

OpenedMap OpenMapNamed(std::string_view name, DatabaseAccess access, const LockWait& wait) {
  const std::optional<std::vector<CatalogueDatabase>> listed = ReadCatalogue(wait);
  if (!listed) return {OpenResult::InUse, nullptr};
  const CatalogueDatabase* database = FindDatabase(*listed, name);
  if (database == nullptr) return {OpenResult::NotInCatalogue, nullptr};
  const std::string path = DatabaseFileName(database->Entry);
  return OpenMapDatabase({path, KindOfPath(path), *database}, access, wait);
}

std::unique_ptr<MapDatabase> OpenMapDatabaseOrThrow(const MapChoice& choice, DatabaseAccess access,
                                                    const LockWait& wait) {
  OpenedMap opened = OpenMapDatabase(choice, access, wait);
  if (opened.Result != OpenResult::Opened) ThrowRuntimeError(kLockViolation, choice.Path);
  return std::move(opened.Database);
}

}  // namespace quarnel
