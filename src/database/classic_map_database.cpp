#include "database/classic_map_database.h"

#include <algorithm>
#include <stdexcept>

#include "database/database_file.h"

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
  view.Sector = sector;
  view.State = StateOfRecord(record);
  if (record.PortClass < kNoPortClass) view.PortClass = record.PortClass;
  view.PortName = TrimmedName(record);
  // One allocation for the warps: a whole map of them is read for every command.
  view.Warps.reserve(static_cast<std::size_t>(std::count_if(
      record.Warps.begin(), record.Warps.end(), [](std::int16_t w) { return w > 0; })));
  for (const std::int16_t warp : record.Warps)
    if (warp > 0) view.Warps.push_back(warp);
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
  const std::vector<SectorRecord> records = ReadRecords();
  std::vector<SectorView> views;
  views.reserve(records.size());
  for (std::size_t at = 0; at < records.size(); ++at)
    views.push_back(ViewOfRecord(static_cast<int>(at + 1), records[at]));
  return views;
}

MapStats ClassicMapDatabase::Stats() {
  return MapStatsOf(StatsOf(ReadRecords()));
}

KnownWarps ClassicMapDatabase::ReadKnownWarps() {
  const std::vector<SectorRecord> records = ReadRecords();
  KnownWarps known;
  known.States.reserve(records.size());
  known.Start.reserve(records.size() + 1);
  known.Start.push_back(0);
  for (const SectorRecord& record : records) {
    known.States.push_back(StateOfRecord(record));
    // Only a complete record's warps are known: a record that is not has never had its
    // warp line read.
    if (IsComplete(record))
      for (const std::int16_t warp : record.Warps)
        if (warp > 0) known.Warps.push_back(warp);
    known.Start.push_back(static_cast<std::int32_t>(known.Warps.size()));
  }
  return known;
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
