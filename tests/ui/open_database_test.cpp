// Opening the current database: creating it blank, compiling its statistics, the progress
// window and the header line.
#include "ui/open_database.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

#include "platform/file_lock.h"
#include "platform/runtime_error.h"
#include "screen/keys.h"
#include "support/child_process.h"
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

// The current file deleted or renamed away while it is open: closing it writes what it
// holds (writes made since included) back under its name, whole; a file that has taken the
// name meanwhile (a backup moved into place) is left alone.
TEST_F(DatabaseTest, ClosingADeletedDatabaseWritesItBackWhole) {
  const std::map<int, SectorRecord> known = {{1, Complete(0, "Sol")}, {4000, Seen(2, "Last")}};
  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<std::uint8_t> after;  // ALPHA.DAT after the close
  } cases[] = {
      {"deleted", [] { std::remove("ALPHA.DAT"); },
       test::DatabaseFileBytes(
           {{1, Complete(0, "Sol")}, {2, Complete(1, "New")}, {4000, Seen(2, "Last")}})},
      {"renamed away", [] { std::rename("ALPHA.DAT", "SAVED.DAT"); },
       test::DatabaseFileBytes(
           {{1, Complete(0, "Sol")}, {2, Complete(1, "New")}, {4000, Seen(2, "Last")}})},
      {"a backup moved in",
       [] {
         test::WriteDatabase("BACKUP.DAT", {{9, Complete(3, "Backup")}});
         std::rename("BACKUP.DAT", "ALPHA.DAT");
       },
       test::DatabaseFileBytes({{9, Complete(3, "Backup")}})},
  };
  for (const auto& c : cases) {
    test::WriteDatabase("ALPHA.DAT", known);
    Current("ALPHA", "Test");
    OpenCurrentDatabase(s);
    c.change();
    s.Database.Write(1, EncodeSectorRecord(Complete(1, "New")));
    CloseCurrentDatabase(s);
    EXPECT_FALSE(s.Database.IsOpen());
    EXPECT_EQ(ReadBytes("ALPHA.DAT"), c.after) << c.what;
    std::remove("SAVED.DAT");
    for (const std::string& name : test::DirectoryNames())
      EXPECT_EQ(name, "ALPHA.DAT") << c.what << ": no temporary left";
  }
}

TEST_F(DatabaseTest, ADatabaseDeletedBeforeItIsWrittenGoesOnUnderItsName) {
  test::WriteDatabase("ALPHA.DAT", {{1, Complete(0, "Sol")}});
  Current("ALPHA", "Test");
  OpenCurrentDatabase(s);
  std::remove("ALPHA.DAT");
  KeepCurrentDatabaseNamed(s);
  ASSERT_TRUE(s.Database.IsOpen());
  s.Database.Write(2, EncodeSectorRecord(Seen(1, "Later")));  // lands in the named file
  EXPECT_EQ(ReadBytes("ALPHA.DAT"),
            test::DatabaseFileBytes({{1, Complete(0, "Sol")}, {3, Seen(1, "Later")}}));
}

// A file that another program made between the test for it and the creation is taken as
// it is, never replaced by a blank one.
TEST_F(DatabaseTest, CreatingOverAFileMadeMeanwhileCompilesItInstead) {
  test::WriteDatabase("ALPHA.DAT", {{5, Complete(2, "Theirs")}});
  const auto theirs = ReadBytes("ALPHA.DAT");
  Current("ALPHA", "Test");
  CreateBlankDatabase(s);
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), theirs);
  EXPECT_EQ(s.Stats.PortsOfClass[2], 1);
  EXPECT_TRUE(s.Database.IsOpen());
}

// A kill while the blank file is written leaves nothing: no short file and no temporary.
TEST_F(DatabaseTest, AKillDuringTheCreationLeavesNoFileBehind) {
  Current("ALPHA", "Test");
  const test::ChildEnd end = test::RunInChild([&] {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const rlimit size{64000, 64000};  // SIGXFSZ halfway through the file
    setrlimit(RLIMIT_FSIZE, &size);
    signal(SIGXFSZ, SIG_DFL);
    OpenCurrentDatabase(s);
  });
  EXPECT_EQ(end.signal, SIGXFSZ);
  EXPECT_EQ(test::DirectoryNames(), std::vector<std::string>{});
  OpenCurrentDatabase(s);  // and the next run creates it as usual
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), test::DatabaseFileBytes());
}

// The statistics cannot be left out: while another program writes the file, the notice
// comes after each wait until the file is free.
TEST_F(DatabaseTest, CompilingWaitsForAnotherProgramsWrite) {
  test::WriteDatabase("ALPHA.DAT", {{1, Complete(0, "Sol")}});
  Current("ALPHA", "Test");
  RecordFile other(kSectorRecordSize);
  other.Open("ALPHA.DAT");
  ASSERT_TRUE(other.TryLock(LockKind::Exclusive));
  const std::string notice = " Database In Use By Another Quarnel / Any Key-Continue ";
  term.Then([&] {
        EXPECT_EQ(test::CentredText(screen, 19, notice), notice) << Dump(screen);
        EXPECT_GE(term.now(), 2000);
      })
      .Key(keys::Enter)
      .Then([&] {
        EXPECT_EQ(test::CentredText(screen, 19, notice), notice);
        other.Write(1, EncodeSectorRecord(Complete(3, "Theirs")));
        other.Unlock();
      })
      .Key(keys::Enter);
  OpenCurrentDatabase(s);
  EXPECT_TRUE(term.Drained());
  EXPECT_EQ(s.Stats.SectorsWithAllInfo, 2) << "counted after the other program's write";
  EXPECT_EQ(RowText(screen, 19, 2, 79), std::string(78, ' '));
}

}  // namespace
}  // namespace quarnel
