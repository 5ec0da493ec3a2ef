// The main menu and the print-data menu: their definitions, the item each reopens on, and
// the main loop that dispatches the chosen item.
#pragma once

#include <cstdint>

#include "ui/session.h"
#include "widgets/menu.h"

namespace quarnel {

struct ShellMenus {
  MenuDef MainMenuDef;
  MenuDef PrintMenuDef;
  std::int16_t MainChoice = 0;  // the item the main menu opens on, and the one chosen
  std::int16_t MainOutcome = 0;
  std::int16_t PrintChoice = 0;
  std::int16_t PrintOutcome = 0;
};

// Hides the cursor, fills both menus, sets the pick-list settings the catalogue list uses
// (SetUpCatalogueList) and marks the session as starting up.
void SetUpMenus(Session& s, ShellMenus& m);

// The two menus' definitions as SetUpMenus makes them.
void FillMainMenu(Widgets& w, MenuDef& def);
void FillPrintMenu(Widgets& w, MenuDef& def);
// Runs the main menu until Quit or Escape.
void RunMainLoop(Session& s, ShellMenus& m);

}  // namespace quarnel
