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

void AppendCsvRow(std::string& out, const SectorView& sector) {
  out += std::to_string(sector.Sector);
  out += ',';
  out += KnownStateName(sector.State);
  out += ',';
  if (const auto port = PortOf(sector)) {
    out += std::to_string(port->Class);
    out += ',';
    out += CsvField(port->Name);
  } else {
    out += ',';
  }
  const std::vector<int>& warps = sector.Warps;
  for (std::size_t k = 0; k < kCsvWarpColumns; ++k) {
    out += ',';
    if (k < warps.size()) out += std::to_string(warps[k]);
  }
  out += "\r\n";
}

}  // namespace

CommandJson SectorsDocument(std::span<const SectorView> sectors) {
  CommandJson document = JsonObject(3);
  document["format"] = "quarnel-sectors";
  document["version"] = 1;
  CommandJson& list = document["sectors"] = JsonArray(sectors.size());
  for (const SectorView& sector : sectors) list.push_back(SectorJson(sector));
  return document;
}

JsonString SectorsJsonText(std::span<const SectorView> sectors) {
  return JsonText(SectorsDocument(sectors));
}

std::string SectorsCsvText(std::span<const SectorView> sectors) {
  std::string out(kCsvHeader);
  for (const SectorView& sector : sectors) AppendCsvRow(out, sector);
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
