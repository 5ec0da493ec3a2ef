#include "commands/query_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "commands/later_text.h"
#include "commands/sector_format.h"
#include "database/summary_figures.h"
#include "platform/text.h"

namespace quarnel {

namespace {

std::string Joined(const std::vector<int>& numbers, std::string_view separator) {
  std::string text;
  for (const int n : numbers) {
    if (!text.empty()) text += separator;
    text += std::to_string(n);
  }
  return text;
}

std::string OrNone(const std::string& text, std::string_view none) {
  return text.empty() ? std::string(none) : text;
}

std::string HopsText(int hops) {
  return std::to_string(hops) + (hops == 1 ? " hop" : " hops");
}

// A CP437 text padded to a width in characters, then as UTF-8.
std::string PaddedName(std::string_view cp437, int width) {
  return NameUtf8(FitLeft(cp437, width, ' '));
}

// The percentage as the panel shows it, as a JSON number: the same rounding, no text.
double PercentNumber(std::int32_t v) {
  return std::stod(PercentText(v));
}

// Of the universe's sectors, to two places, halves away from zero; an empty universe has
// none of anything. In whole numbers, so that nothing of the program calls libm and no
// process has to load it.
double PercentOf(std::int32_t value, int sectors) {
  if (sectors <= 0) return 0;
  const std::int64_t hundredths =
      (20000 * std::abs(std::int64_t{value}) + sectors) / (2 * std::int64_t{sectors});
  return static_cast<double>(value < 0 ? -hundredths : hundredths) / 100;
}

std::string PercentOfText(std::int32_t value, int sectors) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", PercentOf(value, sectors));
  return text;
}

struct Figure {
  std::string_view label;
  std::int32_t value;
  bool percent;
};

}  // namespace

std::string RouteSectors(const Route& route) {
  return Joined(route, " > ");
}

std::string RouteText(const Route& route) {
  return RouteSectors(route) + " (" + HopsText(static_cast<int>(route.size()) - 1) + ")";
}

// Slots are shown counted from 1, as a person counts the catalogue's ten.
std::string CatalogueLine(const CatalogueDatabase& database) {
  const MapRefEntry& entry = database.Entry;
  std::string line = NumText(database.Slot + 1, 2) + "  " +
                     PaddedName(entry.FileName, kFileNameCapacity) + "  " +
                     PaddedName(entry.Description, kDescriptionCapacity);
  for (const std::int16_t count : entry.ClassCounts) line += NumText(count, 7);
  return line;
}

CommandJson CatalogueJson(const CatalogueDatabase& database) {
  const MapRefEntry& entry = database.Entry;
  return {{"slot", database.Slot + 1},
          {"name", NameUtf8(TrimTrailing(entry.FileName))},
          {"description", NameUtf8(TrimTrailing(entry.Description))},
          {"class_counts", entry.ClassCounts}};
}

std::string StatsText(const DatabaseStats& stats) {
  const SectorFigures sectors = SectorFiguresOf(stats);
  const Figure figures[] = {
      {"Port 0", stats.PortsOfClass[0], false},
      {"Port 1", stats.PortsOfClass[1], false},
      {"Port 2", stats.PortsOfClass[2], false},
      {"Port 3", stats.PortsOfClass[3], false},
      {"Ports Total", stats.PortsTotal, false},
      {"Sectors With Warps", sectors.WithWarps, true},
      {"Sectors Without Warps", sectors.WithoutWarps, true},
      {"Sectors Total", sectors.Total, true},
  };
  std::string text;
  for (const Figure& figure : figures) {
    text += FitLeft(figure.label, 22, ' ') + NumText(figure.value, 4);
    if (figure.percent) text += "  " + PercentText(figure.value) + "%";
    text += '\n';
  }
  return text;
}

CommandJson StatsJson(const DatabaseStats& stats) {
  const SectorFigures sectors = SectorFiguresOf(stats);
  return {{"ports_of_class", stats.PortsOfClass},
          {"ports_total", stats.PortsTotal},
          {"with_warps", sectors.WithWarps},
          {"without_warps", sectors.WithoutWarps},
          {"total", sectors.Total},
          {"percent",
           {{"with_warps", PercentNumber(sectors.WithWarps)},
            {"without_warps", PercentNumber(sectors.WithoutWarps)},
            {"total", PercentNumber(sectors.Total)}}}};
}

std::string MapStatsText(const MapStats& stats) {
  const Figure sectors[] = {
      {"Complete", stats.Complete, true},
      {"Seen", stats.Seen, true},
      {"Unknown", stats.Unknown(), true},
  };
  std::string text = FitLeft("Sectors", 22, ' ') + NumText(stats.Sectors, 6) + "\n";
  for (const Figure& figure : sectors)
    text += FitLeft(figure.label, 22, ' ') + NumText(figure.value, 6) + "  " +
            PercentOfText(figure.value, stats.Sectors) + "%\n";
  for (int c = 0; c < kPortClasses; ++c)
    text += FitLeft("Port " + std::to_string(c), 22, ' ') +
            NumText(stats.PortsOfClass[static_cast<std::size_t>(c)], 6) + "\n";
  text += FitLeft("Ports Total", 22, ' ') + NumText(stats.PortsTotal, 6) + "\n";
  return text;
}

CommandJson MapStatsJson(const MapStats& stats) {
  return {{"sectors", stats.Sectors},
          {"complete", stats.Complete},
          {"seen", stats.Seen},
          {"unknown", stats.Unknown()},
          {"ports_of_class", stats.PortsOfClass},
          {"ports_total", stats.PortsTotal},
          {"percent",
           {{"complete", PercentOf(stats.Complete, stats.Sectors)},
            {"seen", PercentOf(stats.Seen, stats.Sectors)},
            {"unknown", PercentOf(stats.Unknown(), stats.Sectors)}}}};
}

std::string SectorReportText(const SectorReport& report) {
  const auto port = PortOf(report.Sector);
  const std::pair<std::string_view, std::string> rows[] = {
      {"State:", std::string(KnownStateName(report.Sector.State))},
      {"Port:", port ? std::to_string(port->Class) + " " + port->Name : "none"},
      {"Warps:", OrNone(Joined(report.Sector.Warps, " "), "none")},
      {"Warps in:", OrNone(Joined(report.WarpsIn, " "), "none")},
      {"One-way:", OrNone(Joined(report.OneWay, " "), "none")},
  };
  std::string text = "Sector " + std::to_string(report.Sector.Sector) + "\n";
  if (report.Sector.Later) {
    // The later game's port row says more (a dump's nameless port, its pattern), and the
    // labels are wider for its products' names.
    const auto later = LaterRows(report.Sector, report.NewestTime);
    for (const auto& [label, value] : rows)
      if (label != "Port:") text += "  " + FitLeft(label, 12, ' ') + value + "\n";
    for (const auto& [label, value] : later) text += "  " + FitLeft(label, 12, ' ') + value + "\n";
    return text;
  }
  for (const auto& [label, value] : rows) text += "  " + FitLeft(label, 10, ' ') + value + "\n";
  return text;
}

CommandJson SectorReportJson(const SectorReport& report) {
  CommandJson json = SectorJson(report.Sector);
  json["warps_in"] = report.WarpsIn;
  json["one_way"] = report.OneWay;
  if (report.Sector.Later) json["later"] = LaterJson(report.Sector, report.NewestTime);
  return json;
}

std::string NearestLine(const NearTarget& target) {
  return NumText(target.Sector, 4) + "  " + FitLeft(HopsText(target.Hops), 7, ' ') + "  " +
         RouteSectors(target.Way);
}

CommandJson NearestJson(const NearTarget& target) {
  return {{"sector", target.Sector}, {"hops", target.Hops}, {"path", target.Way}};
}

std::string DeadEndLine(const DeadEnd& end) {
  return NumText(end.Sector, 4) + "  " + NumText(end.Warp, 4);
}

}  // namespace quarnel
