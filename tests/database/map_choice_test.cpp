// Which database a --db value (or QUARNEL_DB) chooses, and the catalogue's listing.
#include "database/map_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::Entry;
using Problem = MapChoiceError::Problem;

const LockWait kNoWait{[](int) {}, 0};

std::vector<CatalogueDatabase> Catalogue(const std::vector<std::string>& names) {
  std::vector<CatalogueDatabase> catalogue;
  for (const std::string& name : names)
    catalogue.push_back({static_cast<int>(catalogue.size()), Entry(name, "Test")});
  return catalogue;
}

struct ChoiceCase {
  const char* what;
  std::optional<std::string> db;
  std::vector<std::string> catalogue;
  std::optional<Problem> problem;
  std::string answer;  // the file chosen, or the error's message
  int slot = -1;       // the chosen database's slot, -1 for a path
  MapKind kind = MapKind::Classic;
};

const ChoiceCase kChoiceCases[] = {
    {"the only database", std::nullopt, {"ALPHA"}, std::nullopt, "ALPHA.DAT", 0},
    {"a name in capitals", "BETA", {"ALPHA", "BETA"}, std::nullopt, "BETA.DAT", 1},
    {"a name typed in small letters", "beta", {"ALPHA", "BETA"}, std::nullopt, "BETA.DAT", 1},
    {"trailing spaces are no part of a name",
     "beta  ",
     {"ALPHA", "BETA   "},
     std::nullopt,
     "BETA.DAT",
     1},
    {"a name typed in UTF-8", "\xC3\x89T\xC3\x89", {"\x90T\x90"}, std::nullopt, "\x90T\x90.DAT", 0},
    {"a path with a /", "games/alpha", {"ALPHA"}, std::nullopt, "games/alpha"},
    {"a file ending in .DAT", "OLD.DAT", {"ALPHA"}, std::nullopt, "OLD.DAT"},
    {"in any case", "old.Dat", {}, std::nullopt, "old.Dat"},
    {"several without --db",
     std::nullopt,
     {"ALPHA", "BETA"},
     Problem::SeveralDatabases,
     "several databases in the catalogue (ALPHA, BETA); choose one with --db NAME"},
    {"an unknown name",
     "GAMMA",
     {"ALPHA", "BETA"},
     Problem::UnknownName,
     "no database 'GAMMA' in the catalogue (ALPHA, BETA)"},
    {"a name that is a prefix",
     "ALP",
     {"ALPHA"},
     Problem::UnknownName,
     "no database 'ALP' in the catalogue (ALPHA)"},
    {"a file ending in .db is the later game's map",
     "alpha.db",
     {"ALPHA"},
     std::nullopt,
     "alpha.db",
     -1,
     MapKind::Later},
    {"in any case too", "games/Beta.DB", {}, std::nullopt, "games/Beta.DB", -1, MapKind::Later},
    {"a .db inside a name is no ending",
     "alpha.dbx",
     {"ALPHA"},
     Problem::UnknownName,
     "no database 'alpha.dbx' in the catalogue (ALPHA)"},
    {"the catalogue lists classic files only, whatever their names end in",
     std::nullopt,
     {"OLD.DB"},
     std::nullopt,
     "OLD.DB.DAT",
     0},
    {"an empty catalogue",
     std::nullopt,
     {},
     Problem::EmptyCatalogue,
     "the catalogue MapRef.Dat names no database; name a database file with --db"},
};

TEST(ChooseMapDatabaseTest, Cases) {
  for (const ChoiceCase& c : kChoiceCases) {
    const std::vector<CatalogueDatabase> catalogue = Catalogue(c.catalogue);
    try {
      const MapChoice choice = ChooseMapDatabase(c.db, catalogue);
      EXPECT_FALSE(c.problem) << c.what << ": no error";
      EXPECT_EQ(choice.Path, c.answer) << c.what;
      EXPECT_EQ(choice.Kind, c.kind) << c.what;
      EXPECT_EQ(choice.Listed ? choice.Listed->Slot : -1, c.slot) << c.what;
      if (choice.Listed) {
        EXPECT_EQ(*choice.Listed, catalogue[static_cast<std::size_t>(c.slot)]) << c.what;
      }
    } catch (const MapChoiceError& e) {
      EXPECT_EQ(e.problem(), c.problem) << c.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()), c.answer) << c.what;
    }
  }
}

TEST(ChooseMapDatabaseTest, APathNeedsNoCatalogueANameDoes) {
  test::ScratchWorkDir dir;
  EXPECT_EQ(ChooseMapDatabase("games/ALPHA.DAT", kNoWait), ChoiceOfPath("games/ALPHA.DAT"));
  for (const std::optional<std::string>& db : {std::optional<std::string>(), {"ALPHA"}}) {
    try {
      ChooseMapDatabase(db, kNoWait);
      ADD_FAILURE() << "chose without a catalogue";
    } catch (const MapChoiceError& e) {
      EXPECT_EQ(e.problem(), Problem::NoCatalogue);
      EXPECT_STREQ(e.what(),
                   "no catalogue MapRef.Dat in this directory; name a database file with --db");
    }
  }
  test::WriteCatalogue({Entry("ALPHA", "One"), Entry("BETA", "Two")});
  const MapChoice beta = ChooseMapDatabase("beta", kNoWait);
  EXPECT_EQ(beta.Path, "BETA.DAT");
  ASSERT_TRUE(beta.Listed.has_value());
  EXPECT_EQ(beta.Listed->Entry, Entry("BETA", "Two"));
}

TEST(ListCatalogueTest, TheSlotsInUseUpToTheFirstFreeOne) {
  test::ScratchWorkDir dir;
  std::vector<MapRefEntry> entries = {Entry("ALPHA", "One", {1, 2, 3, 4}), Entry("BETA", "Two"),
                                      MapRefEntry{}, Entry("LOST", "After a free slot")};
  test::WriteCatalogue(entries);
  EXPECT_EQ(ListCatalogue(kNoWait),
            (std::vector<CatalogueDatabase>{{0, entries[0]}, {1, entries[1]}}));
}

TEST(ListCatalogueTest, MissingShortAndLockedCataloguesEachSaySo) {
  test::ScratchWorkDir dir;
  try {
    ListCatalogue(kNoWait);
    ADD_FAILURE() << "listed a missing catalogue";
  } catch (const MapChoiceError& e) {
    EXPECT_EQ(e.problem(), Problem::NoCatalogue);
    EXPECT_STREQ(e.what(), "no catalogue MapRef.Dat in this directory");
  }

  test::WriteBytes(kCatalogueFileName, std::vector<std::uint8_t>(499));
  try {
    ListCatalogue(kNoWait);
    ADD_FAILURE() << "a catalogue of 499 bytes was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kDiskReadError);
    EXPECT_EQ(e.file(), kCatalogueFileName);
  }

  test::WriteCatalogue({Entry("ALPHA", "One")});
  RecordFile other(kMapRefEntrySize);
  other.Open(kCatalogueFileName);
  ASSERT_TRUE(other.TryLock(LockKind::Exclusive));
  int pauses = 0;
  try {
    ChooseMapDatabase(std::nullopt, LockWait{[&](int) { ++pauses; }, 200});
    ADD_FAILURE() << "read a catalogue another program kept locked";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Report(), "Runtime error 33: Lock violation (MapRef.Dat)");
  }
  EXPECT_EQ(pauses, 200 / kLockPollMs);
}

}  // namespace
}  // namespace quarnel
