// The menu: up to 30 items in a window, chosen with the arrows, hot keys or the mouse.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "widgets/widgets.h"

namespace quarnel {

struct MenuDef {
  std::string TitleLine1;  // at most 40 characters; empty = none
  std::string TitleLine2;
  std::array<std::string, 31> Entries{};  // entries 1..30 (index 0 unused), at most 40 each
  std::int16_t EntryCount = 0;
  std::uint8_t ColumnCount = 1;
  std::uint8_t KeyMarking = 1;
  std::uint8_t LeftCol = 0;
  std::uint8_t TopRow = 0;
  std::uint8_t BorderStyle = 5;
  std::uint8_t SelFore = kWhite, SelBack = kRed;
  std::uint8_t TextFore = kLightGray, TextBack = kBlue;
  std::uint8_t BorderFore = kLightRed;
  std::uint8_t SideSpace = 5;
  bool EscapeAllowed = true;

  friend bool operator==(const MenuDef&, const MenuDef&) = default;
};

// The defaults, by the display; clears the widget's MenuKeyHook.
void InitMenuDef(Widgets& w, MenuDef& def);
// Shows the menu and runs it until an item is chosen (outcome 0) or it is left (outcome 1,
// or the value a key hook set). choice: in, the item highlighted first; out, the item
// chosen or highlighted. The caller's def is never changed.
void RunMenu(Widgets& w, const MenuDef& def, bool ownWindow, std::int16_t& choice,
             std::int16_t& outcome);

}  // namespace quarnel
