#include "database/classic_map_database.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "database/database_file.h"
#include "platform/runtime_error.h"

namespace quarnel {

namespace {

constexpr std::size_t kRecordWarps = std::tuple_size_v<decltype(SectorRecord::Warps)>;

KnownState StateOfRecord(const SectorRecord& record) {
  if (IsComplete(record)) return KnownState::Complete;
  if (IsSeen(record)) return KnownState::Seen;
  return KnownState::Unknown;
}

std::string_view TrimmedName(const SectorRecord& record) {
  const std::string_view name = record.PortName;
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

void RequireSector(int sector) {
  if (sector < 1 || sector > kSectorCount) throw std::out_of_range("sector number out of range");
}

std::uint8_t StoredClass(const std::optional<int>& port_class) {
  if (!port_class) return kNoPortClass;
  if (*port_class < 0 || *port_class >= kNoPortClass)
    throw std::invalid_argument("the classic file holds port classes 0 to 3");
  return static_cast<std::uint8_t>(*port_class);
}

PortNameText StoredName(const std::string& name) {
  if (name.size() > kPortNameCapacity)
    throw std::invalid_argument("the classic file holds port names of at most 15 characters");
  return PortNameText::Padded(name);
}

decltype(SectorRecord::Warps) StoredWarps(const std::vector<int>& warps) {
  if (warps.size() > kRecordWarps)
    throw std::invalid_argument("the classic file holds at most seven warps a sector");
  decltype(SectorRecord::Warps) stored{};
  for (std::size_t k = 0; k < warps.size(); ++k) {
    if (warps[k] < 1 || warps[k] > kSectorCount)
      throw std::invalid_argument("the classic file holds warps to sectors 1 to 4000");
    stored[k] = static_cast<std::int16_t>(warps[k]);
  }
  return stored;
}

// Records read with one call each: a read of the whole file would touch 32 fresh pages
// of memory, each costing more than the call it saves.
constexpr int kRecordsPerRead = 256;

// Hands each of the 4000 records, decoded, to `visit(sector, record)` in sector order. The
// file is read a block of records at a time into `bytes`, made at the first read and kept
// for the next, and no record is kept: a command that reads the whole map pays for every
// page it touches.
template <class Visit>
void VisitRecords(RecordFile& file, std::unique_ptr<std::uint8_t[]>& bytes, Visit visit) {
  constexpr std::size_t kBlockSize = kSectorRecordSize * kRecordsPerRead;
  // A short file fails before the first sector is visited, as one read of it would.
  if (file.RecordCount() < kSectorCount) ThrowRuntimeError(kDiskReadError, file.name());
  // Not zeroed: each read fills what it is given or throws.
  if (!bytes) bytes.reset(new std::uint8_t[kBlockSize]);
  for (int first = 1; first <= kSectorCount; first += kRecordsPerRead) {
    const int count = std::min(kRecordsPerRead, kSectorCount - first + 1);
    file.ReadRecords(first - 1,
                     std::span(bytes.get(), kSectorRecordSize * static_cast<std::size_t>(count)));
    for (int k = 0; k < count; ++k) {
      const std::uint8_t* at = bytes.get() + kSectorRecordSize * static_cast<std::size_t>(k);
      visit(first + k, DecodeSectorRecord(std::span<const std::uint8_t, kSectorRecordSize>(
                           at, kSectorRecordSize)));
    }
  }
}

// The record's view into `view`, whose name and warps keep their room: a listing that
// fills one view for every sector allocates nothing after the first.
void FillView(SectorView& view, int sector, const SectorRecord& record) {
  view.Sector = sector;
  view.State = StateOfRecord(record);
  view.PortClass.reset();
  if (record.PortClass < kNoPortClass) view.PortClass = record.PortClass;
  view.PortName.assign(TrimmedName(record));
  view.Warps.clear();
  for (const std::int16_t warp : record.Warps)
    if (warp > 0) view.Warps.push_back(warp);
  view.Later.reset();
}

MapStats MapStatsOf(const DatabaseStats& counted) {
  MapStats stats;
  stats.Sectors = kSectorCount;
  std::copy(counted.PortsOfClass.begin(), counted.PortsOfClass.end(), stats.PortsOfClass.begin());
  stats.PortsTotal = counted.PortsTotal;
  stats.Complete = counted.SectorsWithAllInfo;
  stats.Seen = counted.SectorsWithNotAllInfo;
  return stats;
}

}  // namespace

SectorView ViewOfRecord(int sector, const SectorRecord& record) {
  SectorView view;
  // One allocation for the warps, of their size: a whole map of views holds 4000.
  view.Warps.reserve(static_cast<std::size_t>(std::count_if(
      record.Warps.begin(), record.Warps.end(), [](std::int16_t w) { return w > 0; })));
  FillView(view, sector, record);
  return view;
}

SectorRecord RecordOfView(const SectorView& view, const SectorRecord& stored) {
  if (view.Later) throw std::invalid_argument("the classic file holds none of the later facts");
  // Only what the view changes is taken from it, so that bytes the view cannot show (a
  // class byte above 4, a negative warp, AllInfo above 1) stay as they were.
  const SectorView before = ViewOfRecord(view.Sector, stored);
  SectorRecord record = stored;
  if (view.PortClass != before.PortClass) record.PortClass = StoredClass(view.PortClass);
  if (view.PortName != before.PortName) record.PortName = StoredName(view.PortName);
  if (view.Warps != before.Warps) record.Warps = StoredWarps(view.Warps);
  if (view.State != before.State)
    record.AllInfo = view.State == KnownState::Complete ? std::uint8_t{1} : std::uint8_t{0};
  if (StateOfRecord(record) != view.State)
    throw std::invalid_argument(
        "the classic file tells a seen sector from an unknown one by its port name");
  return record;
}

OpenedMap ClassicMapDatabase::Open(const MapChoice& choice, DatabaseAccess access,
                                   const LockWait& wait) {
  std::unique_ptr<ClassicMapDatabase> database(new ClassicMapDatabase(choice, access));
  if (!OpenDatabaseFile(database->file_, choice.Path, access, wait.pause, wait.wait_ms))
    return {OpenResult::InUse, nullptr};
  return {OpenResult::Opened, std::move(database)};
}

SectorView ClassicMapDatabase::ReadSector(int sector) {
  RequireSector(sector);
  SectorBytes bytes{};
  file_.Read(sector - 1, bytes);
  return ViewOfRecord(sector, DecodeSectorRecord(bytes));
}

std::vector<SectorRecord> ClassicMapDatabase::ReadRecords() {
  return ReadAllSectors(file_);
}

std::vector<SectorView> ClassicMapDatabase::ReadAll() {
  std::vector<SectorView> views;
  views.reserve(kSectorCount);
  VisitRecords(file_, bytes_, [&views](int sector, const SectorRecord& record) {
    views.push_back(ViewOfRecord(sector, record));
  });
  return views;
}

void ClassicMapDatabase::ForEachSector(const SectorVisitor& visit) {
  SectorView view;
  view.Warps.reserve(kRecordWarps);
  VisitRecords(file_, bytes_, [&view, &visit](int sector, const SectorRecord& record) {
    FillView(view, sector, record);
    visit(view);
  });
}

MapStats ClassicMapDatabase::Stats() {
  DatabaseStats counted;
  VisitRecords(file_, bytes_,
               [&counted](int, const SectorRecord& record) { CountRecord(counted, record); });
  return MapStatsOf(counted);
}

namespace {

// Appends the record's state and, where they are known, its warps.
void AddKnown(KnownWarps& known, const SectorRecord& record) {
  known.States.push_back(StateOfRecord(record));
  // Only a complete record's warps are known: a record that is not has never had its
  // warp line read.
  if (IsComplete(record))
    for (const std::int16_t warp : record.Warps)
      if (warp > 0) known.Warps.push_back(warp);
  known.Start.push_back(static_cast<std::int32_t>(known.Warps.size()));
}

KnownWarps EmptyKnown() {
  KnownWarps known;
  known.States.reserve(kSectorCount);
  known.Start.reserve(kSectorCount + 1);
  // Room for every slot of every record: the pages no warp reaches are never touched, and
  // the list is never copied as it grows.
  known.Warps.reserve(kRecordWarps * kSectorCount);
  known.Start.push_back(0);
  return known;
}

}  // namespace

KnownWarps ClassicMapDatabase::ReadKnownWarps() {
  KnownWarps known = EmptyKnown();
  VisitRecords(file_, bytes_,
               [&known](int, const SectorRecord& record) { AddKnown(known, record); });
  return known;
}

KnownWarps ClassicMapDatabase::ReadKnownWarpsVisiting(const SectorVisitor& visit) {
  KnownWarps known = EmptyKnown();
  SectorView view;
  view.Warps.reserve(kRecordWarps);
  VisitRecords(file_, bytes_, [&](int sector, const SectorRecord& record) {
    AddKnown(known, record);
    FillView(view, sector, record);
    visit(view);
  });
  return known;
}

ClassicMapDatabase::WarpsAndPorts ClassicMapDatabase::ReadKnownWarpsAndPorts() {
  WarpsAndPorts read{EmptyKnown(), {}};
  read.Ports.resize(kSectorCount);
  VisitRecords(file_, bytes_, [&read](int sector, const SectorRecord& record) {
    AddKnown(read.Known, record);
    // The view's rule without the view: a class of 0 to 3 with a name read.
    if (record.PortClass < kNoPortClass && !TrimmedName(record).empty())
      read.Ports[static_cast<std::size_t>(sector - 1)].Class = record.PortClass;
  });
  return read;
}

int ClassicMapDatabase::WriteSectors(std::span<const SectorView> sectors) {
  if (Access() != DatabaseAccess::Write)
    throw std::logic_error("sectors written to a database opened to read");
  // Every record is made before the first is written, so a view the file cannot hold
  // leaves the file as it was. Read under the exclusive lock, so no other writer's record
  // is overwritten with an old copy.
  std::vector<std::pair<int, SectorBytes>> changed;
  std::vector<bool> given(kSectorCount + 1);
  for (const SectorView& view : sectors) {
    RequireSector(view.Sector);
    if (given[static_cast<std::size_t>(view.Sector)])
      throw std::invalid_argument("a sector written twice in one batch");
    given[static_cast<std::size_t>(view.Sector)] = true;
    SectorBytes stored{};
    file_.Read(view.Sector - 1, stored);
    const SectorBytes bytes =
        ReencodeSectorRecord(stored, RecordOfView(view, DecodeSectorRecord(stored)));
    if (bytes != stored) changed.emplace_back(view.Sector, bytes);
  }
  for (const auto& [sector, bytes] : changed) file_.Write(sector - 1, bytes);
  return static_cast<int>(changed.size());
}

void ClassicMapDatabase::Close() {
  if (file_.IsOpen()) file_.Close();
}

}  // namespace quarnel
