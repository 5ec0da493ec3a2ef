// `quarnel analyse LOG...`: capture logs merged into a database file without a screen, by
// the rules, counters and totals of the analysis window, with a one-line progress report
// on standard error when that is a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "capture/analyse_log.h"
#include "capture/later_game_merge.h"
#include "commands/command_json.h"

namespace quarnel {

// The totals of one log as text, one total per line under the log's name.
std::string LogTotalsText(const std::string& log, const LogAnalysis& totals);
CommandJson LogTotalsJson(const std::string& log, const LogAnalysis& totals);
// For a log that gave no sector display at all (not even of a sector already complete):
// what it saw instead, "no sector display found in LOG (N lines); ...".
std::optional<std::string> NoDisplayNote(const std::string& log, const LogAnalysis& totals);

// The same for a log of the later game analysed into a .db map.
std::string LaterTotalsText(const std::string& log, const later_game::LaterLogTotals& totals);
// What a log that gave the later game's map nothing holds instead: its lines with "Sector",
// and of those the ones laid out as the classic game's sector display.
struct LaterLogShape {
  std::uint64_t SectorLines = 0;
  std::uint64_t ClassicLines = 0;
};
// For a log that gave nothing at all (no display, dump, plot, scan or report).
CommandJson LaterTotalsJson(const std::string& log, const later_game::LaterLogTotals& totals,
                            const LaterLogShape& shape);
std::optional<std::string> LaterNothingNote(const std::string& log,
                                            const later_game::LaterLogTotals& totals,
                                            const LaterLogShape& shape);

// "NAME  37%  12.4 MB/s": how far the analysis of a log has come.
std::string ProgressText(std::string_view log, std::uint64_t read, std::uint64_t size,
                         double seconds);

}  // namespace quarnel
