// The speed of capture analysis on a large generated log: the whole path the analysis takes
// (TextFile, the line rules, the record reads and writes of a real database file, the bar's
// steps), through AnalyseLog, the function the analysis window calls. It links only the
// model: no screen, no curses.
//
//   capture_bench --generate FILE MEGABYTES   writes the log with the fixed seed and stops
//   capture_bench [benchmark options]         times the analysis of $QUARNEL_CAPTURE_LOG,
//                                             or of a 200 MB log generated into a temporary
//                                             directory ($QUARNEL_CAPTURE_LOG_MB to change)
//
// Reported beside the time: bytes_per_second, the lines of the log, the displays made
// complete, and the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/analyse_log.h"
#include "database/database_stats.h"
#include "database/sector_record.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace quarnel {
namespace {

// splitmix64: the same log from the same seed on every machine and library.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
};

const char* const kPortNames[] = {"Sol",          "Alpha Centauri", "Rylos",      "Tau Ceti",
                                  "Nebula Point", "Outer Rim Hub",  "Barnard",    "Sirius",
                                  "Vega Station", "Kappa Market",   "Orion Spur", "Draco"};
const char* const kNoise[] = {
    "Command [TL=00:12:34]:[1234] (?=Help)? : D",
    "<Move>",
    "Warping to Sector 4512",
    "Auto Warping to sector 77",
    "Deployed Fighters Report Sector 2231: 13 fighters",
    "You have 23 turns left.",
    "",
    "Computer command [TL=00:12:35]:[1234] (?=Help)? V",
    "<Port>",
    "Docking...",
    " Items     Status  Trading % of max OnBoard",
    " -----     ------  ------- -------- -------",
    "Fuel Ore   Buying     2140    100%       0",
    "Organics   Selling    1790     97%       0",
    "Equipment  Buying     1260     88%       0",
};

std::string SectorLine(Random& rng, int sector) {
  std::string number = std::to_string(sector);
  number.resize(4, ' ');
  return "Sector " + number + (rng.Chance(50) ? " in uncharted space." : " in The Federation.");
}

// One display, its lines ended with `end`.
void AppendDisplay(Random& rng, std::string& out, const char* end) {
  // Mostly sectors of the universe, repeated many times over a large log; a few above it.
  const int sector = rng.Chance(4) ? 4001 + rng.Below(5000) : 1 + rng.Below(kSectorCount);
  out += SectorLine(rng, sector) + end;
  const int port = rng.Below(10);
  if (port < 6) {
    out += std::string("Port   : ") + kPortNames[rng.Below(12)] + ", Class " +
           std::to_string(rng.Below(4)) + " (BSB) " + std::to_string(rng.Below(10)) + end;
  } else if (port < 8) {
    out += std::string("Port   : None") + end;
  } else {
    out += std::string("Beacon : FedSpace, FedLaw Enforced") + end;
  }
  const bool planet = rng.Chance(30);
  out += std::string(planet ? "Planets : (M) Terra, Class M, Earth Type" : "Traders : none") + end;
  out +=
      std::string("Fighters: ") + std::to_string(rng.Below(3000)) + " (belong to your Corp)" + end;
  out += std::string("NavHaz  : 0% (Space Debris/Asteroids)") + end;
  out += std::string("Mines   : ") + std::to_string(rng.Below(250)) + " (Type 1 Armid)" + end;
  if (planet) out += std::string("Ships   : Stardancer [Owned by] Rook, w/ 500 ftrs") + end;
  if (rng.Chance(15)) {
    out += std::string("Warps lead to :  (unknown)") + end;  // incomplete: no warp at column 17
    return;
  }
  std::string warps = "Warps lead to : ";
  const int count = 1 + rng.Below(7);
  for (int i = 0; i < count; ++i) {
    if (i) warps += " - ";
    warps += std::to_string(1 + rng.Below(kSectorCount));
  }
  // " - " between warps is three characters: only the first is read, as in many real logs;
  // half the displays use two-character separators and so give every warp.
  if (rng.Chance(50))
    for (std::size_t p = 0; (p = warps.find(" - ", p)) != std::string::npos;)
      warps.replace(p, 3, ", ");
  out += warps + end;
}

void Generate(const std::string& path, std::uint64_t megabytes) {
  Random rng{20240611};
  const std::uint64_t target = megabytes * 1000 * 1000;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path);
  std::string chunk;
  std::uint64_t written = 0;
  while (written < target) {
    chunk.clear();
    while (chunk.size() < (1u << 20)) {
      const char* end = rng.Chance(50) ? "\r\n" : "\n";
      for (int n = rng.Below(8); n > 0; --n) {
        if (rng.Chance(2)) {
          chunk += std::string(100 + static_cast<std::size_t>(rng.Below(300)), '=') + end;
        } else {
          chunk += std::string(kNoise[rng.Below(15)]) + end;
        }
      }
      AppendDisplay(rng, chunk, end);
    }
    if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size())
      throw std::runtime_error("cannot write " + path);
    written += chunk.size();
  }
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

struct Workspace {
  std::string dir, log, database;
  bool generated = false;
  Workspace() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quarnel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    database = dir + "/BENCH.DAT";
    if (const char* given = std::getenv("QUARNEL_CAPTURE_LOG")) {
      log = given;
    } else {
      const char* mb = std::getenv("QUARNEL_CAPTURE_LOG_MB");
      log = dir + "/capture.log";
      Generate(log, mb ? std::stoull(mb) : 200);
      generated = true;
    }
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  void BlankDatabase() const {
    std::string bytes;
    const SectorBytes blank = EncodeSectorRecord(SectorRecord{});
    for (int i = 0; i < kSectorCount; ++i) bytes.append(blank.begin(), blank.end());
    std::ofstream(database, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
  }
};

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void AnalyseCaptureLog(benchmark::State& state, const Workspace& workspace) {
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(workspace.log));
  std::uint64_t lines = 0;
  std::int32_t complete = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    workspace.BlankDatabase();
    RecordFile database(kSectorRecordSize);
    database.Open(workspace.database);
    TextFile log;
    log.Open(workspace.log);
    DatabaseStats stats;
    state.ResumeTiming();

    // The window's drawing is no part of this: a step of the bar is only counted.
    const LogAnalysis run =
        AnalyseLog(log, database, stats, [&](const BarProgress&, BarProgress::Step) { ++steps; });

    state.PauseTiming();
    lines = run.Bar.LineCount;
    complete = stats.SectorsWithAllInfo;
    log.Close();
    database.Close();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(steps);
  state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
  state.counters["log_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["complete"] = complete;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--generate") {
    quarnel::Generate(argv[2], std::stoull(argv[3]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const quarnel::Workspace workspace;  // the log is generated once for every repetition
  benchmark::RegisterBenchmark("AnalyseCaptureLog", quarnel::AnalyseCaptureLog,
                               std::cref(workspace))
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
