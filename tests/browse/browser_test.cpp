// The sector browser over small databases: what the window shows, how the keys move the
// list, the layout and colours of a row, and how many records each step reads.
#include "browse/browser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_lock.h"
#include "screen/keys.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace quarnel {
namespace {

using test::CentredText;
using test::Dump;
using test::ReadBytes;
using test::RowText;
using test::TextAt;

constexpr const char* kFile = "BROWSE.DAT";

SectorRecord CompleteSector(std::uint8_t port_class, const std::string& name,
                            std::array<std::int16_t, 7> warps = {2, 3}) {
  SectorRecord r = test::Complete(port_class, name);
  r.Warps = warps;
  return r;
}

// Complete sectors with the given numbers, each with a port of class 1.
std::map<int, SectorRecord> CompleteAt(const std::vector<int>& numbers) {
  std::map<int, SectorRecord> sectors;
  for (int n : numbers) sectors[n] = CompleteSector(1, "Port");
  return sectors;
}

std::vector<int> Span(int first, int last) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

// What the 16 list rows should show, top to bottom: the numbers on the lowest rows, 0 for
// the blank rows above them.
std::vector<int> Rows(const std::vector<int>& numbers) {
  std::vector<int> rows(16 - numbers.size(), 0);
  rows.insert(rows.end(), numbers.begin(), numbers.end());
  return rows;
}

struct BrowserTest : ::testing::Test, test::WidgetsHarness<> {
  // kFile holding `sectors` and blank records elsewhere, open as the current database, with
  // the statistics' count of complete sectors.
  void Open(const std::map<int, SectorRecord>& sectors) {
    if (s.Database.IsOpen()) s.Database.Close();
    test::WriteDatabase(kFile, sectors);
    s.Database.Open(kFile);
    s.Stats.SectorsWithAllInfo = 0;
    for (const auto& [n, r] : sectors)
      if (r.AllInfo != 0) ++s.Stats.SectorsWithAllInfo;
  }

  // Through the seam, keeping every record number read.
  void BrowseCounting() {
    BrowseSectors(screen, s.Stats.SectorsWithAllInfo, [this](int record) {
      reads.push_back(record);
      SectorBytes bytes{};
      s.Database.Read(record, bytes);
      return DecodeSectorRecord(bytes);
    });
  }

  // The sector number on each list row 3 to 18; 0 for a row whose number columns are blank.
  std::vector<int> Listed() const {
    std::vector<int> out;
    for (int row = 3; row <= 18; ++row) {
      const std::string number = TextAt(screen, 3, row, 5);
      out.push_back(number == "     " ? 0 : std::stoi(number));
    }
    return out;
  }

  std::vector<Cell> Cells() const { return {screen.Cells().begin(), screen.Cells().end()}; }

  test::ScratchWorkDir dir;
  Session s{screen, w};
  std::vector<int> reads;
};

const std::vector<KeyEvent> kEveryKeyButEscape = {
    keys::Up,        keys::Down,      keys::PgUp,      keys::PgDn,      keys::Home,
    keys::End,       keys::Char('G'), keys::Char('H'), keys::Char('I'), keys::Char('O'),
    keys::Char('P'), keys::Char('Q'), keys::Char('p'), keys::Enter,     keys::Space,
    keys::F(1),      keys::Left,      keys::CtrlBreak,
};

TEST_F(BrowserTest, WindowTitleAndHeadingsAndEscapeGivesTheScreenBack) {
  Open(CompleteAt({9}));
  const auto file = ReadBytes(kFile);
  term.Then([&] {
        EXPECT_EQ(CentredText(screen, 2, "[ Sector Browse ]"), "[ Sector Browse ]");
        EXPECT_EQ(test::AttrAt(screen, 32, 2), 0x0F);
        EXPECT_EQ(TextAt(screen, 3, 19, 73),
                  "[Sctr] [Type] [Port Name      ] [----------------- Warps ---------------]");
        EXPECT_EQ(test::AttrAt(screen, 3, 19), 0x0E);
        EXPECT_EQ(test::AttrAt(screen, 75, 19), 0x0E);
        // The frame, light blue on black, from (2, 2) to (79, 19).
        EXPECT_EQ(TextAt(screen, 2, 2, 1), "┌");
        EXPECT_EQ(TextAt(screen, 79, 19, 1), "┘");
        EXPECT_EQ(TextAt(screen, 2, 10, 1), "│");
        EXPECT_EQ(test::AttrAt(screen, 2, 10), 0x09);
        EXPECT_EQ(Listed(), Rows({9})) << Dump(screen);
      })
      .Key(keys::Escape);
  BrowseSectors(s);
  EXPECT_EQ(Cells(), std::vector<Cell>(80 * 25));
  EXPECT_EQ(screen.WindowDepth(), 0);
  EXPECT_EQ(ReadBytes(kFile), file);
}

// Databases whose every complete sector is already listed: no key but Escape changes the
// screen.
TEST_F(BrowserTest, KeysChangeNothingWhenEverythingIsListed) {
  struct Case {
    const char* what;
    std::map<int, SectorRecord> sectors;
    std::vector<int> rows;
  };
  std::map<int, SectorRecord> only_seen = {{7, test::Seen(2, "Seen Only")}};
  std::map<int, SectorRecord> three = CompleteAt({5, 77, 3999});
  three[100] = test::Seen(1, "Seen Only");
  const Case cases[] = {
      {"no complete sector", only_seen, Rows({})},
      {"three complete sectors", three, Rows({5, 77, 3999})},
      {"exactly sixteen", CompleteAt(Span(101, 116)), Span(101, 116)},
      {"sixteen from sector 1", CompleteAt(Span(1, 16)), Span(1, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.sectors);
    std::vector<Cell> shown;
    term.Then([&] {
      EXPECT_EQ(Listed(), c.rows) << Dump(screen);
      shown = Cells();
    });
    for (KeyEvent key : kEveryKeyButEscape)
      term.Key(key).Then([&, key] {
        EXPECT_EQ(Cells(), shown) << "key " << int(key.ch) << "/" << int(key.scan) << "\n"
                                  << Dump(screen);
      });
    term.Key(keys::Escape);
    BrowseSectors(s);
  }
}

TEST_F(BrowserTest, SeventeenSectorsScrollByOneRow) {
  Open(CompleteAt(Span(201, 217)));
  term.Then([&] { EXPECT_EQ(Listed(), Span(201, 216)); })
      .Key(keys::Down)
      .Then([&] { EXPECT_EQ(Listed(), Span(202, 217)) << Dump(screen); })
      .Key(keys::Down)
      .Then([&] { EXPECT_EQ(Listed(), Span(202, 217)); })
      .Key(keys::Up)
      .Then([&] { EXPECT_EQ(Listed(), Span(201, 216)) << Dump(screen); })
      .Key(keys::Up)
      .Then([&] { EXPECT_EQ(Listed(), Span(201, 216)); })
      .Key(keys::Escape);
  BrowseSectors(s);
}

std::vector<int> EveryOther(int count) {  // sectors 2, 4, ..., 2 x count
  std::vector<int> out;
  for (int k = 1; k <= count; ++k) out.push_back(2 * k);
  return out;
}

std::vector<int> Slice(const std::vector<int>& v, int first) {
  return {v.begin() + first, v.begin() + first + 16};
}

TEST_F(BrowserTest, PagesMoveFifteenRowsAndHomeAndEndReachTheEnds) {
  const std::vector<int> sectors = EveryOther(40);
  Open(CompleteAt(sectors));
  term.Key(keys::PgDn)
      .Then([&] {
        // The former last row is now the first.
        EXPECT_EQ(Listed(), Slice(sectors, 15)) << Dump(screen);
      })
      .Key(keys::PgDn)
      .Then([&] { EXPECT_EQ(Listed(), Slice(sectors, 24)); })  // only nine more below
      .Key(keys::PgUp)
      .Then([&] { EXPECT_EQ(Listed(), Slice(sectors, 9)); })
      .Key(keys::PgUp)
      .Then([&] { EXPECT_EQ(Listed(), Slice(sectors, 0)); })
      .Key(keys::End)
      .Then([&] { EXPECT_EQ(Listed(), Slice(sectors, 24)); })
      .Key(keys::Home)
      .Then([&] { EXPECT_EQ(Listed(), Slice(sectors, 0)); })
      .Key(keys::Escape);
  BrowseSectors(s);
}

// The keys and the capital letters that share their codes, from the middle of the list.
TEST_F(BrowserTest, CapitalLettersActLikeTheKeys) {
  struct Case {
    KeyEvent key;
    char letter;
    int first;  // index of the sector on row 3 afterwards
  };
  const Case cases[] = {
      {keys::Up, 'H', 14},   {keys::Down, 'P', 16}, {keys::PgUp, 'I', 0},
      {keys::PgDn, 'Q', 24}, {keys::Home, 'G', 0},  {keys::End, 'O', 24},
  };
  const std::vector<int> sectors = EveryOther(40);
  Open(CompleteAt(sectors));
  for (const Case& c : cases) {
    for (KeyEvent key : {c.key, keys::Char(static_cast<unsigned char>(c.letter))}) {
      SCOPED_TRACE(std::string("letter ") + c.letter + (key.ch == 0 ? " as the key" : ""));
      term.Key(keys::PgDn)
          .Then([&] { EXPECT_EQ(Listed(), Slice(sectors, 15)); })
          .Key(key)
          .Then([&] { EXPECT_EQ(Listed(), Slice(sectors, c.first)) << Dump(screen); })
          .Key(keys::Escape);
      BrowseSectors(s);
    }
  }
}

// Nothing lies above sector 1: the keys toward the beginning neither move nor read.
TEST_F(BrowserTest, SectorOneOnTheTopRowStaysThere) {
  Open(CompleteAt(Span(1, 30)));
  std::vector<Cell> shown;
  term.Then([&] {
    EXPECT_EQ(Listed(), Span(1, 16));
    shown = Cells();
    reads.clear();
  });
  for (KeyEvent key : {keys::Up, keys::PgUp, keys::Home, keys::Char('H'), keys::Char('G')})
    term.Key(key).Then([&] {
      EXPECT_EQ(Cells(), shown) << Dump(screen);
      EXPECT_TRUE(reads.empty());
    });
  term.Key(keys::Escape);
  BrowseCounting();
}

TEST_F(BrowserTest, RowsShowNumberPortNameAndWarpsInTheirColumnsAndColours) {
  struct Case {
    int sector;
    SectorRecord record;
    const char* fixed;  // columns 3 to 35
    const char* warps;  // columns 36 to 78
    int colour;
  };
  // Columns of the warp slots: 36, 43, 50, 57, 64, 71; the closing dot in 76.
  const Case cases[] = {
      {1, CompleteSector(0, "Sol"), "    1 ·  0   · Sol             · ",
       "   2      3                             ·  ", 12},
      {2, CompleteSector(2, "Trade Hub", {12, 345, 3999}), "    2 ·  2   · Trade Hub       · ",
       "  12    345   3999                      ·  ", 15},
      {3, CompleteSector(4, "None", {7}), "    3 ·      · None            · ",
       "   7                                    ·  ", 7},
      // A seventh warp ends the row in columns 75 to 78; the sixth moves to 70 to 73.
      {4, CompleteSector(3, "Seven Ways", {1000, 2000, 3000, 3500, 3998, 3999, 4000}),
       "    4 ·  3   · Seven Ways      · ", "1000   2000   3000   3500   3998  3999 4000", 15},
      // Slots of 0 or less stay blank.
      {5, CompleteSector(1, "Alpha", {-5, 0, 9}), "    5 ·  1   · Alpha           · ",
       "                 9                      ·  ", 15},
      // A class above 4, from a file written elsewhere, is no port.
      {6, CompleteSector(9, "Odd"), "    6 ·      · Odd             · ",
       "   2      3                             ·  ", 7},
  };
  std::map<int, SectorRecord> sectors;
  for (const Case& c : cases) sectors[c.sector] = c.record;
  Open(sectors);
  term.Then([&] {
        for (const Case& c : cases) {
          SCOPED_TRACE(c.sector);
          const int row = 12 + c.sector;  // six sectors on rows 13 to 18
          EXPECT_EQ(RowText(screen, row, 3, 35), c.fixed);
          EXPECT_EQ(RowText(screen, row, 36, 78), c.warps);
          for (int col = 3; col <= 78; ++col) {
            if (screen.CellAt(col, row).ch == ' ') continue;
            EXPECT_EQ(test::AttrAt(screen, col, row), c.colour) << "column " << col;
          }
        }
        // The seven warps leave the frame and the next row alone.
        EXPECT_EQ(TextAt(screen, 79, 16, 1), "│");
        EXPECT_EQ(test::AttrAt(screen, 79, 16), 0x09);
        EXPECT_EQ(screen.CellAt(80, 16), Cell{});
        EXPECT_EQ(screen.CellAt(1, 17), Cell{});
      })
      .Key(keys::Escape);
  BrowseSectors(s);
}

TEST_F(BrowserTest, ARowScrolledInKeepsItsLayout) {
  std::map<int, SectorRecord> sectors = CompleteAt(Span(1, 16));
  sectors[3000] = CompleteSector(0, "Last Port", {1, 2, 3, 4, 5, 6, 7});
  Open(sectors);
  term.Key(keys::Down)
      .Then([&] {
        EXPECT_EQ(RowText(screen, 18, 3, 78),
                  " 3000 ·  0   · Last Port       ·    1      2      3      4      5     6    7")
            << Dump(screen);
        EXPECT_EQ(RowText(screen, 17, 3, 7), "   16");
      })
      .Key(keys::Up)
      .Then([&] {
        EXPECT_EQ(RowText(screen, 3, 3, 78),
                  "    1 ·  1   · Port            ·    2      3"
                  "                             ·  ");
        EXPECT_EQ(test::AttrAt(screen, 3, 3), 0x0F);
      })
      .Key(keys::Escape);
  BrowseSectors(s);
}

TEST_F(BrowserTest, SectorFourThousandIsListedLast) {
  std::vector<int> numbers = Span(1, 19);
  numbers.push_back(4000);
  Open(CompleteAt(numbers));
  term.Key(keys::End)
      .Then([&] {
        std::vector<int> last = Span(5, 19);
        last.push_back(4000);
        EXPECT_EQ(Listed(), last) << Dump(screen);
        EXPECT_EQ(RowText(screen, 18, 3, 7), " 4000");
      })
      .Key(keys::Escape);
  BrowseSectors(s);
}

// Each step reads from where the list ends and stops at the first complete record; once an
// end has been reached, a step toward it reads a single record.
TEST_F(BrowserTest, RecordsReadPerStep) {
  struct Step {
    KeyEvent key;  // Escape stands for opening the window
    std::size_t count;
    int first, last;  // the first and last record read, when any
  };
  struct Case {
    const char* what;
    std::vector<int> complete;
    std::vector<Step> steps;
  };
  const KeyEvent kOpening = keys::Escape;
  std::vector<int> to_4000 = Span(1, 19);
  to_4000.push_back(4000);
  const Case cases[] = {
      {"no complete sector",
       {},
       {{kOpening, 0, 0, 0},
        {keys::Down, 4000, 0, 3999},
        {keys::Down, 1, 0, 0},
        {keys::Up, 4000, 3999, 0},
        {keys::Up, 1, 3999, 3999},
        {keys::End, 1, 0, 0}}},
      {"seventeen from sector 1",
       Span(1, 17),
       {{kOpening, 16, 0, 15},
        {keys::Down, 1, 16, 16},
        {keys::Down, 3983, 17, 3999},
        {keys::Down, 1, 17, 17},
        {keys::PgDn, 15, 17, 17},
        {keys::Up, 1, 0, 0},
        {keys::Up, 0, 0, 0},
        {keys::PgUp, 0, 0, 0},
        {keys::Home, 0, 0, 0}}},
      {"the last sector complete",
       to_4000,
       {{kOpening, 16, 0, 15},
        {keys::End, 3 + 3981, 16, 3999},
        {keys::Down, 0, 0, 0},
        {keys::PgDn, 0, 0, 0}}},
      {"a complete sector far down",
       {3, 2500},
       {{kOpening, 2500, 0, 2499},
        {keys::Down, 1500, 2500, 3999},
        {keys::Down, 1, 2500, 2500},
        {keys::Up, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(CompleteAt(c.complete));
    reads.clear();
    std::size_t seen = 0;
    for (const Step& step : c.steps) {
      if (step.key != kOpening) term.Key(step.key);
      term.Then([&, step] {
        SCOPED_TRACE("after key " + std::to_string(step.key.scan));
        ASSERT_EQ(reads.size() - seen, step.count);
        if (step.count > 0) {
          EXPECT_EQ(reads[seen], step.first);
          EXPECT_EQ(reads.back(), step.last);
        }
        seen = reads.size();
      });
    }
    term.Key(keys::Escape);
    BrowseCounting();
  }
}

// The browser reads under a shared lock: a program that writes the database (an analysis,
// a join into it) keeps it closed, with the notice; one that only reads it does not.
TEST_F(BrowserTest, ADatabaseBeingWrittenByAnotherProgramIsNotBrowsed) {
  const std::string notice = " Database In Use By Another Quarnel / Any Key-Continue ";
  for (LockKind held : {LockKind::Exclusive, LockKind::Shared}) {
    Open(CompleteAt({7}));
    RecordFile other(kSectorRecordSize);
    other.Open(kFile);
    ASSERT_TRUE(other.TryLock(held));
    bool browsed = false;
    term.Then([&] {
          browsed = Listed().back() == 7;
          if (!browsed) {
            EXPECT_EQ(CentredText(screen, 19, notice), notice) << Dump(screen);
          }
        })
        .Key(keys::Escape);
    BrowseSectors(s);
    EXPECT_EQ(browsed, held == LockKind::Shared);
    EXPECT_TRUE(term.Drained());
    EXPECT_EQ(screen.WindowDepth(), 0);
    // Once the browser has gone, its lock has too.
    EXPECT_TRUE(other.TryLock(LockKind::Exclusive));
  }
}

}  // namespace
}  // namespace quarnel
