#include "analysis/parse_capture_log.h"

#include "capture/analyse_log.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "ui/progress_window.h"
#include "ui/work_area.h"

namespace quarnel {

namespace {

// The window, and its bar on row 7 from column 16, 51 cells wide.
constexpr Rect kWindow = {15, 6, 67, 15};
constexpr int kBarWidth = 51;
// PutCentred starts a text at column 40 - length / 2; 49 characters start at column 16.
constexpr std::size_t kLongestTitle = 49;

// True when the screen was presented: the changes so far then go to the file too.
bool ShowBarStep(Screen& screen, ProgressWindow& window, const BarProgress& bar,
                 BarProgress::Step step) {
  switch (step) {
    case BarProgress::Step::Nothing:
      break;
    case BarProgress::Step::Block:
      return window.DrawBlock(bar.BarColumn - 1, kWhite);
    case BarProgress::Step::Restart:
      window.DrawEmptyBar();
      return screen.PresentSoon();
  }
  return false;
}

void ShowTotals(Screen& screen, const ProgressWindow& window, const LogAnalysis& run) {
  const CaptureTotals& totals = run.Totals;
  if (run.Bar.BarColumn > 1)
    screen.PutText(window.BarColumn(), window.BarRow(), kLightRed, kBlue,
                   "████████████▓▒░ Analysis Complete ░▒▓██████████████"_cp);
  const struct {
    int col, row;
    std::string_view label;
    std::int32_t value;
    int width;
  } lines[] = {
      {16, 9, "Port 0 : ", totals.PortsOfClass[0], 3},
      {16, 10, "Port 1 : ", totals.PortsOfClass[1], 3},
      {16, 11, "Port 2 : ", totals.PortsOfClass[2], 3},
      {16, 12, "Port 3 : ", totals.PortsOfClass[3], 3},
      {16, 13, "Total  : ", totals.ClassifiedTotal, 3},
      {33, 9, "    Sectors With All Info : ", totals.WithAllInfo, 4},
      {33, 10, "Sectors With Not All Info : ", totals.WithNotAllInfo, 4},
      {33, 11, "      Sectors Found Total : ", totals.WithAllInfo + totals.WithNotAllInfo, 4},
  };
  for (const auto& line : lines)
    screen.PutText(line.col, line.row, kYellow, kBlue,
                   std::string(line.label) + NumText(line.value, line.width));
  screen.PutText(33, 12, kYellow, kBlue,
                 "           Lines Parsed : " + LinesParsedText(run.Bar.LineCount));
  ShowHint(screen, "Press Any Key to Continue");
}

}  // namespace

std::string LinesParsedText(std::uint64_t lines) {
  std::string text = std::to_string(lines);
  if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
  return text;
}

std::string AnalysisTitle(std::string_view name) {
  const std::string lead = "[ Parsing Data - ";
  const std::string tail = " ]";
  const std::string shown = Utf8ToCp437(name);
  if (lead.size() + shown.size() + tail.size() <= kLongestTitle) return lead + shown + tail;
  const std::size_t keep = kLongestTitle - lead.size() - tail.size() - 1;
  return lead + '\x11' + shown.substr(shown.size() - keep) + tail;
}

void ParseCaptureLog(Session& s, TextFile& log, const std::string& name) {
  Screen& screen = s.screen;
  ProgressWindow window(screen, kWindow, AnalysisTitle(name), kBarWidth);
  const LogAnalysis run =
      AnalyseLog(log, s.Database, s.Stats, [&](const BarProgress& bar, BarProgress::Step step) {
        return ShowBarStep(screen, window, bar, step);
      });
  ShowTotals(screen, window, run);
  WaitForAnyKey(screen);
  EraseHint(screen);
  window.Close();
}

}  // namespace quarnel
