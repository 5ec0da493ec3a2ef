#include "commands/later_text.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace quarnel {

namespace {

constexpr std::array<const char*, kProducts> kProductNames = {"Fuel Ore", "Organics", "Equipment"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr long kDay = 24L * 60 * 60;

std::string Shown(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

std::optional<long> NumberAt(std::string_view text, std::size_t at, std::size_t length) {
  if (at + length > text.size()) return std::nullopt;
  long value = 0;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, first + length, value);
  if (error != std::errc{} || end != first + length) return std::nullopt;
  return value;
}

// Days from 1970-01-01 of a civil date (Howard Hinnant's algorithm).
long DaysFromCivil(long y, long m, long d) {
  y -= m <= 2 ? 1 : 0;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct ParsedTime {
  long Seconds = 0;
  bool Dated = false;
};

// "HH:MM:SS", optionally followed by " AM|PM Day Mon DD, YYYY".
std::optional<ParsedTime> ParseGameTime(std::string_view text) {
  const auto h = NumberAt(text, 0, 2), m = NumberAt(text, 3, 2), s = NumberAt(text, 6, 2);
  if (!h || !m || !s || text[2] != ':' || text[5] != ':') return std::nullopt;
  long seconds = (*h * 60 + *m) * 60 + *s;
  if (text.size() == 8) return ParsedTime{seconds, false};
  // " PM Sat Jan 01, 2028": 20 characters after the clock.
  if (text.size() != 28 || text[8] != ' ' || text[11] != ' ' || text[15] != ' ' ||
      text[19] != ' ' || text[22] != ',')
    return std::nullopt;
  const std::string_view half = text.substr(9, 2);
  if (half != "AM" && half != "PM") return std::nullopt;
  if (*h < 1 || *h > 12) return std::nullopt;
  seconds -= (*h == 12 ? 12 : 0) * 3600;
  if (half == "PM") seconds += 12 * 3600;
  long month = 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i)
    if (text.substr(16, 3) == kMonths[i]) month = static_cast<long>(i) + 1;
  const auto day = NumberAt(text, 20, 2), year = NumberAt(text, 24, 4);
  if (month == 0 || !day || !year) return std::nullopt;
  return ParsedTime{DaysFromCivil(*year, month, *day) * kDay + seconds, true};
}

std::string SeenText(const SeenAt& at) {
  std::string text = Shown(at.Log) + " line " + std::to_string(at.Line);
  if (!at.GameTime.empty()) text += " (" + Shown(at.GameTime) + ")";
  return text;
}

CommandJson SeenJson(const std::optional<SeenAt>& at) {
  if (!at) return nullptr;
  return {{"log", at->Log},
          {"line", at->Line},
          {"game_time", at->GameTime.empty() ? CommandJson(nullptr) : CommandJson(at->GameTime)}};
}

std::string Joined(const std::vector<int>& numbers) {
  std::string text;
  for (const int n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
  return text;
}

std::string PortText(const SectorView& sector, const LaterSectorFacts& later) {
  if (!sector.PortClass) return "none";
  std::string text = std::to_string(*sector.PortClass) + " " +
                     (sector.PortName.empty() ? "(name not seen)" : Shown(sector.PortName));
  if (!later.PortPattern.empty()) text += " (" + later.PortPattern + ")";
  if (later.StarDock) text += ", StarDock";
  return text;
}

std::string ReportText(const ProductReport& report, const std::string& newest_time) {
  std::string text = std::string(report.Buying ? "buying " : "selling ") +
                     std::to_string(report.Quantity) + " at " + std::to_string(report.Percent) +
                     "%, seen " + SeenText(report.At);
  if (const auto age = GameSecondsBetween(report.At.GameTime, newest_time))
    text += ", " + AgeText(*age) + " before the newest time";
  return text;
}

std::string FightersText(const Fighters& fighters) {
  std::string text = std::to_string(fighters.Count);
  if (!fighters.Owner.empty()) text += " (" + Shown(fighters.Owner) + ")";
  if (!fighters.Mode.empty()) text += " [" + Shown(fighters.Mode) + "]";
  return text;
}

std::string DensityText(const DensityScan& scan) {
  return std::to_string(scan.Density) + ", " + std::to_string(scan.WarpCount) + " warps, NavHaz " +
         std::to_string(scan.NavHaz) + "%, anomaly " + (scan.Anomaly ? "yes" : "no");
}

}  // namespace

const char* ProductName(int product) {
  return kProductNames.at(static_cast<std::size_t>(product));
}

std::optional<long> GameSecondsBetween(const std::string& from, const std::string& to) {
  const auto first = ParseGameTime(from), last = ParseGameTime(to);
  if (!first || !last || first->Dated != last->Dated) return std::nullopt;
  if (last->Seconds < first->Seconds) return std::nullopt;
  return last->Seconds - first->Seconds;
}

std::string AgeText(long seconds) {
  char text[32];
  if (seconds < 60)
    std::snprintf(text, sizeof text, "%lds", seconds);
  else if (seconds < 3600)
    std::snprintf(text, sizeof text, "%ldm %02lds", seconds / 60, seconds % 60);
  else if (seconds < kDay)
    std::snprintf(text, sizeof text, "%ldh %02ldm", seconds / 3600, seconds % 3600 / 60);
  else
    std::snprintf(text, sizeof text, "%ldd %ldh", seconds / kDay, seconds % kDay / 3600);
  return text;
}

std::vector<std::pair<std::string, std::string>> LaterRows(const SectorView& sector,
                                                           const std::string& newest_time) {
  std::vector<std::pair<std::string, std::string>> rows;
  if (!sector.Later) return rows;
  const LaterSectorFacts& later = *sector.Later;
  const auto add = [&rows](std::string label, std::string value) {
    rows.emplace_back(std::move(label) + ":", std::move(value));
  };
  if (!later.Region.empty()) add("Region", Shown(later.Region));
  if (!later.Beacon.empty()) add("Beacon", Shown(later.Beacon));
  add("Port", PortText(sector, later));
  for (int p = 0; p < kProducts; ++p)
    if (const auto& report = later.Report[static_cast<std::size_t>(p)])
      add(ProductName(p), ReportText(*report, newest_time));
  if (!later.PlottedWarps.empty()) add("Plotted", Joined(later.PlottedWarps));
  for (const DisplayLine& line : later.Lines) add(Shown(line.Key), Shown(line.Text));
  if (later.SectorFighters) add("Fighters", FightersText(*later.SectorFighters));
  if (later.Mines) add("Mines", std::to_string(*later.Mines));
  if (later.NavHaz) add("NavHaz", std::to_string(*later.NavHaz) + "%");
  if (later.Density) add("Density", DensityText(*later.Density));
  if (later.Seen) add("Seen at", SeenText(*later.Seen));
  return rows;
}

CommandJson LaterJson(const SectorView& sector, const std::string& newest_time) {
  if (!sector.Later) return nullptr;
  const LaterSectorFacts& later = *sector.Later;
  CommandJson reports = CommandJson::array();
  for (int p = 0; p < kProducts; ++p) {
    const auto& report = later.Report[static_cast<std::size_t>(p)];
    if (!report) {
      reports.push_back(nullptr);
      continue;
    }
    const auto age = GameSecondsBetween(report->At.GameTime, newest_time);
    reports.push_back({{"product", ProductName(p)},
                       {"buying", report->Buying},
                       {"quantity", report->Quantity},
                       {"percent", report->Percent},
                       {"seen_at", SeenJson(report->At)},
                       {"age_seconds", age ? CommandJson(*age) : CommandJson(nullptr)}});
  }
  CommandJson lines = CommandJson::array();
  for (const DisplayLine& line : later.Lines)
    lines.push_back({{"key", line.Key}, {"text", line.Text}});
  CommandJson fighters = nullptr;
  if (later.SectorFighters)
    fighters = {{"count", later.SectorFighters->Count},
                {"owner", later.SectorFighters->Owner},
                {"mode", later.SectorFighters->Mode}};
  CommandJson density = nullptr;
  if (later.Density)
    density = {{"density", later.Density->Density},
               {"warp_count", later.Density->WarpCount},
               {"navhaz", later.Density->NavHaz},
               {"anomaly", later.Density->Anomaly}};
  const auto optional = [](const auto& value) {
    return value ? CommandJson(*value) : CommandJson(nullptr);
  };
  return {{"region", later.Region},
          {"beacon", later.Beacon},
          {"port_class", optional(sector.PortClass)},
          {"port_name", sector.PortName},
          {"port_pattern", later.PortPattern},
          {"stardock", later.StarDock},
          {"reports", std::move(reports)},
          {"plotted_warps", later.PlottedWarps},
          {"lines", std::move(lines)},
          {"fighters", std::move(fighters)},
          {"mines", optional(later.Mines)},
          {"navhaz", optional(later.NavHaz)},
          {"density", std::move(density)},
          {"seen_at", SeenJson(later.Seen)},
          {"newest_time", newest_time.empty() ? CommandJson(nullptr) : CommandJson(newest_time)}};
}

}  // namespace quarnel
