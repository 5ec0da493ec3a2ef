/*
 * Sector lists are parsed twice: the validator tests their form while the command line is read,
 * and AvoidedSectors parses them again against the real universe to build the set.
 */
#include "commands/sector_options.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <stdexcept>

#include "commands/command.h"

namespace quarnel {

CLI::Validator SectorListCheck() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        try {
          // The result is dropped; INT_MAX stands in for a sector count not yet known.
          ParseSectorList(value, INT_MAX);
          // To CLI11 an empty string means the value passed.
          return "";
        } catch (const std::invalid_argument& e) {
          return e.what();
        }
      },
      "LIST");
}

CLI::Option* AddAvoid(CLI::App* command, std::vector<std::string>& lists, const char* help) {
  return command->add_option("--avoid", lists, help)->check(SectorListCheck());
}

SectorSet AvoidedSectors(const std::vector<std::string>& lists,
                         const std::vector<std::pair<const char*, int>>& ends, int sectors,
                         const std::string& prefix) {
  SectorSet avoid;
  for (const std::string& list : lists) {
    try {
      AddSectorList(avoid, list, sectors);
    } catch (const std::invalid_argument& e) {
      throw UsageError(std::string("--avoid: ") + e.what());
    }
  }
  // Runs after every list is merged, so an end named in any of them is found.
  for (const auto& [what, sector] : ends)
    if (avoid.Contains(sector))
      throw UsageError(prefix + "--avoid holds " + what + " (" + std::to_string(sector) + ")");
  return avoid;
}

}  // namespace quarnel
