// The summary panel on rows 21 to 24: the ports of each class among the complete sectors,
// the sectors known with and without their warps, and both together, with percentages of
// 4000. Whoever changes the statistics the panel shows calls ShowSummaryNumbers.
#pragma once

#include "database/database_stats.h"
#include "screen/screen.h"
#include "ui/session.h"

namespace quarnel {

// The panel's labels, without numbers (the title frame draws them once at start-up).
void DrawSummaryLabels(Screen& screen);
// Writes the counts and the three percentages of 4000 into the panel.
void ShowSummaryNumbers(Screen& screen, const DatabaseStats& stats);
// The panel of the session's statistics.
void ShowSummaryNumbers(Session& s);

}  // namespace quarnel
