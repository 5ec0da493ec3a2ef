// One sector as the commands show it: its state, its port, its stored warps, and its
// JSON object, shared by the listing, the sector report and the JSON export.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_json.h"
#include "database/sector_record.h"

namespace quarnel {

enum class SectorState { Complete, Seen, Unknown };

SectorState StateOf(const SectorRecord& record);
// "complete", "seen" or "unknown".
std::string_view StateName(SectorState state);

struct PortInfo {
  std::string Name;  // UTF-8, trailing spaces removed
  int Class = 0;     // 0..3
};
// The record's port: none for a blank name or a class of 4 or more.
std::optional<PortInfo> PortOf(const SectorRecord& record);
// Whether PortOf has one, without making its name.
bool HasPort(const SectorRecord& record);

// A CP437 name as UTF-8 through the screen's table, so that control codes come out as the
// glyphs the screen shows and never reach a terminal raw.
std::string NameUtf8(std::string_view cp437);
// The same, appended to `out`.
void AppendNameUtf8(std::string& out, std::string_view cp437);
// The record's port name without its trailing spaces, as stored (CP437).
std::string_view StoredPortName(const SectorRecord& record);

// Every warp slot above 0, in slot order, as stored.
std::vector<int> StoredWarps(const SectorRecord& record);

// {"sector","state","port":{"name","class"}|null,"warps":[...]}
CommandJson SectorJson(int sector, const SectorRecord& record);
// The same into `json`, an object filled so before (or anything else the first time): its
// members keep their order and their room, so a listing that fills one object for every
// sector allocates nothing after the first.
void FillSectorJson(CommandJson& json, int sector, const SectorRecord& record);

}  // namespace quarnel
