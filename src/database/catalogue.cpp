#include "database/catalogue.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/file_guard.h"
#include "platform/record_file.h"
#include "platform/runtime_error.h"
#include "screen/cp437.h"
#include "screen/text.h"
#include "widgets/input_field.h"
#include "widgets/pick_list.h"

namespace quarnel {

namespace {

constexpr std::uint8_t kRowCapacity = 75;

// The catalogue, opened for one operation and closed at its end. It always holds ten
// slots; a shorter file is taken as a read past its end before anything is read from it.
class CatalogueFile {
 public:
  CatalogueFile() {
    file_.Open(kCatalogueFileName);
    if (file_.RecordCount() < kCatalogueSlots)
      ThrowRuntimeError(kDiskReadError, kCatalogueFileName);
  }

  MapRefEntry Read(int slot) {
    MapRefBytes bytes{};
    file_.Read(slot, bytes);
    return DecodeMapRefEntry(bytes);
  }

  void Write(int slot, const MapRefEntry& entry) {
    const MapRefBytes bytes = EncodeMapRefEntry(entry);
    file_.Write(slot, bytes);
  }

  void Close() { file_.Close(); }

 private:
  RecordFile file_{kMapRefEntrySize};
};

std::string CatalogueRow(const MapRefEntry& e) {
  const std::string bar = "\xB3";
  std::string row = bar + FitLeft(e.FileName, kFileNameCapacity, ' ') + bar +
                    FitLeft(e.Description, kDescriptionCapacity, ' ') + bar;
  for (std::int16_t count : e.ClassCounts) row += NumText(count, 7) + bar;
  return row;
}

void ClearWorkArea(Screen& screen) {
  screen.BlankArea({2, 2, 79, 19}, kWhite, kBlue);
}

// Waits for one key; an extended key's scan code is taken too, so that nothing is left
// for the next reader.
void WaitForKey(Screen& screen) {
  if (screen.ReadRawKey() == kExtendedKey) screen.ReadRawKey();
}

std::int16_t Saturate16(std::int32_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(
      v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

void ChooseDatabase(Session& s) {
  Screen& screen = s.screen;
  PickListResults& results = s.widgets.pickResults;
  const MapRefEntry kept = s.CurrentEntry;

  s.widgets.pickList.ListEscapeAllowed = !s.StartingUp;
  screen.PutCentred(19, kBlack, kLightGray,
                    s.StartingUp ? " Enter-Choose Database / Arrow Keys-Move "
                                 : " Enter-Choose Database / Arrow Keys-Move / Escape-Quit ");

  CatalogueFile catalogue;
  std::vector<std::string> rows;
  for (int slot = 0; slot < kCatalogueSlots; ++slot) {
    const MapRefEntry entry = catalogue.Read(slot);
    if (entry.InUse == 0) break;
    rows.push_back(CatalogueRow(entry));
  }

  screen.PutText(7, 2, kYellow, kBlue,
                 "│FileName│Description              │Class 0│Class 1│Class 2│Class 3│"_cp);
  if (rows.empty()) {
    // Only a catalogue emptied behind the program's back gets here; there is nothing to
    // choose, which is the same as leaving the list.
    results.PickEndKey = kEscape;
  } else {
    PickList(s.widgets, rows, kRowCapacity, static_cast<std::uint8_t>(rows.size()));
    // The right mouse button leaves the list like Escape; PickedIndex is not set then.
    if (results.PickEndKey == kRightButton) results.PickEndKey = kEscape;
  }

  if (results.PickEndKey == kEscape) {
    s.CurrentEntry = kept;
    ClearWorkArea(screen);
    DrawHeaderLine(s);
  } else {
    const int slot = results.PickedIndex - 1;
    s.CurrentEntry = catalogue.Read(slot);
    s.CurrentSlot = static_cast<std::int16_t>(slot);
    s.DatabaseCount = static_cast<std::int16_t>(rows.size());
    ClearWorkArea(screen);
  }
  catalogue.Close();
}

void CreateCatalogue(Session& s) {
  CheckReplaceable(kCatalogueFileName);
  std::vector<std::uint8_t> file;
  const MapRefBytes free_slot = EncodeMapRefEntry(MapRefEntry{});
  for (int slot = 0; slot < kCatalogueSlots; ++slot)
    file.insert(file.end(), free_slot.begin(), free_slot.end());
  WriteFileAtomically(kCatalogueFileName, file);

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
  CatalogueFile catalogue;
  catalogue.Write(0, entry);
  catalogue.Close();

  s.CurrentEntry = entry;
  s.CurrentSlot = 0;
  s.DatabaseCount = 1;
  ClearWorkArea(s.screen);
}

void SelectAtStartup(Session& s) {
  bool has_database = false;
  if (FileExists(kCatalogueFileName)) {
    CatalogueFile catalogue;
    has_database = catalogue.Read(0).InUse != 0;
    catalogue.Close();
  }
  // A catalogue without a database in it is what a first run cut short leaves behind:
  // the first run starts again.
  if (has_database) ChooseDatabase(s);
  if (!has_database || s.widgets.pickResults.PickEndKey == kEscape) CreateCatalogue(s);
}

bool NewDatabase(Session& s) {
  Screen& screen = s.screen;
  screen.PutText(2, 2, kWhite, kBlue, RepeatChar(78, ' '));

  int free_slot = -1;
  {
    CatalogueFile catalogue;
    for (int slot = 0; slot < kCatalogueSlots && free_slot < 0; ++slot)
      if (catalogue.Read(slot).InUse == 0) free_slot = slot;
    catalogue.Close();
  }
  if (free_slot < 0) {
    screen.PutCentred(19, kBlack, kLightGray,
                      " Catalogue Full: All 10 Databases In Use / Any Key-Continue ");
    WaitForKey(screen);
    ClearWorkArea(screen);
    DrawHeaderLine(s);
    return false;
  }

  std::string name;
  ReadUpperText(s.widgets, 5, 5, kFileNameCapacity, "FileName for New Database : ", 1, name);
  if (!IsUsableDatabaseName(name)) {
    ClearWorkArea(screen);
    DrawHeaderLine(s);
    return false;
  }
  std::string description;
  ReadText(s.widgets, 5, 8, kDescriptionCapacity, "Description for Database : ", 1, description);

  SaveClassCounts(s);
  if (s.Database.IsOpen()) s.Database.Close();

  CatalogueFile catalogue;
  MapRefEntry entry = catalogue.Read(free_slot);
  entry.FileName = name;
  entry.Description = description;
  entry.InUse = 1;
  catalogue.Write(free_slot, entry);
  catalogue.Close();

  s.CurrentEntry = entry;
  s.CurrentSlot = static_cast<std::int16_t>(free_slot);
  s.DatabaseCount = static_cast<std::int16_t>(free_slot + 1);
  ClearWorkArea(screen);
  return true;
}

void SaveClassCounts(Session& s) {
  for (std::size_t c = 0; c < s.CurrentEntry.ClassCounts.size(); ++c)
    s.CurrentEntry.ClassCounts[c] = Saturate16(s.Stats.PortsOfClass[c]);
  CatalogueFile catalogue;
  catalogue.Write(s.CurrentSlot, s.CurrentEntry);
  catalogue.Close();
}

}  // namespace quarnel
