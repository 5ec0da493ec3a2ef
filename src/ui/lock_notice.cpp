#include "ui/lock_notice.h"

#include "ui/work_area.h"

namespace quarnel {

LockPause ScreenPause(Screen& screen) {
  return [&screen](int milliseconds) { screen.Pause(milliseconds); };
}

void ShowNotice(Screen& screen, std::string_view notice) {
  ShowHint(screen, notice);
  WaitForAnyKey(screen);
  EraseHint(screen, notice.size(), kWhite);  // in the work area's colours
}

FileLock LockOrNotice(Screen& screen, RecordFile& file, LockKind kind, std::string_view notice) {
  FileLock lock(file, kind, ScreenPause(screen));
  if (!lock.held()) ShowNotice(screen, notice);
  return lock;
}

FileLock LockPatiently(Screen& screen, RecordFile& file, LockKind kind, std::string_view notice) {
  for (;;) {
    FileLock lock = LockOrNotice(screen, file, kind, notice);
    if (lock.held()) return lock;
  }
}

}  // namespace quarnel
