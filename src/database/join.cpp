#include "database/join.h"

namespace quarnel {

// Not built yet: the join lands with its own change.
void JoinDialog(Session&) {}
void JoinDatabases(Session&, const std::string&, const std::string&) {}

}  // namespace quarnel
