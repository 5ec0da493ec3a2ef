// The one rule for database names: what the player may type, what a catalogue may hold,
// and how names are compared.
#include "database/database_name.h"

#include <gtest/gtest.h>

#include <string>

#include "database/map_ref_entry.h"
#include "platform/runtime_error.h"

namespace quarnel {
namespace {

struct NameCase {
  std::string name;
  NameProblem problem;
};

const NameCase kNames[] = {
    {"ALPHA", NameProblem::None},
    {"A B", NameProblem::None},
    {"ALPHA   ", NameProblem::None},
    {"...", NameProblem::None},
    {".", NameProblem::None},
    {"..", NameProblem::None},
    {"", NameProblem::Blank},
    {"   ", NameProblem::Blank},
    {"A/B", NameProblem::LeavesDirectory},
    {"/", NameProblem::LeavesDirectory},
    {"  /", NameProblem::LeavesDirectory},
    {"../../x", NameProblem::LeavesDirectory},
    {std::string("AB\0CD", 5), NameProblem::LeavesDirectory},
};

TEST(DatabaseNameTest, NamesThatStayInTheCurrentDirectory) {
  for (const NameCase& c : kNames) {
    EXPECT_EQ(CheckDatabaseName(c.name), c.problem) << '"' << c.name << '"';
    EXPECT_EQ(IsUsableDatabaseName(c.name), c.problem == NameProblem::None) << '"' << c.name << '"';
  }
}

// A name read from a catalogue follows the same rule: one that would leave the directory is
// run-time error 3, every other one names its file here (a blank one, which only a
// catalogue made by hand holds, names ".DAT" as it always did).
TEST(DatabaseNameTest, ACatalogueNameFollowsTheSameRule) {
  for (const NameCase& c : kNames) {
    MapRefEntry entry;
    entry.FileName = c.name;
    if (c.problem == NameProblem::LeavesDirectory) {
      try {
        DatabaseFileName(entry);
        ADD_FAILURE() << "no error for \"" << c.name << '"';
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), kPathNotFound) << c.name;
      }
    } else {
      EXPECT_NO_THROW(DatabaseFileName(entry)) << '"' << c.name << '"';
    }
  }
  MapRefEntry blank;
  EXPECT_EQ(DatabaseFileName(blank), ".DAT");
}

TEST(DatabaseNameTest, NamesCompareAsTheProgramStoresThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"ALPHA", "ALPHA"}, {"alpha", "ALPHA"}, {"Alpha   ", "ALPHA"},
      {" a b ", " A B"},  {"x-1.2", "X-1.2"}, {"\x84", "\x84"},  // only a to z change
  };
  for (const auto& [name, stored] : cases) EXPECT_EQ(CatalogueName(name), stored) << name;
}

}  // namespace
}  // namespace quarnel
