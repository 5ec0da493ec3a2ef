// The program's files opened under their advisory locks, for whoever works on them (the
// dialogs, the command-line tools), without a screen: a database file for reading under a
// shared lock or for writing under an exclusive one, and the catalogue for one operation.
// A lock another program holds is waited for up to about two seconds; then the caller
// hears of it (a dialog shows its notice, a command prints an error).
#pragma once

#include <array>
#include <string>

#include "database/map_ref_entry.h"
#include "platform/file_lock.h"
#include "platform/record_file.h"

namespace quarnel {

enum class DatabaseAccess { Read, Write };

// Opens the database file `name`, 32-byte records, under its lock: shared for Read,
// exclusive for Write. False when another program kept the lock through the wait: the
// file is closed then. A file that cannot be opened is a RuntimeError. The lock lasts until
// the file is closed or unlocked.
bool OpenDatabaseFile(RecordFile& file, const std::string& name, DatabaseAccess access,
                      const LockPause& pause = RealPause, int wait_ms = kLockWaitMs);

using CatalogueSlots = std::array<MapRefEntry, kCatalogueSlots>;

// The slots in use: none, slots 1 to n, or with a free slot before one in use (a file the
// program never writes: damaged or made by hand).
enum class CatalogueShape { Empty, Filled, Gap };
CatalogueShape ShapeOf(const CatalogueSlots& slots);
// The first free slot (0 to 9), or -1 when all ten are in use.
int FirstFreeSlot(const CatalogueSlots& slots);

// MapRef.Dat, opened for one operation and closed at its end. Every change is made under
// the exclusive lock, from what was read under it.
class CatalogueFile {
 public:
  // Opens the catalogue; a file shorter than ten slots is error 100 before anything is read.
  CatalogueFile();

  bool Lock(LockKind kind, const LockPause& pause = RealPause, int wait_ms = kLockWaitMs);
  RecordFile& file() { return file_; }

  MapRefEntry Read(int slot);
  CatalogueSlots ReadAll();
  void Write(int slot, const MapRefEntry& entry);
  void Close() { file_.Close(); }

 private:
  RecordFile file_{kMapRefEntrySize};
};

// A catalogue of ten free slots, created whole unless a file has its name (false then).
bool CreateCatalogueFile();
// Ten free slots written over an existing catalogue in place.
void WriteFreeSlots(CatalogueFile& catalogue);

}  // namespace quarnel
