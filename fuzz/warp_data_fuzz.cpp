// Random bytes read as another helper's warp-data file: the reader either names a bad line
// that exists or gives sector lines of 1 to 4000 with at most seven warps of 1 to 4000; the
// merge into a blank database accounts for every line; and what it made complete exports to
// a text that reads back to the same warps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/known_graph.h"
#include "commands/warp_data.h"

using namespace quarnel;

namespace {

bool InRange(int n) {
  return n >= 1 && n <= kSectorCount;
}

void CheckLines(const WarpData& data) {
  int previous = 0;
  for (const WarpDataLine& line : data.Sectors) {
    if (line.LineNumber <= previous || !InRange(line.Sector) || line.Warps.size() > 7) std::abort();
    for (const std::int16_t warp : line.Warps)
      if (!InRange(warp)) std::abort();
    previous = line.LineNumber;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  WarpData data;
  try {
    data = ParseWarpData(input);
  } catch (const WarpDataError& e) {
    if (e.line() < 1 || static_cast<std::size_t>(e.line()) > size) std::abort();
    return 0;
  }
  CheckLines(data);

  SectorTable table(kSectorCount, BlankSectorRecord());
  const WarpDataMerge merge = MergeWarpData(data, table);
  const int lines = static_cast<int>(data.Sectors.size()) + data.OtherLines;
  if (merge.Completed + merge.Skipped != lines) std::abort();
  if (merge.Completed != static_cast<int>(merge.Changed.size())) std::abort();

  SectorTable again(kSectorCount, BlankSectorRecord());
  const WarpDataMerge back = MergeWarpData(ParseWarpData(WarpDataText(table)), again);
  if (back.Completed != merge.Completed) std::abort();
  for (std::size_t r = 0; r < table.size(); ++r) {
    for (std::size_t k = 0; k < kWarpDataExportWarps; ++k)
      if (table[r].Warps[k] != again[r].Warps[k]) std::abort();
  }
  return 0;
}
