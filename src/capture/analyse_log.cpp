#include "capture/analyse_log.h"

#include "capture/database_file_store.h"

namespace quarnel {

LogAnalysis AnalyseLog(TextFile& log, RecordFile& database, DatabaseStats& stats,
                       const BarStepProgress& on_step) {
  LogAnalysis run;
  log.Rewind();
  DatabaseFileStore store(database);
  // Only every hundredth line gets to the callback: the count itself stays inline in the
  // line loop.
  const auto step = [&](BarProgress::Step s) {
    if (on_step && on_step(run.Bar, s)) store.Flush();
  };
  try {
    ParseLines(log, store, stats, run.Totals,
               [&](std::size_t lines = 1) { run.Bar.CountLines(lines, step); });
  } catch (...) {
    store.Flush();  // what the log gave before the error stays written
    throw;
  }
  store.Flush();
  return run;
}

}  // namespace quarnel
