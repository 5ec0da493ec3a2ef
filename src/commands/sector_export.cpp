#include "commands/sector_export.h"

#include <string_view>
#include <vector>

#include "commands/sector_format.h"

namespace quarnel {

namespace {

constexpr std::string_view kCsvHeader =
    "sector,state,port_class,port_name,warp1,warp2,warp3,warp4,warp5,warp6,warp7\r\n";
constexpr std::size_t kCsvWarpColumns = 7;
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

void AppendCsvRow(std::string& out, int sector, const SectorRecord& record) {
  out += std::to_string(sector);
  out += ',';
  out += StateName(StateOf(record));
  out += ',';
  if (const auto port = PortOf(record)) {
    out += std::to_string(port->Class);
    out += ',';
    out += CsvField(port->Name);
  } else {
    out += ',';
  }
  const std::vector<int> warps = StoredWarps(record);
  for (std::size_t k = 0; k < kCsvWarpColumns; ++k) {
    out += ',';
    if (k < warps.size()) out += std::to_string(warps[k]);
  }
  out += "\r\n";
}

}  // namespace

CommandJson SectorsDocument(std::span<const SectorRecord> records) {
  CommandJson document = JsonObject(3);
  document["format"] = "quarnel-sectors";
  document["version"] = 1;
  CommandJson& sectors = document["sectors"] = JsonArray(kSectorCount);
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    sectors.push_back(SectorJson(sector, records[static_cast<std::size_t>(sector - 1)]));
  }
  return document;
}

JsonString SectorsJsonText(std::span<const SectorRecord> records) {
  return JsonText(SectorsDocument(records));
}

std::string SectorsCsvText(std::span<const SectorRecord> records) {
  std::string out(kCsvHeader);
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    AppendCsvRow(out, sector, records[static_cast<std::size_t>(sector - 1)]);
  }
  return out;
}

std::string CsvField(std::string_view text) {
  // A spreadsheet takes a cell that begins so as a formula: the ' keeps it text.
  const bool formula = !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos;
  const std::string cell = (formula ? "'" : "") + std::string(text);
  if (cell.find_first_of(",\"\r\n") == std::string_view::npos) return cell;
  std::string out = "\"";
  for (const char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace quarnel
