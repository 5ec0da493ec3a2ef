#include "ui/join_dialog.h"

#include "platform/cp437.h"
#include "platform/file_lock.h"
#include "platform/record_file.h"
#include "platform/runtime_error.h"
#include "platform/text.h"
#include "ui/catalogue.h"
#include "ui/lock_notice.h"
#include "ui/open_database.h"
#include "widgets/input_field.h"

namespace quarnel {

namespace {

constexpr int kRecordsPerBlock = 80;

// A source record replaces the destination's when the destination does not know the
// sector completely and the source does, with its port line read.
bool JoinRuleHolds(const SectorRecord& source, const SectorRecord& destination) {
  return destination.AllInfo == 0 && source.AllInfo == 1 && !TrimTrailing(source.PortName).empty();
}

// Both files hold every sector before anything is written, so that a short file ends the
// program with the destination untouched rather than half joined.
void RequireWholeDatabase(const RecordFile& file) {
  if (file.RecordCount() < kSectorCount) ThrowRuntimeError(kDiskReadError, file.name());
}

}  // namespace

void JoinDialog(Session& s) {
  Screen& screen = s.screen;
  bool answer = true;
  const MapRefEntry current = s.CurrentEntry;
  const std::int16_t current_slot = s.CurrentSlot;

  screen.PushWindow({1, 21, 80, 25}, kLightBlue, kBlack, 1);
  screen.PutCentred(21, kLightGreen, kBlack,
                    "[Add Another Database's Sector Info to Current Database]");
  screen.PutText(2, 22, kWhite, kBlack,
                 "Current Database:" + TrimTrailing(current.FileName) +
                     ".DAT     Description:" + current.Description);
  screen.PutText(2, 23, kWhite, kBlack, "Database to Add.:");

  ChooseDatabase(s);  // the chosen database is CurrentEntry from here on
  const MapRefEntry& chosen = s.CurrentEntry;
  if (TrimTrailing(chosen.FileName) != TrimTrailing(current.FileName) &&
      s.widgets.pickResults.PickEndKey != kEscape) {
    screen.PutText(19, 23, kWhite, kBlack,
                   TrimTrailing(chosen.FileName) + ".DAT    Description:" + chosen.Description);
    const std::string question = " Add " + TrimTrailing(chosen.Description) + " to " +
                                 TrimTrailing(current.Description) + "? ";
    AskYesNo(s.widgets, 10, 10, question, 1, answer);
    screen.BlankArea({2, 2, 79, 19}, kWhite, kBlue);
    if (answer) JoinDatabases(s, DatabaseFileName(chosen), DatabaseFileName(current));
  }

  screen.PopWindow();
  if (s.ShowSummaryNumbers) s.ShowSummaryNumbers();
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
  RequireWholeDatabase(from);
  RequireWholeDatabase(into);

  int progress = 0;
  int bar_column = 0;
  screen.PushWindow({15, 6, 66, 8}, kWhite, kBlue, 1);
  screen.PutText(16, 7, kLightGray, kBlue, RepeatChar(50, '\xB0'));
  screen.PutCentred(6, kWhite, kBlack, "[ Compiling Database Information ]");

  SectorBytes source_bytes{};
  SectorBytes destination_bytes{};
  for (int n = 1; n <= kSectorCount; ++n) {
    from.Read(n - 1, source_bytes);
    into.Read(n - 1, destination_bytes);
    if (JoinRuleHolds(DecodeSectorRecord(source_bytes), DecodeSectorRecord(destination_bytes)))
      into.Write(n - 1, source_bytes);  // all 32 bytes as the source holds them
    ++progress;
    if (progress % kRecordsPerBlock == 0) {
      screen.PutText(16 + bar_column, 7, kWhite, kBlue, "█"_cp);
      ++bar_column;
      screen.PresentSoon();
    }
  }

  ClearStats(s);
  for (int n = 1; n <= kSectorCount; ++n) {
    into.Read(n - 1, destination_bytes);
    CountRecord(s.Stats, DecodeSectorRecord(destination_bytes));
  }

  screen.PutCentred(7, kWhite, kBlue, "█▓▒░ Finished ░▒▓█"_cp);
  // Any key goes on; an extended key's scan code is taken too, so that it is not left for
  // the next reader of raw keys.
  if (screen.ReadRawKey() == kExtendedKey) screen.ReadRawKey();
  screen.PopWindow();

  from.Close();
  into.Close();
  s.Database.Open(destination);
}

}  // namespace quarnel
