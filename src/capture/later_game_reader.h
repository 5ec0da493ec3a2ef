// Reading the later game's screens out of a capture log, one line at a time: its sector
// displays, the prompt's current sector, port reports, the computer's interrogation dumps,
// course plots, density scans and the settings line. The reader only recognises; what it
// finds comes out as plain events, in the order of the lines, for a merge into a map to
// take in batches. It keeps no more state than one open display, report or plot, each with
// a cap, so no line can make it grow without bound, and no line makes it throw.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quarnel::later_game {

// The game's sector numbers; anything outside is not read as a sector.
inline constexpr std::uint32_t kMaxSector = 65535;

// Fuel Ore, Organics, Equipment: the order of every port's products.
inline constexpr std::size_t kProducts = 3;
inline constexpr std::array<std::string_view, kProducts> kProductNames = {"Fuel Ore", "Organics",
                                                                          "Equipment"};

// Port classes 1..8 by their trade pattern (a letter per product, B buys, S sells); 0 (Sol,
// Alpha Centauri, Rylos) and 9 (StarDock) are special and have none.
inline constexpr int kSpecialClass = 0;
inline constexpr int kStarDockClass = 9;
inline constexpr std::array<std::string_view, 10> kClassPatterns = {
    "", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB", ""};

// The pattern of a class 1..8; empty for the special classes and anything else.
std::string_view PatternOfClass(int port_class);
// The class 1..8 of a pattern such as "SSS"; nullopt for anything that is not one.
std::optional<int> ClassOfPattern(std::string_view pattern);
// The class of a port that buys the products marked true.
int ClassOfTrades(const std::array<bool, kProducts>& buys);

struct Warp {
  std::uint16_t Sector = 0;
  bool Unexplored = false;  // shown in brackets: a sector nobody has been to yet
  friend bool operator==(const Warp&, const Warp&) = default;
};

// A display's line by its key: the name before the colon of the first ten columns
// ("Beacon", "Ports", "NavHaz", ...), with the lines that continue it joined by one space.
struct KeyedLine {
  std::string Key;
  std::string Text;
  friend bool operator==(const KeyedLine&, const KeyedLine&) = default;
};

struct PortInfo {
  std::string Name;
  int Class = -1;       // 0..9, or -1 when the line names none
  std::string Pattern;  // "BBS" etc. from the brackets; empty for a special port
  bool StarDock = false;
  friend bool operator==(const PortInfo&, const PortInfo&) = default;
};

struct FighterInfo {
  std::int64_t Count = 0;
  std::string Owner;  // from the round brackets: "yours", "belong to ..."
  std::string Mode;   // from the square brackets: "Defensive", "Offensive", "Toll"
  friend bool operator==(const FighterInfo&, const FighterInfo&) = default;
};

// `Sector  : N in ...` up to its warp line, or up to whatever ended it without one.
struct SectorDisplay {
  std::uint16_t Sector = 0;
  std::string In;  // "The Federation", "uncharted space"
  std::vector<KeyedLine> Lines;
  std::string Beacon;
  std::optional<PortInfo> Port;
  std::optional<FighterInfo> Fighters;
  std::optional<int> NavHazPercent;
  std::optional<std::int64_t> Mines;
  std::vector<Warp> Warps;
  // False for a display cut short (a probe's or holo-scan's, or one the log ends in): the
  // sector is seen, not complete.
  bool HasWarpLine = false;
  bool Unexplored = false;  // it read "(unexplored)"
  std::uint64_t Line = 0;   // of its sector line

  const KeyedLine* Find(std::string_view key) const;
  friend bool operator==(const SectorDisplay&, const SectorDisplay&) = default;
};

// The sector a prompt names as the player's.
struct CurrentSector {
  std::uint16_t Sector = 0;
  std::uint64_t Line = 0;
  friend bool operator==(const CurrentSector&, const CurrentSector&) = default;
};

// A game time as a line showed it: a prompt's "TL=" or a commerce report's time, as text.
struct GameTime {
  std::string Text;
  std::uint64_t Line = 0;
  friend bool operator==(const GameTime&, const GameTime&) = default;
};

struct ProductReport {
  bool Buying = false;
  std::int64_t Quantity = 0;
  int Percent = 0;
  std::int64_t OnBoard = 0;
  friend bool operator==(const ProductReport&, const ProductReport&) = default;
};

// `Commerce report for NAME: time`, given to the sector the computer was asked about, or
// else to the one the last prompt named.
struct PortReport {
  std::uint16_t Sector = 0;
  std::string PortName;
  std::array<std::optional<ProductReport>, kProducts> Products;
  std::uint64_t Line = 0;
  friend bool operator==(const PortReport&, const PortReport&) = default;
};

inline constexpr std::size_t kMaxDumpWarps = 16;

// A short list of sectors held in place: a dump has a row for nearly every line, and a list
// on the heap would cost more than reading the row's numbers.
class DumpWarpList {
 public:
  DumpWarpList() = default;
  DumpWarpList(std::initializer_list<std::uint16_t> sectors) {
    for (const std::uint16_t sector : sectors) push_back(sector);
  }
  // False, and nothing kept, when the list is full.
  bool push_back(std::uint16_t sector) {
    if (count_ >= kMaxDumpWarps) return false;
    sectors_[count_++] = sector;
    return true;
  }
  const std::uint16_t* begin() const { return sectors_.data(); }
  const std::uint16_t* end() const { return sectors_.data() + count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  friend bool operator==(const DumpWarpList& a, const DumpWarpList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::array<std::uint16_t, kMaxDumpWarps> sectors_{};
  std::uint8_t count_ = 0;
};

// An interrogation row of a sector and its warps.
struct WarpDump {
  std::uint16_t Sector = 0;
  DumpWarpList Warps;
  std::uint64_t Line = 0;
  friend bool operator==(const WarpDump&, const WarpDump&) = default;
};

struct DumpProduct {
  bool Buys = false;  // marked with "-"
  std::int64_t Amount = 0;
  int Percent = 0;
  friend bool operator==(const DumpProduct&, const DumpProduct&) = default;
};

// An interrogation row of a sector's port: per product an amount and a percentage.
struct PortDump {
  std::uint16_t Sector = 0;
  std::array<DumpProduct, kProducts> Products;
  std::uint64_t Line = 0;

  int Class() const;  // 1..8, from the buy marks
  friend bool operator==(const PortDump&, const PortDump&) = default;
};

// A course plot's sectors in order, each step a warp to the next.
struct CoursePlot {
  std::vector<Warp> Steps;
  bool Interrogation = false;  // from the interrogation mode, which shows no header
  int Hops = -1;               // from the header, when there was one
  int Turns = -1;
  std::uint64_t Line = 0;  // of its header, or of its first step
  friend bool operator==(const CoursePlot&, const CoursePlot&) = default;
};

struct DensityScan {
  std::uint16_t Sector = 0;
  bool Unexplored = false;  // the number stood in brackets
  std::int64_t Density = 0;
  int Warps = 0;
  int NavHazPercent = 0;
  bool Anomaly = false;
  std::uint64_t Line = 0;
  friend bool operator==(const DensityScan&, const DensityScan&) = default;
};

// The settings screen's sector count.
struct UniverseSize {
  std::uint32_t Sectors = 0;
  std::uint64_t Line = 0;
  friend bool operator==(const UniverseSize&, const UniverseSize&) = default;
};

using Event = std::variant<SectorDisplay, CurrentSector, GameTime, PortReport, WarpDump, PortDump,
                           CoursePlot, DensityScan, UniverseSize>;

// Caps on what one open display, report or plot may gather; past them the rest is dropped
// (a display keeps what it had; a plot too long for any universe is no event).
inline constexpr std::size_t kMaxKeyedLines = 32;
inline constexpr std::size_t kMaxKeyedText = 1024;
inline constexpr std::size_t kMaxWarps = 32;
inline constexpr std::size_t kMaxPlotSteps = 4096;

class LaterGameReader {
 public:
  // Reads one line as the screen showed it, without its line end; line_number is carried
  // into the events it gives.
  void Line(std::string_view line, std::uint64_t line_number);
  // The log has ended: what is still open is given as far as it was seen.
  void Finish();

  // The events since the last ClearEvents, in the order of their lines.
  std::span<const Event> Events() const { return events_; }
  std::vector<Event>& MutableEvents() { return events_; }
  void ClearEvents() { events_.clear(); }

  bool InInterrogation() const { return interrogation_; }

 private:
  enum class Open { Nothing, Display, Report, Plot };

  bool DisplayLine(std::string_view line, std::uint64_t number);
  bool ReportLine(std::string_view line);
  bool PlotLine(std::string_view line);
  void InterrogationLine(std::string_view line, std::uint64_t number);
  void StartLine(std::string_view line, std::uint64_t number);
  bool StartDisplay(std::string_view line, std::uint64_t number);
  bool StartPlot(std::string_view line, std::uint64_t number);
  bool PromptLine(std::string_view line, std::uint64_t number);
  void StartReport(std::string_view line, std::uint64_t number);
  void PortQuestion(std::string_view line);
  void EndOpen();
  void EndDisplay(bool with_warps);
  void EndReport();
  void EndPlot();

  std::vector<Event> events_;
  Open open_ = Open::Nothing;
  bool interrogation_ = false;
  std::uint16_t current_sector_ = 0;
  std::uint16_t asked_port_sector_ = 0;  // the computer's port report is about this one
  SectorDisplay display_;
  bool continues_ = false;  // the display's last line may be continued
  std::size_t report_lines_ = 0;
  PortReport report_;
  CoursePlot plot_;
  bool plot_wants_step_ = false;  // the plot's last line ended with ">"
  std::size_t plot_blank_lines_ = 0;
  bool plot_invalid_ = false;  // a step out of range, a malformed step or too many
  std::string last_time_;
};

}  // namespace quarnel::later_game
