// Every record of a database for other programs: one JSON document (each sector as the
// sector listings write it) and a CSV table with one row a sector. Names are UTF-8.
#pragma once

#include <span>
#include <string>

#include "commands/command_json.h"
#include "database/map_database.h"

namespace quarnel {

// {"format":"quarnel-sectors","version":1,"sectors":[...]} of every sector of a map (sector
// n at n - 1), its keys in that order.
CommandJson SectorsDocument(std::span<const SectorView> sectors);
// The document as JsonText writes it.
JsonString SectorsJsonText(std::span<const SectorView> sectors);

// The header "sector,state,port_class,port_name,warp1,...,warp7" and one row a sector, lines
// ending CR LF, fields quoted as RFC 4180 says. port_class and port_name are empty where the
// JSON's port is null (a blank name, or a class of 4 or more); the warp columns hold the
// stored warps above 0 in slot order, as the JSON lists them, and are empty after them.
std::string SectorsCsvText(std::span<const SectorView> sectors);

// One CSV field: with a leading ' when it begins with =, +, -, @, a tab or CR (which a
// spreadsheet would take as a formula), then quoted, its quotes doubled, when it holds a
// comma, a quote, CR or LF.
std::string CsvField(std::string_view text);

}  // namespace quarnel
