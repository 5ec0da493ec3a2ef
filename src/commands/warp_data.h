// The warp data that every helper of the game reads and writes: between a first and a last
// line of ":", one line per complete sector with its number and its warps, CR LF. Written
// from the records; read back into the sector lines it holds; merged into records by the
// rule a join keeps, so that what a database already holds complete stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/sector_record.h"

namespace quarnel {

// The other helpers read six warps a sector; a seventh is left out of the export.
inline constexpr std::size_t kWarpDataExportWarps = 6;
// Each number but a line's last is left-aligned in a field one wider than "4000".
inline constexpr std::size_t kWarpDataField = 5;

// The export of kSectorCount records (sector n at n - 1): every complete sector with at
// least one warp of 1 to 4000, its warps in slot order (1 to 4000 only, at most six).
std::string WarpDataText(std::span<const SectorRecord> records);

// One sector line of a warp-data file.
struct WarpDataLine {
  int LineNumber = 0;  // from 1
  int Sector = 0;
  // The line's warps of 1 to 4000 in the order given, at most the seven a record holds.
  std::vector<std::int16_t> Warps;
  friend bool operator==(const WarpDataLine&, const WarpDataLine&) = default;
};

struct WarpData {
  std::vector<WarpDataLine> Sectors;
  int OtherLines = 0;  // ":", blank and ": ENDINTERROG" lines
};

// A line whose first field is not a sector number from 1 to 4000.
class WarpDataError : public std::runtime_error {
 public:
  explicit WarpDataError(int line);
  int line() const { return line_; }

 private:
  int line_;
};

// Reads a whole warp-data file. Lines end as in capture logs (CR LF, LF or CR; character
// 26 ends the file). Lines that are ":", blank or ": ENDINTERROG" (how the game's own
// computer dump ends) are passed over; every other line is a sector number followed by
// warp numbers separated by spaces, and a warp field that is not a number of 1 to 4000 is
// ignored. The first bad line throws WarpDataError, so a caller that parses before it
// writes never writes part of a broken file.
WarpData ParseWarpData(std::string_view bytes);

struct WarpDataMerge {
  int Completed = 0;  // sectors that became complete
  // Lines that changed nothing: ":", blank and ": ENDINTERROG" lines, lines of sectors
  // complete already, lines without a usable warp. Completed + Skipped is every line.
  int Skipped = 0;
  std::vector<int> Changed;  // the sectors that became complete, in the order of the lines
};

// Merges the lines into kSectorCount records, in the order of the file. A sector that is
// complete already is left as it is; otherwise its warps become the line's warps (the
// slots after them 0) and it becomes complete, its port kept. A line without a usable warp
// changes nothing.
WarpDataMerge MergeWarpData(const WarpData& data, std::span<SectorRecord> records);

}  // namespace quarnel
