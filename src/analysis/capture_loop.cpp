#include "analysis/capture_loop.h"

#include <string>

#include "analysis/parse_capture_log.h"
#include "platform/file_lock.h"
#include "platform/text_file.h"
#include "ui/lock_notice.h"
#include "ui/open_database.h"
#include "ui/summary_panel.h"
#include "ui/work_area.h"
#include "widgets/file_picker.h"

namespace quarnel {

void AnalyseCaptureLogs(Session& s) {
  std::int16_t code = kPickedFile;
  while (code == kPickedFile) {
    ShowHint(s.screen, " 'SPACE'-Switch Dir View / Enter-Choose / Arrow Keys-Move / Escape-Exit ");
    std::string name;
    PickFile(s.widgets, name, "*.*", code);
    EraseHint(s.screen);
    if (code != kPickedFile) break;
    TextFile log;
    log.Open(name);
    // A database file deleted meanwhile is written back before anything goes into it. The
    // analysis then reads and writes it under an exclusive lock for its whole run; while
    // another program holds it, the player is told and the picker comes back.
    KeepCurrentDatabaseNamed(s);
    FileLock lock = LockOrNotice(s.screen, s.Database, LockKind::Exclusive, kDatabaseInUseNotice);
    if (lock.held()) {
      ParseCaptureLog(s, log, name);
      lock.Release();
      ShowSummaryNumbers(s);
    }
    log.Close();
  }
  // The running counts only ever grew; compile them afresh from what the file now holds.
  ReopenCurrentDatabase(s);
}

}  // namespace quarnel
