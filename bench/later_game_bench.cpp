// The speed of analysing a log of the later game into a new SQLite map, against
// `grep -c Sector` on the same file. The log is generated with a fixed seed over a
// 5000-sector universe of six warps a sector, its lines about 60% sector displays (with the
// prompts that ask for them), 20% interrogation dumps, 10% course plots and 10% density
// scans and port reports; it is read warm from the page cache.
//
//   later_game_bench [MEGABYTES [DIRECTORY]]   defaults: 100, a temporary directory
//
// Prints the log's size and lines, grep's speed and the analysis's (best of three each),
// their ratio, the speed of its stages (the lines alone, the reader, the merge without its
// writes), what the analysis counted, and the peak resident memory before and after
// the analysis (the generator writes its log piece by piece, so the growth is the
// analysis's own). Run by hand; never a test.
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/later_game_merge.h"
#include "database/sqlite_map_store.h"
#include "later_game_log.h"
#include "platform/text_file.h"

namespace quarnel {
namespace {

using Clock = std::chrono::steady_clock;

// The log's own seed: the same log at every run.
constexpr std::uint64_t kLogSeed = 20020;

// Writes the generated log piece by piece, so the generator's memory stays small; returns
// its lines.
std::uint64_t WriteLog(const std::string& path, std::uint64_t bytes) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path);
  bench::LaterGameLog log(kLogSeed);
  std::string chunk;
  for (std::uint64_t written = 0; written < bytes; written += chunk.size()) {
    chunk.clear();
    while (chunk.size() < (1u << 20) && written + chunk.size() < bytes) log.Block(chunk);
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
  return log.Lines();
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The best of three runs of `stage`, in seconds.
template <typename Stage>
double BestOfThree(Stage stage) {
  double best = 1e18;
  for (int run = 0; run < 3; ++run) {
    const Clock::time_point start = Clock::now();
    stage();
    best = std::min(best, Seconds(start));
  }
  return best;
}

// Where the analysis's time goes: the log's lines alone, the reader on them, the merge of
// its events into the copy of the map without a write. Each stage includes the ones before.
struct Stages {
  double Lines = 0, Reader = 0, Merge = 0;
};

Stages TimeStages(const std::string& log_path, const std::string& map_path) {
  Stages stages;
  stages.Lines = BestOfThree([&] {
    TextFile log;
    log.Open(log_path);
    std::size_t bytes = 0;
    while (!log.Eof()) bytes += log.ReadLine().size();
    if (bytes == 0) throw std::runtime_error("an empty log");
  });
  stages.Reader = BestOfThree([&] {
    TextFile log;
    log.Open(log_path);
    later_game::LaterGameReader reader;
    std::uint64_t line = 0;
    while (!log.Eof()) {
      reader.Line(log.ReadLine(), ++line);
      reader.ClearEvents();
    }
    reader.Finish();
  });
  stages.Merge = BestOfThree([&] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(map_path + suffix);
    sqlite_map::SqliteMapStore map = sqlite_map::SqliteMapStore::Create(map_path, 0);
    TextFile log;
    log.Open(log_path);
    later_game::LaterGameReader reader;
    later_game::LaterGameMerge merge(map, log_path);
    map.BeginBatch();
    std::uint64_t line = 0;
    while (!log.Eof()) {
      reader.Line(log.ReadLine(), ++line);
      for (const later_game::Event& event : reader.Events()) merge.Apply(event);
      reader.ClearEvents();
    }
    map.RollbackBatch();
  });
  return stages;
}

// grep's answer goes to a file: with its output on /dev/null GNU grep stops at the first
// match.
double BestGrep(const std::string& log, const std::string& answer) {
  const std::string command = "LC_ALL=C grep -c Sector '" + log + "' >'" + answer + "'";
  double best = 1e18;
  for (int run = 0; run < 4; ++run) {  // the first only warms the page cache
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("grep failed");
    if (run > 0) best = std::min(best, Seconds(start));
  }
  return best;
}

int Main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
  std::string directory;
  bool remove = false;
  if (argc > 2) {
    directory = argv[2];
  } else {
    char pattern[] = "/tmp/later_game_bench.XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary directory");
    directory = pattern;
    remove = true;
  }
  const std::string log_path = directory + "/later-" + std::to_string(int(megabytes)) + ".log";
  std::uint64_t lines = 0;
  if (!std::filesystem::exists(log_path))
    lines = WriteLog(log_path, static_cast<std::uint64_t>(megabytes * 1e6));
  const auto bytes = static_cast<double>(std::filesystem::file_size(log_path));
  const double grep_seconds = BestGrep(log_path, directory + "/grep.out");
  const Stages stages = TimeStages(log_path, directory + "/stages.db");
  const double rss_before = PeakRssMb();

  double best = 1e18;
  later_game::LaterLogTotals totals;
  for (int run = 0; run < 3; ++run) {
    const std::string map_path = directory + "/later.db";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(map_path + suffix);
    const Clock::time_point start = Clock::now();
    sqlite_map::SqliteMapStore map = sqlite_map::SqliteMapStore::Create(map_path, 0);
    TextFile log;
    log.Open(log_path);
    totals = later_game::AnalyseLaterLog(log, map);
    best = std::min(best, Seconds(start));
  }
  lines = totals.Lines;
  const double mb = bytes / 1e6;
  std::printf("log              %.1f MB, %llu lines\n", mb, static_cast<unsigned long long>(lines));
  std::printf("grep -c Sector   %8.1f MB/s  (%.3f s)\n", mb / grep_seconds, grep_seconds);
  std::printf("analysis         %8.1f MB/s  (%.3f s)\n", mb / best, best);
  std::printf("ratio            %8.3f of grep's speed (goal: at least 1)\n", grep_seconds / best);
  std::printf(
      "stages           lines %.1f MB/s, + reader %.1f MB/s, + merge (no writes) %.1f MB/s;"
      " the writes take %.0f%% of the analysis\n",
      mb / stages.Lines, mb / stages.Reader, mb / stages.Merge,
      100.0 * std::max(0.0, best - stages.Merge) / best);
  std::printf(
      "counted          %llu displays (%llu complete, %llu seen), %llu dumps, %llu plots,"
      " %llu scans, %llu reports\n",
      static_cast<unsigned long long>(totals.Displays),
      static_cast<unsigned long long>(totals.Complete),
      static_cast<unsigned long long>(totals.Seen), static_cast<unsigned long long>(totals.Dumps),
      static_cast<unsigned long long>(totals.Plots), static_cast<unsigned long long>(totals.Scans),
      static_cast<unsigned long long>(totals.Reports));
  std::printf("peak RSS         %.1f MB before the analysis, %.1f MB after\n", rss_before,
              PeakRssMb());
  if (remove) std::filesystem::remove_all(directory);
  return 0;
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  try {
    return quarnel::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "later_game_bench: %s\n", error.what());
    return 1;
  }
}
