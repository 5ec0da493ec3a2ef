#include "database/sector_view.h"

#include <algorithm>
#include <stdexcept>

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

std::span<const std::int32_t> KnownWarps::WarpsOf(int sector) const {
  if (sector < 1 || sector > SectorCount()) throw std::out_of_range("sector number out of range");
  const auto from = static_cast<std::size_t>(Start[static_cast<std::size_t>(sector - 1)]);
  const auto to = static_cast<std::size_t>(Start[static_cast<std::size_t>(sector)]);
  return std::span(Warps).subspan(from, to - from);
}

SectorPort PortOfView(const SectorView& sector, bool later) {
  if (later ? !sector.PortClass.has_value() : !sector.HasPort()) return {};
  return {sector.PortClass, sector.PortClass == 9 || (sector.Later && sector.Later->StarDock),
          sector.Later ? FixedText<kProducts + 1>(sector.Later->PortPattern)
                       : FixedText<kProducts + 1>()};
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

}  // namespace quarnel
