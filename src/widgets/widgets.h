// The widgets' program-wide state: one settings record per widget kind, the results the
// widgets leave behind, and the optional key hooks. The shell owns one Widgets for the
// whole run and hands it to everything that shows a widget.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>

#include "platform/memory.h"
#include "screen/screen.h"

namespace quarnel {

using KeySet = std::bitset<256>;

// Called after every menu key with the code (which it may change), the highlighted item
// and the outcome (which it may set); a code changed to 0 ends the menu with that outcome.
using MenuKeyHook = std::function<void(std::uint8_t& key, int item, std::int16_t& outcome)>;
// Called after every pick-list key with the code (which it may change) and the highlighted
// index; 0 makes the list ignore the key.
using PickListKeyHook = std::function<void(std::uint8_t& key, int current)>;

struct PickListSettings {
  std::uint8_t ListCol = 0;
  std::uint8_t ListRow = 0;
  bool ColIsLeftEdge = true;
  std::uint8_t VisibleRows = 0;
  std::uint8_t FixedWidth = 0;
  bool ListEscapeAllowed = true;
  std::uint8_t ListBoxStyle = 1;
  std::uint8_t ListBoxFore = kYellow, ListBoxBack = kBlue;
  std::uint8_t ListTextFore = kLightGray, ListTextBack = kBlue;
  std::uint8_t ListSelFore = kWhite, ListSelBack = kRed;
  std::uint8_t SelLeftMark = 16;
  std::uint8_t SelRightMark = 17;
  std::uint8_t TagMark = 251;
  bool TaggingOn = true;
  KeySet EndKeys;  // {kEnter} after the reset
  KeySet TagKeys;  // {kSpace} after the reset
  PickListKeyHook KeyHook;
};

struct PickListResults {
  std::int16_t PickedIndex = 0;
  std::uint8_t PickEndKey = 0;
  std::array<bool, 256> TagFlags{};  // entries 1..255
  std::uint8_t PickLastKey = 0;
  std::uint8_t PickLastIndex = 0;
};

struct FilePickerSettings {
  std::uint8_t PickerCol = 0;
  std::uint8_t PickerRow = 0;
  std::uint8_t PickerRows = 0;
  std::uint8_t SearchAttr = 0x31;
  std::uint8_t PickerBoxStyle = 1;
  std::uint8_t PickerBoxFore = kLightGray, PickerBoxBack = kBlue;
  std::uint8_t PickerListBack = kBlack;
  std::uint8_t FileFore = kWhite;
  std::uint8_t DirFore = kYellow;
  std::uint8_t PickerSelFore = kBlack, PickerSelBack = kCyan;
  bool StartDetailed = true;
  std::uint8_t WideColumns = 5;
  bool RestoreScreen = true;
  bool ViewSwitchAllowed = true;
  bool ListDirectories = true;
  bool ReturnDirectories = false;
};

struct FieldSettings {
  std::uint8_t FillMark = 250;
  bool FieldEscapeAllowed = true;
  bool BeepOnError = true;
  bool InsertMode = false;
  bool CursorAtStart = false;
  bool EraseOnFirstKey = false;
  std::uint8_t FieldFore = kBlack, FieldBack = kLightGray;
  std::uint8_t PromptFore = kWhite, PromptBack = kBlack;
  std::uint8_t FieldBoxFore = kWhite, FieldBoxBack = kBlack;
  KeySet FieldEndKeys;  // {kEnter} after the reset
};

struct Widgets {
  // Runs the three resets, as the program does at start-up.
  Widgets(Screen& screen, const MemoryGauge& memory);

  Screen& screen;
  const MemoryGauge& memory;

  MenuKeyHook menu_key_hook;

  PickListSettings pick_list;
  PickListResults pick_results;

  FilePickerSettings file_picker;

  FieldSettings fields;
  std::uint8_t FieldEndKey = 0;
};

void ResetPickListSettings(Widgets& w);
void ResetFilePickerSettings(Widgets& w);  // also sets the screen's MouseSlack to 3
void ResetFieldSettings(Widgets& w);

}  // namespace quarnel
