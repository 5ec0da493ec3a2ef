#include "database/join.h"

#include "database/database_file.h"

namespace quarnel {

bool JoinRuleHolds(const SectorRecord& source, const SectorRecord& destination) {
  return !IsComplete(destination) && source.AllInfo == 1 && HasPortName(source);
}

void JoinDatabases(RecordFile& source, RecordFile& destination, DatabaseStats& stats,
                   const BlockProgress& block) {
  // Both files hold every sector before anything is written, so that a short file ends the
  // run with the destination untouched rather than half joined.
  RequireWholeDatabase(source);
  RequireWholeDatabase(destination);

  SectorBytes source_bytes{};
  SectorBytes destination_bytes{};
  for (int n = 1; n <= kSectorCount; ++n) {
    source.Read(n - 1, source_bytes);
    destination.Read(n - 1, destination_bytes);
    if (JoinRuleHolds(DecodeSectorRecord(source_bytes), DecodeSectorRecord(destination_bytes)))
      destination.Write(n - 1, source_bytes);
    if (n % kRecordsPerBlock == 0 && block) block();
  }

  stats = DatabaseStats{};
  for (int n = 1; n <= kSectorCount; ++n) {
    destination.Read(n - 1, destination_bytes);
    CountRecord(stats, DecodeSectorRecord(destination_bytes));
  }
}

}  // namespace quarnel
