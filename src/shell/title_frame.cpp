#include "shell/title_frame.h"

#include "platform/text.h"
#include "ui/summary_panel.h"

namespace quarnel {

void DrawTitleFrame(Screen& screen) {
  screen.PushWindow({1, 1, 80, 25}, kWhite, kBlue, 1);
  screen.PutCentred(1, kWhite, kBlack, kTitle);
  screen.PutText(2, 20, kWhite, kBlue, RepeatChar(78, '\xC4'));
  DrawSummaryLabels(screen);
}

}  // namespace quarnel
