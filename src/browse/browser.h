// Main-menu item 2: a scrolling view of the complete sectors of the current database.
#pragma once

#include "database/session.h"

namespace quarnel {

void BrowseSectors(Session& s);

}  // namespace quarnel
