#include "shell/program.h"

#include <cstdio>
#include <exception>
#include <new>

#include "platform/runtime_error.h"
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

namespace {

int RunOnScreenOf(Terminal& terminal, const MemoryGauge& memory) {
  Screen screen(terminal);
  return RunQuarnel(screen, memory);
}

}  // namespace

int RunOnTerminal(Terminal& terminal, const MemoryGauge& memory,
                  const std::function<void()>& restore) {
  try {
    const int status = RunOnScreenOf(terminal, memory);
    restore();
    return status;
  } catch (const RuntimeError& e) {
    restore();
    std::fprintf(stderr, "%s\n", e.Report().c_str());
    return e.code();
  } catch (const std::bad_alloc&) {
    restore();
    std::fprintf(stderr, "quarnel: %s\n", kOutOfMemoryText);
    return 1;
  } catch (const std::exception& e) {
    restore();
    std::fprintf(stderr, "quarnel: %s\n", e.what());
    return 1;
  }
}

}  // namespace quarnel
