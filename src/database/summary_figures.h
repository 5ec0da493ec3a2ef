// The figures of the summary panel apart from the screen: the three sector counts it
// shows beside the port counts, and each as the percentage of the 4000 sectors that the
// panel writes.
#pragma once

#include <cstdint>
#include <string>

#include "database/database_stats.h"

namespace quarnel {

struct SectorFigures {
  std::int32_t WithWarps = 0;     // complete sectors
  std::int32_t WithoutWarps = 0;  // seen sectors
  std::int32_t Total = 0;         // the two together
};
SectorFigures SectorFiguresOf(const DatabaseStats& stats);

// v as a percentage of 4000 with two decimals, right-aligned in at least six characters,
// so that the point stands in the fourth from the right ("  0.03" for 1, "100.00" for 4000).
std::string PercentText(std::int32_t v);
// The same as the panel shows it, in exactly six characters: a percentage above 999.99
// (running counts of many logs pass 39,999) saturates at "999.99", so that "%)" and the
// frame's right edge stay where they are.
std::string PanelPercentText(std::int32_t v);

}  // namespace quarnel
