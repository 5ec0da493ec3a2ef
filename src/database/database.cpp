#include "database/database.h"

#include <string>
#include <vector>

#include "database/file_guard.h"
#include "platform/record_file.h"
#include "screen/text.h"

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

void CompileStats(Session& s) {
  if (s.Database.IsOpen()) s.Database.Close();
  s.Database.Open(DatabaseFileName(s.CurrentEntry));
  ProgressWindow progress(s.screen, ProgressTitle("[ Compiling Database Stats - ", s.CurrentEntry));
  SectorBytes bytes{};
  for (int i = 1; i <= kSectorCount; ++i) {
    progress.BeforeRecord(i);
    s.Database.ReadNext(bytes);
    CountRecord(s.Stats, DecodeSectorRecord(bytes));
  }
  progress.Close();
}

void CreateBlankDatabase(Session& s) {
  const std::string name = DatabaseFileName(s.CurrentEntry);
  if (s.Database.IsOpen()) s.Database.Close();
  CheckReplaceable(name);
  ProgressWindow progress(s.screen, ProgressTitle("[ Creating Database - ", s.CurrentEntry));
  // Built whole in memory and renamed into place, so that a creation cut short never
  // leaves a short database file behind.
  std::vector<std::uint8_t> file;
  file.reserve(kDatabaseFileSize);
  const SectorBytes blank = EncodeSectorRecord(BlankSectorRecord());
  for (int i = 1; i <= kSectorCount; ++i) {
    progress.BeforeRecord(i);
    file.insert(file.end(), blank.begin(), blank.end());
  }
  WriteFileAtomically(name, file);
  s.Database.Open(name);
  progress.Close();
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
