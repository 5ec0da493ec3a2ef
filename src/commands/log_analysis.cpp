#include "commands/log_analysis.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "capture/analyse_log.h"
#include "capture/capture_parser.h"
#include "capture/fast_scan.h"
#include "capture/later_game_merge.h"
#include "commands/command.h"
#include "commands/commands.h"
#include "database/classic_map_database.h"
#include "database/sqlite_map_database.h"
#include "database/sqlite_map_store.h"
#include "platform/runtime_error.h"
#include "platform/signal_exit.h"
#include "platform/standard_streams.h"
#include "platform/text.h"

namespace quarnel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kFlushEvery{33};

// The progress line on a terminal: rewritten in place a few times a second, erased at the
// end so that the answer stands alone.
class ProgressLine {
 public:
  ProgressLine(const std::string& log, const TextFile& file)
      : log_(PrintableName(log)), file_(file), start_(Clock::now()), last_(start_) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Erase(); }

  void Update() {
    const Clock::time_point now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const std::chrono::duration<double> seconds = now - start_;
    const std::string text = ProgressText(log_, file_.BytesRead(), file_.Size(), seconds.count());
    std::fprintf(stderr, "\r%s", text.c_str());
    if (text.size() < shown_)
      std::fprintf(stderr, "%*s", static_cast<int>(shown_ - text.size()), "");
    std::fflush(stderr);
    shown_ = std::max(shown_, text.size());
  }

 private:
  void Erase() {
    if (shown_ == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown_), "");
    std::fflush(stderr);
  }

  std::string log_;
  const TextFile& file_;
  Clock::time_point start_, last_;
  std::size_t shown_ = 0;
};

struct AnalyseOptions {
  std::vector<std::string> Logs;
  bool Json = false;
};

void OpenLog(TextFile& log, const std::string& name) {
  if (name == "-")
    log.OpenStandardInput();
  else
    log.Open(name);
}

// "Sector 10   in uncharted space": the classic display's sector line, its number from
// column 8 on, which the later game never writes (its displays read "Sector  : 10").
bool IsClassicSectorLine(std::string_view line) {
  return line.starts_with("Sector ") && line.size() > 7 && line[7] >= '0' && line[7] <= '9' &&
         !IsDensityScanLine(line);
}

// Read again only for a log that gave the map nothing, to say what it holds instead; a pipe
// cannot be read twice and is described by its totals alone.
LaterLogShape ShapeOf(TextFile& log) {
  LaterLogShape shape;
  if (log.name() == "-") return shape;
  log.Rewind();
  while (!log.Eof()) {
    const std::string_view line = log.ReadLine();
    if (!HasWord(line, kSectorWord)) continue;
    ++shape.SectorLines;
    if (IsClassicSectorLine(line)) ++shape.ClassicLines;
  }
  return shape;
}

bool GaveNothing(const later_game::LaterLogTotals& t) {
  return t.Displays + t.Dumps + t.Plots + t.Scans + t.Reports == 0;
}

// The logs merged into a classic file's records, each as the analysis window merges it.
void AnalyseClassic(MapDatabase& map, const AnalyseOptions& options, CommandOutput& out,
                    CommandJson& answers) {
  RecordFile& database = map.Classic()->file();
  const bool show_progress = StandardErrorIsTerminal();
  DatabaseStats stats;
  for (const std::string& log_name : options.Logs) {
    TextFile log;
    OpenLog(log, log_name);
    LogAnalysis totals;
    {
      std::unique_ptr<ProgressLine> progress;
      if (show_progress) progress = std::make_unique<ProgressLine>(log_name, log);
      // The changed records go to the file about as often as the window presents a frame;
      // what changed since then is written by the signal handlers if a signal ends the run.
      Clock::time_point flushed = Clock::now();
      totals = AnalyseLog(log, database, stats, [&](const BarProgress&, BarProgress::Step) {
        if (progress) progress->Update();
        const Clock::time_point now = Clock::now();
        if (now - flushed < kFlushEvery) return false;
        flushed = now;
        return true;
      });
    }
    log.Close();
    if (options.Json)
      answers.push_back(LogTotalsJson(log_name, totals));
    else
      out.Write(LogTotalsText(log_name, totals));
    if (const auto note = NoDisplayNote(log_name, totals)) {
      out.Finish();  // the note follows its log's report on a terminal too
      WriteNote(*note);
    }
  }
}

// The logs merged into a .db map of the later game, a transaction per batch at the pace
// the classic analysis writes its records (LaterBatchPace stretches a batch whose writes
// take long). A signal ends the process inside the open
// transaction, which SQLite rolls back when the file is next opened: the map keeps every
// batch committed before it and nothing of the one cut short, as after a crash. Committing
// from the handler is not possible (SQLite is not async-signal-safe), and a second run
// over the same logs gives what one whole run would.
void AnalyseLater(MapDatabase& map, const AnalyseOptions& options, CommandOutput& out,
                  CommandJson& answers) {
  sqlite_map::SqliteMapStore& store = map.Sqlite()->store();
  const bool show_progress = StandardErrorIsTerminal();
  for (const std::string& log_name : options.Logs) {
    TextFile log;
    OpenLog(log, log_name);
    later_game::LaterLogTotals totals;
    {
      std::unique_ptr<ProgressLine> progress;
      if (show_progress) progress = std::make_unique<ProgressLine>(log_name, log);
      // At the classic file's pace, stretched while the sectors a batch changed take long
      // to write.
      later_game::LaterBatchPace pace(kFlushEvery);
      totals = later_game::AnalyseLaterLog(log, store, [&](std::uint64_t lines) {
        if (progress) progress->Update();
        return pace(lines);
      });
    }
    const LaterLogShape shape = GaveNothing(totals) ? ShapeOf(log) : LaterLogShape{};
    log.Close();
    if (options.Json)
      answers.push_back(LaterTotalsJson(log_name, totals, shape));
    else
      out.Write(LaterTotalsText(log_name, totals));
    if (const auto note = LaterNothingNote(log_name, totals, shape)) {
      out.Finish();
      WriteNote(*note);
    }
  }
}

int RunAnalyse(const CommandContext& context, const AnalyseOptions& options, CommandOutput& out) {
  const MapChoice choice = ChooseMapDatabase(context.Database);
  // Ctrl+C, a kill or a closed terminal writes the records marked so far before the
  // command ends, as the full-screen program does.
  const SignalExitHandlers handlers;
  // The database stays open for writing through every log, as the analysis window
  // holds it for the whole run.
  const std::unique_ptr<MapDatabase> map = OpenMapDatabaseOrThrow(choice, DatabaseAccess::Write);
  CommandJson answers = CommandJson::array();
  if (map->Classic() != nullptr)
    AnalyseClassic(*map, options, out, answers);
  else if (map->Sqlite() != nullptr)
    AnalyseLater(*map, options, out, answers);
  else
    throw UsageError("analyse merges into a classic database or a .db map only");
  map->Close();
  if (options.Json) out.WriteJson(std::move(answers));
  return kExitAnswer;
}

// A log's name, then a row per figure: its label in 26 columns, its number right in 8.
template <class Number, std::size_t N>
std::string TotalsText(const std::string& log,
                       const std::pair<std::string_view, Number> (&rows)[N]) {
  std::string text = PrintableName(log) + "\n";
  for (const auto& [label, value] : rows) {
    std::string number = std::to_string(value);
    if (number.size() < 8) number.insert(0, 8 - number.size(), ' ');
    text += "  " + FitLeft(label, 26, ' ') + number + "\n";
  }
  return text;
}

}  // namespace

std::string LogTotalsText(const std::string& log, const LogAnalysis& totals) {
  const CaptureTotals& t = totals.Totals;
  const std::pair<std::string_view, std::int64_t> rows[] = {
      {"Port 0", t.PortsOfClass[0]},
      {"Port 1", t.PortsOfClass[1]},
      {"Port 2", t.PortsOfClass[2]},
      {"Port 3", t.PortsOfClass[3]},
      {"Total", t.ClassifiedTotal},
      {"Sectors With All Info", t.WithAllInfo},
      {"Sectors With Not All Info", t.WithNotAllInfo},
      {"Sectors Found Total", t.WithAllInfo + t.WithNotAllInfo},
      {"Lines Parsed", static_cast<std::int64_t>(totals.Bar.LineCount)},
  };
  return TotalsText(log, rows);
}

CommandJson LogTotalsJson(const std::string& log, const LogAnalysis& totals) {
  const CaptureTotals& t = totals.Totals;
  CommandJson note = nullptr;  // null when the log gave a display
  if (const auto text = NoDisplayNote(log, totals)) note = *text;
  return {{"log", log},
          {"ports_of_class", t.PortsOfClass},
          {"classified_total", t.ClassifiedTotal},
          {"with_all_info", t.WithAllInfo},
          {"with_not_all_info", t.WithNotAllInfo},
          {"found_total", t.WithAllInfo + t.WithNotAllInfo},
          {"lines", totals.Bar.LineCount},
          {"sector_lines", t.SectorLines},
          {"complete_sector_lines", t.CompleteSectorLines},
          {"later_game_sector_lines", t.LaterGameSectorLines},
          {"note", note}};
}

namespace {

// 12430 as "12,430".
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string Counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return Grouped(count) + " " + std::string(count == 1 ? one : many);
}

// The note on a log that gave its map nothing: what it saw instead, the other game's
// layout first (`other_layout` follows "N lines look").
std::string NothingFoundNote(const std::string& log, std::uint64_t lines,
                             std::uint64_t other_layout_lines, std::string_view other_layout,
                             std::uint64_t sector_lines) {
  std::string note = "no sector display found in " + PrintableName(log) + " (" +
                     Counted(lines, "line", "lines") + "); ";
  if (other_layout_lines > 0)
    note += Counted(other_layout_lines, "line looks", "lines look") + std::string(other_layout);
  else if (sector_lines == 0)
    note += "the log holds no line with \"Sector\"";
  else
    note += Counted(sector_lines, "line holds", "lines hold") +
            " \"Sector\", none laid out as a sector display";
  return note;
}

}  // namespace

std::optional<std::string> NoDisplayNote(const std::string& log, const LogAnalysis& totals) {
  const CaptureTotals& t = totals.Totals;
  if (t.WithAllInfo + t.WithNotAllInfo > 0 || t.CompleteSectorLines > 0) return std::nullopt;
  return NothingFoundNote(log, totals.Bar.LineCount, t.LaterGameSectorLines,
                          " like the later game's sector display (\"Sector  : 190 in ...\"), "
                          "which this database cannot read; `quarnel new FILE.db` makes a map "
                          "of the later game",
                          t.SectorLines);
}

std::string LaterTotalsText(const std::string& log, const later_game::LaterLogTotals& t) {
  const std::pair<std::string_view, std::uint64_t> rows[] = {
      {"Lines", t.Lines}, {"Displays", t.Displays}, {"Complete", t.Complete},
      {"Seen", t.Seen},   {"Dumps", t.Dumps},       {"Plots", t.Plots},
      {"Scans", t.Scans}, {"Reports", t.Reports},
  };
  return TotalsText(log, rows);
}

CommandJson LaterTotalsJson(const std::string& log, const later_game::LaterLogTotals& t,
                            const LaterLogShape& shape) {
  CommandJson note = nullptr;  // null when the log gave the map something
  if (const auto text = LaterNothingNote(log, t, shape)) note = *text;
  return {{"log", log},
          {"lines", t.Lines},
          {"displays", t.Displays},
          {"complete", t.Complete},
          {"seen", t.Seen},
          {"dumps", t.Dumps},
          {"plots", t.Plots},
          {"scans", t.Scans},
          {"reports", t.Reports},
          {"classic_sector_lines", shape.ClassicLines},
          {"note", note}};
}

std::optional<std::string> LaterNothingNote(const std::string& log,
                                            const later_game::LaterLogTotals& t,
                                            const LaterLogShape& shape) {
  if (!GaveNothing(t)) return std::nullopt;
  return NothingFoundNote(log, t.Lines, shape.ClassicLines,
                          " like the classic game's sector display, which a .db map does not read",
                          shape.SectorLines);
}

std::string ProgressText(std::string_view log, std::uint64_t read, std::uint64_t size,
                         double seconds) {
  const std::uint64_t percent = size == 0 ? 100 : std::min<std::uint64_t>(read * 100 / size, 100);
  const double speed = seconds > 0 ? static_cast<double>(read) / seconds / 1e6 : 0;
  char figures[64];
  std::snprintf(figures, sizeof figures, "  %3u%%  %.1f MB/s", static_cast<unsigned>(percent),
                speed);
  return std::string(log) + figures;
}

void AddAnalyseCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<AnalyseOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"analyse", "Merge capture logs into the database",
       "Each log is merged as the analysis window merges it (sectors already complete stay\n"
       "as they are), and its totals are shown as the totals screen shows them. A log that\n"
       "cannot be read ends the command with its run-time error; what the logs before it\n"
       "merged stays merged.\n\n"
       "Example:\n  quarnel analyse monday.log tuesday.log"},
      options, RunAnalyse);
  command->add_option("LOG", options->Logs, "Capture logs, analysed in the order given")
      ->required();
  AddJsonFlag(command, options->Json, "Write the totals as one JSON document");
}

}  // namespace quarnel
