#include "database/summary_figures.h"

#include <algorithm>

#include "database/sector_record.h"

namespace quarnel {

namespace {

// 999.99: the most that fits the panel's six columns before "%)" and the frame.
constexpr std::int64_t kMostPanelHundredths = 99999;

// Hundredths of a percent of 4000 sectors in whole numbers, rounded to the nearest: an odd
// count lies half-way and goes up, so 1 sector shows 0.03.
std::int64_t Hundredths(std::int32_t v) {
  return v >= 1 ? (static_cast<std::int64_t>(v) * 10000 + 2000) / kSectorCount : 0;
}

std::string HundredthsText(std::int64_t hundredths) {
  std::string text = std::to_string(hundredths / 100) + ".";
  const std::int64_t cents = hundredths % 100;
  if (cents < 10) text += '0';
  text += std::to_string(cents);
  return text.size() < 6 ? std::string(6 - text.size(), ' ') + text : text;
}

}  // namespace

SectorFigures SectorFiguresOf(const DatabaseStats& stats) {
  return {stats.SectorsWithAllInfo, stats.SectorsWithNotAllInfo,
          stats.SectorsWithAllInfo + stats.SectorsWithNotAllInfo};
}

std::string PercentText(std::int32_t v) {
  return HundredthsText(Hundredths(v));
}

std::string PanelPercentText(std::int32_t v) {
  return HundredthsText(std::min<std::int64_t>(Hundredths(v), kMostPanelHundredths));
}

}  // namespace quarnel
