// A generated log of the later game, for the benchmarks: a 5000-sector universe of six
// warps a sector, its lines about 60% sector displays (with the prompts that ask for
// them), 20% interrogation dumps, 10% course plots and 10% density scans and port
// reports. The same seed makes the same log on every machine.
//
//   bench::LaterGameLog log(seed);
//   std::string text;
//   while (text.size() < bytes) log.Block(text);
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "seeded_random.h"

namespace quarnel::bench {

// Builds text from two sources of chance: a universe fixed once in the constructor, and a running
// generator that picks which sector to show and the details that vary from one showing to the
// next. Block chooses a kind of block and hands over to its writer, and every writer emits through
// Line, which appends to the caller's string and keeps the counts that steer the next choice.
// Since the writers read the same sector shapes, a sector's warps agree between displays, dumps,
// plots and scans.
class LaterGameLog {
 public:
  static constexpr int kUniverse = 5000;
  static constexpr int kWarpsEach = 6;

  explicit LaterGameLog(std::uint64_t seed) : rng_{seed} { MakeUniverse(); }

  // Appends the next block, its lines ended CR LF: the kind furthest behind its share of
  // the lines goes next.
  void Block(std::string& out) {
    out_ = &out;
    Kind next = kDisplay;
    double behind = -1e18;
    // The floor of 1 gives the first call gaps of 0.6, 0.2, 0.1 and 0.1, so a display opens the
    // log. If it took 9 lines, the next gaps are -3.6, 1.8, 0.9 and 0.9, and a dump follows. A tie
    // goes to the earlier kind.
    const double all = static_cast<double>(std::max<std::uint64_t>(1, total_lines_));
    for (int kind = 0; kind < kKinds; ++kind) {
      const double gap = kShares[static_cast<std::size_t>(kind)] * all -
                         static_cast<double>(lines_[static_cast<std::size_t>(kind)]);
      if (gap > behind) {
        behind = gap;
        next = static_cast<Kind>(kind);
      }
    }
    switch (next) {
      case kDisplay:
        return Display();
      case kDump:
        return Dump();
      case kPlot:
        return Plot();
      default:
        // Scans and reports share one 10% count; both write seven lines, so an even draw splits
        // that share about evenly between them.
        return rng_.Chance(50) ? Scans() : Report();
    }
  }

  std::uint64_t Lines() const { return total_lines_; }

 private:
  // What a sector is, the same at every showing: its warps, its port, its hazards.
  struct SectorShape {
    std::array<int, kWarpsEach> Warps{};
    int PortClass = -1;  // -1: no port
    int Fighters = 0;
    int NavHaz = 0;
  };
  // The order must match kShares, and kKinds stays last because it sizes kShares and lines_.
  enum Kind { kDisplay, kDump, kPlot, kScanOrReport, kKinds };
  static constexpr std::array<double, kKinds> kShares = {0.6, 0.2, 0.1, 0.1};
  static constexpr const char* kPortNames[] = {"Grav",  "Wolf", "Sirius", "Vega",  "Draco",
                                               "Orion", "Tau",  "Kappa",  "Rigel", "Deneb"};
  // Indexed by PortClass - 1; each letter is one product, in the order of kProducts, B for buying
  // and S for selling.
  static constexpr const char* kPatterns[] = {"BBS", "BSB", "SBB", "SSB",
                                              "SBS", "BSS", "SSS", "BBB"};

  void MakeUniverse() {
    // One slot more than the sectors, so a sector's number is its index; slot 0 is never shown.
    universe_.resize(kUniverse + 1);
    for (int sector = 1; sector <= kUniverse; ++sector) {
      // Each sector has a generator seeded from its own number, so the universe is the same
      // whatever the log's seed and takes no draws from rng_.
      Random fixed{static_cast<std::uint64_t>(sector) * 7919};
      SectorShape& shape = universe_[static_cast<std::size_t>(sector)];
      // Warps are drawn independently: one may repeat or lead back to its own sector, and nothing
      // adds a warp back.
      for (int& warp : shape.Warps) warp = 1 + fixed.Below(kUniverse);
      if (fixed.Chance(40)) shape.PortClass = 1 + fixed.Below(8);
      if (fixed.Chance(20)) shape.Fighters = 1 + fixed.Below(3000);
      if (fixed.Chance(10)) shape.NavHaz = 1 + fixed.Below(20);
    }
  }

  int AnySector() { return 1 + rng_.Below(kUniverse); }
  const SectorShape& Shape(int sector) const { return universe_[static_cast<std::size_t>(sector)]; }

  // Every line must pass through here, or the counts behind Block's choice and Lines() would drift
  // from the text. A blank line counts as well.
  void Line(Kind kind, const std::string& text) {
    *out_ += text;
    *out_ += "\r\n";
    ++lines_[static_cast<std::size_t>(kind)];
    ++total_lines_;
  }

  std::string Time() {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", rng_.Below(24), rng_.Below(60),
                  rng_.Below(60));
    return text;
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
    // Derived from the number rather than stored, so a sector such as 14 has its planet at every
    // showing.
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
      // The parentheses are drawn anew each time, so the same warp may stand bare in one display
      // and bracketed in another.
      warps += (k ? " - " : "") + (rng_.Chance(20) ? "(" + number + ")" : number);
    }
    Line(kDisplay, warps);
    Line(kDisplay, "");
  }

  void Dump() {
    Line(kDump, ":");
    // The row count is drawn once, 10 to 29, so a dump takes 12 to 31 lines with its opening and
    // closing ones.
    for (int rows = 10 + rng_.Below(20); rows > 0; --rows) {
      const int sector = AnySector();
      const SectorShape& shape = Shape(sector);
      char row[160];
      int at = std::snprintf(row, sizeof row, "%6d", sector);
      // A port's sector still gives a warp row about seven times in ten, so dumps carry both kinds
      // of row for it.
      if (shape.PortClass > 0 && rng_.Chance(30)) {
        const char* pattern = kPatterns[shape.PortClass - 1];
        for (int product = 0; product < 3; ++product)
          at +=
              std::snprintf(row + at, sizeof row - static_cast<std::size_t>(at), " %c %5d %3d%%",
                            pattern[product] == 'B' ? '-' : ' ', rng_.Below(3000), rng_.Below(101));
      } else {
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
      // Each step follows a warp of the sector before it, so the path fits the displays; it may
      // visit a sector twice.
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
      // Leaving before the separator keeps " >" off the last step, and ensures the final line
      // written below holds at least that step.
      if (k + 1 == steps.size()) break;
      line += " >";
      // Tested only after a whole step and its " >", so no number is split and a wrapped line ends
      // in " >". With sectors of up to four digits, such a line is 71 to 79 characters long.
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
    static constexpr const char* kProducts[] = {"Fuel Ore  ", "Organics  ", "Equipment "};
    for (int product = 0; product < 3; ++product) {
      char line[120];
      std::snprintf(line, sizeof line, "%s %s  %6d    %3d%%       0", kProducts[product],
                    pattern[product] == 'B' ? "Buying " : "Selling", rng_.Below(3000),
                    rng_.Below(101));
      Line(kScanOrReport, line);
    }
  }

  // All writers draw from this one sequence, so adding, removing or reordering a draw changes
  // everything generated after it.
  Random rng_;
  std::vector<SectorShape> universe_;
  // Borrowed from the caller and set by Block, so the writers may run only from there.
  std::string* out_ = nullptr;
  std::array<std::uint64_t, kKinds> lines_{};
  std::uint64_t total_lines_ = 0;
};

}  // namespace quarnel::bench
