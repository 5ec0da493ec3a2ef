#include "ui/catalogue.h"

#include <string>
#include <vector>

#include "database/database_name.h"
#include "database/database_stats.h"
#include "database/file_guard.h"
#include "database/locked_files.h"
#include "platform/cp437.h"
#include "platform/file_lock.h"
#include "platform/record_file.h"
#include "platform/runtime_error.h"
#include "platform/text.h"
#include "ui/lock_notice.h"
#include "ui/open_database.h"
#include "ui/work_area.h"
#include "widgets/input_field.h"
#include "widgets/pick_list.h"

namespace quarnel {

namespace {

constexpr std::uint8_t kRowCapacity = 75;
constexpr std::string_view kCatalogueFullNotice =
    " Catalogue Full: All 10 Databases In Use / Any Key-Continue ";

std::string CatalogueRow(const MapRefEntry& e) {
  const std::string bar = "\xB3";
  std::string row = bar + FitLeft(e.FileName, kFileNameCapacity, ' ') + bar +
                    FitLeft(e.Description, kDescriptionCapacity, ' ') + bar;
  for (std::int16_t count : e.ClassCounts) row += NumText(count, 7) + bar;
  return row;
}

// Another program holds the catalogue's lock only for the moment of its own change, so the
// wait nearly always ends well. When it does not, the notice: a step with a way back is
// then not done; one without (start-up) waits again.
FileLock LockCatalogue(Session& s, CatalogueFile& catalogue, LockKind kind, bool may_give_up) {
  return may_give_up ? LockOrNotice(s.screen, catalogue.file(), kind, kCatalogueInUseNotice)
                     : LockPatiently(s.screen, catalogue.file(), kind, kCatalogueInUseNotice);
}

// A step of NewDatabase that ends it without a change.
bool Cancelled(Session& s) {
  ClearWorkArea(s.screen);
  DrawHeaderLine(s);
  return false;
}

bool RefusedAsFull(Session& s) {
  ShowNotice(s.screen, kCatalogueFullNotice);
  return Cancelled(s);
}

void SaveClassCountsInto(Session& s, CatalogueFile& catalogue) {
  s.CurrentEntry.ClassCounts = ClassCountsOf(s.Stats);
  catalogue.Write(s.CurrentSlot, s.CurrentEntry);
}

// The first run's ten free slots, on disk before the first name is asked. An existing
// catalogue is never replaced: one without a slot in use (a first run cut short) has its
// ten free slots written again in place, one that another program's first run has just
// filled is kept, one with a free slot before a slot in use is error 13.
void PrepareFreshCatalogue(Session& s) {
  if (CreateCatalogueFile()) return;
  CatalogueFile catalogue;
  const FileLock lock = LockCatalogue(s, catalogue, LockKind::Exclusive, false);
  switch (ShapeOf(catalogue.ReadAll())) {
    case CatalogueShape::Empty:
      WriteFreeSlots(catalogue);
      break;
    case CatalogueShape::Gap:
      ThrowRuntimeError(kInvalidData, kCatalogueFileName);
    case CatalogueShape::Filled:
      break;
  }
  catalogue.Close();
}

// Adds the named database in the slot that is free at the moment of writing: its file is
// made first, when there is none, and its slot is written only once the file exists whole,
// together with the class counts of the database being left, all under the catalogue's
// exclusive lock. Then the new database is current, its file open, its statistics had.
bool AddDatabase(Session& s, const std::string& name, const std::string& description) {
  MapRefEntry entry;
  int slot = -1;
  bool created = false;
  {
    CatalogueFile catalogue;
    const FileLock lock = LockCatalogue(s, catalogue, LockKind::Exclusive, true);
    if (!lock.held()) return Cancelled(s);
    slot = FirstFreeSlot(catalogue.ReadAll());
    if (slot < 0) {
      catalogue.Close();
      return RefusedAsFull(s);
    }
    entry = catalogue.Read(slot);
    entry.FileName = name;
    entry.Description = description;
    entry.InUse = 1;
    ClearWorkArea(s.screen);
    if (!FileExists(DatabaseFileName(entry))) created = WriteBlankDatabase(s.screen, entry);
    SaveClassCountsInto(s, catalogue);
    catalogue.Write(slot, entry);
    catalogue.Close();
  }

  CloseCurrentDatabase(s);
  s.CurrentEntry = entry;
  s.CurrentSlot = static_cast<std::int16_t>(slot);
  s.DatabaseCount = static_cast<std::int16_t>(slot + 1);
  ClearStats(s);
  if (created) {
    s.Database.Open(DatabaseFileName(entry));
    DrawHeaderLine(s);
  } else {
    OpenCurrentDatabase(s);  // a file that was there already is taken as it is
  }
  return true;
}

}  // namespace

void SetUpCatalogueList(PickListSettings& list) {
  list.VisibleRows = 12;
  list.ListCol = 3;
  list.ListRow = 3;
  list.SelRightMark = ' ';
  list.ListEscapeAllowed = true;
  list.TaggingOn = false;
}

bool ChooseDatabase(Session& s) {
  Screen& screen = s.screen;
  PickListResults& results = s.widgets.pick_results;
  const MapRefEntry kept = s.CurrentEntry;

  CatalogueFile catalogue;
  std::vector<std::string> rows;
  bool listed = false;
  {
    const FileLock lock = LockCatalogue(s, catalogue, LockKind::Shared, !s.StartingUp);
    listed = lock.held();
    for (int slot = 0; listed && slot < kCatalogueSlots; ++slot) {
      const MapRefEntry entry = catalogue.Read(slot);
      if (entry.InUse == 0) break;
      rows.push_back(CatalogueRow(entry));
    }
  }

  s.widgets.pick_list.ListEscapeAllowed = !s.StartingUp;
  ShowHint(screen, s.StartingUp ? " Enter-Choose Database / Arrow Keys-Move "
                                : " Enter-Choose Database / Arrow Keys-Move / Escape-Quit ");
  screen.PutText(7, 2, kYellow, kBlue,
                 "│FileName│Description              │Class 0│Class 1│Class 2│Class 3│"_cp);
  if (rows.empty()) {
    // A catalogue another program keeps locked, or one emptied behind the program's back:
    // there is nothing to choose, which is the same as leaving the list.
    results.PickEndKey = kEscape;
  } else {
    PickList(s.widgets, rows, kRowCapacity, static_cast<std::uint8_t>(rows.size()));
    // The right mouse button leaves the list like Escape; PickedIndex is not set then.
    if (results.PickEndKey == kRightButton) results.PickEndKey = kEscape;
  }

  if (results.PickEndKey != kEscape) {
    const FileLock lock = LockCatalogue(s, catalogue, LockKind::Shared, !s.StartingUp);
    if (!lock.held()) results.PickEndKey = kEscape;
    if (lock.held()) {
      const int slot = results.PickedIndex - 1;
      s.CurrentEntry = catalogue.Read(slot);
      s.CurrentSlot = static_cast<std::int16_t>(slot);
      s.DatabaseCount = static_cast<std::int16_t>(rows.size());
      ClearWorkArea(screen);
    }
  }
  if (results.PickEndKey == kEscape) {
    s.CurrentEntry = kept;
    ClearWorkArea(screen);
    DrawHeaderLine(s);
  }
  catalogue.Close();
  return results.PickEndKey != kEscape;
}

void CreateCatalogue(Session& s) {
  CheckReplaceable(kCatalogueFileName);
  PrepareFreshCatalogue(s);

  std::string name;
  do {
    ReadUpperText(s.widgets, 5, 5, kFileNameCapacity, "FileName for Map Database : ", 1, name);
  } while (!IsUsableDatabaseName(name));
  std::string description;
  do {
    ReadText(s.widgets, 5, 8, kDescriptionCapacity, "Description for Map : ", 1, description);
  } while (TrimTrailing(description).empty());

  MapRefEntry entry;
  entry.InUse = 1;
  entry.FileName = name;
  entry.Description = description;
  int slot = -1;
  {
    // The slot is the one free now: another program's first run may have taken slot 1.
    CatalogueFile catalogue;
    const FileLock lock = LockCatalogue(s, catalogue, LockKind::Exclusive, false);
    slot = FirstFreeSlot(catalogue.ReadAll());
    if (slot >= 0) catalogue.Write(slot, entry);
    catalogue.Close();
  }
  if (slot < 0) {
    // Other programs filled all ten slots while the name was typed: choose one of theirs.
    ShowNotice(s.screen, kCatalogueFullNotice);
    ClearWorkArea(s.screen);
    ChooseDatabase(s);
    return;
  }

  s.CurrentEntry = entry;
  s.CurrentSlot = static_cast<std::int16_t>(slot);
  s.DatabaseCount = static_cast<std::int16_t>(slot + 1);
  ClearWorkArea(s.screen);
}

void SelectAtStartup(Session& s) {
  CatalogueShape shape = CatalogueShape::Empty;
  if (FileExists(kCatalogueFileName)) {
    CatalogueFile catalogue;
    const FileLock lock = LockCatalogue(s, catalogue, LockKind::Shared, false);
    shape = ShapeOf(catalogue.ReadAll());
    catalogue.Close();
  }
  // Only a catalogue without a database in it (what a first run cut short leaves behind)
  // starts the first run again. One with a free slot before a slot in use was not written
  // by the program: the first run would wipe the databases it names, so it is refused.
  if (shape == CatalogueShape::Gap) ThrowRuntimeError(kInvalidData, kCatalogueFileName);
  if (shape != CatalogueShape::Filled || !ChooseDatabase(s)) CreateCatalogue(s);
}

bool NewDatabase(Session& s) {
  Screen& screen = s.screen;
  BlankHeaderLine(screen);

  // A full catalogue is refused before a name is asked; the slot itself is chosen when
  // it is written, since another program may take one meanwhile.
  bool full = false;
  {
    CatalogueFile catalogue;
    const FileLock lock = LockCatalogue(s, catalogue, LockKind::Shared, true);
    if (!lock.held()) return Cancelled(s);
    full = FirstFreeSlot(catalogue.ReadAll()) < 0;
    catalogue.Close();
  }
  if (full) return RefusedAsFull(s);

  std::string name;
  ReadUpperText(s.widgets, 5, 5, kFileNameCapacity, "FileName for New Database : ", 1, name);
  if (!IsUsableDatabaseName(name)) return Cancelled(s);
  std::string description;
  ReadText(s.widgets, 5, 8, kDescriptionCapacity, "Description for Database : ", 1, description);
  return AddDatabase(s, name, description);
}

bool SaveClassCounts(Session& s) {
  CatalogueFile catalogue;
  const FileLock lock = LockCatalogue(s, catalogue, LockKind::Exclusive, true);
  if (!lock.held()) return false;
  SaveClassCountsInto(s, catalogue);
  catalogue.Close();
  return true;
}

}  // namespace quarnel
