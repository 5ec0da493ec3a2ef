#include "shell/program.h"

#include "shell/main_menu.h"
#include "shell/title_frame.h"
#include "ui/catalogue.h"
#include "ui/open_database.h"
#include "ui/session.h"
#include "ui/summary_panel.h"
#include "widgets/widgets.h"

namespace quarnel {

int RunQuarnel(Screen& screen, const MemoryGauge& memory) {
  Widgets widgets(screen, memory);  // the three settings resets
  Session session(screen, widgets);

  ShellMenus menus;
  SetUpMenus(session, menus);
  ClearStats(session);
  DrawTitleFrame(screen);
  SelectAtStartup(session);
  session.StartingUp = false;
  OpenCurrentDatabase(session);
  ShowSummaryNumbers(session);

  RunMainLoop(session, menus);
  CloseCurrentDatabase(session);

  screen.PopWindow();
  screen.NormalCursor();
  screen.Present();
  return 0;
}

int RunQuarnel(Terminal& terminal, const MemoryGauge& memory) {
  Screen screen(terminal);
  return RunQuarnel(screen, memory);
}

}  // namespace quarnel
