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
#include "platform/text_file.h"
#include "seeded_random.h"

namespace quarnel {
namespace {

using bench::Random;
using Clock = std::chrono::steady_clock;

constexpr int kUniverse = 5000;
constexpr int kWarpsEach = 6;

const char* const kPortNames[] = {"Grav",  "Wolf", "Sirius", "Vega",  "Draco",
                                  "Orion", "Tau",  "Kappa",  "Rigel", "Deneb"};
const char* const kPatterns[] = {"BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};

// What a sector is, the same at every showing: its warps, its port, its hazards.
struct SectorShape {
  std::array<int, kWarpsEach> Warps{};
  int PortClass = -1;  // -1: no port
  int Fighters = 0;
  int NavHaz = 0;
};

std::vector<SectorShape> MakeUniverse() {
  std::vector<SectorShape> universe(kUniverse + 1);
  for (int sector = 1; sector <= kUniverse; ++sector) {
    Random fixed{static_cast<std::uint64_t>(sector) * 7919};
    SectorShape& shape = universe[static_cast<std::size_t>(sector)];
    for (int& warp : shape.Warps) warp = 1 + fixed.Below(kUniverse);
    if (fixed.Chance(40)) shape.PortClass = 1 + fixed.Below(8);
    if (fixed.Chance(20)) shape.Fighters = 1 + fixed.Below(3000);
    if (fixed.Chance(10)) shape.NavHaz = 1 + fixed.Below(20);
  }
  return universe;
}

// The log is written in kinds of block, each kind taking its share of the lines: the kind
// furthest behind its share goes next.
enum Kind { kDisplay, kDump, kPlot, kScanOrReport, kKinds };
constexpr std::array<double, kKinds> kShares = {0.6, 0.2, 0.1, 0.1};

class LogWriter {
 public:
  LogWriter(const std::string& path, const std::vector<SectorShape>& universe)
      : out_(path, std::ios::binary), universe_(universe) {
    if (!out_) throw std::runtime_error("cannot write " + path);
  }

  void Write(std::uint64_t bytes) {
    while (written_ < bytes) {
      Kind next = kDisplay;
      double behind = -1e18;
      const double all = static_cast<double>(std::max<std::uint64_t>(1, total_lines_));
      for (int kind = 0; kind < kKinds; ++kind) {
        const double gap = kShares[static_cast<std::size_t>(kind)] * all -
                           static_cast<double>(lines_[static_cast<std::size_t>(kind)]);
        if (gap > behind) {
          behind = gap;
          next = static_cast<Kind>(kind);
        }
      }
      Block(next);
    }
  }

  std::uint64_t Lines() const { return total_lines_; }

 private:
  int AnySector() { return 1 + rng_.Below(kUniverse); }
  const SectorShape& Shape(int sector) const { return universe_[static_cast<std::size_t>(sector)]; }

  void Line(Kind kind, const std::string& text) {
    out_ << text << "\r\n";
    written_ += text.size() + 2;
    ++lines_[static_cast<std::size_t>(kind)];
    ++total_lines_;
  }

  std::string Time() {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", rng_.Below(24), rng_.Below(60),
                  rng_.Below(60));
    return text;
  }

  void Block(Kind kind) {
    switch (kind) {
      case kDisplay:
        return Display();
      case kDump:
        return Dump();
      case kPlot:
        return Plot();
      default:
        return rng_.Chance(50) ? Scans() : Report();
    }
  }

  void Display() {
    const int sector = AnySector();
    const SectorShape& shape = Shape(sector);
    Line(kDisplay, "Command [TL=" + Time() + "]:[" + std::to_string(sector) + "] (?=Help)? : D");
    Line(kDisplay, "");
    Line(kDisplay, "Sector  : " + std::to_string(sector) + " in uncharted space.");
    if (shape.PortClass > 0)
      Line(kDisplay, std::string("Ports   : ") + kPortNames[sector % 10] + ", Class " +
                         std::to_string(shape.PortClass) + " (" + kPatterns[shape.PortClass - 1] +
                         ")");
    if (sector % 7 == 0) Line(kDisplay, "Planets : (M) Terra");
    if (shape.Fighters > 0)
      Line(kDisplay, "Fighters: " + std::to_string(shape.Fighters) + " (yours) [Defensive]");
    if (shape.NavHaz > 0)
      Line(kDisplay, "NavHaz  : " + std::to_string(shape.NavHaz) + "% (Space Debris/Asteroids)");
    // A probe's display now and then: no warp line.
    if (rng_.Chance(5)) {
      Line(kDisplay, "");
      return;
    }
    std::string warps = "Warps to Sector(s) :  ";
    for (std::size_t k = 0; k < shape.Warps.size(); ++k) {
      const std::string number = std::to_string(shape.Warps[k]);
      warps += (k ? " - " : "") + (rng_.Chance(20) ? "(" + number + ")" : number);
    }
    Line(kDisplay, warps);
    Line(kDisplay, "");
  }

  void Dump() {
    Line(kDump, ":");
    for (int rows = 10 + rng_.Below(20); rows > 0; --rows) {
      const int sector = AnySector();
      const SectorShape& shape = Shape(sector);
      char row[160];
      if (shape.PortClass > 0 && rng_.Chance(30)) {
        const char* pattern = kPatterns[shape.PortClass - 1];
        int at = std::snprintf(row, sizeof row, "%6d", sector);
        for (int product = 0; product < 3; ++product)
          at +=
              std::snprintf(row + at, sizeof row - static_cast<std::size_t>(at), " %c %5d %3d%%",
                            pattern[product] == 'B' ? '-' : ' ', rng_.Below(3000), rng_.Below(101));
      } else {
        int at = std::snprintf(row, sizeof row, "%6d", sector);
        for (const int warp : shape.Warps)
          at += std::snprintf(row + at, sizeof row - static_cast<std::size_t>(at), "%6d", warp);
      }
      Line(kDump, row);
    }
    Line(kDump, ": ENDINTERROG");
  }

  // A path along the universe's own warps, written as the game wraps it.
  void Plot() {
    int sector = AnySector();
    const int hops = 3 + rng_.Below(12);
    std::vector<int> steps = {sector};
    for (int k = 0; k < hops; ++k) {
      sector = Shape(sector).Warps[static_cast<std::size_t>(rng_.Below(kWarpsEach))];
      steps.push_back(sector);
    }
    Line(kPlot, "The shortest path (" + std::to_string(hops) + " hops, " +
                    std::to_string(hops * 3) + " turns) from sector " +
                    std::to_string(steps.front()) + " to sector " + std::to_string(steps.back()) +
                    " is:");
    std::string line;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const bool unexplored = rng_.Chance(30);
      if (unexplored) line += '(';
      line += std::to_string(steps[k]);
      if (unexplored) line += ')';
      if (k + 1 == steps.size()) break;
      line += " >";
      if (line.size() > 70) {
        Line(kPlot, line);
        line.clear();
      } else {
        line += ' ';
      }
    }
    Line(kPlot, line);
    Line(kPlot, "");
  }

  void Scans() {
    const int sector = AnySector();
    Line(kScanOrReport, "Relative Density Scan");
    for (const int warp : Shape(sector).Warps) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "Sector %s%5d%s  ==>  %9d  Warps : %d    NavHaz : %5d%%    Anom : %s",
                    warp % 3 ? " " : "(", warp, warp % 3 ? " " : ")", rng_.Below(5000), kWarpsEach,
                    Shape(warp).NavHaz, rng_.Chance(5) ? "Yes" : "No");
      Line(kScanOrReport, line);
    }
  }

  void Report() {
    int sector = AnySector();
    while (Shape(sector).PortClass < 0) sector = sector % kUniverse + 1;
    const char* pattern = kPatterns[Shape(sector).PortClass - 1];
    Line(kScanOrReport,
         "Command [TL=" + Time() + "]:[" + std::to_string(sector) + "] (?=Help)? : P");
    Line(kScanOrReport, std::string("Commerce report for ") + kPortNames[sector % 10] + ": " +
                            Time() + " PM Sat Apr 01, 2028");
    Line(kScanOrReport, " Items     Status  Trading % of max OnBoard");
    Line(kScanOrReport, " -----     ------  ------- -------- -------");
    static const char* const kProducts[] = {"Fuel Ore  ", "Organics  ", "Equipment "};
    for (int product = 0; product < 3; ++product) {
      char line[120];
      std::snprintf(line, sizeof line, "%s %s  %6d    %3d%%       0", kProducts[product],
                    pattern[product] == 'B' ? "Buying " : "Selling", rng_.Below(3000),
                    rng_.Below(101));
      Line(kScanOrReport, line);
    }
  }

  std::ofstream out_;
  const std::vector<SectorShape>& universe_;
  Random rng_{20020};
  std::uint64_t written_ = 0;
  std::array<std::uint64_t, kKinds> lines_{};
  std::uint64_t total_lines_ = 0;
};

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
  if (!std::filesystem::exists(log_path)) {
    const std::vector<SectorShape> universe = MakeUniverse();
    LogWriter writer(log_path, universe);
    writer.Write(static_cast<std::uint64_t>(megabytes * 1e6));
    lines = writer.Lines();
  }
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
