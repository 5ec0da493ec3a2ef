// The program's session: the screen and widgets the dialogs draw with, and the model's
// current-database state (CurrentDatabase) that the dialogs, the parser's window, the
// browser and the join share. The shell creates one Session at start-up and hands it to
// them by reference.
#pragma once

#include "database/current_database.h"
#include "screen/screen.h"
#include "widgets/widgets.h"

namespace quarnel {

struct Session : CurrentDatabase {
  Session(Screen& s, Widgets& w) : screen(s), widgets(w) {}

  Screen& screen;
  Widgets& widgets;
};

}  // namespace quarnel
