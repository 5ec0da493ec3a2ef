// The full-screen frame of the program: the title, the separator and the summary panel,
// which shows what the statistics of the current database say.
#pragma once

#include <cstdint>
#include <string>

#include "database/session.h"
#include "screen/screen.h"

namespace quarnel {

inline constexpr std::string_view kTitle = "[ Quarnel (Ver .o11 by Dovrik) ]";

// Opens the frame window over the whole screen (it saves the screen found at start) and
// writes the title, the separator and the panel's labels.
void DrawTitleFrame(Screen& screen);
// Writes the counts and the three percentages of 4000 into the panel.
void ShowSummaryNumbers(Screen& screen, const DatabaseStats& stats);

// v as a percentage of 4000 with two decimals, right-aligned in at least six characters,
// so that the point stands in the fourth from the right ("  0.03" for 1, "100.00" for 4000).
std::string PercentText(std::int32_t v);
// The same as the panel shows it, in exactly six characters: a percentage above 999.99
// (running counts of many logs pass 39,999) saturates at "999.99", so that "%)" and the
// frame's right edge stay where they are.
std::string PanelPercentText(std::int32_t v);

}  // namespace quarnel
