// The catalogue MapRef.Dat and the choice of the current database. Every change of the
// catalogue is a read-modify-write under its exclusive lock, every reading takes a shared
// one, so that programs in one directory never lose each other's slots.
#pragma once

#include "ui/session.h"
#include "widgets/pick_list.h"

namespace quarnel {

// The pick-list settings of the catalogue's list, set once at start-up.
void SetUpCatalogueList(PickListSettings& list);
// ChooseDatabase when the catalogue exists and has a slot in use, CreateCatalogue when it
// does not exist or all ten slots are free. A catalogue with a free slot before a slot in
// use is run-time error 13 and stays as it is.
void SelectAtStartup(Session& s);
// The catalogue as a pick list; true on a choice: the chosen slot becomes CurrentEntry and
// CurrentSlot, and DatabaseCount the number of rows. False when nothing was chosen (Escape,
// or another program kept the catalogue locked): the current entry is restored.
bool ChooseDatabase(Session& s);
// First run: creates the catalogue and asks for the first database's name and description;
// the database goes into the first slot free when it is written.
void CreateCatalogue(Session& s);
// Asks for a new database; true when one was added. Its file is created first (unless one
// lies in the directory already), then its slot written with the class counts of the one
// being left. It is then current, its file open, the statistics describing it and the
// header line drawn.
bool NewDatabase(Session& s);
// Writes the statistics' class counts into CurrentEntry and its slot; false (after the
// notice) when another program kept the catalogue locked.
bool SaveClassCounts(Session& s);

}  // namespace quarnel
