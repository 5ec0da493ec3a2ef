// Joining another database of the catalogue into the current one.
#pragma once

#include <string>

#include "ui/session.h"

namespace quarnel {

// Main-menu item 5: names the current database, lets the player choose the other one,
// asks for confirmation and joins.
void JoinDialog(Session& s);
// The join (database/join.h) of the source into the destination, the current database,
// under its progress window, which ends with "Finished" and a key; s.Stats is recounted and
// the destination reopened as s.Database.
// The destination is locked exclusively and the source shared for the whole join; when
// another program holds either, the notice, and nothing is joined.
void JoinDatabases(Session& s, const std::string& source, const std::string& destination);

}  // namespace quarnel
