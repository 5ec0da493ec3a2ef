// The catalogue MapRef.Dat and the choice of the current database.
#pragma once

#include "database/session.h"

namespace quarnel {

// ChooseDatabase when the catalogue exists (and has a slot in use), else CreateCatalogue.
void SelectAtStartup(Session& s);
// The catalogue as a pick list; on a choice the chosen slot becomes CurrentEntry and
// CurrentSlot, and DatabaseCount the number of rows. The caller reads
// s.widgets.pickResults.PickEndKey: 27 means no choice (the current entry is restored).
void ChooseDatabase(Session& s);
// First run: creates the catalogue and asks for the first database's name and description.
void CreateCatalogue(Session& s);
// Asks for a new database and makes it current; true when one was added.
bool NewDatabase(Session& s);
// Writes the statistics' class counts into CurrentEntry and its slot.
void SaveClassCounts(Session& s);

}  // namespace quarnel
