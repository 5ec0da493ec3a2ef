// What `sector N` adds for a map of the later game: every fact the file keeps of a
// sector beyond its state, port class and warps, as labelled rows for a person and as one
// JSON object, with each port report's age against the newest game time of the map.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_json.h"
#include "database/sector_view.h"

namespace quarnel {

// "Fuel Ore", "Organics", "Equipment" for product 0 to 2.
const char* ProductName(int product);

// Seconds from one game time to a later one, when both read as the game writes them: a
// clock "HH:MM:SS", or a commerce report's "HH:MM:SS AM|PM Day Mon DD, YYYY"; none when
// either does not, or the first is the later (a clock alone is taken within one day).
std::optional<long> GameSecondsBetween(const std::string& from, const std::string& to);
// "45s", "30m 05s", "2h 00m", "3d 4h": an age for a person.
std::string AgeText(long seconds);

// Label and value rows, in the order a person reads them: region, beacon, the port with
// its pattern, the reports, plotted warps, every keyed line of the last display, the
// hazards, the density scan and where the sector was last seen. A text of the file that
// holds a control byte shows it as "?", so nothing reaches a terminal raw.
std::vector<std::pair<std::string, std::string>> LaterRows(const SectorView& sector,
                                                           const std::string& newest_time);
CommandJson LaterJson(const SectorView& sector, const std::string& newest_time);

}  // namespace quarnel
