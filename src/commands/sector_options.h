// The sector lists a command takes (--avoid 12,300-310): checked for their form while the
// command line is read, and for their range once the database says how many sectors its
// universe has.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "map/routes.h"

namespace CLI {
class App;
class Option;
class Validator;
}  // namespace CLI

namespace quarnel {

// Each value a list of sectors and ranges, as ParseSectorList reads it.
CLI::Validator SectorListCheck();

// Adds --avoid LIST (any number of times) with its help line.
CLI::Option* AddAvoid(CLI::App* command, std::vector<std::string>& lists, const char* help);

// The sectors of every --avoid in a universe of `sectors`; the ends of the route may not be
// among them. UsageError for a sector outside the universe ("--avoid: ...") and for an end
// that is avoided ("--avoid holds FROM (1)", after `prefix`).
SectorSet AvoidedSectors(const std::vector<std::string>& lists,
                         const std::vector<std::pair<const char*, int>>& ends, int sectors,
                         const std::string& prefix = "");

}  // namespace quarnel
