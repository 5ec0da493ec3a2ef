// One sector as the commands show it: its state, its port, its stored warps, and its
// JSON object, shared by the listing, the sector report and the JSON export. Every kind of
// map database gives its sectors as views (database/map_database.h), so the commands show
// them all the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/command_json.h"
#include "database/map_database.h"

namespace quarnel {

struct PortInfo {
  std::string Name;  // UTF-8, trailing spaces removed
  int Class = 0;     // 0..9
};
// The view's port: none for a blank name or no class.
std::optional<PortInfo> PortOf(const SectorView& sector);

// A CP437 name as UTF-8 through the screen's table, so that control codes come out as the
// glyphs the screen shows and never reach a terminal raw.
std::string NameUtf8(std::string_view cp437);
// The same, appended to `out`.
void AppendNameUtf8(std::string& out, std::string_view cp437);

// {"sector","state","port":{"name","class"}|null,"warps":[...]}
CommandJson SectorJson(const SectorView& sector);
// The same into `json`, an object filled so before (or anything else the first time): its
// members keep their order and their room, so a listing that fills one object for every
// sector allocates nothing after the first.
void FillSectorJson(CommandJson& json, const SectorView& sector);

}  // namespace quarnel
