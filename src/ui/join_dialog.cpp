#include "ui/join_dialog.h"

#include "database/database_file.h"
#include "database/join.h"
#include "platform/cp437.h"
#include "platform/file_lock.h"
#include "platform/record_file.h"
#include "platform/text.h"
#include "ui/catalogue.h"
#include "ui/lock_notice.h"
#include "ui/open_database.h"
#include "ui/progress_window.h"
#include "ui/summary_panel.h"
#include "ui/work_area.h"
#include "widgets/input_field.h"

namespace quarnel {

void JoinDialog(Session& s) {
  Screen& screen = s.screen;
  bool answer = true;
  const MapRefEntry current = s.CurrentEntry;
  const std::int16_t current_slot = s.CurrentSlot;

  screen.PushWindow({1, 21, 80, 25}, kLightBlue, kBlack, 1);
  screen.PutCentred(21, kLightGreen, kBlack,
                    "[Add Another Database's Sector Info to Current Database]");
  screen.PutText(2, 22, kWhite, kBlack, CurrentDatabaseText(current));
  screen.PutText(2, 23, kWhite, kBlack, "Database to Add.:");

  const bool picked = ChooseDatabase(s);  // the chosen database is CurrentEntry from here on
  const MapRefEntry& chosen = s.CurrentEntry;
  if (picked && TrimTrailing(chosen.FileName) != TrimTrailing(current.FileName)) {
    screen.PutText(19, 23, kWhite, kBlack,
                   TrimTrailing(chosen.FileName) + ".DAT    Description:" + chosen.Description);
    const std::string question = " Add " + TrimTrailing(chosen.Description) + " to " +
                                 TrimTrailing(current.Description) + "? ";
    AskYesNo(s.widgets, 10, 10, question, 1, answer);
    ClearWorkArea(screen);
    if (answer) JoinDatabases(s, DatabaseFileName(chosen), DatabaseFileName(current));
  }

  screen.PopWindow();
  ShowSummaryNumbers(s);
  s.CurrentEntry = current;
  s.CurrentSlot = current_slot;
}

void JoinDatabases(Session& s, const std::string& source, const std::string& destination) {
  Screen& screen = s.screen;
  CloseCurrentDatabase(s);  // a destination deleted meanwhile is written back first

  RecordFile from(kSectorRecordSize);
  RecordFile into(kSectorRecordSize);
  from.Open(source);
  into.Open(destination);
  // The destination is written, the source only read: another program may read the
  // source at the same time, but nothing else may touch the destination. The records are
  // read under the locks.
  const FileLock writing = LockOrNotice(screen, into, LockKind::Exclusive, kDatabaseInUseNotice);
  const FileLock reading = writing.held()
                               ? LockOrNotice(screen, from, LockKind::Shared, kDatabaseInUseNotice)
                               : FileLock();
  if (!reading.held()) {
    // Nothing joined: the destination goes on as the current database.
    from.Close();
    into.Close();
    s.Database.Open(destination);
    return;
  }
  // A short file ends the run before the window opens.
  RequireWholeDatabase(from);
  RequireWholeDatabase(into);

  ProgressWindow progress(screen, {15, 6, 66, 8}, "[ Compiling Database Information ]", 50);
  JoinDatabases(from, into, s.Stats, progress.NextBlocks(kWhite));
  screen.PutCentred(progress.BarRow(), kWhite, kBlue, "█▓▒░ Finished ░▒▓█"_cp);
  WaitForAnyKey(screen);
  progress.Close();

  from.Close();
  into.Close();
  s.Database.Open(destination);
}

}  // namespace quarnel
