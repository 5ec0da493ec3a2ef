// Random bytes read as another helper's warp-data file: the reader either names a bad line
// that exists or gives sector lines of 1 to 4000 with at most seven warps of 1 to 4000; the
// merge into a blank database accounts for every line; and what it made complete exports to
// a text that reads back to the same warps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "commands/warp_data.h"
#include "database/classic_map_database.h"

using namespace quarnel;

namespace {

bool InRange(int n) {
  return n >= 1 && n <= kSectorCount;
}

void CheckLines(const WarpData& data) {
  int previous = 0;
  for (const WarpDataLine& line : data.Sectors) {
    if (line.LineNumber <= previous || !InRange(line.Sector) || line.Warps.size() > 7) std::abort();
    for (const std::int32_t warp : line.Warps)
      if (!InRange(warp)) std::abort();
    previous = line.LineNumber;
  }
}

// A blank database as the front door gives it.
std::vector<SectorView> BlankMap() {
  std::vector<SectorView> sectors;
  sectors.reserve(kSectorCount);
  for (int sector = 1; sector <= kSectorCount; ++sector)
    sectors.push_back(ViewOfRecord(sector, BlankSectorRecord()));
  return sectors;
}

// The warps the warp data keeps of a sector: its first six.
std::span<const int> Kept(const SectorView& sector) {
  return std::span(sector.Warps).first(std::min(sector.Warps.size(), kWarpDataExportWarps));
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

  std::vector<SectorView> table = BlankMap();
  const WarpDataMerge merge = MergeWarpData(data, table);
  const int lines = static_cast<int>(data.Sectors.size()) + data.OtherLines;
  if (merge.Completed + merge.Skipped != lines) std::abort();
  if (merge.Completed != static_cast<int>(merge.Changed.size())) std::abort();

  std::vector<SectorView> again = BlankMap();
  const WarpDataMerge back = MergeWarpData(ParseWarpData(WarpDataText(table)), again);
  if (back.Completed != merge.Completed) std::abort();
  for (std::size_t r = 0; r < table.size(); ++r) {
    const std::span<const int> made = Kept(table[r]);
    const std::span<const int> read = Kept(again[r]);
    if (!std::equal(made.begin(), made.end(), read.begin(), read.end())) std::abort();
  }
  return 0;
}
