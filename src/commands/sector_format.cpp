#include "commands/sector_format.h"

#include "screen/cp437.h"
#include "screen/text.h"

namespace quarnel {

SectorState StateOf(const SectorRecord& record) {
  if (IsComplete(record)) return SectorState::Complete;
  if (IsSeen(record)) return SectorState::Seen;
  return SectorState::Unknown;
}

std::string_view StateName(SectorState state) {
  switch (state) {
    case SectorState::Complete:
      return "complete";
    case SectorState::Seen:
      return "seen";
    case SectorState::Unknown:
      break;
  }
  return "unknown";
}

std::optional<PortInfo> PortOf(const SectorRecord& record) {
  const std::string name = TrimTrailing(record.PortName);
  if (name.empty() || record.PortClass >= kNoPortClass) return std::nullopt;
  return PortInfo{NameUtf8(name), record.PortClass};
}

std::string NameUtf8(std::string_view cp437) {
  return Cp437ToUtf8(cp437);
}

std::vector<int> StoredWarps(const SectorRecord& record) {
  std::vector<int> warps;
  for (const std::int16_t warp : record.Warps) {
    if (warp > 0) warps.push_back(warp);
  }
  return warps;
}

nlohmann::json SectorJson(int sector, const SectorRecord& record) {
  nlohmann::json port = nullptr;
  if (const auto info = PortOf(record)) port = {{"name", info->Name}, {"class", info->Class}};
  return {{"sector", sector},
          {"state", StateName(StateOf(record))},
          {"port", port},
          {"warps", StoredWarps(record)}};
}

}  // namespace quarnel
