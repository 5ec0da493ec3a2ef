#include "commands/warp_data.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <tuple>

namespace quarnel {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr char kEndOfFile = 26;
constexpr std::size_t kRecordWarps = std::tuple_size_v<decltype(SectorRecord::Warps)>;

// The lines that hold no sector, compared after the spaces around them are removed.
constexpr std::string_view kOtherLines[] = {":", "", ": ENDINTERROG"};

bool IsSector(int value) {
  return value >= 1 && value <= kSectorCount;
}

// The warps a sector exports: its slots of 1 to 4000, in order, at most six.
std::vector<int> ExportedWarps(const SectorRecord& record) {
  std::vector<int> warps;
  for (const std::int16_t warp : record.Warps) {
    if (IsSector(warp) && warps.size() < kWarpDataExportWarps) warps.push_back(warp);
  }
  return warps;
}

void AppendLine(std::string& out, int sector, const std::vector<int>& warps) {
  std::string field = std::to_string(sector);
  for (const int warp : warps) {
    field.resize(kWarpDataField, ' ');
    out += field;
    field = std::to_string(warp);
  }
  out += field;
  out += kCrLf;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

// The fields of a line, separated by runs of spaces (tabs too).
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    if (at > start) fields.push_back(line.substr(start, at - start));
  }
  return fields;
}

// The field as a sector number, 0 when it is none: decimal digits only, 1 to 4000.
int SectorNumber(std::string_view field) {
  if (field.empty() ||
      !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return 0;
  return IsSector(value) ? value : 0;
}

// The lines of the file by the capture logs' rules: a line ends at CR, CR LF or LF, and
// character 26 ends the file.
std::vector<std::string_view> Lines(std::string_view bytes) {
  if (const std::size_t end = bytes.find(kEndOfFile); end != std::string_view::npos) {
    bytes = bytes.substr(0, end);
  }
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t stop = std::min(bytes.find_first_of("\r\n", at), bytes.size());
    lines.push_back(bytes.substr(at, stop - at));
    at = stop + 1;
    if (stop < bytes.size() && bytes[stop] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return lines;
}

WarpDataLine SectorLine(int number, const std::vector<std::string_view>& fields) {
  WarpDataLine line;
  line.LineNumber = number;
  line.Sector = SectorNumber(fields.front());
  if (line.Sector == 0) throw WarpDataError(number);
  for (std::size_t k = 1; k < fields.size(); ++k) {
    const int warp = SectorNumber(fields[k]);
    if (warp != 0 && line.Warps.size() < kRecordWarps) {
      line.Warps.push_back(static_cast<std::int16_t>(warp));
    }
  }
  return line;
}

}  // namespace

std::string WarpDataText(std::span<const SectorRecord> records) {
  std::string out = ":\r\n";
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    const SectorRecord& record = records[static_cast<std::size_t>(sector - 1)];
    if (!IsComplete(record)) continue;
    const std::vector<int> warps = ExportedWarps(record);
    if (!warps.empty()) AppendLine(out, sector, warps);
  }
  out += ":\r\n";
  return out;
}

WarpDataError::WarpDataError(int line)
    : std::runtime_error("line " + std::to_string(line) +
                         " does not begin with a sector number from 1 to 4000"),
      line_(line) {}

WarpData ParseWarpData(std::string_view bytes) {
  WarpData data;
  int number = 0;
  for (const std::string_view raw : Lines(bytes)) {
    ++number;
    const std::string_view line = Trimmed(raw);
    if (std::find(std::begin(kOtherLines), std::end(kOtherLines), line) != std::end(kOtherLines)) {
      ++data.OtherLines;
      continue;
    }
    data.Sectors.push_back(SectorLine(number, Fields(line)));
  }
  return data;
}

WarpDataMerge MergeWarpData(const WarpData& data, std::span<SectorRecord> records) {
  WarpDataMerge merge;
  merge.Skipped = data.OtherLines;
  for (const WarpDataLine& line : data.Sectors) {
    SectorRecord& record = records[static_cast<std::size_t>(line.Sector - 1)];
    if (IsComplete(record) || line.Warps.empty()) {
      ++merge.Skipped;
      continue;
    }
    record.Warps = {};
    std::copy(line.Warps.begin(), line.Warps.end(), record.Warps.begin());
    record.AllInfo = 1;
    ++merge.Completed;
    merge.Changed.push_back(line.Sector);
  }
  return merge;
}

}  // namespace quarnel
