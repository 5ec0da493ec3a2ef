// The whole program on a scripted terminal in a scratch directory: start-up, the main
// menu's items, the files it leaves, and the screen it gives back.
#include "shell/program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <new>

#include "platform/runtime_error.h"
#include "screen/keys.h"
#include "support/child_process.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace quarnel {
namespace {

using test::CentredText;
using test::Complete;
using test::Dump;
using test::Entry;
using test::ReadBytes;
using test::ReadCatalogue;
using test::RowText;
using test::Seen;
using test::TextAt;
using test::WatchProgress;
using test::WriteCatalogue;
using test::WriteDatabase;

constexpr KeyEvent Hot(char letter) {
  return keys::Char(static_cast<unsigned char>(letter));
}

struct ProgramTest : ::testing::Test, test::ScreenHarness<test::FrameRecorder> {
  int Run() { return RunQuarnel(screen, memory); }

  // The main menu's items stand on rows 7 to 15 with their marker in column 22; the
  // print-data menu's on rows 7 to 10, marker in column 27. 0 when no item is marked.
  int Highlighted(int marker_col, int items) const {
    for (int k = 1; k <= items; ++k)
      if (screen.CellAt(marker_col, 6 + k).ch == 16) return k;
    return 0;
  }
  int MainHighlighted() const { return Highlighted(22, 9); }
  int PrintHighlighted() const { return Highlighted(27, 4); }

  bool MainMenuShown() const {
    return CentredText(screen, 3, "[ Main Menu ]") == "[ Main Menu ]" &&
           TextAt(screen, 23, 15, 6) == " Quit ";
  }
  void ExpectHeader(const std::string& text) const {
    EXPECT_EQ(CentredText(screen, 2, text), text) << Dump(screen);
  }

  // The screen the program gives back is the one it found: the empty screen, with the
  // underline cursor where it was.
  void ExpectScreenRestored() const {
    EXPECT_EQ(term.presented(), std::vector<Cell>(80 * 25));
    EXPECT_EQ(term.presented_cursor(), (CursorView{1, 1, CursorStyle::Underline}));
    EXPECT_EQ(screen.WindowDepth(), 0);
  }

  test::ScratchWorkDir dir;
  MemoryGauge memory;
};

// 1234 complete sectors (of each port class and none) and 66 seen ones.
std::map<int, SectorRecord> KnownUniverse() {
  std::map<int, SectorRecord> sectors;
  for (int n = 1; n <= 1234; ++n)
    sectors[n] = Complete(static_cast<std::uint8_t>(n % 5), n % 5 == 4 ? "None" : "Port");
  for (int n = 1235; n <= 1300; ++n) sectors[n] = Seen(static_cast<std::uint8_t>(n % 4), "Seen");
  return sectors;
}

TEST_F(ProgramTest, FirstRunFromAnEmptyDirectory) {
  term.Then([&] {
        EXPECT_EQ(CentredText(screen, 1, "[ Quarnel (Ver .o11 by Dovrik) ]"),
                  "[ Quarnel (Ver .o11 by Dovrik) ]");
        EXPECT_EQ(TextAt(screen, 2, 21, 8), "Port 0 :");
        EXPECT_EQ(TextAt(screen, 6, 5, 28), "FileName for Map Database : ") << Dump(screen);
      })
      .Key(keys::Enter)
      .Then([&] {
        EXPECT_EQ(TextAt(screen, 6, 5, 28), "FileName for Map Database : ");
        EXPECT_EQ(TextAt(screen, 34, 5, 8), "········") << "a blank name is asked again";
        EXPECT_FALSE(test::Exists("ALPHA.DAT"));
      })
      .Type("alpha")
      .Key(keys::Enter)
      .Type("Test")
      .Key(keys::Enter)
      .Then([&] {
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        EXPECT_EQ(test::AttrAt(screen, 34, 3), 0x0F);
        EXPECT_EQ(test::AttrAt(screen, 5, 4), 0x4F) << "the red frame";
        EXPECT_EQ(MainHighlighted(), 1);
        const char* items[] = {" Analyze A Capture Log",
                               " Browse Sectors ",
                               " Print Data ",
                               " Warps And Paths ",
                               " Join Other Database To Current",
                               " Construct Sector Links from Data  ",
                               " Load Another Database File",
                               " New Database File Creation/Addition",
                               " Quit "};
        for (int k = 0; k < 9; ++k)
          EXPECT_EQ(TextAt(screen, 23, 7 + k, static_cast<int>(std::string(items[k]).size())),
                    items[k]);
        EXPECT_EQ(RowText(screen, 2, 17, 63), "Current Database:ALPHA.DAT     Description:Test");
        EXPECT_EQ(test::AttrAt(screen, 17, 2), 0x1E);
        EXPECT_EQ(RowText(screen, 21, 2, 79),
                  "Port 0 :   0                        0 Sectors With Warps out of 4000 (  0.00%)");
        EXPECT_EQ(RowText(screen, 23, 2, 79),
                  "Port 2 :   0                             0 Sectors Total out of 4000 (  0.00%)");
        EXPECT_EQ(RowText(screen, 24, 2, 13), "Port 3 :   0");
        EXPECT_EQ(term.presented_cursor().style, CursorStyle::Hidden);
      })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);

  const auto slots = ReadCatalogue();
  ASSERT_EQ(ReadBytes("MapRef.Dat").size(), 500u);
  EXPECT_EQ(slots[0], Entry("ALPHA", "Test"));
  for (int k = 1; k < 10; ++k) EXPECT_EQ(slots[static_cast<std::size_t>(k)], MapRefEntry{});
  const auto db = ReadBytes("ALPHA.DAT");
  ASSERT_EQ(db.size(), 128000u);
  for (int n : {1, 2000, 4000}) EXPECT_EQ(test::ReadSector("ALPHA.DAT", n), BlankSectorRecord());
  EXPECT_EQ(test::DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT", "MapRef.Dat"}));

  const auto progress = WatchProgress(term.frames, "[ Creating Database - ALPHA.DAT ]");
  EXPECT_EQ(progress.appearances, 1);
  EXPECT_EQ(progress.most_blocks, 50);
  EXPECT_TRUE(progress.blocks_in_place);
  ExpectScreenRestored();
}

TEST_F(ProgramTest, LaterRunShowsTheStatisticsAndEscapeLeavesTheFilesAlone) {
  WriteCatalogue({Entry("ALPHA", "Test", {9, 9, 9, 9}), Entry("BETA", "Other")});
  WriteDatabase("ALPHA.DAT", KnownUniverse());
  const auto catalogue = ReadBytes("MapRef.Dat");
  const auto database = ReadBytes("ALPHA.DAT");
  term.Then([&] {
        const std::string hint = " Enter-Choose Database / Arrow Keys-Move ";
        EXPECT_EQ(CentredText(screen, 19, hint), hint) << Dump(screen);
      })
      .Key(keys::Enter)
      .Then([&] {
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        // Every fifth complete sector has no port; the others share the four classes.
        const char* classes[] = {"246", "247", "247", "247"};
        for (int c = 0; c < 4; ++c) EXPECT_EQ(TextAt(screen, 11, 21 + c, 3), classes[c]);
        EXPECT_EQ(TextAt(screen, 35, 21, 4), "1234");
        EXPECT_EQ(TextAt(screen, 32, 22, 4), "  66");
        EXPECT_EQ(TextAt(screen, 40, 23, 4), "1300");
        EXPECT_EQ(RowText(screen, 21, 66, 79), "4000 ( 30.85%)");
        EXPECT_EQ(RowText(screen, 22, 66, 79), "4000 (  1.65%)");
        EXPECT_EQ(RowText(screen, 23, 66, 79), "4000 ( 32.50%)");
        for (int row = 21; row <= 23; ++row) EXPECT_EQ(TextAt(screen, 75, row, 1), ".");
      })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadBytes("MapRef.Dat"), catalogue) << "quitting saves no counts";
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), database);
  EXPECT_EQ(WatchProgress(term.frames, "[ Compiling Database Stats - ALPHA.DAT ]").most_blocks, 50);
  ExpectScreenRestored();
}

struct ProgramWithAlphaTest : ProgramTest {
  ProgramWithAlphaTest() {
    WriteCatalogue({Entry("ALPHA", "Test"), Entry("BETA", "Other")});
    WriteDatabase("ALPHA.DAT", {{1, Complete(1, "One")}, {2, Complete(1, "Two")}});
    WriteDatabase("BETA.DAT");
    term.Key(keys::Enter);  // ALPHA, the first row of the list at start-up
  }
  int Compiles(const std::string& name) {
    return WatchProgress(term.frames, "[ Compiling Database Stats - " + name + ".DAT ]")
        .appearances;
  }
};

TEST_F(ProgramWithAlphaTest, PrintDataMenuOpensOnItemOneEachTime) {
  term.Key(Hot('p'))
      .Then([&] {
        EXPECT_EQ(CentredText(screen, 3, "[ Print Data Menu ]"), "[ Print Data Menu ]")
            << Dump(screen);
        EXPECT_EQ(TextAt(screen, 28, 9, 25), " Associated Sector Ports ");
        EXPECT_EQ(PrintHighlighted(), 1);
      })
      .Keys({keys::Down, keys::Enter})
      .Then([&] { EXPECT_EQ(PrintHighlighted(), 2) << "item 2 shown again"; })
      .Key(Hot('a'))
      .Then([&] { EXPECT_EQ(PrintHighlighted(), 3); })
      .Key(Hot('e'))
      .Then([&] {
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        EXPECT_EQ(MainHighlighted(), 3);
      })
      .Key(keys::Enter)
      .Then([&] { EXPECT_EQ(PrintHighlighted(), 1) << Dump(screen); })
      .Keys({keys::Down, keys::Escape})
      .Then([&] { EXPECT_TRUE(MainMenuShown()); })
      .Key(Hot('p'))
      .Then([&] { EXPECT_EQ(PrintHighlighted(), 1); })
      .Key(keys::Escape)
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  ExpectScreenRestored();
}

TEST_F(ProgramWithAlphaTest, ItemsWithoutAnActionReopenTheMenuOnThemselves) {
  std::vector<Cell> after_start;
  term.Then([&] { after_start.assign(screen.Cells().begin(), screen.Cells().end()); });
  // Warps And Paths and Construct Sector Links have no action.
  for (auto [letter, item] : {std::pair{'w', 4}, std::pair{'c', 6}}) {
    term.Key(Hot(letter)).Then([&, item = item] {
      EXPECT_EQ(MainHighlighted(), item);
      for (int row : {1, 2, 20, 21, 22, 23, 24, 25})
        for (int col = 1; col <= 80; ++col)
          ASSERT_EQ(screen.CellAt(col, row),
                    after_start[static_cast<std::size_t>((row - 1) * 80 + col - 1)])
              << "row " << row << " col " << col << "\n"
              << Dump(screen);
    });
  }
  term.Key(keys::Escape);
  const auto catalogue = ReadBytes("MapRef.Dat");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadBytes("MapRef.Dat"), catalogue);
  EXPECT_EQ(Compiles("ALPHA"), 1);
}

// In CP437 ä is 132 and à 133: the mouse's right button (leave) and left button (choose).
TEST_F(ProgramWithAlphaTest, TypedLettersBeyondAsciiMeanNothingInTheMainMenu) {
  bool checked = false;
  term.Type("\x84\x85\xA0")
      .Then([&] {
        checked = true;
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        EXPECT_EQ(MainHighlighted(), 1);
      })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(checked) << "the program ended on a typed letter";
  EXPECT_TRUE(term.Drained());
  EXPECT_EQ(term.bells(), 0);
}

// The browser reads keys with ReadRawKey, which takes no mouse; the pointer moved meanwhile
// is where the main menu's NextKey starts from, so a nudge of one row moves nothing.
TEST_F(ProgramWithAlphaTest, MouseMovedInTheBrowserIsNoMoveInTheMenuAfterwards) {
  auto move_to = [](int col, int row) {
    return MouseEvent{MouseEvent::Move, MouseButton::None, col, row};
  };
  term.Mouse(move_to(39, 12))  // the first report only says where the pointer is
      .Key(Hot('b'))
      .Then([&] { EXPECT_EQ(CentredText(screen, 2, "[ Sector Browse ]"), "[ Sector Browse ]"); })
      .Mouse(move_to(39, 20))
      .Mouse(move_to(60, 20))
      .Key(keys::Escape)
      .Then([&] {
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        EXPECT_EQ(MainHighlighted(), 2);
      })
      .Mouse(move_to(60, 21))
      .Key(keys::Char('z'))  // no hot letter: the menu reads on
      .Then([&] { EXPECT_EQ(MainHighlighted(), 2) << Dump(screen); })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(term.Drained());
}

TEST_F(ProgramWithAlphaTest, QuitEndsTheProgram) {
  term.Key(Hot('q'));
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(term.Drained());
  ExpectScreenRestored();
}

TEST_F(ProgramWithAlphaTest, LoadLeftWithEscapeSavesTheCountsAndKeepsTheDatabase) {
  term.Key(Hot('l'))
      .Then([&] {
        const std::string hint = " Enter-Choose Database / Arrow Keys-Move / Escape-Quit ";
        EXPECT_EQ(CentredText(screen, 19, hint), hint) << Dump(screen);
        EXPECT_EQ(ReadCatalogue()[0].ClassCounts, (std::array<std::int16_t, 4>{0, 2, 0, 0}))
            << "written before the list is shown";
      })
      .Key(keys::Escape)
      .Then([&] {
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        EXPECT_EQ(MainHighlighted(), 7);
        ExpectHeader("Current Database:ALPHA.DAT     Description:Test");
        EXPECT_EQ(TextAt(screen, 11, 22, 3), "  2");
      })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Compiles("ALPHA"), 1) << "no second compile";
  EXPECT_EQ(Compiles("BETA"), 0);
}

TEST_F(ProgramWithAlphaTest, LoadingTheCurrentDatabaseAgainCompilesItAfresh) {
  term.Then([&] {
        // Changed behind the program's back: the next compile must read the file again.
        WriteDatabase("ALPHA.DAT", {{5, Complete(3, "Five")}});
      })
      .Key(Hot('l'))
      .Key(keys::Enter)
      .Then([&] {
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        ExpectHeader("Current Database:ALPHA.DAT     Description:Test");
        EXPECT_EQ(TextAt(screen, 11, 22, 3), "  0");
        EXPECT_EQ(TextAt(screen, 11, 24, 3), "  1");
      })
      .Key(Hot('l'))
      .Key(keys::Down)
      .Key(keys::Enter)
      .Then([&] { ExpectHeader("Current Database:BETA.DAT     Description:Other"); })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Compiles("ALPHA"), 2);
  EXPECT_EQ(Compiles("BETA"), 1);
  const auto slots = ReadCatalogue();
  EXPECT_EQ(slots[0].ClassCounts, (std::array<std::int16_t, 4>{0, 0, 0, 1}));
}

TEST_F(ProgramWithAlphaTest, NewDatabaseWithAnEmptyNameChangesNothing) {
  term.Key(Hot('n'))
      .Then([&] {
        EXPECT_EQ(CentredText(screen, 19, " Escape-Exit "), " Escape-Exit ");
        EXPECT_EQ(TextAt(screen, 6, 5, 28), "FileName for New Database : ") << Dump(screen);
      })
      .Key(keys::Enter)
      .Then([&] {
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        ExpectHeader("Current Database:ALPHA.DAT     Description:Test");
      })
      .Key(keys::Escape);
  const auto catalogue = ReadBytes("MapRef.Dat");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadBytes("MapRef.Dat"), catalogue);
  EXPECT_EQ(Compiles("ALPHA"), 1);
}

TEST_F(ProgramWithAlphaTest, NewDatabaseCreatesItsFile) {
  term.Key(Hot('n'))
      .Type("gamma")
      .Key(keys::Enter)
      .Type("Third game")
      .Key(keys::Enter)
      .Then([&] {
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        ExpectHeader("Current Database:GAMMA.DAT     Description:Third game");
        EXPECT_EQ(TextAt(screen, 11, 22, 3), "  0");
      })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  const auto slots = ReadCatalogue();
  EXPECT_EQ(slots[0], Entry("ALPHA", "Test", {0, 2, 0, 0}));
  EXPECT_EQ(slots[2], Entry("GAMMA", "Third game"));
  EXPECT_EQ(ReadBytes("GAMMA.DAT").size(), 128000u);
  EXPECT_EQ(WatchProgress(term.frames, "[ Creating Database - GAMMA.DAT ]").most_blocks, 50);
}

TEST_F(ProgramWithAlphaTest, NewDatabaseNamedAfterAFileInTheDirectoryTakesItIn) {
  WriteDatabase("DELTA.DAT", {{10, Complete(0, "Ten")}, {11, Seen(2, "Eleven")}});
  const auto delta = ReadBytes("DELTA.DAT");
  term.Key(Hot('n'))
      .Type("delta")
      .Key(keys::Enter)
      .Type("Found")
      .Key(keys::Enter)
      .Then([&] {
        ExpectHeader("Current Database:DELTA.DAT     Description:Found");
        EXPECT_EQ(TextAt(screen, 11, 21, 3), "  1") << Dump(screen);
        EXPECT_EQ(TextAt(screen, 32, 22, 4), "   1");
      })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadBytes("DELTA.DAT"), delta);
  EXPECT_EQ(Compiles("DELTA"), 1);
  EXPECT_EQ(ReadCatalogue()[2], Entry("DELTA", "Found"));
}

TEST_F(ProgramWithAlphaTest, NewDatabaseWithANameAlreadyInTheCatalogueIsListedTwice) {
  term.Key(Hot('n'))
      .Type("alpha")
      .Key(keys::Enter)
      .Type("Again")
      .Key(keys::Enter)
      .Key(Hot('l'))
      .Then([&] {
        EXPECT_EQ(RowText(screen, 4, 7, 42), "│ALPHA   │Test                     │")
            << Dump(screen);
        EXPECT_EQ(RowText(screen, 6, 7, 42), "│ALPHA   │Again                    │");
        EXPECT_EQ(RowText(screen, 7, 3, 3), "└") << "three rows";
      })
      .Key(keys::Escape)
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Compiles("ALPHA"), 2);
}

TEST_F(ProgramTest, NewDatabaseWithAFullCatalogueSaysSo) {
  std::vector<MapRefEntry> entries;
  for (int k = 0; k < 10; ++k) entries.push_back(Entry("DB" + std::to_string(k), "Game"));
  WriteCatalogue(entries);
  WriteDatabase("DB0.DAT");
  const auto catalogue = ReadBytes("MapRef.Dat");
  const std::string notice = " Catalogue Full: All 10 Databases In Use / Any Key-Continue ";
  term.Key(keys::Enter)
      .Key(Hot('n'))
      .Then([&] { EXPECT_EQ(CentredText(screen, 19, notice), notice) << Dump(screen); })
      .Key(keys::Down)  // any key, an extended one too
      .Then([&] {
        ASSERT_TRUE(MainMenuShown()) << Dump(screen);
        EXPECT_EQ(MainHighlighted(), 8);
        ExpectHeader("Current Database:DB0.DAT     Description:Game");
      })
      .Key(keys::Escape);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadBytes("MapRef.Dat"), catalogue);
  ExpectScreenRestored();
}

TEST_F(ProgramTest, ShortDatabaseFileEndsTheRunWithReadPastEnd) {
  WriteCatalogue({Entry("ALPHA", "Test")});
  test::WriteBytes("ALPHA.DAT", std::vector<std::uint8_t>(1000, 0));
  term.Key(keys::Enter);
  try {
    Run();
    ADD_FAILURE() << "a short database was opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kDiskReadError);
    EXPECT_EQ(e.file(), "ALPHA.DAT");
  }
  EXPECT_EQ(ReadBytes("ALPHA.DAT").size(), 1000u);
}

TEST_F(ProgramTest, RunsTwiceInOneProcess) {
  WriteCatalogue({Entry("ALPHA", "Test")});
  WriteDatabase("ALPHA.DAT", {{3, Complete(2, "Three")}});
  for (int run = 0; run < 2; ++run) {
    test::FrameRecorder terminal;
    Screen fresh(terminal);
    terminal.Key(keys::Enter)
        .Then([&] { EXPECT_EQ(TextAt(fresh, 11, 23, 3), "  1") << "run " << run; })
        .Key(Hot('q'));
    EXPECT_EQ(RunQuarnel(fresh, memory), 0);
  }
}

// A catalogue with a free slot before a slot in use: the first run would wipe it, so the
// program ends at once with run-time error 13 naming the catalogue, which stays byte for
// byte as it was, and no database file is made.
TEST_F(ProgramTest, ACatalogueWithAGapEndsTheRunAndStaysAsItWas) {
  WriteCatalogue({MapRefEntry{}, Entry("BETA", "Second", {1, 2, 3, 4}), Entry("GAMMA", "Third")});
  WriteDatabase("BETA.DAT", {{4, Complete(1, "Four")}});
  const auto catalogue = ReadBytes("MapRef.Dat");
  const auto beta = ReadBytes("BETA.DAT");
  try {
    Run();
    ADD_FAILURE() << "the program started";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Report(), "Runtime error 13: Invalid data (MapRef.Dat)");
  }
  EXPECT_EQ(ReadBytes("MapRef.Dat"), catalogue);
  EXPECT_EQ(ReadBytes("BETA.DAT"), beta);
  EXPECT_EQ(test::DirectoryNames(), (std::vector<std::string>{"BETA.DAT", "MapRef.Dat"}));
}

// A memory that runs out the moment it is asked about (the file picker asks first).
struct ExhaustedMemory : MemoryGauge {
  std::size_t LargestFreeBlock() const override { throw std::bad_alloc(); }
};

// The ways out of a run on the terminal: the terminal is given back each time, and a
// failure leaves one line on standard error and its status.
TEST_F(ProgramWithAlphaTest, EveryWayOutGivesTheTerminalBackAndSaysWhy) {
  const struct {
    const char* what;
    std::function<void()> prepare;
    KeyEvent key;  // in the main menu
    bool exhausted;
    int status;
    std::string err;
  } cases[] = {
      {"Quit", [] {}, Hot('q'), false, 0, ""},
      {"memory ran out", [] {}, Hot('a'), true, 1, "quarnel: memory ran out\n"},
      {"a catalogue with a gap",
       [] {
         WriteCatalogue({MapRefEntry{}, Entry("BETA", "Other")});
       },
       Hot('q'), false, 13, "Runtime error 13: Invalid data (MapRef.Dat)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    test::FrameRecorder terminal;
    terminal.Key(keys::Enter).Key(c.key);
    const MemoryGauge plenty;
    const ExhaustedMemory none;
    const MemoryGauge& gauge = c.exhausted ? none : plenty;
    int restored = 0;
    ::testing::internal::CaptureStderr();
    const int status = RunOnTerminal(terminal, gauge, [&] { ++restored; });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(restored, 1);
  }
}

// The current database deleted while the program runs: what the open file holds is written
// back under its name before the file is closed, so the next open finds every sector
// instead of making a blank database.
TEST_F(ProgramWithAlphaTest, ADatabaseDeletedWhileTheProgramRunsIsWrittenBack) {
  const auto alpha = ReadBytes("ALPHA.DAT");
  for (char item : {'l', 'q'}) {
    term.Then([] { std::remove("ALPHA.DAT"); }).Key(Hot(item));
    if (item == 'l') {
      term.Key(keys::Enter)  // ALPHA again
          .Then([&] {
            ASSERT_TRUE(MainMenuShown()) << Dump(screen);
            EXPECT_EQ(TextAt(screen, 11, 22, 3), "  2") << "both sectors counted again";
          });
    }
  }
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), alpha) << "written back at the quit too";
  EXPECT_EQ(Compiles("ALPHA"), 2);
  EXPECT_EQ(WatchProgress(term.frames, "[ Creating Database - ALPHA.DAT ]").appearances, 0);
}

// On a full disk the new database's file cannot be written: its slot is never written, so
// the catalogue names no missing file. (The disk is a file size limit in a child.)
TEST_F(ProgramWithAlphaTest, ANewDatabaseThatCannotBeWrittenLeavesTheCatalogueAlone) {
  // The counts saved for ALPHA are those it has, so that only a new slot could change the
  // catalogue.
  WriteCatalogue({Entry("ALPHA", "Test", {0, 2, 0, 0}), Entry("BETA", "Other")});
  const auto catalogue = ReadBytes("MapRef.Dat");
  term.Key(Hot('n')).Type("gamma").Key(keys::Enter).Type("Third").Key(keys::Enter);
  const test::ChildEnd end = test::RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG, as on a full disk
    const rlimit size{64000, 64000};
    setrlimit(RLIMIT_FSIZE, &size);
    try {
      Run();
    } catch (const RuntimeError& e) {
      test::ExitChild(e.code());
    }
  });
  ASSERT_TRUE(end.exited);
  EXPECT_EQ(end.status, kDiskWriteError);
  EXPECT_EQ(ReadBytes("MapRef.Dat"), catalogue);
  EXPECT_EQ(test::DirectoryNames(),
            (std::vector<std::string>{"ALPHA.DAT", "BETA.DAT", "MapRef.Dat"}));
}

}  // namespace
}  // namespace quarnel
