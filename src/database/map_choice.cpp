#include "database/map_choice.h"

#include "database/database_name.h"
#include "database/locked_files.h"
#include "platform/cp437.h"
#include "platform/runtime_error.h"
#include "platform/text.h"

namespace quarnel {

namespace {

// The endings that make a --db value a file, and the kind of file each is.
struct KindEnding {
  std::string_view Ending;  // compared in capitals
  MapKind Kind;
};
constexpr KindEnding kKindEndings[] = {
    {".DAT", MapKind::Classic},
    {".DB", MapKind::Later},
};

const KindEnding* EndingOf(std::string_view path) {
  for (const KindEnding& kind : kKindEndings)
    if (path.size() >= kind.Ending.size() &&
        UpperText(path.substr(path.size() - kind.Ending.size())) == kind.Ending)
      return &kind;
  return nullptr;
}

std::string NameList(const std::vector<CatalogueDatabase>& catalogue) {
  std::string list;
  for (const CatalogueDatabase& database : catalogue) {
    if (!list.empty()) list += ", ";
    list += Cp437ToUtf8(TrimTrailing(database.Entry.FileName));
  }
  return list;
}

// The catalogue lists classic files only.
MapChoice ChoiceOfListed(const CatalogueDatabase& database) {
  return {DatabaseFileName(database.Entry), MapKind::Classic, database};
}

constexpr const char* kNameAFile = "; name a database file with --db";

}  // namespace

std::optional<std::vector<CatalogueDatabase>> ReadCatalogue(const LockWait& wait) {
  CatalogueFile catalogue;
  if (!catalogue.Lock(LockKind::Shared, wait.pause, wait.wait_ms)) return std::nullopt;
  std::vector<CatalogueDatabase> listed;
  for (int slot = 0; slot < kCatalogueSlots; ++slot) {
    MapRefEntry entry = catalogue.Read(slot);
    if (entry.InUse == 0) break;
    listed.push_back({slot, std::move(entry)});
  }
  return listed;
}

const CatalogueDatabase* FindDatabase(const std::vector<CatalogueDatabase>& databases,
                                      std::string_view name) {
  const std::string wanted = CatalogueName(name);
  for (const CatalogueDatabase& database : databases)
    if (CatalogueName(database.Entry.FileName) == wanted) return &database;
  return nullptr;
}

MapKind KindOfPath(std::string_view path) {
  const KindEnding* ending = EndingOf(path);
  return ending != nullptr ? ending->Kind : MapKind::Classic;
}

bool IsMapPath(std::string_view db) {
  return db.find('/') != std::string_view::npos || EndingOf(db) != nullptr;
}

MapChoice ChoiceOfPath(const std::string& path) {
  return {path, KindOfPath(path), std::nullopt};
}

std::vector<CatalogueDatabase> ListCatalogue(const LockWait& wait) {
  std::optional<std::vector<CatalogueDatabase>> databases;
  try {
    databases = ReadCatalogue(wait);
  } catch (const RuntimeError& e) {
    if (e.code() != kFileNotFound) throw;
    throw MapChoiceError(MapChoiceError::Problem::NoCatalogue,
                         std::string("no catalogue ") + kCatalogueFileName + " in this directory");
  }
  if (!databases) ThrowRuntimeError(kLockViolation, kCatalogueFileName);
  return std::move(*databases);
}

MapChoice ChooseMapDatabase(const std::optional<std::string>& db,
                            const std::vector<CatalogueDatabase>& catalogue) {
  using Problem = MapChoiceError::Problem;
  if (db && IsMapPath(*db)) return ChoiceOfPath(*db);
  if (catalogue.empty())
    throw MapChoiceError(
        Problem::EmptyCatalogue,
        std::string("the catalogue ") + kCatalogueFileName + " names no database" + kNameAFile);
  if (!db) {
    if (catalogue.size() == 1) return ChoiceOfListed(catalogue.front());
    throw MapChoiceError(Problem::SeveralDatabases, "several databases in the catalogue (" +
                                                        NameList(catalogue) +
                                                        "); choose one with --db NAME");
  }
  // Names given on the command line are UTF-8; the catalogue holds code page 437.
  if (const CatalogueDatabase* found = FindDatabase(catalogue, Utf8ToCp437(*db)))
    return ChoiceOfListed(*found);
  throw MapChoiceError(Problem::UnknownName,
                       "no database '" + *db + "' in the catalogue (" + NameList(catalogue) + ")");
}

MapChoice ChooseMapDatabase(const std::optional<std::string>& db, const LockWait& wait) {
  if (db && IsMapPath(*db)) return ChoiceOfPath(*db);
  std::vector<CatalogueDatabase> catalogue;
  try {
    catalogue = ListCatalogue(wait);
  } catch (const MapChoiceError& e) {
    throw MapChoiceError(e.problem(), e.what() + std::string(kNameAFile));
  }
  return ChooseMapDatabase(db, catalogue);
}

}  // namespace quarnel
