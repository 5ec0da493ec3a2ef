// Random lines through the later game's reader: no crash, and every event within bounds (a
// sector in 1..65,535, no list or text past its cap, percentages and classes in range). The
// input is read twice: as its lines are, and with the bytes 1..15 expanded into pieces of
// the game's lines, so that the fuzzer reaches displays, reports, dumps, plots and scans
// without a dictionary.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "capture/later_game_reader.h"

namespace {

using namespace quarnel::later_game;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "later_game_fuzz: %s\n", what);
  std::abort();
}

void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

void CheckSector(std::uint32_t sector) {
  Expect(sector >= 1 && sector <= kMaxSector, "sector");
}

void CheckText(const std::string& text) {
  Expect(text.size() <= kMaxKeyedText, "text too long");
}

struct Checker {
  void operator()(const SectorDisplay& display) const {
    CheckSector(display.Sector);
    CheckText(display.In);
    Expect(display.Lines.size() <= kMaxKeyedLines, "too many keyed lines");
    for (const KeyedLine& line : display.Lines) {
      Expect(!line.Key.empty() && line.Key.size() <= 8, "key");
      CheckText(line.Text);
    }
    Expect(display.Warps.size() <= kMaxWarps, "too many warps");
    for (const Warp& warp : display.Warps) CheckSector(warp.Sector);
    Expect(!display.HasWarpLine || !display.Warps.empty(), "a warp line without warps");
    if (display.Port) {
      Expect(display.Port->Class >= -1 && display.Port->Class <= 9, "port class");
      Expect(display.Port->Pattern.empty() || ClassOfPattern(display.Port->Pattern), "pattern");
    }
    if (display.NavHazPercent)
      Expect(*display.NavHazPercent >= 0 && *display.NavHazPercent <= 100, "navhaz");
  }
  void operator()(const CurrentSector& current) const { CheckSector(current.Sector); }
  void operator()(const GameTime& time) const {
    Expect(!time.Text.empty(), "empty time");
    CheckText(time.Text);
  }
  void operator()(const PortReport& report) const {
    CheckSector(report.Sector);
    CheckText(report.PortName);
    bool any = false;
    for (const auto& product : report.Products) {
      if (!product) continue;
      any = true;
      Expect(product->Quantity >= 0 && product->Percent >= 0 && product->Percent <= 999,
             "report figures");
    }
    Expect(any, "a report without products");
  }
  void operator()(const WarpDump& dump) const {
    CheckSector(dump.Sector);
    Expect(!dump.Warps.empty() && dump.Warps.size() <= kMaxDumpWarps, "dump warps");
    for (const std::uint16_t warp : dump.Warps) CheckSector(warp);
  }
  void operator()(const PortDump& dump) const {
    CheckSector(dump.Sector);
    Expect(dump.Class() >= 1 && dump.Class() <= 8, "dump class");
  }
  void operator()(const CoursePlot& plot) const {
    Expect(!plot.Steps.empty() && plot.Steps.size() <= kMaxPlotSteps, "plot steps");
    for (const Warp& step : plot.Steps) CheckSector(step.Sector);
  }
  void operator()(const DensityScan& scan) const {
    CheckSector(scan.Sector);
    Expect(scan.NavHazPercent >= 0 && scan.NavHazPercent <= 100 && scan.Density >= 0, "scan");
  }
  void operator()(const UniverseSize& size) const { CheckSector(size.Sectors); }
};

constexpr std::string_view kPieces[] = {
    "",
    "Sector  : ",
    " in uncharted space.",
    "Warps to Sector(s) :  ",
    " - ",
    "Ports   : Grav, Class 7 (SSS)",
    "Fighters: 20 (yours) [Defensive]",
    "           ",
    "Command [TL=00:00:00]:[",
    "Commerce report for X: 1 PM\nFuel Ore   Selling    2500    100%       0",
    ": \n",
    " > (",
    "The shortest path (3 hops, 9 turns) from sector 1 to sector 4 is:\n",
    "Sector  (12) ==> 1500  Warps : 2    NavHaz :  5%    Anom : No",
    "    2 - 2520 100%    850 100% - 2380 100%",
    "Maximum players 200, sectors ",
};

void ReadAll(std::string_view text) {
  LaterGameReader reader;
  std::uint64_t number = 0;
  const auto drain = [&] {
    for (const Event& event : reader.Events()) std::visit(Checker{}, event);
    reader.ClearEvents();
  };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    reader.Line(text.substr(0, end), ++number);
    if (number % 64 == 0) drain();
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  reader.Finish();
  drain();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAll(bytes);
  std::string expanded;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 1 && code < std::size(kPieces)) {
      expanded += kPieces[code];
    } else {
      expanded += c;
    }
  }
  ReadAll(expanded);
  return 0;
}
