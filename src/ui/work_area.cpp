#include "ui/work_area.h"

#include "platform/text.h"

namespace quarnel {

void ClearWorkArea(Screen& screen) {
  screen.BlankArea({2, 2, 79, 19}, kWhite, kBlue);
}

void BlankHeaderLine(Screen& screen) {
  screen.PutText(2, 2, kWhite, kBlue, RepeatChar(78, ' '));
}

std::string CurrentDatabaseText(const MapRefEntry& entry) {
  return "Current Database:" + TrimTrailing(entry.FileName) +
         ".DAT     Description:" + entry.Description;
}

void ShowHint(Screen& screen, std::string_view hint) {
  screen.PutCentred(kHintRow, kBlack, kLightGray, hint);
}

void EraseHint(Screen& screen, std::size_t width, Colour fore) {
  screen.PutCentred(kHintRow, fore, kBlue, std::string(width, ' '));
}

void WaitForAnyKey(Screen& screen) {
  if (screen.ReadRawKey() == kExtendedKey) screen.ReadRawKey();
}

}  // namespace quarnel
