// `quarnel follow LOG...`: capture logs merged into a map database while the game is
// played, by the follow of its kind (capture/follow_analysis.h for a classic file,
// capture/later_game_follow.h for a .db map), one line (or one JSON object) per sector a
// batch learned or changed, until a signal ends it.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "capture/follow_analysis.h"
#include "capture/later_game_follow.h"
#include "commands/command.h"
#include "commands/commands.h"
#include "commands/sector_format.h"
#include "database/map_choice.h"
#include "platform/standard_streams.h"
#include "platform/wake_event.h"

namespace quarnel {

namespace {

using Clock = std::chrono::steady_clock;

// Each step's wait is bounded; the engine wakes sooner for a log's bytes or a signal.
constexpr std::chrono::minutes kStepSlice{1};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What a handler reaches: static storage only, lock-free atomics.
std::atomic<const WakeEvent*> stop_wake{nullptr};
std::atomic<int> stop_signal{0};
static_assert(std::atomic<const WakeEvent*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int sig) {
  int none = 0;
  stop_signal.compare_exchange_strong(none, sig);  // the first signal names the status
  if (const WakeEvent* wake = stop_wake.load()) wake->Wake();
}

// While one lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT only wake the follow, which then
// writes what the logs hold and ends; the process is not ended from inside the handler,
// so the last batch is written under its lock as every other batch is. A signal the
// program was started with ignored (nohup) stays ignored.
class StopSignals {
 public:
  explicit StopSignals(const WakeEvent& wake) {
    static_assert(std::size(kStopSignals) == std::size(decltype(previous_){}));
    stop_signal.store(0);
    stop_wake.store(&wake);
    struct sigaction ours {};
    ours.sa_handler = OnStopSignal;
    // The follow goes on to its last batch: a write to a slow pipe the signal came in
    // the middle of goes on too, rather than failing as a write error.
    ours.sa_flags = SA_RESTART;
    sigemptyset(&ours.sa_mask);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      sigaction(kStopSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &ours, nullptr);
    }
  }
  ~StopSignals() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
      sigaction(kStopSignals[i], &previous_[i], nullptr);
    stop_wake.store(nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that ended the follow, 0 for none yet.
  static int Caught() { return stop_signal.load(); }

 private:
  struct sigaction previous_[4];
};

// The progress line on a terminal's standard error: the lines read, the sectors reported
// and the batches written, at most ten times a second; taken away before a sector's line
// is written to the same terminal, and at the end.
class ProgressLine {
 public:
  ProgressLine() = default;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Erase(); }

  // False when the figures were held back for a moment, to be shown at the next call.
  bool Show(std::uint64_t lines, std::uint64_t sectors, std::uint64_t batches) {
    const Clock::time_point now = Clock::now();
    if (shown_ > 0 && now - last_ < kEvery) return false;
    last_ = now;
    char text[128];
    const int length = std::snprintf(
        text, sizeof text, "following: lines %llu  sectors %llu  batches %llu",
        static_cast<unsigned long long>(lines), static_cast<unsigned long long>(sectors),
        static_cast<unsigned long long>(batches));
    const auto size = static_cast<std::size_t>(std::max(length, 0));
    std::fprintf(stderr, "\r%s", text);
    if (size < shown_) std::fprintf(stderr, "%*s", static_cast<int>(shown_ - size), "");
    std::fflush(stderr);
    shown_ = std::max(shown_, size);
    return true;
  }

  static constexpr std::chrono::milliseconds kEvery{100};

  void Erase() {
    if (shown_ == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown_), "");
    std::fflush(stderr);
    shown_ = 0;
  }

 private:
  Clock::time_point last_{};
  std::size_t shown_ = 0;
};

struct FollowCommandOptions {
  std::vector<std::string> Logs;
  bool Json = false;
};

// "190 complete  class 2  Stargate Alpha", "12 seen      no port": the sector, its
// state in a column of eight, then its port.
std::string SectorLine(const SectorView& sector) {
  std::string line = std::to_string(sector.Sector) + " ";
  std::string state(KnownStateName(sector.State));
  state.resize(std::max<std::size_t>(state.size(), 8), ' ');
  line += state + "  ";
  if (const std::optional<PortInfo> port = PortOf(sector))
    line += "class " + std::to_string(port->Class) + "  " + port->Name;
  else
    line += "no port";
  return line + "\n";
}

std::uint64_t LinesRead(const FollowLogs& follow) {
  std::uint64_t lines = 0;
  for (std::size_t i = 0; i < follow.LogCount(); ++i) lines += follow.Totals(i).Bar.LineCount;
  return lines;
}

std::uint64_t LinesRead(const FollowLaterLogs& follow) {
  std::uint64_t lines = 0;
  for (std::size_t i = 0; i < follow.LogCount(); ++i) lines += follow.Totals(i).Lines;
  return lines;
}

// Steps the follow until a signal has it write its last batch.
template <class Follow>
void FollowUntilStopped(Follow& follow, const WakeEvent& wake, ProgressLine* progress,
                        const std::uint64_t& reported) {
  // Figures held back are shown once the moment has passed, however quiet the logs are.
  bool held_back = false;
  while (follow.Step(held_back ? ProgressLine::kEvery : kStepSlice, &wake) != FollowStep::kStopped)
    if (progress) held_back = !progress->Show(LinesRead(follow), reported, follow.Batches());
}

void CheckLogNames(const std::vector<std::string>& logs) {
  for (const std::string& log : logs)
    if (log == "-")
      throw UsageError(
          "follow reads files and FIFOs, not standard input ('-'); give a FIFO "
          "made with mkfifo instead");
}

int RunFollow(const CommandContext& context, const FollowCommandOptions& options,
              CommandOutput& out) {
  CheckLogNames(options.Logs);
  const MapChoice choice = ChooseMapDatabase(context.Database);
  std::unique_ptr<ProgressLine> progress;
  if (StandardErrorIsTerminal()) progress = std::make_unique<ProgressLine>();
  std::uint64_t reported = 0;
  const auto report = [&](const SectorView& sector) {
    if (progress) progress->Erase();
    if (options.Json)
      out.WriteJson(SectorJson(sector));
    else
      out.Write(SectorLine(sector));
    // One line at a time, so that a reader down a pipe has each sector as it comes.
    out.Finish();
    ++reported;
  };
  const WakeEvent wake;
  const StopSignals signals(wake);
  if (choice.Kind == MapKind::Later) {
    FollowLaterLogs follow(choice.Path, options.Logs, report);
    FollowUntilStopped(follow, wake, progress.get(), reported);
  } else {
    FollowLogs follow(choice.Path, options.Logs, report);
    FollowUntilStopped(follow, wake, progress.get(), reported);
  }
  return 128 + StopSignals::Caught();
}

}  // namespace

void AddFollowCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<FollowCommandOptions>();
  CLI::App* command = AddCommand(
      app, context,
      {"follow", "Merge capture logs into the database as they grow",
       "Each log is merged as analyse merges it, then read on as it grows (a log cut short\n"
       "is read again, one replaced is reopened, one missing is waited for; a FIFO is a log\n"
       "too), until Ctrl+C or the signals TERM, HUP and QUIT end it with status 128 + the\n"
       "signal's number, after what the logs hold is written. Each sector learned or changed\n"
       "gives a line: the sector, its state (seen or complete), and its port's class and name\n"
       "(or \"no port\"); with --json one JSON object per line. A classic database stays\n"
       "unlocked between the batches; a .db map is written in one transaction per batch\n"
       "and keeps the player's current sector from the last prompt.\n\n"
       "Example:\n  quarnel follow game.log --json | jq .sector"},
      options, RunFollow);
  command->add_option("LOG", options->Logs, "Capture logs (files or FIFOs), followed together")
      ->required();
  AddJsonFlag(command, options->Json, "Write each sector as one JSON object on a line");
}

}  // namespace quarnel
