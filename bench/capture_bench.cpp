// The speed of capture analysis on large generated logs: the whole path the analysis takes
// (TextFile, the line rules, the record reads and writes of a real database file, the bar's
// steps with the changed records written about 30 times a second, as the window presents
// its frames), through AnalyseLog, the function the analysis window calls; for the later
// game's shapes, AnalyseLaterLog into a new SQLite map, as `quarnel analyse` runs it. It
// links only the model: no screen, no curses.
//
//   capture_bench --generate SHAPE FILE MEGABYTES   writes a log of that shape with its
//                                                   fixed seed and stops
//   capture_bench --shapes                          lists the shapes
//   capture_bench [benchmark options]               times the analysis of
//                                                   $QUARNEL_CAPTURE_LOG, or of a 200 MB
//                                                   "mixed" log generated into a temporary
//                                                   directory ($QUARNEL_CAPTURE_LOG_MB and
//                                                   $QUARNEL_CAPTURE_SHAPE to change;
//                                                   the shape also says which game a
//                                                   given log is analysed as)
//
// Reported beside the time: bytes_per_second, the lines of the log, the displays (and for
// the later game the warp dumps) made complete, the write calls and bytes the analysis sent to the
// database file (from /proc/self/io), and the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "capture/analyse_log.h"
#include "capture/later_game_merge.h"
#include "database/database_stats.h"
#include "database/sector_record.h"
#include "database/sqlite_map_store.h"
#include "later_game_log.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "seeded_random.h"

namespace quarnel {
namespace {

using bench::Random;

const char* const kPortNames[] = {"Sol",          "Alpha Centauri", "Rylos",      "Tau Ceti",
                                  "Nebula Point", "Outer Rim Hub",  "Barnard",    "Sirius",
                                  "Vega Station", "Kappa Market",   "Orion Spur", "Draco"};
constexpr int kPortNameCount = static_cast<int>(std::size(kPortNames));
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
constexpr int kNoiseCount = static_cast<int>(std::size(kNoise));

// The sector line: the number in columns 8..11, where the analysis reads it.
std::string SectorLine(Random& rng, int sector) {
  std::string number = std::to_string(sector);
  number.resize(4, ' ');
  return "Sector " + number + (rng.Chance(50) ? " in uncharted space." : " in The Federation.");
}

std::string PortLine(Random& rng) {
  const int port = rng.Below(10);
  if (port < 6)
    return std::string("Port   : ") + kPortNames[rng.Below(kPortNameCount)] + ", Class " +
           std::to_string(rng.Below(4)) + " (BSB) " + std::to_string(rng.Below(10));
  if (port < 8) return "Port   : None";
  return "Beacon : FedSpace, FedLaw Enforced";
}

// Warps from column 17, separated by ", " (every one read) or " - " (only the first).
std::string WarpLine(Random& rng) {
  std::string warps = "Warps lead to : ";
  const int count = 1 + rng.Below(7);
  const char* separator = rng.Chance(50) ? ", " : " - ";
  for (int i = 0; i < count; ++i) {
    if (i) warps += separator;
    warps += std::to_string(1 + rng.Below(kSectorCount));
  }
  return warps;
}

// One display, its lines ended with `end`; warps that parse `complete` percent of the time.
void AppendDisplay(Random& rng, std::string& out, const char* end, int sector, int complete) {
  out += SectorLine(rng, sector) + end;
  out += PortLine(rng) + end;
  const bool planet = rng.Chance(30);
  out += std::string(planet ? "Planets : (M) Terra, Class M, Earth Type" : "Traders : none") + end;
  out +=
      std::string("Fighters: ") + std::to_string(rng.Below(3000)) + " (belong to your Corp)" + end;
  out += std::string("NavHaz  : 0% (Space Debris/Asteroids)") + end;
  out += std::string("Mines   : ") + std::to_string(rng.Below(250)) + " (Type 1 Armid)" + end;
  if (planet) out += std::string("Ships   : Stardancer [Owned by] Rook, w/ 500 ftrs") + end;
  if (rng.Chance(complete))
    out += WarpLine(rng) + end;
  else
    out += std::string("Warps lead to :  (unknown)") + end;  // no warp at column 17
}

// Mostly sectors of the universe, repeated many times over a large log; a few above it.
int AnySector(Random& rng) {
  return rng.Chance(4) ? 4001 + rng.Below(5000) : 1 + rng.Below(kSectorCount);
}

void AppendNoise(Random& rng, std::string& out, const char* end, int lines) {
  for (; lines > 0; --lines) {
    if (rng.Chance(2))
      out += std::string(100 + static_cast<std::size_t>(rng.Below(300)), '=') + end;
    else
      out += std::string(kNoise[rng.Below(kNoiseCount)]) + end;
  }
}

// --- the shapes: each appends a piece of log; Generate repeats it to the size asked ------

using PieceSource = std::function<void(std::string&)>;

// The benchmark's first log: a few lines of noise between displays that mostly complete
// at their first showing, so that little is ever written.
void MixedPiece(Random& rng, std::string& out) {
  const char* end = rng.Chance(50) ? "\r\n" : "\n";
  AppendNoise(rng, out, end, rng.Below(8));
  AppendDisplay(rng, out, end, AnySector(rng), 85);
}

// Long stretches of play between displays: a display every 50 KB or so.
void SparsePiece(Random& rng, std::string& out) {
  const char* end = rng.Chance(50) ? "\r\n" : "\n";
  AppendNoise(rng, out, end, 100 + rng.Below(500));
  AppendDisplay(rng, out, end, AnySector(rng), 60);
}

// Display after display with little between, ports changing and warps that rarely parse:
// nearly every display changes its record.
void DensePiece(Random& rng, std::string& out) {
  AppendNoise(rng, out, "\r\n", rng.Below(2));
  AppendDisplay(rng, out, "\r\n", 1 + rng.Below(kSectorCount), rng.OneIn(20) ? 1 : 0);
}

// The same, every line ended by a carriage return alone.
void CrOnlyPiece(Random& rng, std::string& out) {
  AppendNoise(rng, out, "\r", rng.Below(2));
  AppendDisplay(rng, out, "\r", 1 + rng.Below(kSectorCount), rng.OneIn(20) ? 1 : 0);
}

// A player going round the same 300 sectors, each shown as the game shows it, its warp
// line "Warps to Sector(s) :" (no warp at column 17): never complete, so every display
// hands back the record it read.
constexpr int kRoundSectors = 300;

void RoundPiece(Random& rng, std::string& out) {
  const int which = rng.Below(kRoundSectors);
  const int sector = 1 + which * 13;  // the same 300 sectors, spread over the universe
  Random fixed{static_cast<std::uint64_t>(sector)};  // what the sector shows never changes
  const char* end = "\r\n";
  out += "Command [TL=00:" + std::to_string(10 + rng.Below(50)) + ":" +
         std::to_string(10 + rng.Below(50)) + "]:[" + std::to_string(sector) +
         "] (?=Help)? : " + std::to_string(sector) + end;
  out += std::string("<Auto Pilot Engaged>") + end + end;
  out += SectorLine(fixed, sector) + end;
  out += PortLine(fixed) + end;
  const bool planet = fixed.Chance(30);
  out += std::string(planet ? "Planets : (M) Terra, Class M, Earth Type" : "Traders : none") + end;
  out +=
      std::string("Fighters: ") + std::to_string(fixed.Below(3000)) + " (yours) [Defensive]" + end;
  out += std::string("NavHaz  : 0% (Space Debris/Asteroids)") + end;
  out += std::string("Mines   : ") + std::to_string(fixed.Below(250)) + " (Type 1 Armid)" + end;
  if (planet) out += std::string("Ships   : Stardancer [Owned by] Rook, w/ 500 ftrs") + end;
  std::string warps = "Warps to Sector(s) :  ";
  for (int i = 0, n = 1 + fixed.Below(6); i < n; ++i)
    warps += (i ? " - " : "") + std::to_string(1 + fixed.Below(kSectorCount));
  out += warps + end + end;
}

// Lines of 1 to 64 KB (a screen dump without line ends, a binary pasted in), a display
// now and then between them.
void LongLinesPiece(Random& rng, std::string& out) {
  static constexpr std::string_view kText =
      "Fuel Ore   Buying     2140    100%       0 Organics   Selling    1790     97%       0 "
      "Equipment  Buying     1260     88%       0 Warping to Sector 4512 <Move> ";
  const char* end = rng.Chance(50) ? "\r\n" : "\n";
  for (int lines = 1 + rng.Below(8); lines > 0; --lines) {
    std::size_t length = 1024 + static_cast<std::size_t>(rng.Below(63 * 1024 + 1));
    for (std::size_t from = static_cast<std::size_t>(rng.Below(static_cast<int>(kText.size())));
         length > 0;) {
      const std::size_t take = std::min(length, kText.size() - from);
      out.append(kText.substr(from, take));
      length -= take;
      from = 0;
    }
    out += end;
  }
  AppendDisplay(rng, out, end, AnySector(rng), 60);
}

// Every line a sector line, some with warps from column 17: every line is a display's first
// line or one of its later lines, and a sector once complete consumes only its own line.
void EveryLinePiece(Random& rng, std::string& out) {
  for (int lines = 0; lines < 64; ++lines) {
    std::string number = std::to_string(1 + rng.Below(kSectorCount));
    number.resize(4, ' ');
    std::string line = "Sector " + number + " via ";  // warps from column 17
    if (rng.OneIn(40))
      line += std::to_string(1 + rng.Below(kSectorCount)) + ", " +
              std::to_string(1 + rng.Below(kSectorCount));
    else
      line += "(unknown)";
    out += line + "\r\n";
  }
}

// A plain log kept raw, as a terminal program keeps it: every line in colours, ended CR,
// ESC[0m, LF (a game that resets its colour at each line end), the port line's spaces
// written as cursor moves, and now and then a typo mended with backspaces.
void AppendRaw(Random& rng, const std::string& plain, std::string& out) {
  for (std::size_t at = 0; at < plain.size();) {
    std::size_t end = plain.find('\n', at);
    if (end == std::string::npos) end = plain.size();
    std::string line = plain.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    // "Port   : " and "Ports   : ": the three spaces after the word.
    if (const std::size_t space = line.find(' '); line.starts_with("Port") &&
                                                  space != std::string::npos &&
                                                  line.compare(space, 3, "   ") == 0)
      line.replace(space, 3, "\x1b[3C");
    if (line.starts_with("Sector ") && rng.OneIn(10)) line.replace(0, 6, "Sectpr\b\bor");
    const std::size_t word = std::min(line.find(' '), line.size());
    out += "\x1b[1;32m" + line.substr(0, word) + "\x1b[0;37m" + line.substr(word) + "\r\x1b[0m\n";
  }
}

// The mixed log kept raw.
void RawPiece(Random& rng, std::string& out) {
  std::string plain;
  MixedPiece(rng, plain);
  AppendRaw(rng, plain, out);
}

// The later game's log as bench::LaterGameLog writes it, plain or kept raw.
PieceSource LaterPiece(std::uint64_t seed) {
  auto log = std::make_shared<bench::LaterGameLog>(seed);
  return [log](std::string& out) { log->Block(out); };
}

PieceSource LaterRawPiece(std::uint64_t seed) {
  auto log = std::make_shared<bench::LaterGameLog>(seed);
  return [log, rng = Random{seed}](std::string& out) mutable {
    std::string plain;
    log->Block(plain);
    AppendRaw(rng, plain, out);
  };
}

// A classic shape's pieces, each drawn from one random sequence of the shape's seed.
template <void (*Piece)(Random&, std::string&)>
PieceSource Classic(std::uint64_t seed) {
  return [rng = Random{seed}](std::string& out) mutable { Piece(rng, out); };
}

enum class Game { kClassic, kLater };

struct Shape {
  std::string_view name;
  std::uint64_t seed;
  PieceSource (*pieces)(std::uint64_t seed);
  Game game;  // the later game's shapes are analysed into a new SQLite map
  std::string_view what;
};

constexpr Shape kShapes[] = {
    {"mixed", 20240611, Classic<MixedPiece>, Game::kClassic,
     "noise between displays that mostly complete at once"},
    {"sparse", 20240612, Classic<SparsePiece>, Game::kClassic, "a display every 50 KB or so"},
    {"dense", 20240613, Classic<DensePiece>, Game::kClassic,
     "displays back to back, content changing"},
    {"round", 20240614, Classic<RoundPiece>, Game::kClassic,
     "300 sectors again and again, warps as the game shows them"},
    {"long", 20240615, Classic<LongLinesPiece>, Game::kClassic, "lines of 1 to 64 KB"},
    {"cr", 20240616, Classic<CrOnlyPiece>, Game::kClassic, "dense, carriage returns alone"},
    {"every", 20240617, Classic<EveryLinePiece>, Game::kClassic, "every line a sector line"},
    {"raw", 20240618, Classic<RawPiece>, Game::kClassic,
     "mixed, kept raw: colours, CR ESC[0m LF, cursor moves"},
    {"later", 20240619, LaterPiece, Game::kLater,
     "the later game into a .db: 60% displays, 20% dumps, 10% plots, 10% scans, reports"},
    {"lateraw", 20240620, LaterRawPiece, Game::kLater,
     "the later game kept raw: colours, CR ESC[0m LF, cursor moves"},
};

const Shape& FindShape(std::string_view name) {
  for (const Shape& shape : kShapes)
    if (shape.name == name) return shape;
  throw std::runtime_error("no log shape " + std::string(name));
}

void Generate(const Shape& shape, const std::string& path, std::uint64_t megabytes) {
  const PieceSource piece = shape.pieces(shape.seed);
  const std::uint64_t target = megabytes * 1000 * 1000;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path);
  std::string chunk;
  std::uint64_t written = 0;
  while (written < target) {
    chunk.clear();
    while (chunk.size() < (1u << 20)) piece(chunk);
    if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size())
      throw std::runtime_error("cannot write " + path);
    written += chunk.size();
  }
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

struct Workspace {
  std::string dir, log, database, map;
  // A given log is analysed as the game of the shape named with it.
  const Shape* shape = nullptr;
  Workspace() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quarnel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    database = dir + "/BENCH.DAT";
    map = dir + "/bench.db";
    const char* shape_name = std::getenv("QUARNEL_CAPTURE_SHAPE");
    shape = &FindShape(shape_name ? shape_name : "mixed");
    if (const char* given = std::getenv("QUARNEL_CAPTURE_LOG")) {
      log = given;
    } else {
      const char* mb = std::getenv("QUARNEL_CAPTURE_LOG_MB");
      log = dir + "/capture.log";
      Generate(*shape, log, mb ? std::stoull(mb) : 200);
    }
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  // A new map of no sectors, as `quarnel new FILE.db` makes it.
  sqlite_map::SqliteMapStore NewMap() const {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(map + suffix);
    return sqlite_map::SqliteMapStore::Create(map, 0);
  }
  void BlankDatabase() const {
    std::string bytes;
    const SectorBytes blank = EncodeSectorRecord(SectorRecord{});
    for (int i = 0; i < kSectorCount; ++i) bytes.append(blank.begin(), blank.end());
    std::ofstream(database, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
  }
};

// The window presents at most about 30 frames a second and writes the changed records with
// each: the benchmark asks for the same writes on the real clock.
class FrameClock {
 public:
  bool FrameDue() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(33)) return false;
    last_ = now;
    return true;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The process's write calls and bytes written so far, as the kernel counts them.
struct WriteCounts {
  std::int64_t calls = 0, bytes = 0;
  static WriteCounts Now() {
    WriteCounts counts;
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
      if (key == "syscw:") counts.calls = value;
      if (key == "wchar:") counts.bytes = value;
    }
    return counts;
  }
};

void AnalyseCaptureLog(benchmark::State& state, const Workspace& workspace) {
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(workspace.log));
  std::uint64_t lines = 0;
  std::int32_t complete = 0;
  WriteCounts written;
  std::int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    workspace.BlankDatabase();
    RecordFile database(kSectorRecordSize);
    database.Open(workspace.database);
    TextFile log;
    log.Open(workspace.log);
    DatabaseStats stats;
    const WriteCounts before = WriteCounts::Now();
    state.ResumeTiming();

    // The window's drawing is no part of this: a step of the bar is only counted.
    FrameClock frames;
    const LogAnalysis run =
        AnalyseLog(log, database, stats, [&](const BarProgress&, BarProgress::Step) {
          ++steps;
          return frames.FrameDue();
        });

    state.PauseTiming();
    const WriteCounts after = WriteCounts::Now();
    written = {after.calls - before.calls, after.bytes - before.bytes};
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
  state.counters["write_calls"] = static_cast<double>(written.calls);
  state.counters["written_KB"] = static_cast<double>(written.bytes) / 1e3;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
}

// The later game's analysis of the whole log into a new map, its batches at the pace of
// `quarnel analyse` (the classic window's frames, stretched while a batch's writes take
// long).
void AnalyseLaterGameLog(benchmark::State& state, const Workspace& workspace) {
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(workspace.log));
  later_game::LaterLogTotals totals;
  WriteCounts written;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<sqlite_map::SqliteMapStore> map(workspace.NewMap());
    TextFile log;
    log.Open(workspace.log);
    const WriteCounts before = WriteCounts::Now();
    state.ResumeTiming();

    later_game::LaterBatchPace pace(std::chrono::milliseconds(33));
    totals = later_game::AnalyseLaterLog(log, *map, std::ref(pace));

    state.PauseTiming();
    const WriteCounts after = WriteCounts::Now();
    written = {after.calls - before.calls, after.bytes - before.bytes};
    log.Close();
    map.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
  state.counters["log_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["lines"] = static_cast<double>(totals.Lines);
  state.counters["complete"] = static_cast<double>(totals.Complete);
  state.counters["write_calls"] = static_cast<double>(written.calls);
  state.counters["written_KB"] = static_cast<double>(written.bytes) / 1e3;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--shapes") {
    for (const quarnel::Shape& shape : quarnel::kShapes)
      std::printf("%-8.*s %.*s\n", static_cast<int>(shape.name.size()), shape.name.data(),
                  static_cast<int>(shape.what.size()), shape.what.data());
    return 0;
  }
  if (argc == 5 && std::string_view(argv[1]) == "--generate") {
    quarnel::Generate(quarnel::FindShape(argv[2]), argv[3], std::stoull(argv[4]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const quarnel::Workspace workspace;  // the log is generated once for every repetition
  if (workspace.shape->game == quarnel::Game::kLater) {
    benchmark::RegisterBenchmark("AnalyseLaterGameLog", quarnel::AnalyseLaterGameLog,
                                 std::cref(workspace))
        ->Unit(benchmark::kMillisecond);
  } else {
    benchmark::RegisterBenchmark("AnalyseCaptureLog", quarnel::AnalyseCaptureLog,
                                 std::cref(workspace))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
