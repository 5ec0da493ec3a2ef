// Joining another database of the catalogue into the current one: the dialog, the ways out
// of it, the join rule record by record, the recount, the progress window, and the files
// that are too short to join.
#include "ui/join_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_lock.h"
#include "platform/runtime_error.h"
#include "platform/text.h"
#include "screen/keys.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"
#include "ui/open_database.h"

namespace quarnel {
namespace {

using test::CentredText;
using test::Complete;
using test::Dump;
using test::Entry;
using test::FrameCell;
using test::FrameText;
using test::ReadBytes;
using test::RowText;
using test::Seen;
using test::TextAt;
using test::WriteCatalogue;
using test::WriteDatabase;

const MapRefEntry kAlpha = Entry("ALPHA", "First Game   ", {5, 6, 7, 8});  // current, slot 1
const MapRefEntry kBeta = Entry("BETA", "Second Game  ");                  // slot 2
const MapRefEntry kGamma = Entry("GAMMA", "Third");                        // slot 3

std::vector<std::uint8_t> SectorOf(const std::vector<std::uint8_t>& file, int sector) {
  const auto at = file.begin() + (sector - 1) * static_cast<long>(kSectorRecordSize);
  return {at, at + static_cast<long>(kSectorRecordSize)};
}

struct JoinTest : test::SessionTest {
  // The catalogue ALPHA, BETA, GAMMA with ALPHA current and open; each database file holds
  // the given sectors.
  void SetUpDatabases(const std::map<int, SectorRecord>& alpha,
                      const std::map<int, SectorRecord>& beta,
                      const std::map<int, SectorRecord>& gamma = {}) {
    WriteCatalogue({Entry("ALPHA", "First Game   "), kBeta, kGamma});
    WriteDatabase("ALPHA.DAT", alpha);
    WriteDatabase("BETA.DAT", beta);
    WriteDatabase("GAMMA.DAT", gamma);
    s.CurrentEntry = kAlpha;  // with the counts it had in memory, not those of the file
    s.CurrentSlot = 0;
    s.DatabaseCount = 3;
    s.Database.Open("ALPHA.DAT");
    s.Stats.SectorsWithAllInfo = 999;  // stale on purpose: a join recounts
    before = Files();
  }

  std::map<std::string, std::vector<std::uint8_t>> Files() const {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const char* name : {"MapRef.Dat", "ALPHA.DAT", "BETA.DAT", "GAMMA.DAT"})
      if (test::Exists(name)) files[name] = ReadBytes(name);
    return files;
  }

  // Choose BETA (row 2) in the catalogue list and answer the question with `reply`.
  void ChooseBetaAndReply(KeyEvent reply) { term.Key(keys::Down).Key(keys::Enter).Key(reply); }

  // After the dialog: the current database as it was, its file open.
  void ExpectCurrentPutBack() {
    EXPECT_EQ(s.CurrentEntry, kAlpha);
    EXPECT_EQ(s.CurrentSlot, 0);
    EXPECT_TRUE(s.Database.IsOpen());
    EXPECT_EQ(s.Database.name(), "ALPHA.DAT");
    EXPECT_EQ(screen.WindowDepth(), 0);
  }

  bool WorkAreaClear() const {
    for (int row = 2; row <= 19; ++row)
      for (int col = 2; col <= 79; ++col)
        if (screen.CellAt(col, row) != Cell{' ', 0x1F}) return false;
    return true;
  }

  std::map<std::string, std::vector<std::uint8_t>> before;
};

TEST_F(JoinTest, DialogNamesBothDatabasesAndAsksWithTrimmedDescriptions) {
  SetUpDatabases({}, {{12, Complete(2, "Beta Port")}});
  const std::string question = " Add Second Game to First Game? ";
  term.Then([&] {
        EXPECT_EQ(
            CentredText(screen, 21, "[Add Another Database's Sector Info to Current Database]"),
            "[Add Another Database's Sector Info to Current Database]");
        EXPECT_EQ(test::AttrAt(screen, 13, 21), 0x0A);
        EXPECT_EQ(RowText(screen, 22, 2, 58),
                  "Current Database:ALPHA.DAT     Description:First Game    ");
        EXPECT_EQ(test::AttrAt(screen, 2, 22), 0x0F);
        EXPECT_EQ(RowText(screen, 23, 2, 18), "Database to Add.:");
        EXPECT_EQ(test::AttrAt(screen, 2, 23), 0x0F);
        // The window over the summary panel, light blue on black.
        EXPECT_EQ(TextAt(screen, 1, 21, 1), "┌");
        EXPECT_EQ(TextAt(screen, 80, 25, 1), "┘");
        EXPECT_EQ(test::AttrAt(screen, 1, 23), 0x09);
      })
      .Key(keys::Down)
      .Key(keys::Enter)
      .Then([&] {
        EXPECT_EQ(RowText(screen, 23, 2, 55),
                  "Database to Add.:BETA.DAT    Description:Second Game  ");
        EXPECT_EQ(TextAt(screen, 11, 10, static_cast<int>(question.size())), question)
            << Dump(screen);
        EXPECT_EQ(TextAt(screen, 11 + static_cast<int>(question.size()), 10, 1), "Y");
        EXPECT_EQ(TextAt(screen, 10, 9, 1), "┌");
      })
      .Key(keys::Enter)
      .Key(keys::Char('x'));  // goes on from "Finished"
  JoinDialog(s);

  ExpectCurrentPutBack();
  EXPECT_EQ(test::ReadSector("ALPHA.DAT", 12), Complete(2, "Beta Port"));
  EXPECT_EQ(s.Stats.SectorsWithAllInfo, 1);
  EXPECT_EQ(test::PanelText(screen), test::PanelTextOf(s.Stats)) << "the summary shows the recount";
  EXPECT_EQ(Files()["MapRef.Dat"], before["MapRef.Dat"]);
  EXPECT_EQ(Files()["BETA.DAT"], before["BETA.DAT"]);
  EXPECT_TRUE(term.Drained());
}

// Every way out of the dialog before the join leaves every file as it was.
TEST_F(JoinTest, NoJoinWithoutAChoiceOfAnotherDatabaseAndAYes) {
  struct Case {
    const char* what;
    std::function<void(ScriptedTerminal&)> keys;
    bool asked;
    bool header_drawn;  // by the catalogue list after Escape; otherwise the area is cleared
  };
  const Case cases[] = {
      {"the current database chosen", [](ScriptedTerminal& t) { t.Key(keys::Enter); }, false,
       false},
      {"Escape in the list", [](ScriptedTerminal& t) { t.Key(keys::Down).Key(keys::Escape); },
       false, true},
      {"the right button in the list",
       [](ScriptedTerminal& t) {
         t.Key(keys::Down).Mouse({MouseEvent::Press, MouseButton::Right, 39, 12});
       },
       false, true},
      {"the reply n",
       [](ScriptedTerminal& t) { t.Key(keys::Down).Key(keys::Enter).Key(keys::Char('n')); }, true,
       false},
      {"GAMMA chosen and the reply N",
       [](ScriptedTerminal& t) { t.Key(keys::End).Key(keys::Enter).Key(keys::Char('N')); }, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpDatabases({}, {{12, Complete(2, "Beta Port")}}, {{13, Complete(1, "Gamma Port")}});
    screen.BlankArea({2, 21, 79, 24}, 15, 1);  // so that the summary shown after can be seen
    bool asked = false;
    c.keys(term);
    // The question is the last thing the dialog can wait on; if it was asked, this check
    // runs there, otherwise not at all.
    const std::size_t frames_before = term.frames.size();
    JoinDialog(s);
    for (std::size_t f = frames_before; f < term.frames.size(); ++f)
      if (FrameText(term.frames[f], 10, 12, 15) == "Add ") asked = true;

    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Files(), before);
    ExpectCurrentPutBack();
    EXPECT_EQ(s.Stats.SectorsWithAllInfo, 999) << "nothing was recounted";
    EXPECT_EQ(test::PanelText(screen), test::PanelTextOf(s.Stats)) << "the summary shown";
    const std::string header = "Current Database:ALPHA.DAT     Description:First Game   ";
    if (c.header_drawn) {
      EXPECT_EQ(CentredText(screen, 2, header), header) << Dump(screen);
    } else {
      EXPECT_TRUE(WorkAreaClear()) << Dump(screen);
    }
    EXPECT_TRUE(term.Drained());
  }
}

// The join rule, sector by sector; every byte the rule does not copy stays as it was.
TEST_F(JoinTest, OnlyCompleteSourceSectorsWithAPortNameReplaceIncompleteOnes) {
  SectorRecord differs = Complete(3, "Beta Version");
  differs.Warps = {9, 9, 9, 0, 0, 0, 0};
  SectorRecord none = Complete(4, "None");
  SectorRecord blank_name = Complete(1, "");
  SectorRecord odd_padding = Complete(0, "Odd");  // padding bytes that are not spaces
  struct Case {
    const char* what;
    int sector;
    std::optional<SectorRecord> source, destination;
    bool copied;
  };
  const Case cases[] = {
      {"complete in both", 20, differs, Complete(2, "Alpha Version"), false},
      {"source complete without a port name", 21, blank_name, std::nullopt, false},
      {"source complete with None", 22, none, std::nullopt, true},
      {"source only seen, destination blank", 23, Seen(2, "Seen Port"), std::nullopt, false},
      {"source only seen, destination seen", 24, Seen(2, "Seen Port"), Seen(1, "Other"), false},
      {"destination seen", 25, Complete(1, "Known Now"), Seen(1, "Known Then"), true},
      {"the first sector", 1, Complete(2, "First"), std::nullopt, true},
      {"the last sector", 4000, Complete(3, "Last"), std::nullopt, true},
      {"destination complete, source blank", 26, std::nullopt, Complete(1, "Mine"), false},
  };
  std::map<int, SectorRecord> alpha, beta;
  for (const Case& c : cases) {
    if (c.source) beta[c.sector] = *c.source;
    if (c.destination) alpha[c.sector] = *c.destination;
  }
  beta[27] = odd_padding;
  SetUpDatabases(alpha, beta);
  // Sector 27 of the source with bytes after its name that no writer of ours leaves.
  std::vector<std::uint8_t> source = ReadBytes("BETA.DAT");
  const std::size_t at27 = 26 * kSectorRecordSize;
  source[at27 + 1] = 3;      // length 3: "Odd"
  source[at27 + 10] = 'x';   // inside the padding
  source[at27 + 31] = 0x7F;  // high byte of the seventh warp
  test::WriteBytes("BETA.DAT", source);
  const std::vector<std::uint8_t> destination = ReadBytes("ALPHA.DAT");

  ChooseBetaAndReply(keys::Char('y'));
  term.Key(keys::Enter);
  JoinDialog(s);

  const std::vector<std::uint8_t> joined = ReadBytes("ALPHA.DAT");
  ASSERT_EQ(joined.size(), kDatabaseFileSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SectorOf(joined, c.sector),
              c.copied ? SectorOf(source, c.sector) : SectorOf(destination, c.sector));
  }
  EXPECT_EQ(SectorOf(joined, 27), SectorOf(source, 27)) << "all 32 bytes as the source holds them";
  // Nothing else changed.
  std::vector<std::uint8_t> expected = destination;
  for (int sector : {22, 25, 1, 4000, 27})
    std::copy_n(source.begin() + (sector - 1) * 32, 32, expected.begin() + (sector - 1) * 32);
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(ReadBytes("BETA.DAT"), source);
}

TEST_F(JoinTest, StatisticsAreRecountedFromTheJoinedDatabase) {
  SetUpDatabases({{10, Seen(2, "Seen Here")}, {20, Complete(0, "Mine")}, {50, Seen(3, "Stays")}},
                 {{10, Complete(2, "Known There")},
                  {30, Complete(4, "None")},
                  {40, Complete(1, "Class One")},
                  {60, Seen(1, "Only Seen")}});
  ChooseBetaAndReply(keys::Enter);
  term.Key(keys::Escape);
  JoinDialog(s);

  DatabaseStats expected;
  expected.PortsOfClass = {1, 1, 1, 0};  // 20, 40 and the formerly seen 10
  expected.PortsTotal = 3;
  expected.SectorsWithAllInfo = 4;     // 10, 20, 30, 40
  expected.SectorsWithNotAllInfo = 1;  // 50; 10 is complete now
  EXPECT_EQ(s.Stats, expected);
  EXPECT_EQ(test::PanelText(screen), test::PanelTextOf(expected))
      << "the summary shows the recount";
  ExpectCurrentPutBack();
  EXPECT_EQ(s.Database.Position(), 0) << "the destination is open at its first record";
}

TEST_F(JoinTest, ProgressBarFillsAndFinishedWaitsForAKey) {
  SetUpDatabases({}, {{12, Complete(2, "Beta Port")}});
  std::vector<Cell> finished;
  ChooseBetaAndReply(keys::Enter);
  term.Then([&] { finished.assign(screen.Cells().begin(), screen.Cells().end()); })
      .Key(keys::Down)  // an extended key: its scan code is taken as well
      .Key(keys::Escape);
  JoinDialog(s);

  // Every screen shown while the bar ran: blocks from column 16 in white on blue, the rest
  // of the 50 columns light grey shading on blue, one more block each time.
  const std::string title = "[ Compiling Database Information ]";
  int last_blocks = 0;
  int screens = 0;
  for (const auto& frame : term.frames) {
    if (FrameText(frame, 6, 23, 56) != title || FrameText(frame, 7, 31, 48) == "█▓▒░ Finished ░▒▓█")
      continue;
    ++screens;
    EXPECT_EQ(FrameCell(frame, 23, 6).attr, 0x0F);
    int blocks = 0;
    while (blocks < 50 && FrameCell(frame, 16 + blocks, 7).ch == 219) ++blocks;
    for (int col = 16; col <= 65; ++col) {
      const Cell cell = FrameCell(frame, col, 7);
      EXPECT_EQ(cell, (col < 16 + blocks ? Cell{219, 0x1F} : Cell{176, 0x17})) << "column " << col;
    }
    EXPECT_GE(blocks, last_blocks);
    last_blocks = blocks;
  }
  EXPECT_GT(screens, 1);
  EXPECT_EQ(last_blocks, 50);

  ASSERT_FALSE(finished.empty());
  auto at = [&](int col, int row) { return FrameCell(finished, col, row); };
  auto blocks = [](int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += "█";
    return out;
  };
  EXPECT_EQ(FrameText(finished, 7, 16, 65), blocks(15) + "█▓▒░ Finished ░▒▓█" + blocks(17));
  for (int col = 16; col <= 65; ++col) EXPECT_EQ(at(col, 7).attr, 0x1F) << "column " << col;
  EXPECT_EQ(FrameText(finished, 6, 15, 15), "┌");
  EXPECT_EQ(FrameText(finished, 8, 66, 66), "┘");
  EXPECT_EQ(at(15, 7).attr, 0x1F);
  EXPECT_EQ(screen.ReadRawKey(), 27) << "the scan code of Down was not left behind";
}

TEST_F(JoinTest, ShortOrMissingFilesEndTheRunBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    const char* file;  // the file cut short, or removed when length is negative
    long length;
    int code;
  };
  const Case cases[] = {
      {"source one record short", "BETA.DAT", 3999 * 32, kDiskReadError},
      {"source empty", "BETA.DAT", 0, kDiskReadError},
      {"destination one record short", "ALPHA.DAT", 3999 * 32, kDiskReadError},
      {"destination with half a record missing", "ALPHA.DAT", 3999 * 32 + 16, kDiskReadError},
      {"source missing", "BETA.DAT", -1, kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpDatabases({{5, Seen(1, "Seen")}}, {{5, Complete(1, "Known")}, {3000, Complete(2, "Far")}});
    if (c.length < 0) {
      std::remove(c.file);
    } else {
      std::vector<std::uint8_t> bytes = ReadBytes(c.file);
      bytes.resize(static_cast<std::size_t>(c.length));
      test::WriteBytes(c.file, bytes);
    }
    const auto files = Files();
    ChooseBetaAndReply(keys::Enter);
    try {
      JoinDialog(s);
      ADD_FAILURE() << "the join went through";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), c.code);
    }
    EXPECT_EQ(Files(), files) << "the destination and the catalogue are untouched";
    EXPECT_TRUE(term.Drained());
    // The run would end here; the next case starts from a fresh screen stack.
    while (screen.WindowDepth() > 0) screen.PopWindow();
    if (s.Database.IsOpen()) s.Database.Close();
  }
}

// The current database deleted while the menu showed: it is written back before the join,
// which then goes into it, so neither its own records nor the joined ones are lost.
TEST_F(JoinTest, ADestinationDeletedMeanwhileIsWrittenBackAndJoined) {
  SetUpDatabases({{5, Complete(1, "Mine")}}, {{12, Complete(2, "Beta Port")}});
  std::remove("ALPHA.DAT");
  ChooseBetaAndReply(keys::Enter);
  term.Key(keys::Enter);
  JoinDialog(s);
  const std::vector<std::uint8_t> joined = ReadBytes("ALPHA.DAT");
  EXPECT_EQ(joined,
            test::DatabaseFileBytes({{5, Complete(1, "Mine")}, {12, Complete(2, "Beta Port")}}));
  EXPECT_EQ(s.Stats.SectorsWithAllInfo, 2);
  ExpectCurrentPutBack();
}

// The join writes the destination under an exclusive lock and reads the source under a
// shared one: a program writing either, or one reading the destination, keeps it from
// starting (the notice, and nothing joined); one that only reads the source does not.
TEST_F(JoinTest, AnotherProgramsLockKeepsTheJoinFromStarting) {
  const std::string notice = " Database In Use By Another Quarnel / Any Key-Continue ";
  const struct {
    const char* file;
    LockKind held;
    bool joined;
  } cases[] = {
      {"ALPHA.DAT", LockKind::Shared, false},
      {"ALPHA.DAT", LockKind::Exclusive, false},
      {"BETA.DAT", LockKind::Exclusive, false},
      {"BETA.DAT", LockKind::Shared, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.held == LockKind::Shared ? " shared" : " exclusive"));
    SetUpDatabases({}, {{12, Complete(2, "Beta Port")}});
    RecordFile other(kSectorRecordSize);
    other.Open(c.file);
    ASSERT_TRUE(other.TryLock(c.held));
    ChooseBetaAndReply(keys::Enter);
    if (c.joined) {
      term.Key(keys::Enter);  // "Finished"
    } else {
      term.Then([&] {
            EXPECT_EQ(CentredText(screen, 19, notice), notice) << Dump(screen);
            EXPECT_EQ(test::AttrAt(screen, 40 - static_cast<int>(notice.size()) / 2, 19), 0x70);
          })
          .Key(keys::Enter);
    }
    JoinDialog(s);
    EXPECT_TRUE(term.Drained());
    EXPECT_EQ(test::ReadSector("ALPHA.DAT", 12) == Complete(2, "Beta Port"), c.joined);
    if (!c.joined) {
      EXPECT_EQ(Files(), before);
      EXPECT_TRUE(WorkAreaClear()) << Dump(screen);
    }
    ExpectCurrentPutBack();
    s.Database.Close();
  }
}

}  // namespace
}  // namespace quarnel
