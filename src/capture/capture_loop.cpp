#include "capture/capture_loop.h"

#include <string>

#include "capture/parse_capture_log.h"
#include "database/database.h"
#include "platform/text_file.h"
#include "widgets/file_picker.h"

namespace quarnel {

void AnalyzeCaptureLogs(Session& s) {
  std::int16_t code = kPickedFile;
  while (code == kPickedFile) {
    s.screen.PutCentred(19, kBlack, kLightGray,
                        " 'SPACE'-Switch Dir View / Enter-Choose / Arrow Keys-Move / Escape-Exit ");
    std::string name;
    PickFile(s.widgets, name, "*.*", code);
    s.screen.PutCentred(19, kBlack, kBlue, std::string(74, ' '));
    if (code != kPickedFile) break;
    TextFile log;
    log.Open(name);
    ParseCaptureLog(s, log, name);
    s.ShowSummaryNumbers();
    log.Close();
  }
  // The running counts only ever grew; compile them afresh from what the file now holds.
  s.Database.Close();
  ClearStats(s);
  OpenCurrentDatabase(s);
  s.ShowSummaryNumbers();
}

}  // namespace quarnel
