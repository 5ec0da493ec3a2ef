// The speed of the whole map picture: a generated universe of 4000 sectors, every one
// complete with 6 or 7 warps (mostly pairs both ways, some one way; ports of every class),
// drawn as SVG through Graphviz (sfdp), and its DOT export for comparison.
//
//   map_bench --generate FILE     writes the universe's database file and stops
//   map_bench [benchmark options]
//
// Reported beside the time: the nodes and lines drawn and the bytes of the SVG.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "commands/known_graph.h"
#include "commands/map_graph.h"
#include "commands/map_render.h"
#include "commands/map_selection.h"
#include "database/sector_record.h"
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
SectorTable GenerateUniverse() {
  Random random{kSeed};
  SectorTable table(kSectorCount, BlankSectorRecord());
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

void BM_WholeMapSvg(benchmark::State& state) {
  const SectorTable universe = GenerateUniverse();
  std::size_t bytes = 0, nodes = 0, lines = 0;
  for (auto _ : state) {
    const KnownGraph graph(universe);
    const MapGraph map = BuildMapGraph(universe, graph, WholeMapSelection(universe));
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

void BM_WholeMapDot(benchmark::State& state) {
  const SectorTable universe = GenerateUniverse();
  for (auto _ : state) {
    const KnownGraph graph(universe);
    const std::string dot = MapDotText(BuildMapGraph(universe, graph, WholeMapSelection(universe)));
    benchmark::DoNotOptimize(dot.data());
  }
}
BENCHMARK(BM_WholeMapDot)->Unit(benchmark::kMillisecond);

int Generate(const char* file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const SectorRecord& record : GenerateUniverse()) {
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
