#include "ui/open_database.h"

#include <string>

#include "database/database_file.h"
#include "database/file_guard.h"
#include "platform/file_lock.h"
#include "platform/record_file.h"
#include "ui/lock_notice.h"
#include "ui/progress_window.h"
#include "ui/summary_panel.h"
#include "ui/work_area.h"

namespace quarnel {

namespace {

// The window of compiling or creating a database: 50 light red blocks, one for every 80
// records.
constexpr Rect kProgressBox = {15, 6, 67, 8};

std::string ProgressTitle(std::string_view what, const MapRefEntry& entry) {
  return std::string(what) + entry.FileName + ".DAT ]";
}

// Both ways of opening expect the database's file closed, so that their callers close it
// (writing it back when it was deleted meanwhile) once, before them.
void CompileStatsOfClosedFile(Session& s) {
  s.Database.Open(DatabaseFileName(s.CurrentEntry));
  // The statistics must be had: while another program writes the file, the player is told
  // and the count waits for it.
  const FileLock lock = LockPatiently(s.screen, s.Database, LockKind::Shared, kDatabaseInUseNotice);
  ProgressWindow progress(s.screen, kProgressBox,
                          ProgressTitle("[ Compiling Database Stats - ", s.CurrentEntry));
  CompileStatsFrom(s.Database, s.Stats, progress.NextBlocks(kLightRed));
  progress.Close();
}

void CreateBlankIntoClosedFile(Session& s) {
  // Another program may have made the file meanwhile: then it is taken as it is.
  if (!WriteBlankDatabase(s.screen, s.CurrentEntry)) {
    CompileStatsOfClosedFile(s);
    return;
  }
  s.Database.Open(DatabaseFileName(s.CurrentEntry));
}

}  // namespace

void CompileStats(Session& s) {
  CloseCurrentDatabase(s);
  CompileStatsOfClosedFile(s);
}

bool WriteBlankDatabase(Screen& screen, const MapRefEntry& entry) {
  const std::string name = DatabaseFileName(entry);
  CheckReplaceable(name);  // before the window: an unwritable file is its error at once
  ProgressWindow progress(screen, kProgressBox, ProgressTitle("[ Creating Database - ", entry));
  const bool created = WriteBlankDatabase(name, progress.NextBlocks(kLightRed));
  progress.Close();
  return created;
}

void CreateBlankDatabase(Session& s) {
  CloseCurrentDatabase(s);
  CreateBlankIntoClosedFile(s);
}

void OpenCurrentDatabase(Session& s) {
  CloseCurrentDatabase(s);
  if (FileExists(DatabaseFileName(s.CurrentEntry)))
    CompileStatsOfClosedFile(s);
  else
    CreateBlankIntoClosedFile(s);
  DrawHeaderLine(s);
}

void ReopenCurrentDatabase(Session& s) {
  ClearStats(s);
  OpenCurrentDatabase(s);
  ShowSummaryNumbers(s);
}

void DrawHeaderLine(Session& s) {
  s.screen.PutCentred(2, kYellow, kBlue, CurrentDatabaseText(s.CurrentEntry));
}

}  // namespace quarnel
