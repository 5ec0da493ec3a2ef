// new as a player runs it: the one command that makes a database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "database/sqlite_map_store.h"
#include "later_fixture.h"
#include "platform/whole_file.h"

namespace quarnel {
namespace {

using ::testing::HasSubstr;

// Makes databases with new and checks them through later commands and, once, by opening the store
// directly. The refusals matter as much as the successes: an existing file must keep its bytes,
// and a refused run must leave no file behind. The last test holds other commands to the same
// rule, that they never create a database.
TEST_F(LaterCommandTest, NewMakesAnEmptyMapOfTheSectorsAsked) {
  EXPECT_EQ(Text({"new", "empty.db"}), "");
  EXPECT_EQ(
      sqlite_map::SqliteMapStore::Open("empty.db", sqlite_map::StoreAccess::kRead).SectorCount(),
      0);
  // 65535 is the largest size accepted; the refusals below try 65536.
  EXPECT_EQ(Text({"new", "big.db", "--sectors", "65535"}), "");
  EXPECT_EQ(Json({"--db", "big.db", "stats"})["sectors"], 65535);
  EXPECT_EQ(Json({"--db", "empty.db", "stats"})["sectors"], 0);
}

TEST_F(LaterCommandTest, NewRefusesAnExistingFileAndChangesNothing) {
  const std::string before = ReadWholeFile(kFile);
  const test::Ran ran = Run({"new", kFile, "--sectors", "20"});
  EXPECT_NE(ran.status, 0);
  EXPECT_THAT(ran.err, HasSubstr(kFile));
  EXPECT_EQ(ReadWholeFile(kFile), before);
  // The refused run asked for 20 sectors, so a map that had been replaced would not still report
  // 12.
  EXPECT_EQ(LaterJson({"stats"})["sectors"], 12);
}

TEST_F(LaterCommandTest, NewRefusesWhatItCannotMake) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"new", "x.db", "--sectors", "65536"}, "--sectors"},
      {{"new", "x.db", "--sectors", "-1"}, "--sectors"},
      {{"new", "ALPHA2.DAT"}, "ends in .db"},
  };
  for (const Case& c : cases) {
    const test::Ran ran = Run(c.args);
    EXPECT_EQ(ran.status, 64) << c.args.back();
    EXPECT_THAT(ran.err, HasSubstr(c.message));
  }
  // Checked after the loop, so one look covers both refused sizes for x.db.
  EXPECT_FALSE(std::filesystem::exists("x.db"));
  EXPECT_FALSE(std::filesystem::exists("ALPHA2.DAT"));
}

TEST_F(LaterCommandTest, NoOtherCommandMakesAMissingDb) {
  // SQLite can create a missing file when it opens one, so the file is looked for after each run,
  // besides the status.
  for (const char* command : {"stats", "sectors", "deadends"}) {
    EXPECT_EQ(Run({"--db", "missing.db", command}).status, 2) << command;
    EXPECT_FALSE(std::filesystem::exists("missing.db")) << command;
  }
}

}  // namespace
}  // namespace quarnel
