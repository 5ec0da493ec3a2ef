#include "capture/parse_capture_log.h"

#include <algorithm>

#include "capture/capture_parser.h"
#include "capture/database_file_store.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace quarnel {

namespace {

// The window and its bar: row 7 from column 16, 51 cells wide.
constexpr int kWindowLeft = 15, kWindowTop = 6, kWindowRight = 67, kWindowBottom = 15;
constexpr int kBarCol = 16, kBarRow = 7, kBarWidth = 51;
// PutCentred starts a text at column 40 - length / 2; 49 characters start at column 16.
constexpr std::size_t kLongestTitle = 49;

std::string EmptyBar() {
  return std::string(kBarWidth, '\xB0');
}

// Only every hundredth line gets here: the count itself stays inline in the line loop.
void ShowBarStep(Screen& screen, const BarProgress& bar, BarProgress::Step step) {
  switch (step) {
    case BarProgress::Step::Nothing:
      return;
    case BarProgress::Step::Block:
      screen.PutText(kBarCol + bar.BarColumn - 1, kBarRow, kWhite, kBlue, "\xDB");
      break;
    case BarProgress::Step::Restart:
      screen.PutText(kBarCol, kBarRow, kLightGray, kBlue, EmptyBar());
      break;
  }
  screen.PresentSoon();
}

void ShowTotals(Session& s, const CaptureTotals& totals, const BarProgress& bar) {
  Screen& screen = s.screen;
  if (bar.BarColumn > 1)
    screen.PutText(kBarCol, kBarRow, kLightRed, kBlue,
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
                 "           Lines Parsed : " + LinesParsedText(bar.LineCount));
  screen.PutCentred(19, kBlack, kLightGray, "Press Any Key to Continue");
  s.Stats.SectorsWithNotAllInfo += totals.WithNotAllInfo;
  // An extended key comes as 0 and its scan code: take both, so the scan code is not left
  // for whoever reads keys next.
  if (screen.ReadRawKey() == kExtendedKey) screen.ReadRawKey();
  screen.PutCentred(19, kBlack, kBlue, std::string(74, ' '));
  screen.PopWindow();
}

}  // namespace

std::string LinesParsedText(std::uint64_t lines) {
  // "Lines Parsed : " ends in column 58; the window's inside ends in column 66.
  constexpr std::uint64_t kMostShown = 99999999;
  std::string text = std::to_string(std::min(lines, kMostShown));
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
  CaptureTotals totals;
  BarProgress bar;
  screen.PushWindow({kWindowLeft, kWindowTop, kWindowRight, kWindowBottom}, kWhite, kBlue, 1);
  screen.PutText(kBarCol, kBarRow, kLightGray, kBlue, EmptyBar());
  screen.PutCentred(kWindowTop, kWhite, kBlack, AnalysisTitle(name));
  log.Rewind();
  DatabaseFileStore store(s.Database);
  const auto draw = [&](BarProgress::Step step) { ShowBarStep(screen, bar, step); };
  ParseLines(log, store, s.Stats, totals,
             [&](std::size_t lines = 1) { bar.CountLines(lines, draw); });
  ShowTotals(s, totals, bar);
}

}  // namespace quarnel
