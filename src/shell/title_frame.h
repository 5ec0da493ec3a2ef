// The full-screen frame of the program: the title, the separator and the summary panel,
// which shows what the statistics of the current database say.
#pragma once

#include <cstdint>
#include <string>

#include "database/summary_figures.h"
#include "platform/version.h"
#include "screen/screen.h"
#include "ui/session.h"

namespace quarnel {

inline constexpr std::string_view kTitle = kTitleText;

// Opens the frame window over the whole screen (it saves the screen found at start) and
// writes the title, the separator and the panel's labels.
void DrawTitleFrame(Screen& screen);
// Writes the counts and the three percentages of 4000 into the panel.
void ShowSummaryNumbers(Screen& screen, const DatabaseStats& stats);

}  // namespace quarnel
