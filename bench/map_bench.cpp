// The speed of the map pictures: a generated universe of 4000 sectors, every one complete
// with 6 or 7 warps (mostly pairs both ways, some one way; ports of every class), drawn
// whole as SVG and as PNG through Graphviz, and its DOT export for comparison; and parts of
// it of a growing number of sectors (the nearest to sector 1, either way) laid out by neato
// and by sfdp, which shows where one engine should hand over to the other.
//
//   map_bench --generate FILE     writes the universe's database file and stops
//   map_bench [benchmark options]
//
// Reported beside the time: the nodes and lines drawn and the bytes of the SVG.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "commands/map_graph.h"
#include "commands/map_render.h"
#include "database/classic_map_database.h"
#include "database/sector_record.h"
#include "map/known_graph.h"
#include "map/map_selection.h"
#include "seeded_random.h"

namespace quarnel {
namespace {

using bench::Random;

constexpr std::uint64_t kSeed = 20240614;
constexpr int kMaxWarps = 7;

bool Holds(const SectorRecord& record, int sector) {
  for (const std::int16_t warp : record.Warps)
    if (warp == sector) return true;
  return false;
}

int WarpCount(const SectorRecord& record) {
  int count = 0;
  while (count < kMaxWarps && record.Warps[static_cast<std::size_t>(count)] != 0) ++count;
  return count;
}

void AddWarp(SectorRecord& record, int to) {
  record.Warps[static_cast<std::size_t>(WarpCount(record))] = static_cast<std::int16_t>(to);
}

// Every sector complete with 6 or 7 warps; nine in ten warps have a warp back.
std::vector<SectorRecord> GenerateRecords() {
  Random random{kSeed};
  std::vector<SectorRecord> table(kSectorCount, BlankSectorRecord());
  for (int s = 1; s <= kSectorCount; ++s) {
    SectorRecord& record = table[static_cast<std::size_t>(s - 1)];
    record.AllInfo = 1;
    const int kind = random.Below(100);
    record.PortClass = kind < 2 ? 0 : kind < 27 ? 1 : kind < 52 ? 2 : kind < 77 ? 3 : kNoPortClass;
    record.PortName = PortNameText::Padded(
        record.PortClass == kNoPortClass ? "None" : "Port " + std::to_string(s));
  }
  for (int s = 1; s <= kSectorCount; ++s) {
    SectorRecord& record = table[static_cast<std::size_t>(s - 1)];
    const int target = 6 + random.Below(2);
    while (WarpCount(record) < target) {
      const int t = 1 + random.Below(kSectorCount);
      SectorRecord& other = table[static_cast<std::size_t>(t - 1)];
      if (t == s || Holds(record, t)) continue;
      AddWarp(record, t);
      if (random.Below(10) < 9 && WarpCount(other) < kMaxWarps && !Holds(other, s))
        AddWarp(other, s);
    }
  }
  return table;
}

// The records as the front door gives them.
std::vector<SectorView> GenerateUniverse() {
  const std::vector<SectorRecord> records = GenerateRecords();
  std::vector<SectorView> views;
  for (int s = 1; s <= kSectorCount; ++s)
    views.push_back(ViewOfRecord(s, records[static_cast<std::size_t>(s - 1)]));
  return views;
}

void BM_WholeMapSvg(benchmark::State& state) {
  const std::vector<SectorView> universe = GenerateUniverse();
  std::size_t bytes = 0, nodes = 0, lines = 0;
  for (auto _ : state) {
    const KnownGraph graph(universe);
    const MapGraph map = BuildMapGraph(universe, graph, WholeMapSelection(graph));
    const std::string svg = RenderMapPicture(map, PictureFormat::Svg);
    benchmark::DoNotOptimize(svg.data());
    bytes = svg.size();
    nodes = map.Nodes.size();
    lines = map.Edges.size();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WholeMapSvg)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WholeMapPng(benchmark::State& state) {
  const std::vector<SectorView> universe = GenerateUniverse();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const KnownGraph graph(universe);
    MapGraph map = BuildMapGraph(universe, graph, WholeMapSelection(graph));
    LimitPictureSize(map, kDefaultPictureSize);
    const std::string png = RenderMapPicture(map, PictureFormat::Png);
    benchmark::DoNotOptimize(png.data());
    bytes = png.size();
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WholeMapPng)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first `count` sectors a breadth-first search from sector 1 reaches over warps either
// way: a neighbourhood as --around draws it, of a chosen size.
MapSelection Nearest(const KnownGraph& graph, std::size_t count) {
  std::vector<bool> reached(kSectorCount + 1, false);
  std::deque<int> queue{1};
  reached[1] = true;
  MapSelection selection;
  while (!queue.empty() && selection.Sectors.size() < count) {
    const int sector = queue.front();
    queue.pop_front();
    selection.Sectors.push_back(sector);
    for (const auto& next : {graph.WarpsOut(sector), graph.WarpsIn(sector)}) {
      for (const std::int32_t to : next) {
        if (reached[static_cast<std::size_t>(to)]) continue;
        reached[static_cast<std::size_t>(to)] = true;
        queue.push_back(to);
      }
    }
  }
  std::sort(selection.Sectors.begin(), selection.Sectors.end());
  selection.Marked = {1};
  return selection;
}

// A part of the map of state.range(0) sectors, laid out by the engine given and drawn as SVG.
void LayoutBySize(benchmark::State& state, const char* engine) {
  const std::vector<SectorView> universe = GenerateUniverse();
  const KnownGraph graph(universe);
  MapGraph map =
      BuildMapGraph(universe, graph, Nearest(graph, static_cast<std::size_t>(state.range(0))));
  map.Layout = engine;
  for (MapAttribute& attribute : map.GraphAttributes)
    if (attribute.Name == "layout") attribute.Value = engine;
  for (auto _ : state) {
    const std::string svg = RenderMapPicture(map, PictureFormat::Svg);
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["nodes"] = static_cast<double>(map.Nodes.size());
  state.counters["lines"] = static_cast<double>(map.Edges.size());
}
void BM_Neato(benchmark::State& state) {
  LayoutBySize(state, "neato");
}
void BM_Sfdp(benchmark::State& state) {
  LayoutBySize(state, "sfdp");
}
BENCHMARK(BM_Neato)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(400)
    ->Arg(600)
    ->Arg(800)
    ->Arg(1200);
BENCHMARK(BM_Sfdp)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(400)
    ->Arg(600)
    ->Arg(800)
    ->Arg(1200);

void BM_WholeMapDot(benchmark::State& state) {
  const std::vector<SectorView> universe = GenerateUniverse();
  for (auto _ : state) {
    const KnownGraph graph(universe);
    const std::string dot = MapDotText(BuildMapGraph(universe, graph, WholeMapSelection(graph)));
    benchmark::DoNotOptimize(dot.data());
  }
}
BENCHMARK(BM_WholeMapDot)->Unit(benchmark::kMillisecond);

int Generate(const char* file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const SectorRecord& record : GenerateRecords()) {
    const SectorBytes bytes = EncodeSectorRecord(record);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  return out ? 0 : 1;
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) return quarnel::Generate(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
