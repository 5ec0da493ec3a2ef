// The program's session: the screen and widgets the dialogs draw with, and the model's
// current-database state (CurrentDatabase) that the dialogs, the parser's window, the
// browser and the join share. The shell creates one Session at start-up and hands it to
// them by reference.
#pragma once

#include <functional>

#include "database/current_database.h"
#include "screen/screen.h"
#include "widgets/widgets.h"

namespace quarnel {

struct Session : CurrentDatabase {
  Session(Screen& s, Widgets& w) : screen(s), widgets(w) {}

  Screen& screen;
  Widgets& widgets;

  // The summary panel's refresh, installed by the shell; until then it shows nothing.
  // Whoever changes the statistics the panel shows calls it.
  std::function<void()> ShowSummaryNumbers = [] {};
};

}  // namespace quarnel
