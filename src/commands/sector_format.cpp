#include "commands/sector_format.h"

#include "platform/cp437.h"
#include "platform/text.h"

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

bool HasPort(const SectorRecord& record) {
  return record.PortClass < kNoPortClass && !StoredPortName(record).empty();
}

std::optional<PortInfo> PortOf(const SectorRecord& record) {
  if (!HasPort(record)) return std::nullopt;
  return PortInfo{NameUtf8(StoredPortName(record)), record.PortClass};
}

std::string NameUtf8(std::string_view cp437) {
  return Cp437ToUtf8(cp437);
}

void AppendNameUtf8(std::string& out, std::string_view cp437) {
  AppendCp437AsUtf8(out, cp437);
}

std::string_view StoredPortName(const SectorRecord& record) {
  const std::string_view name = record.PortName;
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

std::vector<int> StoredWarps(const SectorRecord& record) {
  std::vector<int> warps;
  for (const std::int16_t warp : record.Warps) {
    if (warp > 0) warps.push_back(warp);
  }
  return warps;
}

CommandJson SectorJson(int sector, const SectorRecord& record) {
  // Built member by member: a listing holds 4000 of these, and the library's
  // initializer-list form costs several times as much.
  CommandJson json = JsonObject(4);
  json["sector"] = sector;
  json["state"] = StateName(StateOf(record));
  CommandJson& port = json["port"];
  if (const auto info = PortOf(record)) {
    port = JsonObject(2);
    port["name"] = info->Name;
    port["class"] = info->Class;
  }
  CommandJson& warps = json["warps"] = JsonArray(record.Warps.size());
  for (const std::int16_t warp : record.Warps)
    if (warp > 0) warps.push_back(warp);
  return json;
}

}  // namespace quarnel
