// The follow of a growing capture log into a map database, with the model alone, in two
// runs, for a classic database or a .db map of the later game:
//
//   pace:    a writer appends a generated log at $QUARNEL_FOLLOW_MBPS MB/s (10) for
//            $QUARNEL_FOLLOW_SECONDS seconds (10) while the follow reads it; once a second
//            the bytes written and merged so far and the resident memory, then how long the
//            follow took to catch up after the last write.
//   latency: 100 displays of new sectors appended at 10 a second; for each, the time from
//            its last line's write to the batch that wrote it (the report comes after the
//            batch is written: the lock let go, or the transaction committed): median, 90th
//            centile, most.
//
// The follow runs as the command will run it: inotify, batches at most every 100 ms.
//
//   follow_bench [pace|latency|both] [classic|later]    both runs, classic, when not told
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/follow_analysis.h"
#include "capture/later_game_follow.h"
#include "database/database_file.h"
#include "database/sqlite_map_store.h"
#include "platform/wake_event.h"
#include "seeded_random.h"

namespace quarnel {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double EnvNumber(const char* name, double fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atof(value) : fallback;
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

std::string Display(int sector, const std::string& port, const std::string& warps) {
  std::string number = std::to_string(sector);
  number.resize(4, ' ');
  return "Sector " + number + " in uncharted space\r\n" + "Port : " + port +
         "\r\nBeacon  : none seen\r\nFighters: 10\r\nMines   : 0\r\nNavHaz  : 0%\r\n"
         "Warps lead to : " +
         warps + "\r\n";
}

std::string LaterDisplay(int sector, const std::string& port, const std::string& warps) {
  return "Sector  : " + std::to_string(sector) + " in uncharted space.\r\nPorts   : " + port +
         "\r\nFighters: 10 (yours) [Defensive]\r\nNavHaz  : 0% (Space Debris/Asteroids)\r\n" +
         (warps.empty() ? std::string() : "Warps to Sector(s) :  " + warps + "\r\n");
}

// The same of the later game in a universe of 20,000: displays, a fifth without their warp
// line (a probe's), each after its prompt.
std::string LaterPlayBlock(bench::Random& random) {
  std::string block;
  while (block.size() < 1000000) {
    const int sector = 1 + random.Below(20000);
    const bool warps = !random.Chance(20);
    block += "Command [TL=00:12:34]:[" + std::to_string(sector) + "] (?=Help)? : D\r\n";
    block += LaterDisplay(sector, "Market " + std::to_string(sector) + ", Class 7 (SSS)",
                          warps ? std::to_string(1 + random.Below(20000)) + " - " +
                                      std::to_string(1 + random.Below(20000))
                                : "");
  }
  return block;
}

// A megabyte of play: displays of any sector, a fifth without warps (sectors that stay
// seen, so their displays are read and merged every time), between lines of other text.
std::string PlayBlock(bench::Random& random) {
  std::string block;
  while (block.size() < 1000000) {
    const int sector = 1 + random.Below(4000);
    const bool warps = !random.Chance(20);
    block += Display(
        sector, "Market " + std::to_string(sector) + ", " + std::to_string(random.Below(4)),
        warps
            ? std::to_string(1 + random.Below(4000)) + ", " + std::to_string(1 + random.Below(4000))
            : "");
    block += "Command [TL=00:12:34]:[" + std::to_string(sector) + "] (?=Help)? : M\r\n";
  }
  return block;
}

struct Scratch {
  std::filesystem::path dir;
  std::string database, log;
  explicit Scratch(bool later) {
    char name[] = "/tmp/follow_bench.XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("no scratch directory");
    dir = name;
    database = (dir / (later ? "map.db" : "MAP.DAT")).string();
    log = (dir / "game.log").string();
    if (later)
      sqlite_map::SqliteMapStore::Create(database, 0);
    else if (!WriteBlankDatabase(database))
      throw std::runtime_error("no database");
    std::ofstream(log, std::ios::binary).flush();
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
};

void Append(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("write failed");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::uint64_t LinesRead(const FollowLogs& follow) {
  return follow.Totals(0).Bar.LineCount;
}
std::uint64_t LinesRead(const FollowLaterLogs& follow) {
  return follow.Totals(0).Lines;
}

template <class Follow>
void Pace(bool later) {
  const double mbps = EnvNumber("QUARNEL_FOLLOW_MBPS", 10);
  const double seconds = EnvNumber("QUARNEL_FOLLOW_SECONDS", 10);
  Scratch scratch(later);
  bench::Random random{23};
  const std::string block = later ? LaterPlayBlock(random) : PlayBlock(random);
  std::uint64_t block_lines = 0;
  for (char c : block) block_lines += c == '\n';

  Follow follow(scratch.database, {scratch.log});
  const WakeEvent wake;
  std::atomic<std::uint64_t> written{0};
  std::atomic<bool> done{false};
  // 100 writes a second, each of its share of the rate.
  std::thread writer([&] {
    const int fd = open(scratch.log.c_str(), O_WRONLY | O_APPEND);
    const auto per_write = static_cast<std::size_t>(mbps * 1e6 / 100);
    const Clock::time_point start = Clock::now();
    std::size_t at = 0;
    for (int tick = 0; tick < static_cast<int>(seconds * 100); ++tick) {
      std::this_thread::sleep_until(start + tick * 10ms);
      std::size_t left = per_write;
      while (left > 0) {
        const std::size_t take = std::min(left, block.size() - at);
        Append(fd, std::string_view(block).substr(at, take));
        at = (at + take) % block.size();
        left -= take;
      }
      written += per_write;
    }
    close(fd);
    done = true;
  });

  std::printf("pace (%s): %.1f MB/s for %.0f s\n  second  written MB  lines merged  resident KB\n",
              later ? "later" : "classic", mbps, seconds);
  const Clock::time_point start = Clock::now();
  Clock::time_point next_report = start + 1s;
  Clock::time_point writer_done{};
  const std::uint64_t total_lines = static_cast<std::uint64_t>(mbps * 1e6 / 100) *
                                    static_cast<std::uint64_t>(seconds * 100) / block.size() *
                                    block_lines;  // a lower bound: whole blocks only
  for (;;) {
    follow.Step(100ms, &wake);
    const Clock::time_point now = Clock::now();
    if (now >= next_report) {
      std::printf("  %6.0f  %10.1f  %12llu  %11ld\n",
                  std::chrono::duration<double>(now - start).count(),
                  static_cast<double>(written.load()) / 1e6,
                  static_cast<unsigned long long>(LinesRead(follow)), ResidentKilobytes());
      next_report += 1s;
    }
    if (done && writer_done == Clock::time_point{}) writer_done = now;
    if (done && LinesRead(follow) >= total_lines) {
      // Caught up once a step finds nothing more.
      if (follow.Step(0ms, &wake) == FollowStep::kIdle) break;
    }
  }
  writer.join();
  const double behind = std::chrono::duration<double>(Clock::now() - writer_done).count();
  std::printf(
      "  caught up %.0f ms after the last write; %llu lines, %llu batches, peak"
      " resident %ld KB\n",
      behind * 1000, static_cast<unsigned long long>(LinesRead(follow)),
      static_cast<unsigned long long>(follow.Batches()), ResidentKilobytes());
  wake.Wake();
  follow.Step(0ms, &wake);
}

template <class Follow>
void Latency(bool later) {
  constexpr int kDisplays = 100;
  Scratch scratch(later);
  std::vector<std::atomic<std::int64_t>> written_at(kDisplays);
  std::vector<double> delays;
  const Clock::time_point origin = Clock::now();
  Follow follow(scratch.database, {scratch.log}, [&](const SectorView& sector) {
    const auto index = static_cast<std::size_t>(sector.Sector - 1);
    if (index >= written_at.size()) return;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin);
    delays.push_back(static_cast<double>(now.count() - written_at[index].load()) / 1000.0);
  });
  const WakeEvent wake;
  std::thread writer([&] {
    const int fd = open(scratch.log.c_str(), O_WRONLY | O_APPEND);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kDisplays; ++i) {
      std::this_thread::sleep_until(start + i * 100ms);
      const std::string display =
          later ? LaterDisplay(i + 1, "Market, Class 2 (BSB)", std::to_string(i + 2))
                : Display(i + 1, "Market, 2", std::to_string(i + 2));
      // The display up to its warp line, then the warp line: the delay counts from there.
      const std::size_t last = display.rfind("Warps");
      Append(fd, std::string_view(display).substr(0, last));
      written_at[static_cast<std::size_t>(i)] =
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin).count();
      Append(fd, std::string_view(display).substr(last));
    }
    close(fd);
  });
  while (delays.size() < kDisplays) follow.Step(1s, &wake);
  writer.join();
  wake.Wake();
  follow.Step(0ms, &wake);
  std::sort(delays.begin(), delays.end());
  std::printf(
      "latency (%s): %d displays at 10 a second, last line written to the batch on disk:\n"
      "  median %.2f ms, 90th centile %.2f ms, most %.2f ms\n",
      later ? "later" : "classic", kDisplays, delays[delays.size() / 2],
      delays[delays.size() * 9 / 10], delays.back());
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "both";
  const bool later = argc > 2 && std::string(argv[2]) == "later";
  if (which == "both" || which == "pace") {
    if (later)
      quarnel::Pace<quarnel::FollowLaterLogs>(true);
    else
      quarnel::Pace<quarnel::FollowLogs>(false);
  }
  if (which == "both" || which == "latency") {
    if (later)
      quarnel::Latency<quarnel::FollowLaterLogs>(true);
    else
      quarnel::Latency<quarnel::FollowLogs>(false);
  }
  return 0;
}
