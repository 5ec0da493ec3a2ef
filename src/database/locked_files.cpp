#include "database/locked_files.h"

#include <vector>

#include "platform/runtime_error.h"

namespace quarnel {

bool OpenDatabaseFile(RecordFile& file, const std::string& name, DatabaseAccess access,
                      const LockPause& pause, int wait_ms) {
  const LockKind kind = access == DatabaseAccess::Read ? LockKind::Shared : LockKind::Exclusive;
  return OpenLocked(file, name, kind, pause, wait_ms);
}

CatalogueShape ShapeOf(const CatalogueSlots& slots) {
  bool free_seen = false;
  bool used_seen = false;
  for (const MapRefEntry& slot : slots) {
    if (slot.InUse == 0) {
      free_seen = true;
    } else {
      if (free_seen) return CatalogueShape::Gap;
      used_seen = true;
    }
  }
  return used_seen ? CatalogueShape::Filled : CatalogueShape::Empty;
}

int FirstFreeSlot(const CatalogueSlots& slots) {
  for (int slot = 0; slot < kCatalogueSlots; ++slot)
    if (slots[static_cast<std::size_t>(slot)].InUse == 0) return slot;
  return -1;
}

CatalogueFile::CatalogueFile() {
  file_.Open(kCatalogueFileName);
  if (file_.RecordCount() < kCatalogueSlots) ThrowRuntimeError(kDiskReadError, kCatalogueFileName);
}

bool CatalogueFile::Lock(LockKind kind, const LockPause& pause, int wait_ms) {
  return LockWithin(file_, kind, pause, wait_ms);
}

MapRefEntry CatalogueFile::Read(int slot) {
  MapRefBytes bytes{};
  file_.Read(slot, bytes);
  return DecodeMapRefEntry(bytes);
}

CatalogueSlots CatalogueFile::ReadAll() {
  CatalogueSlots slots;
  for (int slot = 0; slot < kCatalogueSlots; ++slot)
    slots[static_cast<std::size_t>(slot)] = Read(slot);
  return slots;
}

void CatalogueFile::Write(int slot, const MapRefEntry& entry) {
  const MapRefBytes bytes = EncodeMapRefEntry(entry);
  file_.Write(slot, bytes);
}

namespace {

std::vector<std::uint8_t> FreeSlotsBytes() {
  std::vector<std::uint8_t> file;
  const MapRefBytes free_slot = EncodeMapRefEntry(MapRefEntry{});
  for (int slot = 0; slot < kCatalogueSlots; ++slot)
    file.insert(file.end(), free_slot.begin(), free_slot.end());
  return file;
}

}  // namespace

bool CreateCatalogueFile() {
  return CreateFileWhole(kCatalogueFileName, FreeSlotsBytes());
}

void WriteFreeSlots(CatalogueFile& catalogue) {
  for (int slot = 0; slot < kCatalogueSlots; ++slot) catalogue.Write(slot, MapRefEntry{});
}

}  // namespace quarnel
