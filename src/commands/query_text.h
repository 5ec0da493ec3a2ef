// How the map queries write their answers: text for a person, in aligned columns with one
// item per line (so that grep, sort and awk can take it apart), and the JSON values for
// scripts. Names come out as UTF-8 through the screen's code page 437 table, so a control
// byte in a name shows as its glyph and never reaches a terminal raw.
#pragma once

#include <string>
#include <vector>

#include "commands/command_json.h"
#include "database/database_stats.h"
#include "database/map_database.h"
#include "map/routes.h"

namespace quarnel {

// "1 > 34 > 567"
std::string RouteSectors(const Route& route);
// "1 > 34 > 567 (2 hops)"; "(1 hop)" for one.
std::string RouteText(const Route& route);

// Slot, name, description and the four class counts in fixed columns.
std::string CatalogueLine(const CatalogueDatabase& database);
CommandJson CatalogueJson(const CatalogueDatabase& database);

// The summary panel's figures, one per line, the sector counts with their percentages.
std::string StatsText(const DatabaseStats& stats);
CommandJson StatsJson(const DatabaseStats& stats);
// A later game's map: the universe, its complete, seen and unknown sectors with their
// percentages of it, and the ports of each class 0 to 9 among the complete sectors.
std::string MapStatsText(const MapStats& stats);
CommandJson MapStatsJson(const MapStats& stats);

// One sector in full, with the sectors whose known warps lead to it and its one-way warps.
struct SectorReport {
  SectorView Sector;
  std::vector<int> WarpsIn;
  std::vector<int> OneWay;
  std::string NewestTime;  // of a later game's map: what its reports' ages count up to
};
std::string SectorReportText(const SectorReport& report);
CommandJson SectorReportJson(const SectorReport& report);

// Sector, hops and the route to it.
std::string NearestLine(const NearTarget& target);
CommandJson NearestJson(const NearTarget& target);

// The dead end and its one warp.
std::string DeadEndLine(const DeadEnd& end);

}  // namespace quarnel
