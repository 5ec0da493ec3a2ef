#include "ui/summary_panel.h"

#include <string>
#include <string_view>

#include "database/summary_figures.h"
#include "platform/text.h"

namespace quarnel {

namespace {

constexpr int kFore = kWhite;
constexpr int kBack = kBlue;
constexpr int kPercentCol = 72;

struct PanelRow {
  int row;
  std::string_view label;  // 64 characters from column 2
};

constexpr PanelRow kSectorRows[] = {
    {21, "Port 0 :                              Sectors With Warps out of "},
    {22, "Port 1 :                           Sectors Without Warps out of "},
    {23, "Port 2 :                                   Sectors Total out of "},
};

}  // namespace

// Row 24 is written to the frame's right side so that it, like the rows above, covers the
// whole panel row.
void DrawSummaryLabels(Screen& screen) {
  for (const PanelRow& r : kSectorRows)
    screen.PutText(2, r.row, kFore, kBack,
                   std::string(r.label) + NumText(kSectorCount, 4) + " (   .  %)");
  screen.PutText(2, 24, kFore, kBack, FitLeft("Port 3 :", 78, ' '));
}

void ShowSummaryNumbers(Screen& screen, const DatabaseStats& stats) {
  // A count too wide for its column (the running counts of several logs can pass 9999)
  // covers part of the label; the labels are put back first so that a later, shorter
  // count leaves no digit of it behind. On an unchanged panel this writes the same cells.
  DrawSummaryLabels(screen);
  int row = 21;
  for (const std::int32_t ports : stats.PortsOfClass)
    screen.PutText(11, row++, kFore, kBack, NumText(ports, 3));
  const SectorFigures figures = SectorFiguresOf(stats);
  screen.PutText(35, 21, kFore, kBack, NumText(figures.WithWarps, 4));
  screen.PutText(32, 22, kFore, kBack, NumText(figures.WithoutWarps, 4));
  screen.PutText(40, 23, kFore, kBack, NumText(figures.Total, 4));
  const std::int32_t values[] = {figures.WithWarps, figures.WithoutWarps, figures.Total};
  for (int k = 0; k < 3; ++k)
    screen.PutText(kPercentCol, 21 + k, kFore, kBack, PanelPercentText(values[k]));
}

void ShowSummaryNumbers(Session& s) {
  ShowSummaryNumbers(s.screen, s.Stats);
}

}  // namespace quarnel
