#include "browse/browser.h"

namespace quarnel {

// Not built yet: the sector browser lands with its own change.
void BrowseSectors(Session&) {}

}  // namespace quarnel
