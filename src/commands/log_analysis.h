// `quarnel analyse LOG...`: capture logs merged into a database file without a screen, by
// the rules, counters and totals of the analysis window, with a one-line progress report
// on standard error when that is a terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "capture/capture_parser.h"
#include "commands/command_json.h"
#include "commands/command_line.h"
#include "database/session.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace quarnel {

// What the totals screen shows for one log.
struct LogTotals {
  CaptureTotals Totals;
  std::uint32_t Lines = 0;  // lines parsed
};

// Reads the open log from its first line into the open database file as the analysis
// window does, keeping `stats` running the same way; `progress` is called every 100 lines.
LogTotals AnalyseLog(RecordFile& database, TextFile& log, DatabaseStats& stats,
                     const std::function<void()>& progress);

// The totals of one log as text, one total per line under the log's name.
std::string LogTotalsText(const std::string& log, const LogTotals& totals);
CommandJson LogTotalsJson(const std::string& log, const LogTotals& totals);

// "NAME  37%  12.4 MB/s": how far the analysis of a log has come.
std::string ProgressText(std::string_view log, std::uint64_t read, std::uint64_t size,
                         double seconds);

// Adds the analyse command.
void AddAnalyseCommand(CLI::App& app, CommandContext& context);

}  // namespace quarnel
