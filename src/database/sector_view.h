// What a map database tells of a sector and of its whole map, in no file's layout, for
// every kind of map: the classic file and the later game's SQLite file read into these,
// and the later game's store writes from them, so each idea has one type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/boxed.h"
#include "platform/fixed_string.h"

namespace quarnel {

// What is known of a sector, in the same three words for every kind of map: nothing; its
// display without its warps ("seen"); its warps ("complete"). One byte: the graph keeps
// one for every sector.
enum class KnownState : std::uint8_t { Unknown, Seen, Complete };
// "unknown", "seen" or "complete".
std::string_view KnownStateName(KnownState state);

// Port classes 0 to 9; the classic game has 0 to 3.
inline constexpr int kPortClasses = 10;
// The products a port trades, in the game's order: fuel ore, organics, equipment.
inline constexpr int kProducts = 3;

// Where a fact was last seen: the log, its line (from 1), and the last game time the log
// showed before it (empty when it showed none).
struct SeenAt {
  std::string Log;
  long Line = 0;
  std::string GameTime;
  friend bool operator==(const SeenAt&, const SeenAt&) = default;
};

// One product's line of a port report, and where the report was seen (its game time gives
// the report's age).
struct ProductReport {
  bool Buying = false;  // else selling
  int Quantity = 0;
  int Percent = 0;  // of the port's maximum
  SeenAt At;
  friend bool operator==(const ProductReport&, const ProductReport&) = default;
};

// A keyed line of the sector's last display ("Planets", "Traders", ...), its continuation
// lines joined to it.
struct DisplayLine {
  std::string Key;
  std::string Text;
  friend bool operator==(const DisplayLine&, const DisplayLine&) = default;
};

// A density scan's figures for the sector.
struct DensityScan {
  int Density = 0;
  int WarpCount = 0;
  int NavHaz = 0;  // percent
  bool Anomaly = false;
  friend bool operator==(const DensityScan&, const DensityScan&) = default;
};

// The fighters a display shows in a sector.
struct Fighters {
  std::int64_t Count = 0;
  std::string Owner;  // "yours", a player's or a corporation's name
  std::string Mode;   // "Defensive", "Offensive", "Toll", ...
  friend bool operator==(const Fighters&, const Fighters&) = default;
};

// What a map of the later game knows of a sector beyond what every kind knows. Products
// are in the game's order: fuel ore, organics, equipment.
struct LaterSectorFacts {
  std::string Region;  // the display's "in" text ("The Federation.")
  std::string Beacon;
  std::string PortPattern;  // a letter a product, B buys and S sells ("BSB"); empty unknown
  bool StarDock = false;
  std::array<std::optional<ProductReport>, kProducts> Report;
  std::vector<int> PlottedWarps;  // warps out learned only from course plots
  std::vector<DisplayLine> Lines;
  // The hazards of the last display: none shown is nullopt.
  std::optional<Fighters> SectorFighters;
  std::optional<std::int64_t> Mines;
  std::optional<int> NavHaz;  // percent
  std::optional<DensityScan> Density;
  std::optional<SeenAt> Seen;  // the last sighting of any kind
  friend bool operator==(const LaterSectorFacts&, const LaterSectorFacts&) = default;
};

// One sector as a map holds it, in no file's layout. Texts are as the file stores them
// (code page 437 for the classic file), trailing spaces removed.
struct SectorView {
  int Sector = 0;  // 1 to the sector count
  KnownState State = KnownState::Unknown;
  std::optional<int> PortClass;   // 0 to 9; none for no port or nothing known
  std::string PortName;           // "None" where the classic display said so; empty unknown
  std::vector<int> Warps;         // as the display gave them, none below 1
  Boxed<LaterSectorFacts> Later;  // never for a classic file

  // A port of a known class with its name read.
  bool HasPort() const { return PortClass.has_value() && !PortName.empty(); }
  friend bool operator==(const SectorView&, const SectorView&) = default;
};

// What a read of the whole map takes of each sector beside its number and state: a kind
// of map that keeps each fact apart (the later game's) reads only these, and leaves the
// others empty; a classic file reads its records whole whatever is asked.
struct SectorFacts {
  bool Ports = false;    // class, name, and the later game's pattern and StarDock
  bool Warps = false;    // the warps, course plots' steps included
  bool Reports = false;  // the last port report per product
  bool Hazards = false;  // the last display's fighters, mines and NavHaz
  bool Rest = false;     // region, beacon, keyed lines, density scan, last sighting
  static constexpr SectorFacts All() { return {true, true, true, true, true}; }
};

// A sector's port as a search for ports asks it, without the rest of its view: 4000 whole
// views cost more to make than the search, and 4000 of these fit in 16 pages. Class is set
// where a port is known to stand: for the classic file a class with its name read, for the
// later game a class (a port known only from a dump has no name).
struct SectorPort {
  std::optional<int> Class;  // 0 to 9
  bool StarDock = false;     // class 9, or the later game's StarDock
  // The later game's stored pattern ("BSB"), empty when none; one longer than three
  // letters is cut to four, which keeps it as unfit for a pattern as it was.
  FixedText<kProducts + 1> Pattern;
  friend bool operator==(const SectorPort&, const SectorPort&) = default;
};

// The port of the view as a map of `later` kind tells it.
SectorPort PortOfView(const SectorView& sector, bool later);

// The statistics of a map, counted by its kind's rule.
struct MapStats {
  int Sectors = 0;                                        // in the universe
  std::array<std::int32_t, kPortClasses> PortsOfClass{};  // complete sectors with such a port
  std::int32_t PortsTotal = 0;
  std::int32_t Complete = 0;
  std::int32_t Seen = 0;
  std::int32_t Unknown() const { return Sectors - Complete - Seen; }
  friend bool operator==(const MapStats&, const MapStats&) = default;
};

// The known graph's input: every sector's state and the warps known out of it, all
// sectors' warps in one block, as a graph of 20,000 sectors wants them. The warps are as
// the file holds them: one past the sector count, back to the sector itself or given twice
// is the graph's to drop.
struct KnownWarps {
  std::vector<KnownState> States;   // sector n at n - 1
  std::vector<std::int32_t> Start;  // sector n's warps stand from Start[n - 1] to Start[n]
  std::vector<std::int32_t> Warps;
  // Beside Warps, 1 for a warp learned only from a course plot; empty when none was.
  std::vector<std::uint8_t> PlotOnly;

  int SectorCount() const { return static_cast<int>(States.size()); }
  // Sector n's warps, 1 <= n <= SectorCount().
  std::span<const std::int32_t> WarpsOf(int sector) const;
  bool IsPlotOnly(std::size_t warp_index) const {
    return warp_index < PlotOnly.size() && PlotOnly[warp_index] != 0;
  }
  friend bool operator==(const KnownWarps&, const KnownWarps&) = default;
};

// The warps known from the views: all warps of a complete sector, and the plotted ones of
// any sector (marked PlotOnly unless the display gave them too).
KnownWarps KnownWarpsOf(std::span<const SectorView> sectors);

}  // namespace quarnel
