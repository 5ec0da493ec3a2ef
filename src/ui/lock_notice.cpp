#include "ui/lock_notice.h"

#include <string>

namespace quarnel {

LockPause ScreenPause(Screen& screen) {
  return [&screen](int milliseconds) { screen.Pause(milliseconds); };
}

void ShowNotice(Screen& screen, std::string_view notice) {
  screen.PutCentred(19, kBlack, kLightGray, notice);
  // An extended key's scan code is taken too, so that nothing is left for the next reader.
  if (screen.ReadRawKey() == kExtendedKey) screen.ReadRawKey();
  screen.PutCentred(19, kWhite, kBlue, std::string(notice.size(), ' '));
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
