// Which map database a program without a terminal means: the catalogue's databases, and
// the rule that turns a --db value (or QUARNEL_DB) into a file. A value that holds "/" or
// ends in ".DAT" or ".db" (in any case) is a path; any other is a name in the catalogue;
// none at all means the catalogue's only database. The file's ending also says which kind
// of map it holds (KindOfPath), so another kind of file joins by one row of that table.
// The catalogue lists classic files only, never a .db.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/map_ref_entry.h"
#include "platform/file_lock.h"

namespace quarnel {

// How long a lock that another program holds is waited for: about two seconds of real
// pauses unless told otherwise.
struct LockWait {
  LockPause pause = RealPause;
  int wait_ms = kLockWaitMs;
};

// A database the catalogue lists: its slot (0 to 9) and its entry.
struct CatalogueDatabase {
  int Slot = 0;
  MapRefEntry Entry;
  friend bool operator==(const CatalogueDatabase&, const CatalogueDatabase&) = default;
};

// The databases of the catalogue in the current directory as the program lists them: the
// slots in use from the first up to the first free one. Read under the catalogue's shared
// lock; nullopt when another program kept it locked through the wait. A missing catalogue
// is run-time error 2, one shorter than ten slots error 100.
std::optional<std::vector<CatalogueDatabase>> ReadCatalogue(const LockWait& wait = {});

// The listed database called `name`, names compared as the catalogue stores them
// (CatalogueName: trailing spaces dropped, in capitals); nullptr when none is.
const CatalogueDatabase* FindDatabase(const std::vector<CatalogueDatabase>& databases,
                                      std::string_view name);

// The kinds of map file. The classic file is 4000 records of 32 bytes; the later game's
// map is an SQLite file ending in ".db" (sqlite_map_database.h).
enum class MapKind { Classic, Later };

// The kind of file a path names, by its ending: ".db" (any case) is Later, any other
// Classic.
MapKind KindOfPath(std::string_view path);

// A --db value that names a file rather than a catalogue entry: it holds "/" or ends as
// one of the kinds' files do (".DAT" or ".db" in any case).
bool IsMapPath(std::string_view db);

// The database a front end means.
struct MapChoice {
  std::string Path;  // its file
  MapKind Kind = MapKind::Classic;
  std::optional<CatalogueDatabase> Listed;  // when the catalogue named it
  friend bool operator==(const MapChoice&, const MapChoice&) = default;
};

// The choice of `path`, of the kind its ending says, listed nowhere.
MapChoice ChoiceOfPath(const std::string& path);

// What keeps a --db value from choosing a database: a fault of what the user typed (or of
// the directory it was typed in), with a message that says how to mend it. File errors are
// RuntimeErrors, as everywhere.
class MapChoiceError : public std::runtime_error {
 public:
  enum class Problem {
    NoCatalogue,       // no MapRef.Dat in the current directory
    EmptyCatalogue,    // its first slot is free
    UnknownName,       // no listed database has the name
    SeveralDatabases,  // no name given, and more than one is listed
  };
  MapChoiceError(Problem problem, const std::string& message)
      : std::runtime_error(message), problem_(problem) {}
  Problem problem() const { return problem_; }

 private:
  Problem problem_;
};

// The catalogue's databases for a listing: MapChoiceError NoCatalogue ("no catalogue
// MapRef.Dat in this directory") when there is none; a catalogue kept locked by another
// program through the wait is run-time error 33, one shorter than ten slots error 100.
std::vector<CatalogueDatabase> ListCatalogue(const LockWait& wait = {});

// The database `db` chooses: the path itself (the catalogue is not read), the listed one
// whose name matches (`db` is UTF-8, as typed on a command line; compared as the catalogue
// stores names), or without `db` the only one listed. MapChoiceError, its message naming
// the listed databases where that helps, for a missing or empty catalogue, an unknown
// name and, without `db`, several databases; the catalogue's own errors as ListCatalogue.
MapChoice ChooseMapDatabase(const std::optional<std::string>& db, const LockWait& wait = {});
// The same among databases already listed.
MapChoice ChooseMapDatabase(const std::optional<std::string>& db,
                            const std::vector<CatalogueDatabase>& catalogue);

}  // namespace quarnel
