// The sector database for a program without a terminal (the command-line tools): the
// catalogue's databases; a database opened by its catalogue name or by the path of its file,
// under its lock (shared to read, exclusive to write); its records read one by one or all
// at once; its statistics. A lock another program holds is waited for, then the open gives
// up and says so; nothing is ever shown. File errors are RuntimeErrors, as everywhere in
// the program.
//
//   MapDatabase db;
//   if (db.OpenNamed("alpha", DatabaseAccess::Read) != OpenResult::Opened) ...
//   const SectorMap map = db.ReadAll();
//   const DatabaseStats stats = StatsOf(map.Records());
//
// To analyse a capture log into it, open it for Write and hand db.file() to AnalyseLog
// (capture/analyse_log.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database_stats.h"
#include "database/locked_files.h"
#include "database/map_ref_entry.h"
#include "database/sector_map.h"
#include "database/sector_record.h"
#include "platform/file_lock.h"
#include "platform/record_file.h"

namespace quarnel {

// How long a lock that another program holds is waited for: about two seconds of real
// pauses unless told otherwise.
struct LockWait {
  LockPause pause = RealPause;
  int wait_ms = kLockWaitMs;
};

// A database the catalogue lists: its slot (0 to 9) and its entry.
struct CatalogueDatabase {
  int Slot = 0;
  MapRefEntry Entry;
  friend bool operator==(const CatalogueDatabase&, const CatalogueDatabase&) = default;
};

// The databases of the catalogue in the current directory as the program lists them: the
// slots in use from the first up to the first free one. Read under the catalogue's shared
// lock; nullopt when another program kept it locked through the wait. A missing catalogue
// is run-time error 2, one shorter than ten slots error 100.
std::optional<std::vector<CatalogueDatabase>> ReadCatalogue(const LockWait& wait = {});

// The listed database called `name`, names compared as the catalogue stores them
// (CatalogueName: trailing spaces dropped, in capitals); nullptr when none is.
const CatalogueDatabase* FindDatabase(const std::vector<CatalogueDatabase>& databases,
                                      std::string_view name);

enum class OpenResult {
  Opened,
  NotInCatalogue,  // no database of the catalogue has that name
  InUse,           // another program kept the catalogue or the database locked
};

class MapDatabase {
 public:
  // The database of the catalogue called `name`: the catalogue is read under its shared
  // lock, then the database's file opened under its own.
  OpenResult OpenNamed(std::string_view name, DatabaseAccess access, const LockWait& wait = {});
  // A database file by its path; the catalogue is not read.
  OpenResult OpenFile(const std::string& path, DatabaseAccess access, const LockWait& wait = {});
  bool IsOpen() const { return file_.IsOpen(); }
  // Lets go of the file and its lock.
  void Close();

  // The path the file was opened by.
  const std::string& FileName() const { return file_.name(); }
  // Its catalogue slot and entry, when it was opened by name.
  const std::optional<CatalogueDatabase>& Listed() const { return listed_; }

  // Sector n, 1 to 4000, read from the file; std::out_of_range for any other number.
  SectorRecord ReadSector(int sector);
  // All 4000 records at once; a file shorter than that is error 100.
  SectorMap ReadAll();
  // The statistics of all its records, as the program compiles them.
  DatabaseStats CompileStats();

  // The open file, for an operation that works on it (AnalyseLog, opened for Write).
  RecordFile& file() { return file_; }

 private:
  RecordFile file_{kSectorRecordSize};
  std::optional<CatalogueDatabase> listed_;
};

}  // namespace quarnel
