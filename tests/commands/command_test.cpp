// The commands' way into a map database, and the answer written into an output given to
// the command rather than into the process's standard output.
#include "commands/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_line.h"
#include "database/classic_map_database.h"
#include "support/session_fixture.h"
#include "ui/open_database.h"

namespace quarnel {
namespace {

SectorRecord WithWarps(SectorRecord record, std::array<std::int16_t, 7> warps) {
  record.Warps = warps;
  return record;
}

struct FrontDoorTest : test::SessionTest {
  FrontDoorTest() {
    test::WriteCatalogue({test::Entry("ALPHA", "Test game")});
    test::WriteDatabase("ALPHA.DAT", {{1, WithWarps(test::Complete(2, "Sol"), {2, 3})},
                                      {2, WithWarps(test::Complete(1, "Two"), {1, 0, -4})},
                                      {3, test::Seen(0, "Three")},
                                      {4000, WithWarps(test::Complete(9, "Odd"), {1, 5000})}});
  }
};

// The full-screen program opens the catalogue's current entry and reads its file record by
// record; a command opens the same database through the front door by the name typed.
TEST_F(FrontDoorTest, TheProgramAndACommandReadTheSameSectorsOfOneDatabase) {
  s.CurrentEntry = test::Entry("ALPHA", "Test game");
  OpenCurrentDatabase(s);
  std::vector<SectorView> program;
  for (int sector = 1; sector <= kSectorCount; ++sector) {
    SectorBytes bytes{};
    s.Database.Read(sector - 1, bytes);
    program.push_back(ViewOfRecord(sector, DecodeSectorRecord(bytes)));
  }

  CommandContext context;
  context.Database = "alpha";
  const std::unique_ptr<MapDatabase> command = OpenChosenMap(context, DatabaseAccess::Read);
  EXPECT_EQ(command->Path(), s.Database.name());
  EXPECT_EQ(command->SectorCount(), kSectorCount);
  EXPECT_EQ(command->ReadAll(), program);
  EXPECT_EQ(command->ReadSector(2), program[1]);
  EXPECT_EQ(SummaryStatsOf(command->Stats()), s.Stats) << "the summary panel's figures";

  OpenedMap by_path = OpenMapFile("ALPHA.DAT", DatabaseAccess::Read);
  ASSERT_EQ(by_path.Result, OpenResult::Opened);
  EXPECT_EQ(by_path.Database->ReadAll(), program);
}

TEST_F(FrontDoorTest, ANumberOutsideTheUniverseIsTheCommandLinesUsageError) {
  EXPECT_NO_THROW(CheckInRange("N", 4000, 1, 4000));
  try {
    CheckInRange("FROM", 4001, 1, 4000);
    ADD_FAILURE() << "4001 was taken";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "FROM: '4001' is not from 1 to 4000");
  }
}

// A command run without a process: its answer arrives in the output handed to it.
TEST_F(FrontDoorTest, ACommandAnswersIntoTheOutputItIsGiven) {
  std::vector<std::string> words = {"quarnel", "sectors", "--complete"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  TextOutput out;
  EXPECT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), out), kExitAnswer);
  EXPECT_EQ(out.Text(),
            "   1  complete  2  2,3                                 Sol\n"
            "   2  complete  1  1                                   Two\n"
            "4000  complete  -  1,5000\n");

  words = {"quarnel", "--json", "path", "1", "2"};
  argv.clear();
  for (std::string& word : words) argv.push_back(word.data());
  TextOutput json;
  EXPECT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), json), kExitAnswer);
  EXPECT_EQ(json.Text(), "{\"from\":1,\"to\":2,\"hops\":1,\"paths\":[[1,2]]}\n");
}

}  // namespace
}  // namespace quarnel
