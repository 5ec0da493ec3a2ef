#include "commands/warp_data.h"

#include <algorithm>
#include <array>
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

// The warps a sector exports: those of the universe, in order, at most six.
std::vector<int> ExportedWarps(const SectorView& sector, int universe) {
  std::vector<int> warps;
  for (const int warp : sector.Warps) {
    if (warp >= 1 && warp <= universe && warps.size() < kWarpDataExportWarps) warps.push_back(warp);
  }
  return warps;
}

void AppendLine(std::string& out, int sector, const std::vector<int>& warps, std::size_t width) {
  std::string field = std::to_string(sector);
  for (const int warp : warps) {
    field.resize(width, ' ');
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
// Into `fields`, which keeps its room from line to line: a file of millions of lines then
// allocates nothing per line.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    if (at > start) fields.push_back(line.substr(start, at - start));
  }
}

bool IsDigits(std::string_view field) {
  return !field.empty() &&
         std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The field as a number of digits only, capped just above `most` so that no digits
// overflow; -1 for any other field.
int FieldNumber(std::string_view field, int most) {
  if (!IsDigits(field)) return -1;
  field.remove_prefix(std::min(field.find_first_not_of('0'), field.size()));
  if (field.size() > std::to_string(most).size()) return most + 1;
  int value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

bool IsPortReport(const std::vector<std::string_view>& fields) {
  return std::any_of(fields.begin(), fields.end(),
                     [](std::string_view field) { return field.find('%') != field.npos; });
}

// A sector line as read, before anything is kept of it.
struct SectorFields {
  int Sector = 0;
  std::array<std::int32_t, kRecordWarps> Warps{};
  std::size_t Count = 0;
};

SectorFields SectorLine(int number, const std::vector<std::string_view>& fields, int most) {
  SectorFields line;
  const std::string top = std::to_string(most);
  line.Sector = FieldNumber(fields.front(), most);
  if (line.Sector < 1 || line.Sector > most)
    throw WarpDataError(number, "does not begin with a sector number from 1 to " + top);
  for (std::size_t k = 1; k < fields.size(); ++k) {
    const int warp = FieldNumber(fields[k], most);
    if (warp > most)
      throw WarpDataError(number, "has a warp above " + top + " (" + std::string(fields[k]) + ")");
    if (warp >= 1 && line.Count < kRecordWarps) line.Warps[line.Count++] = warp;
  }
  return line;
}

}  // namespace

std::string WarpDataText(std::span<const SectorView> sectors, int universe) {
  const std::size_t width = std::to_string(universe).size() + 1;
  std::string out = ":\r\n";
  for (const SectorView& sector : sectors) {
    if (sector.State != KnownState::Complete) continue;
    const std::vector<int> warps = ExportedWarps(sector, universe);
    if (!warps.empty()) AppendLine(out, sector.Sector, warps, width);
  }
  out += ":\r\n";
  return out;
}

WarpDataError::WarpDataError(int line, const std::string& why)
    : std::runtime_error("line " + std::to_string(line) + " " + why), line_(line) {}

void WarpDataReader::Line(std::string_view raw) {
  ++number_;
  const std::string_view line = Trimmed(raw);
  if (std::find(std::begin(kOtherLines), std::end(kOtherLines), line) != std::end(kOtherLines)) {
    ++data_.OtherLines;
    return;
  }
  SplitFields(line, fields_);
  if (IsPortReport(fields_)) {
    ++data_.OtherLines;
    return;
  }
  const SectorFields sector = SectorLine(number_, fields_, most_);
  const auto at = static_cast<std::size_t>(sector.Sector);
  if (sector.Count == 0 || taken_[at]) {
    ++data_.OtherLines;
    return;
  }
  taken_[at] = true;
  data_.Sectors.push_back(
      {number_, sector.Sector, {sector.Warps.begin(), sector.Warps.begin() + sector.Count}});
}

void WarpDataReader::Feed(std::string_view bytes) {
  while (!bytes.empty() && !ended_) {
    if (pending_lf_ && bytes.front() == '\n') bytes.remove_prefix(1);
    pending_lf_ = false;
    const std::size_t stop = bytes.find_first_of(std::string_view("\r\n\x1A", 3));
    const std::string_view piece = bytes.substr(0, stop);
    if (partial_.size() + piece.size() > kLongestLine)
      throw WarpDataError(number_ + 1, "is too long for warp data");
    if (stop == std::string_view::npos) {
      partial_.append(piece);
      return;
    }
    const char end = bytes[stop];
    // Character 26 ends the file; what stands before it on its line is its last line.
    const bool last = end == kEndOfFile;
    if (!partial_.empty()) {
      partial_.append(piece);
      Line(partial_);
      partial_.clear();
    } else if (!last || !piece.empty()) {
      Line(piece);
    }
    if (last) {
      ended_ = true;
      return;
    }
    bytes.remove_prefix(stop + 1);
    pending_lf_ = end == '\r';
  }
}

WarpData WarpDataReader::Finish() {
  if (!partial_.empty()) Line(partial_);
  partial_.clear();
  return std::move(data_);
}

WarpData ParseWarpData(std::string_view bytes, int most) {
  WarpDataReader reader(most);
  reader.Feed(bytes);
  return reader.Finish();
}

WarpDataMerge MergeWarpData(const WarpData& data, std::span<SectorView> sectors) {
  WarpDataMerge merge;
  merge.Skipped = data.OtherLines;
  // The file is read before the database says its count: a smaller universe than the warp
  // data's 4000 refuses a line beyond it before any sector is changed.
  for (const WarpDataLine& line : data.Sectors)
    if (static_cast<std::size_t>(line.Sector) > sectors.size())
      throw WarpDataError(line.LineNumber, "does not begin with a sector number from 1 to " +
                                               std::to_string(sectors.size()));
  for (const WarpDataLine& line : data.Sectors) {
    SectorView& sector = sectors[static_cast<std::size_t>(line.Sector - 1)];
    if (sector.State == KnownState::Complete || line.Warps.empty()) {
      ++merge.Skipped;
      continue;
    }
    sector.Warps.assign(line.Warps.begin(), line.Warps.end());
    sector.State = KnownState::Complete;
    ++merge.Completed;
    merge.Changed.push_back(line.Sector);
  }
  return merge;
}

}  // namespace quarnel
