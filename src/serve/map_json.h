// The map server's answers as JSON. Texts are UTF-8; "<", ">" and "&" are written as
// \u escapes wherever they stand, so no answer can ever be read as markup, whatever a
// browser guesses of its type.
//
// The map:    {"sectorCount": 4000, "version": 3, "current": null,
//              "sectors": [{"sector": 1, "state": "complete", "class": 1, "name": "Sol",
//                           "warps": [2, 3], "x": 0, "y": -144.5}, ...],
//              "frontier": [{"sector": 100, "x": 40, "y": 12}, ...]}
// A sector:   {"sector": 1, "state": "complete", "class": 1, "name": "Sol",
//              "warpsOut": [2, 3], "warpsIn": [2], "later": {...}}   (later when known)
// A route:    {"from": 1, "to": 6, "avoid": "3", "hops": 3, "paths": [[1, 2, 5, 6]],
//              "text": "1 > 2 > 5 > 6 (3 hops)"}
//             (hops null, paths and text empty when no known way leads there)
#pragma once

#include <string>

#include "serve/map_answers.h"
#include "serve/map_layout.h"

namespace quarnel {

std::string MapJson(const MapAnswers& map, const Positions& positions, long version);
std::string SectorJson(const MapAnswers& map, int sector);
std::string RouteJson(const RouteQuestion& question, const RouteAnswer& answer);
// {"error": "..."}
std::string ErrorJson(const std::string& message);

}  // namespace quarnel
