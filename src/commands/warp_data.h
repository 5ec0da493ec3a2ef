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

#include "database/map_database.h"
#include "database/sector_record.h"

namespace quarnel {

// The other helpers read six warps a sector; a seventh is left out of the export.
inline constexpr std::size_t kWarpDataExportWarps = 6;
// Each number but a line's last is left-aligned in a field one wider than "4000".
inline constexpr std::size_t kWarpDataField = 5;

// The export of a map's sectors: every complete sector with at least one warp of 1 to
// `universe` (the map's sector count), its warps in the database's order (of the universe
// only, at most six). A field is one wider than the universe's largest number: five for
// a classic file's 4000, as kWarpDataField says.
std::string WarpDataText(std::span<const SectorView> sectors, int universe = kSectorCount);

// One sector line of a warp-data file.
struct WarpDataLine {
  int LineNumber = 0;  // from 1
  int Sector = 0;
  // The line's warps of 1 to the reader's largest sector in the order given, at most the
  // seven a record holds.
  std::vector<std::int32_t> Warps;
  friend bool operator==(const WarpDataLine&, const WarpDataLine&) = default;
};

// What a warp-data file can give a database, however long the file: for each sector the
// first line with a usable warp (a later line of that sector finds it complete), so it
// never holds more than kSectorCount lines.
struct WarpData {
  std::vector<WarpDataLine> Sectors;  // in the order of the file
  // Lines that can change no record: ":", blank and ": ENDINTERROG" lines, port reports
  // (a field with "%"), lines without a usable warp, later lines of a sector.
  int OtherLines = 0;
};

// A line the database cannot take: its first field is not a sector number from 1 to 4000,
// a warp is above 4000, or it is too long to be warp data.
class WarpDataError : public std::runtime_error {
 public:
  WarpDataError(int line, const std::string& why);
  int line() const { return line_; }

 private:
  int line_;
};

// Reads a warp-data file a piece at a time, in pieces of any size. Lines end as in capture
// logs (CR LF, LF or CR; character 26 ends the file). Lines that are ":", blank or
// ": ENDINTERROG" (how the game's own computer dump ends) are passed over, and so is a
// computer port report (a line with a "%" field); every other line is a sector number
// followed by warp numbers separated by spaces: a warp above 4000 is a WarpDataError, and
// other warp fields that are not a number of 1 to 4000 are ignored. The first bad line
// throws, so a caller that reads before it writes never writes part of a broken file.
class WarpDataReader {
 public:
  // The longest line kept; a longer one is no warp data.
  static constexpr std::size_t kLongestLine = 1024;

  // Sectors and warps of 1 to `most`: a classic file's 4000, or the 65,535 a map of the
  // later game grows to (where "4000" stands above, read `most`).
  explicit WarpDataReader(int most = kSectorCount)
      : most_(most), taken_(static_cast<std::size_t>(most) + 1) {}

  void Feed(std::string_view bytes);
  // The last line, if it had no line end; then what was read.
  WarpData Finish();

 private:
  void Line(std::string_view line);

  int most_;
  WarpData data_;
  std::vector<bool> taken_;
  std::vector<std::string_view> fields_;  // the current line's, its room kept
  std::string partial_;                   // a line not yet ended
  int number_ = 0;
  bool pending_lf_ = false;  // a CR ended the last piece: a LF first in the next is its pair
  bool ended_ = false;       // character 26 was read
};

// A whole warp-data file at once.
WarpData ParseWarpData(std::string_view bytes, int most = kSectorCount);

struct WarpDataMerge {
  int Completed = 0;  // sectors that became complete
  // Lines that changed nothing: ":", blank and ": ENDINTERROG" lines, lines of sectors
  // complete already, lines without a usable warp. Completed + Skipped is every line.
  int Skipped = 0;
  std::vector<int> Changed;  // the sectors that became complete, in the order of the lines
};

// Merges the lines into a map's sectors (sector n at n - 1), in the order of the file. A
// sector that is complete already is left as it is; otherwise its warps become the line's
// warps and it becomes complete, its port kept. A line without a usable warp changes
// nothing. A line of a sector beyond the map's is a WarpDataError, before any sector is
// changed.
WarpDataMerge MergeWarpData(const WarpData& data, std::span<SectorView> sectors);

}  // namespace quarnel
