// The follow of a growing capture log into a classic database, with the model alone, in two
// runs:
//
//   pace:    a writer appends a generated log at $QUARNEL_FOLLOW_MBPS MB/s (10) for
//            $QUARNEL_FOLLOW_SECONDS seconds (10) while the follow reads it; once a second
//            the bytes written and merged so far and the resident memory, then how long the
//            follow took to catch up after the last write.
//   latency: 100 displays of new sectors appended at 10 a second; for each, the time from
//            its last line's write to the batch that wrote its record (the report comes
//            after the record is written and the lock let go): median, 90th centile, most.
//
// The follow runs as the command will run it: inotify, batches at most every 100 ms.
//
//   follow_bench [pace|latency]    both when not told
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
#include "database/database_file.h"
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
  Scratch() {
    char name[] = "/tmp/follow_bench.XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("no scratch directory");
    dir = name;
    database = (dir / "MAP.DAT").string();
    log = (dir / "game.log").string();
    if (!WriteBlankDatabase(database)) throw std::runtime_error("no database");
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

void Pace() {
  const double mbps = EnvNumber("QUARNEL_FOLLOW_MBPS", 10);
  const double seconds = EnvNumber("QUARNEL_FOLLOW_SECONDS", 10);
  Scratch scratch;
  bench::Random random{23};
  const std::string block = PlayBlock(random);
  std::uint64_t block_lines = 0;
  for (char c : block) block_lines += c == '\n';

  FollowLogs follow(scratch.database, {scratch.log});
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

  std::printf("pace: %.1f MB/s for %.0f s\n  second  written MB  lines merged  resident KB\n", mbps,
              seconds);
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
      std::printf(
          "  %6.0f  %10.1f  %12llu  %11ld\n", std::chrono::duration<double>(now - start).count(),
          static_cast<double>(written.load()) / 1e6,
          static_cast<unsigned long long>(follow.Totals(0).Bar.LineCount), ResidentKilobytes());
      next_report += 1s;
    }
    if (done && writer_done == Clock::time_point{}) writer_done = now;
    if (done && follow.Totals(0).Bar.LineCount >= total_lines) {
      // Caught up once a step finds nothing more.
      if (follow.Step(0ms, &wake) == FollowStep::kIdle) break;
    }
  }
  writer.join();
  const double behind = std::chrono::duration<double>(Clock::now() - writer_done).count();
  std::printf(
      "  caught up %.0f ms after the last write; %llu lines, %llu batches, peak"
      " resident %ld KB\n",
      behind * 1000, static_cast<unsigned long long>(follow.Totals(0).Bar.LineCount),
      static_cast<unsigned long long>(follow.Batches()), ResidentKilobytes());
  wake.Wake();
  follow.Step(0ms, &wake);
}

void Latency() {
  constexpr int kDisplays = 100;
  Scratch scratch;
  std::vector<std::atomic<std::int64_t>> written_at(kDisplays);
  std::vector<double> delays;
  const Clock::time_point origin = Clock::now();
  FollowLogs follow(scratch.database, {scratch.log}, [&](const SectorView& sector) {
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
      const std::string display = Display(i + 1, "Market, 2", std::to_string(i + 2));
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
      "latency: %d displays at 10 a second, last line written to record on disk:\n"
      "  median %.2f ms, 90th centile %.2f ms, most %.2f ms\n",
      kDisplays, delays[delays.size() / 2], delays[delays.size() * 9 / 10], delays.back());
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  if (which.empty() || which == "pace") quarnel::Pace();
  if (which.empty() || which == "latency") quarnel::Latency();
  return 0;
}
