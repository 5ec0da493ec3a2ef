// The program's two menus as the shell defines them: how they look and restore, their
// colours, and the print-data menu without a window of its own.
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "screen/keys.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using test::Area;
using test::BackAt;
using test::Dump;
using test::ForeAt;
using test::Rows;

struct MainMenuTest : ::testing::Test, test::WidgetsHarness<> {
  // One of the program's two menus as the shell defines it.
  MenuDef ShellDef(void (*fill)(Widgets&, MenuDef&)) {
    MenuDef d;
    fill(w, d);
    return d;
  }

  // Something to cover, so that restoring it can be seen.
  void Backdrop() {
    for (int row = 1; row <= screen.ScreenRows(); ++row)
      screen.PutText(1, row, 14, 2, std::string(80, '.'));
  }

  struct Result {
    std::int16_t choice;
    std::int16_t outcome;
  };
  Result Run(const MenuDef& def, int start = 1, bool ownWindow = true) {
    std::int16_t choice = static_cast<std::int16_t>(start);
    std::int16_t outcome = -99;
    RunMenu(w, def, ownWindow, choice, outcome);
    return {choice, outcome};
  }
};

// The program's menus over a backdrop of dots, from the row above the window to the row
// below its shadow and one column either side: no headings, so the rule takes the top row
// and there is no ▀ row; the shadow in the column left of the window and the row below it.
// clang-format off
const Rows kMainMenuLook = {
    "...................................................",
    ".─────────────────────────────────────────────────.",
    "█                                                 .",
    "█      ► Analyze A Capture Log                    .",
    "█        Browse Sectors                           .",
    "█        Print Data                               .",
    "█        Warps And Paths                          .",
    "█        Join Other Database To Current           .",
    "█        Construct Sector Links from Data         .",
    "█        Load Another Database File               .",
    "█        New Database File Creation/Addition      .",
    "█        Quit                                     .",
    "█                                                 .",
    "████████████████████████████████████████████████...",
    "...................................................",
};
const Rows kPrintMenuLook = {
    "........................................",
    ".──────────────────────────────────────.",
    "█                                      .",
    "█      ► Mapped Sectors                .",
    "█        Un-Mapped Sectors             .",
    "█        Associated Sector Ports       .",
    "█        Exit to Main Menu             .",
    "█                                      .",
    "█████████████████████████████████████...",
    "........................................",
};
// clang-format on

struct WorkedMenu {
  const char* name;
  void (*fill)(Widgets&, MenuDef&);  // the shell's definition
  const Rows* look;                  // columns left - 1 to right + 1, rows 4 to bottom + 2
  int left, right, bottom;
  char hot_key;  // typed in lower case
  int hot_item;
};

TEST_F(MainMenuTest, TheProgramsTwoMenusLookAndRestoreAsTheyShould) {
  const WorkedMenu menus[] = {
      {"main", &FillMainMenu, &kMainMenuLook, 16, 64, 16, 'q', 9},
      {"print data", &FillPrintMenu, &kPrintMenuLook, 21, 58, 11, 'a', 3},
  };
  for (const WorkedMenu& m : menus) {
    SCOPED_TRACE(m.name);
    Backdrop();
    const std::vector<Cell> before(screen.Cells().begin(), screen.Cells().end());
    const MenuDef def = ShellDef(m.fill);
    term.Then([&] {
      SCOPED_TRACE(Dump(screen));
      EXPECT_EQ(screen.WindowDepth(), 1);
      EXPECT_EQ(Area(screen, m.left - 1, 4, m.right + 1, m.bottom + 2), *m.look);
      EXPECT_EQ(ForeAt(screen, m.left, 5), 15);
      EXPECT_EQ(BackAt(screen, m.right, 5), 1);
      EXPECT_EQ(BackAt(screen, m.left, m.bottom), 1);
      for (int row = 6; row <= m.bottom + 1; ++row) {
        EXPECT_EQ(ForeAt(screen, m.left - 1, row), 8) << row;
        EXPECT_EQ(BackAt(screen, m.left - 1, row), 0) << row;
      }
    });
    term.Key(keys::Char(static_cast<unsigned char>(m.hot_key)));
    const Result r = Run(def);
    EXPECT_EQ(r.choice, m.hot_item);
    EXPECT_EQ(r.outcome, 0);
    EXPECT_TRUE(term.Drained());
    EXPECT_EQ(screen.WindowDepth(), 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), screen.Cells().begin())) << Dump(screen);
  }
}

TEST_F(MainMenuTest, MainMenuColoursOfNormalHighlightedAndHotLetters) {
  term.Then([&] {
    // Highlighted item 1: marker and text white on blue, hot letter no different.
    EXPECT_EQ(ForeAt(screen, 22, 7), 15);
    EXPECT_EQ(BackAt(screen, 22, 7), 1);
    for (int col = 23; col <= 58; ++col) EXPECT_EQ(ForeAt(screen, col, 7), 15) << col;
    // Normal item 2 " Browse Sectors ": grey text, its B white.
    EXPECT_EQ(ForeAt(screen, 23, 8), 7);
    EXPECT_EQ(ForeAt(screen, 24, 8), 15);
    EXPECT_EQ(BackAt(screen, 24, 8), 1);
    EXPECT_EQ(ForeAt(screen, 25, 8), 7);
    // " Construct Sector Links from Data  ": only the first capital stands out.
    EXPECT_EQ(ForeAt(screen, 24, 12), 15);
    EXPECT_EQ(ForeAt(screen, 34, 12), 7);
  });
  term.Key(keys::Escape);
  EXPECT_EQ(Run(ShellDef(&FillMainMenu)).outcome, 1);
  EXPECT_TRUE(term.Drained());
}

TEST_F(MainMenuTest, WithoutItsOwnWindowTheMenuStaysWithAShadowOfSpaces) {
  Backdrop();
  screen.SetCursorShape(4, 7);
  term.Key(keys::Char('u'));
  const Result r = Run(ShellDef(&FillPrintMenu), 1, false);
  EXPECT_EQ(r.choice, 2);
  EXPECT_EQ(screen.WindowDepth(), 0);
  int col = 0, row = 0, top = 0, bottom = 0;
  screen.GetCursor(col, row, top, bottom);
  EXPECT_EQ(top, 4);
  EXPECT_EQ(bottom, 7);
  SCOPED_TRACE(Dump(screen));
  // Columns 21..58, rows 5..11, as with its own window; item 2 now highlighted; the shadow
  // in column 20 and on row 12 is made of spaces in light grey on black.
  // clang-format off
  EXPECT_EQ(Area(screen, 19, 4, 59, 13), (Rows{
      ".........................................",
      "..──────────────────────────────────────.",
      ".                                       .",
      ".         Mapped Sectors                .",
      ".       ► Un-Mapped Sectors             .",
      ".         Associated Sector Ports       .",
      ".         Exit to Main Menu             .",
      ".                                       .",
      ".                                     ...",
      ".........................................",
  }));
  // clang-format on
  for (int shadow_row = 6; shadow_row <= 12; ++shadow_row) {
    EXPECT_EQ(BackAt(screen, 20, shadow_row), 0) << shadow_row;
    EXPECT_EQ(ForeAt(screen, 20, shadow_row), 7) << shadow_row;
  }
  EXPECT_EQ(BackAt(screen, 56, 12), 0);
}

}  // namespace
}  // namespace quarnel
