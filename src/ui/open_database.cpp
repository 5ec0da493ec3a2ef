#include "ui/open_database.h"

#include <string>
#include <vector>

#include "database/file_guard.h"
#include "platform/file_lock.h"
#include "platform/record_file.h"
#include "platform/text.h"
#include "ui/lock_notice.h"

namespace quarnel {

namespace {

// The window that compiling or creating a database shows: a bar of 50 blocks, one for
// every 80 records.
class ProgressWindow {
 public:
  ProgressWindow(Screen& screen, std::string_view title) : screen_(screen) {
    screen_.PushWindow({15, 6, 67, 8}, kWhite, kBlue, 1);
    screen_.PutCentred(6, kWhite, kBlack, title);
  }

  // Called before record i (1 to 4000) is handled.
  void BeforeRecord(int i) {
    if (i % 80 != 0) return;
    screen_.PutText(16 + blocks_, 7, kLightRed, kBlue, "\xDB");
    ++blocks_;
    screen_.PresentSoon();
  }

  void Close() { screen_.PopWindow(); }

 private:
  Screen& screen_;
  int blocks_ = 0;
};

std::string ProgressTitle(std::string_view what, const MapRefEntry& entry) {
  return std::string(what) + entry.FileName + ".DAT ]";
}

}  // namespace

void ClearStats(Session& s) {
  s.Stats = DatabaseStats{};
}

void CountRecord(DatabaseStats& stats, const SectorRecord& record) {
  if (record.AllInfo != 0) ++stats.SectorsWithAllInfo;
  if (record.AllInfo == 0 && !TrimTrailing(record.PortName).empty()) ++stats.SectorsWithNotAllInfo;
  if (record.PortClass < kNoPortClass && record.AllInfo == 1) {
    ++stats.PortsOfClass[record.PortClass];
    ++stats.PortsTotal;
  }
}

void CloseCurrentDatabase(Session& s) {
  if (!s.Database.IsOpen()) return;
  KeepCurrentDatabaseNamed(s);
  s.Database.Close();
}

void KeepCurrentDatabaseNamed(Session& s) {
  if (s.Database.IsOpen()) s.Database.RestoreName();
}

void CompileStats(Session& s) {
  CloseCurrentDatabase(s);
  s.Database.Open(DatabaseFileName(s.CurrentEntry));
  // The statistics must be had: while another program writes the file, the player is told
  // and the count waits for it.
  const FileLock lock = LockPatiently(s.screen, s.Database, LockKind::Shared, kDatabaseInUseNotice);
  ProgressWindow progress(s.screen, ProgressTitle("[ Compiling Database Stats - ", s.CurrentEntry));
  SectorBytes bytes{};
  for (int i = 1; i <= kSectorCount; ++i) {
    progress.BeforeRecord(i);
    s.Database.ReadNext(bytes);
    CountRecord(s.Stats, DecodeSectorRecord(bytes));
  }
  progress.Close();
}

bool WriteBlankDatabase(Screen& screen, const MapRefEntry& entry) {
  const std::string name = DatabaseFileName(entry);
  CheckReplaceable(name);
  ProgressWindow progress(screen, ProgressTitle("[ Creating Database - ", entry));
  std::vector<std::uint8_t> file;
  file.reserve(kDatabaseFileSize);
  const SectorBytes blank = EncodeSectorRecord(BlankSectorRecord());
  for (int i = 1; i <= kSectorCount; ++i) {
    progress.BeforeRecord(i);
    file.insert(file.end(), blank.begin(), blank.end());
  }
  const bool created = CreateFileWhole(name, file);
  progress.Close();
  return created;
}

void CreateBlankDatabase(Session& s) {
  CloseCurrentDatabase(s);
  // Another program may have made the file meanwhile: then it is taken as it is.
  if (!WriteBlankDatabase(s.screen, s.CurrentEntry)) {
    CompileStats(s);
    return;
  }
  s.Database.Open(DatabaseFileName(s.CurrentEntry));
}

void OpenCurrentDatabase(Session& s) {
  if (FileExists(DatabaseFileName(s.CurrentEntry)))
    CompileStats(s);
  else
    CreateBlankDatabase(s);
  DrawHeaderLine(s);
}

void DrawHeaderLine(Session& s) {
  s.screen.PutCentred(2, kYellow, kBlue,
                      "Current Database:" + TrimTrailing(s.CurrentEntry.FileName) +
                          ".DAT     Description:" + s.CurrentEntry.Description);
}

}  // namespace quarnel
