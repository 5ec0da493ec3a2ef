// The classic map file as a map database: 4000 records of 32 bytes, sector n at record
// n - 1, read and written through the record codec (sector_record.h) in place, so its bytes
// are exactly what the full-screen program reads and writes. A record's view: complete
// when AllInfo is not 0, else seen when its port name is not blank, else unknown; a class
// of 0 to 3 is a port's, any other byte none; the warps every slot above 0, in slot order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "database/map_database.h"
#include "database/sector_record.h"
#include "platform/record_file.h"

namespace quarnel {

// The view of sector n's record.
SectorView ViewOfRecord(int sector, const SectorRecord& record);
// The record `stored` becomes when the view is written over it: each field the view
// changes from what `stored` shows, and nothing else. std::invalid_argument for what the
// record has no room for: a class above 3, a name over 15 characters, more than seven warps
// or one outside 1 to 4000, a state the record cannot tell (seen without a port name,
// unknown with one), the later game's facts.
SectorRecord RecordOfView(const SectorView& view, const SectorRecord& stored);

class ClassicMapDatabase final : public MapDatabase {
 public:
  // Opens the file under its lock (shared for Read, exclusive for Write); InUse when
  // another program kept it through the wait.
  static OpenedMap Open(const MapChoice& choice, DatabaseAccess access, const LockWait& wait);

  int SectorCount() const override { return kSectorCount; }
  SectorView ReadSector(int sector) override;
  // A file shorter than 4000 records is error 100 for these four.
  std::vector<SectorView> ReadAll() override;
  void ForEachSector(const SectorVisitor& visit) override;
  MapStats Stats() override;
  KnownWarps ReadKnownWarps() override;
  KnownWarps ReadKnownWarpsVisiting(const SectorVisitor& visit) override;
  WarpsAndPorts ReadKnownWarpsAndPorts() override;
  int WriteSectors(std::span<const SectorView> sectors) override;
  void Close() override;
  bool IsOpen() const override { return file_.IsOpen(); }
  ClassicMapDatabase* Classic() override { return this; }

  // The 4000 records as stored, sector n at n - 1.
  std::vector<SectorRecord> ReadRecords();
  // The open file, for an operation that works on it (AnalyseLog, opened for Write).
  RecordFile& file() { return file_; }

 private:
  ClassicMapDatabase(const MapChoice& choice, DatabaseAccess access)
      : MapDatabase(choice, access) {}

  RecordFile file_{kSectorRecordSize};
  // The whole file as the last whole read found it, room kept for the next.
  std::unique_ptr<std::uint8_t[]> bytes_;
};

}  // namespace quarnel
