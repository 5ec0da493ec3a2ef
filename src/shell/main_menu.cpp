#include "shell/main_menu.h"

#include <string_view>

#include "analysis/capture_loop.h"
#include "browse/browser.h"
#include "ui/catalogue.h"
#include "ui/join_dialog.h"
#include "ui/open_database.h"
#include "ui/summary_panel.h"
#include "ui/work_area.h"

namespace quarnel {

namespace {

constexpr std::string_view kMainItems[] = {
    " Analyze A Capture Log",
    " Browse Sectors ",
    " Print Data ",
    " Warps And Paths ",
    " Join Other Database To Current",
    " Construct Sector Links from Data  ",
    " Load Another Database File",
    " New Database File Creation/Addition",
    " Quit ",
};

constexpr std::string_view kPrintItems[] = {
    " Mapped Sectors ",
    " Un-Mapped Sectors ",
    " Associated Sector Ports ",
    " Exit to Main Menu",
};

enum MainItem : std::int16_t {
  kAnalyse = 1,
  kBrowse,
  kPrintData,
  kWarpsAndPaths,
  kJoin,
  kConstructLinks,
  kLoadAnother,
  kNewDatabase,
  kQuit,
};
constexpr std::int16_t kPrintExit = 4;

template <std::size_t N>
void FillMenu(Widgets& w, MenuDef& def, const std::string_view (&items)[N]) {
  InitMenuDef(w, def);
  def.TitleLine1.clear();
  def.TitleLine2.clear();
  for (std::size_t i = 0; i < N; ++i) def.Entries[i + 1] = std::string(items[i]);
  def.EntryCount = static_cast<std::int16_t>(N);
  def.ColumnCount = 1;
  def.KeyMarking = 4;
  def.LeftCol = 0;
  def.TopRow = 5;
  def.BorderStyle = 5;
  def.SelFore = kWhite;
  def.SelBack = kBlue;
  def.TextFore = kLightGray;
  def.TextBack = kBlue;
  def.BorderFore = kWhite;
  def.SideSpace = 5;
  def.EscapeAllowed = true;
}

// Both menus open in the same red frame under a title of their own.
void RunFramedMenu(Session& s, std::string_view title, const MenuDef& def, std::int16_t& choice,
                   std::int16_t& outcome) {
  s.screen.PushWindow({5, 3, 75, 19}, kWhite, kRed, 1);
  s.screen.PutCentred(3, kWhite, kBlack, title);
  RunMenu(s.widgets, def, true, choice, outcome);
  s.screen.PopWindow();
}

// The print-data items 1 to 3 have no action: the menu comes back on the item chosen.
void PrintDataLoop(Session& s, ShellMenus& m) {
  do {
    RunFramedMenu(s, "[ Print Data Menu ]", m.PrintMenuDef, m.PrintChoice, m.PrintOutcome);
  } while (m.PrintOutcome == 0 && m.PrintChoice != kPrintExit);
}

void LoadAnotherDatabase(Session& s) {
  BlankHeaderLine(s.screen);
  if (!SaveClassCounts(s)) {
    DrawHeaderLine(s);
    return;
  }
  if (ChooseDatabase(s)) ReopenCurrentDatabase(s);
}

void AddNewDatabase(Session& s) {
  ShowHint(s.screen, " Escape-Exit ");
  if (NewDatabase(s)) ShowSummaryNumbers(s);
}

void Dispatch(Session& s, ShellMenus& m) {
  switch (m.MainChoice) {
    case kAnalyse:
      AnalyseCaptureLogs(s);
      break;
    case kBrowse:
      BrowseSectors(s);
      break;
    case kPrintData:
      PrintDataLoop(s, m);
      break;
    case kJoin:
      if (s.DatabaseCount > 1) JoinDialog(s);
      break;
    case kLoadAnother:
      LoadAnotherDatabase(s);
      break;
    case kNewDatabase:
      AddNewDatabase(s);
      break;
    case kWarpsAndPaths:
    case kConstructLinks:
    case kQuit:
    default:
      break;
  }
}

}  // namespace

void SetUpMenus(Session& s, ShellMenus& m) {
  s.screen.HideCursor();
  s.StartingUp = true;
  m.PrintOutcome = 1;
  m.PrintChoice = 1;
  m.MainChoice = 1;
  FillMainMenu(s.widgets, m.MainMenuDef);
  FillPrintMenu(s.widgets, m.PrintMenuDef);
  SetUpCatalogueList(s.widgets.pick_list);
}

void FillMainMenu(Widgets& w, MenuDef& def) {
  FillMenu(w, def, kMainItems);
}

void FillPrintMenu(Widgets& w, MenuDef& def) {
  FillMenu(w, def, kPrintItems);
}

void RunMainLoop(Session& s, ShellMenus& m) {
  for (;;) {
    RunFramedMenu(s, "[ Main Menu ]", m.MainMenuDef, m.MainChoice, m.MainOutcome);
    m.PrintChoice = 1;
    if (m.MainOutcome != 0) return;
    Dispatch(s, m);
    if (m.MainChoice == kQuit) return;
  }
}

}  // namespace quarnel
