#include "database/current_database.h"

namespace quarnel {

void ClearStats(CurrentDatabase& current) {
  current.Stats = DatabaseStats{};
}

void CloseCurrentDatabase(CurrentDatabase& current) {
  if (!current.Database.IsOpen()) return;
  KeepCurrentDatabaseNamed(current);
  current.Database.Close();
}

void KeepCurrentDatabaseNamed(CurrentDatabase& current) {
  if (current.Database.IsOpen()) current.Database.RestoreName();
}

}  // namespace quarnel
