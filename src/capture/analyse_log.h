// One capture log analysed into a database file, without a screen: every display merged
// by the capture rules (capture_parser.h) into the open file, the statistics kept running,
// the run's totals and the bar's state handed back. The analysis window and the
// command-line tools call this same function.
#pragma once

#include <functional>

#include "capture/capture_parser.h"
#include "database/database_stats.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace quarnel {

// What one run over a log came to: its totals and its line count (with the bar as the
// analysis window shows it).
struct LogAnalysis {
  CaptureTotals Totals;
  BarProgress Bar;
};

// Called for each line that changes the bar, once every 100 lines: a Block (the new one at
// bar offset bar.BarColumn - 1) or a Restart (the bar empty again). It answers true when the
// records changed so far should reach the file now: the window answers so when it presented
// a frame, so that a run cut short loses at most what the last frame had not shown.
using BarStepProgress = std::function<bool(const BarProgress& bar, BarProgress::Step step)>;

// Reads the open log from its first line to its end into `database`, which the caller holds
// open under its exclusive lock, and adds what it learns to `stats`. The log stays open.
// Changed records are written together when on_step asks for it, before an error leaves
// and at the end. A database shorter than 4000 records, or any error reading the log or
// writing the file, is a RuntimeError; what was written before stays written.
LogAnalysis AnalyseLog(TextFile& log, RecordFile& database, DatabaseStats& stats,
                       const BarStepProgress& on_step = {});

}  // namespace quarnel
