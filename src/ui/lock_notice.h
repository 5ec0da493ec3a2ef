// The locks the dialogs take for the player. Another program in the same directory holds a
// file's lock only while it works on it; after about two seconds of waiting (the screen's
// pause, so tests run in virtual time) the player gets a notice on row 19 and a key, and
// the step is not done, so nothing is lost and it can be tried again.
#pragma once

#include <string_view>

#include "platform/file_lock.h"
#include "screen/screen.h"

namespace quarnel {

inline constexpr std::string_view kDatabaseInUseNotice =
    " Database In Use By Another Quarnel / Any Key-Continue ";
inline constexpr std::string_view kCatalogueInUseNotice =
    " Catalogue In Use By Another Quarnel / Any Key-Continue ";

LockPause ScreenPause(Screen& screen);

// The notice centred on row 19, black on light grey; then a key, and the notice is
// blanked again in the work area's white on blue.
void ShowNotice(Screen& screen, std::string_view notice);

// The lock within the wait; otherwise the notice, and the guard holds nothing.
FileLock LockOrNotice(Screen& screen, RecordFile& file, LockKind kind, std::string_view notice);
// For a step with no way back (start-up, compiling the statistics): after each notice the
// wait begins again, until the lock is had.
FileLock LockPatiently(Screen& screen, RecordFile& file, LockKind kind, std::string_view notice);

}  // namespace quarnel
