// Databases for timing the commands, written into the current directory with a catalogue
// that names them, from a fixed seed so every run and machine sees the same universe.
//
//   commands_universe game NAME    4000 complete sectors of 6 or 7 warps each (mostly both
//                                  ways, as the game's are), ports of every class
//   commands_universe layers NAME  4000 complete sectors in layers of seven, each sector
//                                  warping to all seven of the next layer: from sector 1
//                                  to sector 3997 every one of 7^569 paths is shortest
//   commands_universe blank NAME   4000 blank records, for the analysis
//   commands_universe later FILE.db
//                                  a later game's map of 20,000 sectors, complete with
//                                  6 warps each but one in fifty seen only, ports of
//                                  every class 0 to 9 with their reports, and hazards in
//                                  some sectors
//
// Each classic call writes NAME.DAT and adds NAME to MapRef.Dat (creating it when missing);
// the later game's map is a new file of its own, named by its path.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/map_ref_entry.h"
#include "database/sector_record.h"
#include "database/sqlite_map_store.h"
#include "seeded_random.h"

namespace quarnel {
namespace {

using bench::Random;

const char* const kPortNames[] = {"Sol",           "Alpha Centauri",  "Rylos",        "Tau Ceti",
                                  "Nebula Point",  "Outer Rim Hub",   "Barnard",      "Sirius",
                                  "Vega Station",  "Kappa Market",    "Orion Spur",   "Draco",
                                  "Procyon Depot", "Epsilon Eridani", "Wolf Harbour", "Altair"};

using Table = std::vector<SectorRecord>;

SectorRecord CompleteRecord(Random& rng) {
  SectorRecord r;
  r.AllInfo = 1;
  const int port = rng.Below(10);
  if (port < 6) {
    r.PortClass = static_cast<std::uint8_t>(rng.Below(4));
    r.PortName = PortNameText::Padded(kPortNames[rng.Below(16)]);
  } else {
    r.PortName = PortNameText::Padded("None");
  }
  return r;
}

bool HasWarp(const SectorRecord& r, int to) {
  return std::find(r.Warps.begin(), r.Warps.end(), to) != r.Warps.end();
}

int WarpCount(const SectorRecord& r) {
  return static_cast<int>(std::count_if(r.Warps.begin(), r.Warps.end(), [](auto w) { return w; }));
}

void AddWarp(SectorRecord& r, int to) {
  const int n = WarpCount(r);
  if (n < 7) r.Warps[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(to);
}

// Each sector gets 6 or 7 warps; most are answered by a warp back, so that the map has
// the game's mix of two-way and one-way warps.
Table Game() {
  Random rng{20240612};
  Table table(kSectorCount);
  for (SectorRecord& r : table) r = CompleteRecord(rng);
  for (int s = 1; s <= kSectorCount; ++s) {
    SectorRecord& r = table[static_cast<std::size_t>(s - 1)];
    const int want = 6 + rng.Below(2);
    while (WarpCount(r) < want) {
      const int to = 1 + rng.Below(kSectorCount);
      if (to == s || HasWarp(r, to)) continue;
      AddWarp(r, to);
      SectorRecord& back = table[static_cast<std::size_t>(to - 1)];
      if (rng.Below(10) < 8 && !HasWarp(back, s) && WarpCount(back) < 6) AddWarp(back, s);
    }
  }
  return table;
}

Table Layers() {
  Random rng{20240613};
  constexpr int kWidth = 7;
  constexpr int kLayers = kSectorCount / kWidth;  // 571: sectors 1..3997
  Table table(kSectorCount);
  for (int s = 1; s <= kSectorCount; ++s) {
    SectorRecord& r = table[static_cast<std::size_t>(s - 1)];
    r = CompleteRecord(rng);
    const int layer = (s - 1) / kWidth;
    // The last layer and the three sectors after it lead back to the first layer.
    const int next = layer + 1 < kLayers ? (layer + 1) * kWidth + 1 : 1;
    for (int k = 0; k < kWidth; ++k)
      r.Warps[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(next + (k * 3) % kWidth);
  }
  return table;
}

Table Blank() {
  return Table(kSectorCount, BlankSectorRecord());
}

void WriteAll(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

void WriteDatabase(const std::string& name, const Table& table) {
  std::vector<std::uint8_t> bytes;
  for (const SectorRecord& r : table) {
    const SectorBytes b = EncodeSectorRecord(r);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  WriteAll(name + ".DAT", bytes);
}

void AddToCatalogue(const std::string& name, const std::string& description) {
  std::vector<std::uint8_t> bytes;
  if (std::filesystem::exists(kCatalogueFileName)) {
    std::ifstream in(kCatalogueFileName, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bytes.resize(kMapRefEntrySize * kCatalogueSlots);
  for (int slot = 0; slot < kCatalogueSlots; ++slot) {
    auto at = std::span(bytes)
                  .subspan(static_cast<std::size_t>(slot) * kMapRefEntrySize)
                  .first<kMapRefEntrySize>();
    MapRefEntry entry = DecodeMapRefEntry(at);
    if (entry.InUse != 0 && entry.FileName != name) continue;
    entry.InUse = 1;
    entry.FileName = name;
    entry.Description = description;
    const MapRefBytes encoded = EncodeMapRefEntry(entry);
    std::copy(encoded.begin(), encoded.end(), at.begin());
    break;
  }
  WriteAll(kCatalogueFileName, bytes);
}

constexpr int kLaterSectors = 20000;
constexpr const char* kPatterns[] = {"BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};

// Mostly trading ports of classes 1 to 8, a few special ports (0) and StarDocks (9), as a
// universe of the game has them.
int LaterPortClass(Random& rng) {
  const int roll = rng.Below(100);
  return roll < 2 ? 0 : roll < 3 ? 9 : 1 + rng.Below(8);
}

void AddLaterPort(sqlite_map::SqliteMapStore& map, Random& rng, int sector, const SeenAt& at) {
  const int port_class = LaterPortClass(rng);
  const bool trades = port_class >= 1 && port_class <= 8;
  const std::string pattern = trades ? kPatterns[port_class - 1] : "";
  map.SetPort(
      sector,
      sqlite_map::PortFacts{kPortNames[rng.Below(16)], port_class, pattern, port_class == 9}, at);
  if (!trades) return;
  for (int product = 0; product < kProducts; ++product)
    map.SetPortReport(sector, product,
                      ProductReport{pattern[static_cast<std::size_t>(product)] == 'B',
                                    100 * (1 + rng.Below(30)), 1 + rng.Below(100), at});
}

// Fighters, mines or NavHaz in about one sector of twenty, for path --avoid-hazards.
sqlite_map::DisplayFacts LaterDisplay(Random& rng) {
  sqlite_map::DisplayFacts display;
  display.Region = "uncharted space.";
  if (rng.OneIn(10)) display.Lines.push_back({"Planets", "(M) Terra"});
  const int hazard = rng.Below(60);
  if (hazard == 0) display.SectorFighters = Fighters{20 + rng.Below(500), "Rogue", "Defensive"};
  if (hazard == 1) display.Mines = 1 + rng.Below(10);
  if (hazard == 2) display.NavHaz = 1 + rng.Below(20);
  return display;
}

void WriteLater(const std::string& path) {
  Random rng{20270102};
  sqlite_map::SqliteMapStore map = sqlite_map::SqliteMapStore::Create(path, kLaterSectors);
  map.BeginBatch();
  std::vector<int> warps;
  for (int s = 1; s <= kLaterSectors; ++s) {
    const SeenAt at{"bench.log", s, "12:00:00"};
    warps.clear();
    while (warps.size() < 6) {
      const int to = 1 + rng.Below(kLaterSectors);
      if (to != s && std::find(warps.begin(), warps.end(), to) == warps.end()) warps.push_back(to);
    }
    // One sector in fifty seen without its warps, for nearest --unexplored to find.
    if (rng.OneIn(50))
      map.MarkSeen(s, at);
    else
      map.SetComplete(s, warps, sqlite_map::WarpSource::kDisplay, at);
    map.SetDisplay(s, LaterDisplay(rng), at);
    if (rng.Below(2) == 0) AddLaterPort(map, rng, s, at);
  }
  map.CommitBatch();
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  using namespace quarnel;
  if (argc != 3) {
    std::fprintf(stderr, "usage: commands_universe game|layers|blank NAME | later FILE.db\n");
    return 2;
  }
  const std::string kind = argv[1], name = argv[2];
  try {
    if (kind == "later") {
      WriteLater(name);
      return 0;
    }
    if (kind == "game")
      WriteDatabase(name, Game());
    else if (kind == "layers")
      WriteDatabase(name, Layers());
    else if (kind == "blank")
      WriteDatabase(name, Blank());
    else
      throw std::runtime_error("unknown universe " + kind);
    AddToCatalogue(name, "Benchmark " + kind);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "commands_universe: %s\n", e.what());
    return 1;
  }
  return 0;
}
