// Opening the current database: creating it blank, compiling its statistics, the progress
// window and the header line.
#include "database/database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime_error.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace quarnel {
namespace {

using test::Complete;
using test::Dump;
using test::ReadBytes;
using test::RowText;
using test::Seen;
using test::WatchProgress;

struct DatabaseTest : test::SessionTest {
  void Current(const std::string& name, const std::string& description) {
    s.CurrentEntry = test::Entry(name, description);
  }
};

TEST_F(DatabaseTest, MissingFileIsCreatedWithBlankRecords) {
  Current("ALPHA", "Test");
  s.Stats.SectorsWithAllInfo = 5;  // creating does not touch the statistics
  OpenCurrentDatabase(s);

  const std::vector<std::uint8_t> bytes = ReadBytes("ALPHA.DAT");
  ASSERT_EQ(bytes.size(), 128000u);
  const SectorBytes blank = EncodeSectorRecord(BlankSectorRecord());
  for (std::size_t at = 0; at < bytes.size(); at += 32)
    ASSERT_TRUE(std::equal(blank.begin(), blank.end(), bytes.begin() + static_cast<long>(at)))
        << "record " << at / 32;
  EXPECT_EQ(test::DirectoryNames(), std::vector<std::string>{"ALPHA.DAT"});  // no temporary left
  EXPECT_EQ(s.Stats.SectorsWithAllInfo, 5);
  EXPECT_TRUE(s.Database.IsOpen());
  EXPECT_EQ(s.Database.name(), "ALPHA.DAT");

  const auto progress = WatchProgress(term.frames, "[ Creating Database - ALPHA.DAT ]");
  EXPECT_GT(progress.frames, 0);
  EXPECT_EQ(progress.most_blocks, 50);
  EXPECT_TRUE(progress.blocks_in_place);
  EXPECT_TRUE(progress.title_white_on_black);
  EXPECT_EQ(screen.WindowDepth(), 0);
}

TEST_F(DatabaseTest, ExistingFileIsCompiledAndLeftUnchanged) {
  test::WriteDatabase("ALPHA.DAT", {{1, Complete(0, "Sol")},
                                    {2, Complete(2, "Rylos")},
                                    {3, Complete(2, "Alpha")},
                                    {4, Complete(4, "None")},
                                    {5, Seen(3, "Beta")},
                                    {6, Seen(4, "None")},
                                    {4000, Complete(3, "Last")}});
  const auto before = ReadBytes("ALPHA.DAT");
  Current("ALPHA", "Test");
  OpenCurrentDatabase(s);

  EXPECT_EQ(s.Stats, (DatabaseStats{{1, 0, 2, 1}, 4, 5, 2}));
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), before);
  EXPECT_TRUE(s.Database.IsOpen());
  EXPECT_EQ(s.Database.Position(), 4000);
  const auto progress = WatchProgress(term.frames, "[ Compiling Database Stats - ALPHA.DAT ]");
  EXPECT_EQ(progress.most_blocks, 50);
  EXPECT_TRUE(progress.blocks_in_place);
  EXPECT_EQ(screen.WindowDepth(), 0);
}

TEST_F(DatabaseTest, CompileAddsToTheCounters) {
  test::WriteDatabase("ALPHA.DAT", {{7, Complete(1, "Rylos")}});
  Current("ALPHA", "Test");
  s.Stats.PortsOfClass[1] = 3;
  CompileStats(s);
  EXPECT_EQ(s.Stats.PortsOfClass[1], 4);
  ClearStats(s);
  EXPECT_EQ(s.Stats, DatabaseStats{});
}

TEST_F(DatabaseTest, NameTypedWithTrailingSpacesUsesTheTrimmedFile) {
  test::WriteDatabase("ALPHA.DAT", {{9, Seen(1, "Rylos")}});
  Current("ALPHA   ", "Test");
  OpenCurrentDatabase(s);
  EXPECT_EQ(s.Stats.SectorsWithNotAllInfo, 1);
  // The title shows the name as stored, the header line without the spaces.
  EXPECT_EQ(WatchProgress(term.frames, "[ Compiling Database Stats - ALPHA   .DAT ]").most_blocks,
            50);
  EXPECT_EQ(RowText(screen, 2, 17, 63), "Current Database:ALPHA.DAT     Description:Test");
}

TEST_F(DatabaseTest, ShortFileEndsWithReadPastEnd) {
  Current("ALPHA", "Test");
  for (std::size_t size : {std::size_t{0}, std::size_t{31}, std::size_t{127968}}) {
    test::WriteBytes("ALPHA.DAT", std::vector<std::uint8_t>(size, 0));
    if (s.Database.IsOpen()) s.Database.Close();
    try {
      OpenCurrentDatabase(s);
      ADD_FAILURE() << "a file of " << size << " bytes was accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kDiskReadError) << size;
    }
    EXPECT_EQ(ReadBytes("ALPHA.DAT").size(), size);
  }
}

TEST_F(DatabaseTest, FileThatCannotBeOpenedForWritingIsNotReplaced) {
  // A directory of that name cannot be opened for writing by anyone.
  ASSERT_EQ(mkdir("ALPHA.DAT", 0755), 0);
  Current("ALPHA", "Test");
  EXPECT_THROW(OpenCurrentDatabase(s), RuntimeError);
  struct stat st {};
  ASSERT_EQ(stat("ALPHA.DAT", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(DatabaseTest, ReadOnlyFileIsNotReplacedByABlankOne) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  test::WriteDatabase("ALPHA.DAT", {{1, Complete(1, "Rylos")}});
  const auto before = ReadBytes("ALPHA.DAT");
  ASSERT_EQ(chmod("ALPHA.DAT", 0444), 0);
  Current("ALPHA", "Test");
  try {
    OpenCurrentDatabase(s);
    ADD_FAILURE() << "a read-only database was opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kAccessDenied);
  }
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), before);
}

TEST_F(DatabaseTest, HeaderLine) {
  struct Case {
    std::string name, description, text;
    int col;
  };
  const Case cases[] = {
      {"ALPHA", "Test", "Current Database:ALPHA.DAT     Description:Test", 17},
      // The description as stored, spaces and all; at its longest the line has 71 characters.
      {"ABCDEFGH", "Twenty-five characters ok",
       "Current Database:ABCDEFGH.DAT     Description:Twenty-five characters ok", 5},
      {"B", "Desc  ", "Current Database:B.DAT     Description:Desc  ", 18},
  };
  for (const Case& c : cases) {
    screen.BlankArea({1, 2, 80, 2}, 7, 0);
    Current(c.name, c.description);
    DrawHeaderLine(s);
    const int end = c.col + static_cast<int>(c.text.size()) - 1;
    EXPECT_EQ(RowText(screen, 2, c.col, end), c.text) << Dump(screen);
    EXPECT_EQ(RowText(screen, 2, 1, c.col - 1),
              std::string(static_cast<std::size_t>(c.col - 1), ' '));
    EXPECT_EQ(test::AttrAt(screen, c.col, 2), 0x1E);
    EXPECT_EQ(test::AttrAt(screen, end, 2), 0x1E);
    EXPECT_EQ(test::AttrAt(screen, end + 1, 2), 0x07) << "nothing written after the text";
  }
}

}  // namespace
}  // namespace quarnel
